object EditsForm: TForm
  Left = 40
  Top = 30
  Caption = 'Mirage edit test'
  ClientHeight = 80
  ClientWidth = 240
  Color = clWhite
  object Edit1: TEdit
    Left = 10
    Top = 10
    Width = 200
    Height = 21
    TabOrder = 0
    Text = ''
  end
  object Edit2: TEdit
    Left = 10
    Top = 40
    Width = 200
    Height = 21
    TabOrder = 1
    Text = ''
  end
end
