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
end
