object F: TForm
  Caption = 'hé'
end
