object F: TForm
  Caption = 'café'
end
