object Form1: TForm
  Left = 192
  Top = 114
  Caption = 'Form1'
  ClientHeight = 213
  ClientWidth = 312
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Image1: TImage
    Left = 8
    Top = 8
    Width = 105
    Height = 105
  end
  object Image2: TImage
    Left = 120
    Top = 8
    Width = 105
    Height = 105
    Center = True
    Proportional = True
    Stretch = True
    Transparent = True
  end
end
