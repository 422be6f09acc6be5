object LabelsForm: TLabelsForm
  Left = 0
  Top = 0
  Caption = 'Transparent labels'
  ClientHeight = 200
  ClientWidth = 400
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Sky: TShape
    Left = 0
    Top = 0
    Width = 400
    Height = 100
    Brush.Color = clSkyBlue
    Pen.Style = psClear
  end
  object Grass: TShape
    Left = 0
    Top = 100
    Width = 400
    Height = 100
    Brush.Color = 7451452
    Pen.Style = psClear
  end
  object Sun: TShape
    Left = 282
    Top = 12
    Width = 60
    Height = 60
    Brush.Color = clYellow
    Shape = stCircle
  end
  object Title: TMirageLabel
    Left = 16
    Top = 16
    Width = 200
    Height = 28
    AutoSize = False
    Caption = 'SrcPaint over the sky'
    Color = clRed
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clMaroon
    Font.Height = -16
    Font.Name = 'DejaVu Sans'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
    Transparent = True
    Layout = tlCenter
    MirageMode = SrcPaint
  end
  object Inverted: TMirageLabel
    Left = 236
    Top = 8
    Width = 152
    Height = 88
    Alignment = taCenter
    AutoSize = False
    Caption = 'DstInvert'#13#10'over the sun'
    Color = clBlack
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentColor = False
    ParentFont = False
    Transparent = True
    Layout = tlBottom
    MirageMode = DstInvert
  end
  object Darker: TMirageLabel
    Left = 16
    Top = 70
    Width = 160
    Height = 60
    AutoSize = False
    Caption = '&SrcAnd: darker sky and grass'
    Color = clGray
    ParentColor = False
    Transparent = True
    WordWrap = True
    MirageMode = SrcAnd
  end
  object Plain: TLabel
    Left = 236
    Top = 160
    Width = 120
    Height = 20
    AutoSize = False
    Caption = 'An opaque TLabel'
    Color = clCream
    ParentColor = False
  end
end
