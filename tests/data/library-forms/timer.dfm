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
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 31
    Height = 13
    AutoSize = False
    Caption = 'Label1'
  end
  object Timer1: TTimer
    OnTimer = Timer1Timer
    Left = 264
    Top = 8
  end
  object Timer2: TTimer
    Enabled = False
    Interval = 250
    Left = 264
    Top = 48
  end
end
