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
  object Shape1: TShape
    Left = 8
    Top = 8
    Width = 65
    Height = 65
  end
  object Shape2: TShape
    Left = 80
    Top = 8
    Width = 65
    Height = 65
    Brush.Color = clYellow
    Brush.Style = bsDiagCross
    Pen.Color = clRed
    Pen.Style = psDot
    Shape = stEllipse
  end
  object Shape3: TShape
    Left = 152
    Top = 8
    Width = 65
    Height = 33
    Brush.Style = bsClear
    Pen.Width = 3
    Shape = stRoundRect
  end
end
