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
  object Label2: TLabel
    Left = 8
    Top = 32
    Width = 120
    Height = 26
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'A caption that wraps onto a second line'
    Color = clYellow
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsItalic]
    ParentColor = False
    ParentFont = False
    Layout = tlCenter
    WordWrap = True
  end
  object Label3: TLabel
    Left = 8
    Top = 72
    Width = 60
    Height = 13
    AutoSize = False
    Caption = '&Name:'
    FocusControl = Edit1
    ShowAccelChar = False
    Transparent = True
  end
  object Label4: TLabel
    Left = 8
    Top = 96
    Width = 60
    Height = 13
    AutoSize = False
    Caption = 'Window'
    Color = clWindow
    ParentColor = False
  end
  object Edit1: TEdit
    Left = 80
    Top = 68
    Width = 121
    Height = 21
    AutoSize = False
    TabOrder = 0
    Text = 'Edit1'
  end
end
