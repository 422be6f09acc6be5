object F: TForm
  object P: TPanel
    Left = 2147483647
    object Q: TPanel
      Top = -2147483648
      object L: TMirageLabel
        Left = 2147483647
        Caption = 'far'
      end
    end
  end
end
