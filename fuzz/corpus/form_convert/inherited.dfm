inherited Derived: TDerived
  object A: TLabel [0]
    Caption = 'a'
  end
  inline Frame1: TFrame1 [2]
  end
  inherited B: TPanel
  end
end
