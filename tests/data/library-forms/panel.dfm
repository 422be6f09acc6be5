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
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 312
    Height = 41
    Align = alTop
    Caption = 'Panel1'
    TabOrder = 0
  end
  object Panel2: TPanel
    Left = 8
    Top = 48
    Width = 185
    Height = 105
    BevelInner = bvLowered
    BevelOuter = bvNone
    BevelWidth = 2
    BorderWidth = 3
    Caption = 'Panel2'
    Color = clWhite
    TabOrder = 1
    object Panel3: TPanel
      Left = 16
      Top = 16
      Width = 89
      Height = 33
      Alignment = taLeftJustify
      Anchors = [akLeft, akTop, akRight]
      Caption = 'Panel3'
      ParentColor = True
      TabOrder = 0
    end
  end
  object Panel4: TPanel
    Left = 200
    Top = 48
    Width = 105
    Height = 41
    BevelOuter = bvLowered
    Caption = 'Panel4'
    Enabled = False
    TabOrder = 2
    TabStop = True
    Visible = False
  end
end
