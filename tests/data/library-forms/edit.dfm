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
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 121
    Height = 21
    TabOrder = 0
    Text = 'Edit1'
  end
  object Edit2: TEdit
    Left = 8
    Top = 40
    Width = 121
    Height = 21
    Color = clYellow
    MaxLength = 20
    PasswordChar = '*'
    TabOrder = 1
    Text = 'secret'
  end
  object Edit3: TEdit
    Left = 8
    Top = 72
    Width = 121
    Height = 21
    ParentColor = True
    ReadOnly = True
    TabOrder = 2
    TabStop = False
    Text = 'Edit3'
  end
end
