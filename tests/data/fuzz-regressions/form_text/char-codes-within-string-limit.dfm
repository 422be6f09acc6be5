object LabelsForm: TLabelsForm
  Left = 0
  Top = 0
  Caption = 'Transparent labels'
  ClientHeight = 200
  ClientWidth = 360
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateDownOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Sky: TShape
    Left = 0
    Top = 0
    Width = 360
    Height = 100
    Brush.Color = clSkyBlue
    Pen.Style = psClear
  end
  object Grass: TShape
    Left = 0
    Top = 100
    Width = 360
    Height = 100
    Brush.Color = clGreen
    Pen.Style = psClear
  end
  object Sun: TShape
    Left = 250
    Top = 20
    Width = 70
    Height = 70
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
    Font.Color = clWhite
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
    Left = 200
    Top = 60
    Width = 140
    Height = 80
    Alignment = taCenter
    AutoSize = False
    Caption = 'DstInvert'#13#10'over the sun'
    Color = clBlack
    ParentColor = FalsCream
    ParentColor = False
  end
end
