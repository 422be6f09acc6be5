object Form1: TForm
  Left = 0
  Top = 0
  ClientWidth = 200
  ClientHeight = 120
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  OnClick = FormClick
  object Panel1: TPanel
    Left = 4
    Top = 4
    Width = 100
    Height = 60
    BevelOuter = bvLowered
    object Shape1: TShape
      Left = 2
      Top = 2
      Width = 20
      Height = 20
      Brush.Color = clRed
      Pen.Style = psDash
      Shape = stCircle
    end
    object Button1: TMirageButton
      Left = 30
      Top = 4
      Width = 60
      Height = 25
      Caption = '&Go'
      OnClick = FormClick
      PopupMenu = Panel1
    end
  end
  object Label1: TLabel
    Left = 110
    Top = 4
    Caption = 'Label'
    FocusControl = Panel1
    WordWrap = True
    AutoSize = False
  end
  object Speed1: TSpeedButton
    Left = 110
    Top = 30
    GroupIndex = 2
    Down = True
    Glyph.Data = {
      4E000000424D4E00000000000000360000002800000004000000020000000100
      18000000000018000000130B0000130B00000000000000000000000080280080
      500080780080003C80283C80503C80783C80}
    NumGlyphs = 2
  end
  object Image1: TImage
    Left = 110
    Top = 60
    Picture.Data = {
      0954506E67496D61676589504E470D0A1A0A0000000D49484452000000030000
      000208020000001216F14D0000001C4944415478DA636050F5CA9FB2F31EB306
      23B74168D5FC232FF98C013EC506CDE9786F8A0000000049454E44AE426082}
    Stretch = True
  end
end
