object Sample: TSampleForm
  Left = 120
  Top = -8
  Tag = 2147483647
  BigValue = 1099511627776
  HexValue = 255
  Ratio = 1.5
  Tiny = 1.0E-5
  Huge = 1.189731495357231765E4932
  Scale = 0.25s
  Price = 12.3456c
  Stamp = 45000.5d
  Caption = 'Hello, world'
  Quote = 'It'#39's'
  Lines = 'one'#13#10'two'
  Unicode = #1055#1088#1080#1074#1077#1090' '#55357#56832
  Empty = ''
  LongText = 
    'The quick brown fox jumps over the lazy dog, again and again, an' +
    'd then once more.'
  Color = clLime
  Visible = False
  Enabled = True
  Link = nil
  Other = Form2.Edit1
  Font.Style = [fsBold, fsItalic]
  Font.Height = -11
  Anchors = []
  Data = {
    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
    20FF}
  NoData = {}
  Items = (
    'first'
    2
    (
      nested))
  NoItems = ()
  Panels = <
    item
      Width = 50
      Text = 'a'
    end
    item [3]
      Width = 60
    end>
  NoPanels = <>
  Nothing = Null
  object Child1: TUnknownThing
    Value = 1
    object GrandChild: TDeeper
    end
  end
  inherited Child2: TBase [2]
    Value = 2
  end
  inline Frame1: TSomeFrame
  end
  object TNoName
  end
end
