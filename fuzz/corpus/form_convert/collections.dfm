object F: TForm
  Panels = <
    item
      Width = 50
      Text = 'a'
    end
    item [3]
    end>
  Empty = <>
  Items = (
    'one'
    2
    -3000000000
    1.5
    2.5s
    3.25c
    4.5d
    (nested
      [a, b]))
  Nothing = ()
end
