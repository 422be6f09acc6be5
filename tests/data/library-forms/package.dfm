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
  object MirageLabel1: TMirageLabel
    Left = 8
    Top = 8
    Width = 80
    Height = 13
    AutoSize = False
    Caption = 'MirageLabel1'
    Color = clAqua
    ParentColor = False
    Transparent = True
    MirageMode = SrcAnd
  end
  object MiraSpeedBtn1: TMiraSpeedBtn
    Left = 8
    Top = 32
    Width = 73
    Height = 22
    GroupIndex = 2
    Down = True
    Caption = 'Speed'
    Flat = True
    MirageMode = SrcInvert
    ColorBtn = clLime
  end
  object MirageButton1: TMirageButton
    Left = 8
    Top = 64
    Width = 75
    Height = 25
    AllowAllUp = True
    GroupIndex = 1
    Caption = 'Button'
    Flat = True
    Margin = 2
    Spacing = 6
    ColorBtn = clYellow
    MirageMode = NotSrcCopy
  end
end
