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
  object SpeedButton1: TSpeedButton
    Left = 8
    Top = 8
    Width = 23
    Height = 22
    Caption = 'B'
  end
  object SpeedButton2: TSpeedButton
    Left = 40
    Top = 8
    Width = 73
    Height = 22
    AllowAllUp = True
    GroupIndex = 1
    Down = True
    Caption = 'Bold'
    Flat = True
  end
  object SpeedButton3: TSpeedButton
    Left = 120
    Top = 8
    Width = 73
    Height = 22
    AllowAllUp = True
    GroupIndex = 1
    Caption = 'Italic'
    Flat = True
    Layout = blGlyphTop
    Margin = 2
    Spacing = 0
    Transparent = False
  end
end
