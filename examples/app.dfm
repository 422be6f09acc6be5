object NotesForm: TNotesForm
  Left = 0
  Top = 0
  Caption = 'Mirage notes'
  ClientHeight = 240
  ClientWidth = 360
  Color = clBtnFace
  Constraints.MinHeight = 220
  Constraints.MinWidth = 300
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Bar: TPanel
    Left = 0
    Top = 0
    Width = 360
    Height = 36
    Align = alTop
    BevelOuter = bvNone
    Color = clNavy
    TabOrder = 0
    object Title: TMirageLabel
      Left = 10
      Top = 8
      Width = 65
      Height = 19
      Caption = ' Notes '
      Color = clYellow
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clNavy
      Font.Height = -16
      Font.Name = 'DejaVu Sans'
      Font.Style = [fsBold]
      ParentColor = False
      ParentFont = False
      Transparent = True
      MirageMode = SrcPaint
    end
    object NewBtn: TMiraSpeedBtn
      Left = 232
      Top = 6
      Width = 56
      Height = 24
      Anchors = [akTop, akRight]
      Caption = '&New'
      Transparent = False
      MirageMode = SrcPaint
      ColorBtn = clLime
    end
    object OpenBtn: TMiraSpeedBtn
      Left = 294
      Top = 6
      Width = 56
      Height = 24
      Anchors = [akTop, akRight]
      Caption = '&Open'
      Transparent = False
      MirageMode = SrcPaint
      ColorBtn = clSkyBlue
    end
  end
  object Status: TPanel
    Left = 0
    Top = 218
    Width = 360
    Height = 22
    Align = alBottom
    BevelOuter = bvLowered
    TabOrder = 2
    object StatusText: TMirageLabel
      Left = 8
      Top = 4
      Width = 200
      Height = 14
      AutoSize = False
      Caption = 'Ready'
      Color = clTeal
      ParentColor = False
      Transparent = True
      MirageMode = SrcAnd
    end
  end
  object Page: TPanel
    Left = 0
    Top = 36
    Width = 360
    Height = 182
    Align = alClient
    BevelOuter = bvNone
    Color = clWhite
    TabOrder = 1
    object Stripes: TShape
      Left = 0
      Top = 0
      Width = 360
      Height = 182
      Align = alClient
      Brush.Color = clSilver
      Brush.Style = bsBDiagonal
      Pen.Style = psClear
    end
    object NameLabel: TLabel
      Left = 12
      Top = 15
      Width = 31
      Height = 13
      Caption = '&Name:'
      FocusControl = NameEdit
      Transparent = True
    end
    object NoteLabel: TLabel
      Left = 12
      Top = 45
      Width = 26
      Height = 13
      Caption = 'N&ote:'
      FocusControl = NoteEdit
      Transparent = True
    end
    object Hint: TMirageLabel
      Left = 12
      Top = 80
      Width = 336
      Height = 40
      Anchors = [akLeft, akTop, akRight]
      AutoSize = False
      Caption = 
        'Tab moves between the boxes; the window resizes, the boxes widen' +
        ' and the buttons keep to the corner.'
      Color = clSkyBlue
      ParentColor = False
      Transparent = True
      WordWrap = True
      MirageMode = SrcAnd
    end
    object NameEdit: TEdit
      Left = 60
      Top = 11
      Width = 288
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      TabOrder = 0
      Text = 'Mirage'
    end
    object NoteEdit: TEdit
      Left = 60
      Top = 41
      Width = 288
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      MaxLength = 80
      TabOrder = 1
    end
    object Buttons: TPanel
      Left = 204
      Top = 140
      Width = 152
      Height = 37
      Anchors = [akRight, akBottom]
      BevelOuter = bvNone
      Color = clWhite
      TabOrder = 2
      object Clear: TMirageButton
        Left = 8
        Top = 6
        Width = 64
        Height = 25
        Caption = 'Clear'
        ColorBtn = clYellow
        MirageMode = SrcAnd
      end
      object Save: TMirageButton
        Left = 80
        Top = 6
        Width = 64
        Height = 25
        Caption = 'Save'
        ColorBtn = clLime
        MirageMode = SrcAnd
      end
    end
  end
  object Clock: TTimer
    Interval = 500
    OnTimer = ClockTimer
  end
end
