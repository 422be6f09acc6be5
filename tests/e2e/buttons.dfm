object ButtonsForm: TForm
  Left = 40
  Top = 30
  Caption = 'Mirage window test'
  ClientHeight = 120
  ClientWidth = 240
  Color = clWhite
  object PushButton: TMirageButton
    Left = 10
    Top = 10
    Width = 80
    Height = 30
    Caption = '&Push'
    ColorBtn = clYellow
  end
  object GroupA: TMirageButton
    Left = 110
    Top = 10
    Width = 50
    Height = 30
    GroupIndex = 1
    Caption = 'A'
  end
  object GroupB: TMirageButton
    Left = 110
    Top = 60
    Width = 50
    Height = 30
    GroupIndex = 1
    Down = True
    Caption = 'B'
  end
  object Status: TShape
    Left = 0
    Top = 112
    Width = 240
    Height = 8
    Align = alBottom
    Brush.Color = clNavy
    Pen.Style = psClear
  end
  object Corner: TShape
    Left = 220
    Top = 92
    Width = 12
    Height = 12
    Anchors = [akRight, akBottom]
    Brush.Color = clRed
    Pen.Style = psClear
  end
end
