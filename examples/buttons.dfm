object ButtonsForm: TButtonsForm
  Left = 0
  Top = 0
  Caption = 'Mirage buttons'
  ClientHeight = 150
  ClientWidth = 320
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Stripes: TShape
    Left = 0
    Top = 0
    Width = 320
    Height = 150
    Brush.Color = clCream
    Brush.Style = bsBDiagonal
    Pen.Style = psClear
  end
  object Push: TMirageButton
    Left = 10
    Top = 10
    Width = 60
    Height = 25
    Caption = '&Push'
    OnClick = PushClick
    ColorBtn = clLime
    MirageMode = SrcAnd
  end
  object Flat: TMirageButton
    Left = 80
    Top = 10
    Width = 60
    Height = 25
    Caption = 'Flat'
    Flat = True
    ColorBtn = clAqua
    MirageMode = SrcAnd
  end
  object Disabled: TMirageButton
    Left = 150
    Top = 10
    Width = 60
    Height = 25
    Caption = 'Off'
    Enabled = False
    ColorBtn = clYellow
    MirageMode = SrcAnd
  end
  object Inverted: TMirageButton
    Left = 220
    Top = 10
    Width = 90
    Height = 25
    Caption = 'SrcInvert'
    ColorBtn = clSilver
    MirageMode = SrcInvert
  end
  object LeftGroup: TPanel
    Left = 10
    Top = 50
    Width = 145
    Height = 90
    Color = clBlack
    TabOrder = 0
    object Red: TMirageButton
      Left = 8
      Top = 8
      Width = 60
      Height = 25
      GroupIndex = 1
      Caption = 'Red'
      ColorBtn = clRed
      MirageMode = SrcPaint
    end
    object Green: TMirageButton
      Left = 76
      Top = 8
      Width = 60
      Height = 25
      GroupIndex = 1
      Down = True
      Caption = 'Green'
      ColorBtn = clLime
      MirageMode = SrcPaint
    end
    object Blue: TMirageButton
      Left = 8
      Top = 48
      Width = 60
      Height = 25
      GroupIndex = 1
      Caption = 'Blue'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ParentFont = False
      ColorBtn = clBlue
      MirageMode = SrcPaint
    end
    object Speed: TMiraSpeedBtn
      Left = 76
      Top = 48
      Width = 60
      Height = 25
      GroupIndex = 1
      Caption = 'Speed'
      Flat = True
      Transparent = False
      MirageMode = SrcAnd
      ColorBtn = clLime
    end
  end
  object RightGroup: TPanel
    Left = 165
    Top = 50
    Width = 145
    Height = 90
    BevelOuter = bvLowered
    Color = clNavy
    TabOrder = 1
    object One: TMirageButton
      Left = 8
      Top = 8
      Width = 60
      Height = 25
      AllowAllUp = True
      GroupIndex = 1
      Down = True
      Caption = 'One'
      ColorBtn = clAqua
      MirageMode = NotSrcErase
    end
    object Two: TMirageButton
      Left = 76
      Top = 8
      Width = 60
      Height = 25
      AllowAllUp = True
      GroupIndex = 1
      Caption = 'Two'
      ColorBtn = clAqua
      MirageMode = NotSrcErase
    end
    object FlatToggle: TMirageButton
      Left = 8
      Top = 48
      Width = 128
      Height = 25
      AllowAllUp = True
      GroupIndex = 2
      Down = True
      Caption = 'Flat, down'
      Flat = True
      ColorBtn = clSkyBlue
      MirageMode = SrcPaint
    end
  end
end
