object F: TForm
  Caption = 'It'#39's'#13#10'two lines'
  Hint = #1055#1088#1080#1074#1077#1090' '#55357#56832
  Long = 
    'The quick brown fox jumps over the lazy dog, again and again, an' +
    'd then once more.'
  Empty = ''
  Bytes = {
    000102030405060708090A0B0C0D0E0F}
  NoBytes = {}
  Hex = $7FFFFFFF
  Negative = -2147483648
  Big = 9223372036854775807
  Float = 1.189731495357231765E4932
  Tiny = 1.0E-5
  Style = [fsBold, fsItalic]
  NoStyle = []
  Link = nil
  Other = Form2.Edit1
  Value = Null
end
