object SecondForm: TSecondForm
  Left = 40
  Top = 40
  Caption = 'Hello again'
  ClientHeight = 80
  ClientWidth = 240
  Color = clWhite
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Banner: TMirageLabel
    Left = 10
    Top = 10
    Width = 220
    Height = 30
    AutoSize = False
    Caption = 'Loaded from a form file'
    Color = clAqua
    ParentColor = False
    Transparent = True
    Layout = tlCenter
    MirageMode = SrcAnd
  end
  object Close: TMirageButton
    Left = 80
    Top = 48
    Width = 80
    Height = 25
    Caption = '&Close'
    OnClick = CloseClick
    ColorBtn = clYellow
    MirageMode = SrcAnd
  end
end
