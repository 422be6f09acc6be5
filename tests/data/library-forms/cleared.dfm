object Form1: TForm
  Left = 192
  Top = 114
  BorderStyle = bsNone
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
    Width = 120
    Height = 13
    AutoSize = False
  end
  object SpeedButton1: TSpeedButton
    Left = 136
    Top = 80
    Width = 23
    Height = 22
  end
  object Panel1: TPanel
    Left = 8
    Top = 32
    Width = 185
    Height = 41
    BevelOuter = bvNone
    TabOrder = 0
    object MirageLabel1: TMirageLabel
      Left = 8
      Top = 8
      Width = 80
      Height = 13
      AutoSize = False
      MirageMode = SrcAnd
    end
    object MirageButton1: TMirageButton
      Left = 96
      Top = 8
      Width = 25
      Height = 25
      ColorBtn = clLime
      MirageMode = SrcAnd
    end
  end
  object Edit1: TEdit
    Left = 8
    Top = 80
    Width = 121
    Height = 21
    TabOrder = 1
  end
end
