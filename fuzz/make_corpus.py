#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora into fuzz/corpus/<target>/ and their dictionaries.

    fuzz/make_corpus.py BUILD_DIR

BUILD_DIR is a configured and built tree (any build): its tools/mirage converts the text seeds
into binary ones, and its .res files seed the resource reader. Small pictures, resource files and
scripts are made here. The corpus is committed; run this again only to change the seeds.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def put(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# Pictures.

def bmp(width, height, bits, top_down=False, colors=None):
    """A BMP file with a 40-byte header; 8-bit ones get a colour table."""
    row = ((width * bits + 31) // 32) * 4
    palette = b""
    if bits == 8:
        colors = colors or [(i, 255 - i, (i * 7) & 255) for i in range(4)]
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colors)
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            if bits == 8:
                line.append((x + y) % len(colors))
            elif bits == 24:
                line += bytes(((x * 40) & 255, (y * 60) & 255, 128))
            else:
                line += bytes(((x * 40) & 255, (y * 60) & 255, 128, 0))
        line += b"\0" * (row - len(line))
        pixels += line
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0,
                       len(pixels), 2835, 2835, len(colors) if bits == 8 else 0, 0)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + palette + bytes(pixels)


def png(width, height, color_type, bit_depth=8, interlace=0, plte=None, trns=None):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    row_bytes = (width * channels * bit_depth + 7) // 8
    raw = bytearray()
    for y in range(height):
        raw.append(y % 5)  # every filter type once in a while
        raw += bytes(((x * 37 + y * 11) & 255) for x in range(row_bytes))
    if color_type == 3:
        plte = plte or bytes(range(48))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0,
                                      interlace))
    if plte:
        out += chunk(b"PLTE", plte)
    if trns:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def picture_data(cls, graphic):
    name = cls.encode("ascii")
    if cls == "TBitmap":
        graphic = struct.pack("<I", len(graphic)) + graphic
    return bytes([len(name)]) + name + graphic


# Resource files.

def res_id(value):
    if isinstance(value, int):
        return struct.pack("<HH", 0xFFFF, value)
    return value.encode("utf-16-le") + b"\0\0"


def res_entry(rtype, name, data, lang=0x0419, flags=0x1030):
    ids = res_id(rtype) + res_id(name)
    ids += b"\0" * (-len(ids) % 4)
    header_size = 8 + len(ids) + 16
    out = struct.pack("<II", len(data), header_size) + ids
    out += struct.pack("<IHHII", 0, flags, lang, 0, 0) + data
    return out + b"\0" * (-len(out) % 4)


def res_file(entries):
    empty = struct.pack("<II", 0, 32) + struct.pack("<HHHH", 0xFFFF, 0, 0xFFFF, 0) + bytes(16)
    return empty + b"".join(entries)


def short(s):
    b = s.encode("ascii")
    return bytes([len(b)]) + b


def package_info(flags, requires, contains):
    out = struct.pack("<II", flags, len(requires)) + b"".join(short(r) for r in requires)
    out += struct.pack("<I", len(contains))
    out += b"".join(bytes([f]) + short(n) for f, n in contains)
    return out


def version_block():
    def node(key, value=b"", text=False, children=b""):
        k = key.encode("utf-16-le") + b"\0\0"
        body = struct.pack("<HHH", 0, len(value) // 2 if text else len(value), 1 if text else 0)
        body += k
        body += b"\0" * (-(len(body)) % 4)
        body += value
        body += b"\0" * (-(len(body)) % 4)
        body += children
        return struct.pack("<H", len(body)) + body[2:]

    fixed = struct.pack("<IIIIIIIIIIIII", 0xFEEF04BD, 0x00010000, 0x00010001, 0x00000001,
                        0x00010001, 0x00000001, 0x3F, 0, 4, 2, 0, 0, 0)
    string = node("FileVersion", "1.1.0.1\0".encode("utf-16-le"), text=True)
    table = node("041904E3", children=string)
    sfi = node("StringFileInfo", text=True, children=table)
    var = node("Translation", struct.pack("<HH", 0x0419, 1251))
    vfi = node("VarFileInfo", text=True, children=var)
    return node("VS_VERSION_INFO", fixed, children=sfi + vfi)


def dib(width, height, bits):
    return bmp(width, height, bits)[14:]


# Form files.

FORMS = {
    "collections.dfm": """object F: TForm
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
""",
    "strings.dfm": """object F: TForm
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
""",
    "inherited.dfm": """inherited Derived: TDerived
  object A: TLabel [0]
    Caption = 'a'
  end
  inline Frame1: TFrame1 [2]
  end
  inherited B: TPanel
  end
end
""",
    "controls.dfm": """object Form1: TForm
  Left = 0
  Top = 0
  ClientWidth = 200
  ClientHeight = 120
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  OnClick = FormClick
  object Panel1: TPanel
    Left = 4
    Top = 4
    Width = 100
    Height = 60
    BevelOuter = bvLowered
    object Shape1: TShape
      Left = 2
      Top = 2
      Width = 20
      Height = 20
      Brush.Color = clRed
      Pen.Style = psDash
      Shape = stCircle
    end
    object Button1: TMirageButton
      Left = 30
      Top = 4
      Width = 60
      Height = 25
      Caption = '&Go'
      OnClick = FormClick
      PopupMenu = Panel1
    end
  end
  object Label1: TLabel
    Left = 110
    Top = 4
    Caption = 'Label'
    FocusControl = Panel1
    WordWrap = True
    AutoSize = False
  end
  object Speed1: TSpeedButton
    Left = 110
    Top = 30
    GroupIndex = 2
    Down = True
    Glyph.Data = {GLYPH}
    NumGlyphs = 2
  end
  object Image1: TImage
    Left = 110
    Top = 60
    Picture.Data = {PICTURE}
    Stretch = True
  end
end
""",
}


def hex_lines(data, indent):
    h = data.hex().upper()
    return "".join("\n" + " " * indent + h[i:i + 64] for i in range(0, len(h), 64))


def text_forms():
    forms = dict(FORMS)
    glyph = struct.pack("<I", 0) + b""
    g = bmp(4, 2, 24)
    glyph = struct.pack("<I", len(g)) + g
    pic = picture_data("TPngImage", png(3, 2, 2))
    forms["controls.dfm"] = (forms["controls.dfm"]
                             .replace("{GLYPH}", "{" + hex_lines(glyph, 6) + "}")
                             .replace("{PICTURE}", "{" + hex_lines(pic, 6) + "}"))
    return forms


# Dictionaries: the tokens of each syntax, for libFuzzer's -dict.

PROPS = ("Alignment AllowAllUp AutoSize BevelInner BevelOuter BevelWidth BorderWidth Caption "
         "Center ClientHeight ClientWidth Color ColorBtn Cursor Down Enabled Flat FocusControl "
         "Glyph.Data GroupIndex Height HelpContext HelpKeyword HelpType Hint Layout Left Margin "
         "MirageMode NumGlyphs OldCreateOrder OnClick OnDblClick OnMouseDown OnMouseMove "
         "OnMouseUp ParentColor ParentFont ParentShowHint PixelsPerInch Proportional Shape "
         "ShowAccelChar ShowHint Spacing Stretch TabOrder Tag TextHeight Top Transparent Visible "
         "Width WordWrap Font.Height Font.Name Font.Style Font.Color Font.Charset Font.Size "
         "Brush.Color Brush.Style Pen.Color Pen.Style Pen.Width Pen.Mode Picture.Data Text MaxLength "
         "PasswordChar ReadOnly Interval OnTimer OnChange").split()
CLASSES = ("TForm TImage TLabel TMiraSpeedBtn TMirageButton TMirageLabel TPanel TShape "
           "TSpeedButton TEdit TTimer").split()
IDENTS = ("SrcAnd SrcCopy SrcInvert SrcPaint NotSrcCopy MergeCopy Whiteness Blackness "
          "blGlyphTop blGlyphLeft bvLowered bvNone bvRaised stCircle stEllipse stRoundRect "
          "taCenter taRightJustify tlBottom tlCenter fsBold fsItalic fsUnderline fsStrikeOut "
          "bsSolid bsClear bsBDiagonal psDash psClear clRed clBtnFace clNone clDefault "
          "clWindowText clLime DEFAULT_CHARSET htKeyword TPngImage TBitmap").split()


def write_dict(name, what, tokens):
    def quote(t):
        return '"' + "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else "\\x%02X" % ord(c)
                             for c in t) + '"'
    with open(os.path.join(ROOT, "fuzz", name + ".dict"), "w") as f:
        f.write("# Tokens of %s, for libFuzzer's -dict (scripts/fuzz.sh).\n" % what)
        f.writelines(quote(t) + "\n" for t in tokens)


def write_dicts():
    write_dict("form_text", "text form files",
               ["object", "inherited", "inline", "end", "item", " = ", ": ", "<", ">", "(", ")",
                "[", "]", "{", "}", "''", "#13", "#10", " + ", "$", "nil", "True", "False",
                "Null", "1.5", "2.5s", "3.25c", "4.5d", "1.0E-5", "-2147483648", "2147483647",
                "[fsBold, fsItalic]"] + PROPS + CLASSES + IDENTS)

    def short_str(t):
        return chr(len(t)) + t
    write_dict("form_binary", "binary form files",
               ["TPF0", "\xf1", "\xf2", "\xf4"] + [short_str(p) for p in PROPS + CLASSES] +
               ["\x07" + short_str(i) for i in IDENTS] +
               ["\x0b" + short_str("fsBold") + "\x00", "\x01", "\x0e", "\x02\x7f", "\x03\xff\x7f",
                "\x04\xff\xff\xff\x7f", "\x06\x05Hello", "\x0a\x04\x00\x00\x00",
                "\x12\x01\x00\x00\x00", "\x14\x01\x00\x00\x00", "\x0c\x01\x00\x00\x00", "\x09",
                "\x08", "\x0d", "\x05", "\x0f", "\x10", "\x11", "\x13"])
    names = ("Form1 Panel1 MirageButton1 MirageLabel1 MiraSpeedBtn1 Label1 Edit1 Edit2 Shape1 "
             "Image1 SpeedButton1 Timer1").split()
    write_dict("event_script", "event scripts",
               ["move ", "down ", "up ", "click ", "dblclick ", "key ", "set ", "paint", "png ",
                "wait ", "left ", "right ", "middle ", " alt", "space", "type ", "shift+", "ctrl+",
                "alt+", "tab", "backspace", "delete", "home", "end", "f12", "resize ", "#", "\n",
                "-1", "2147483647", "$FF", "0x10", "'", "[fsBold]", "True", "False", "clRed"] +
               [n + "." for n in names] + PROPS + IDENTS)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    mirage = os.path.join(build, "tools", "mirage")
    shutil.rmtree(CORPUS, ignore_errors=True)
    write_dicts()

    texts = {}
    for rel in ["examples/buttons.dfm", "examples/labels.dfm", "examples/hello/second.dfm",
                "tests/data/forms/AllValues.dfm"]:
        with open(os.path.join(ROOT, rel), "rb") as f:
            texts[os.path.basename(rel)] = f.read()
    for name, text in text_forms().items():
        texts[name] = text.encode("utf-8")
    texts["bom-utf8.dfm"] = b"\xef\xbb\xbf" + "object F: TForm\n  Caption = 'h\u00e9'\nend\n".encode()
    texts["utf16.dfm"] = b"\xff\xfe" + "object F: TForm\n  Caption = 'x'\nend\n".encode("utf-16-le")
    texts["cp1252.dfm"] = b"object F: TForm\n  Caption = 'caf\xe9'\nend\n"

    with tempfile.TemporaryDirectory() as tmp:
        for name, text in texts.items():
            put("form_text", name, text)
            put("form_convert", name, text)
            src = os.path.join(tmp, name)
            out = src + ".bin"
            with open(src, "wb") as f:
                f.write(text)
            r = subprocess.run([mirage, "convert", src, out, "--binary"], capture_output=True)
            if r.returncode != 0:
                print("not converted:", name, r.stderr.decode().strip())
                continue
            with open(out, "rb") as f:
                binary = f.read()
            put("form_binary", name.replace(".dfm", ".bin"), binary)
            put("form_convert", name.replace(".dfm", ".bin"), binary)

    # Resource files: the runtime's and the package's as built, and small ones made here.
    for rel, name in [("mirrtl.res", "mirrtl.res"), ("package/Mirage.res", "Mirage.res")]:
        with open(os.path.join(build, rel), "rb") as f:
            put("resources", name, f.read())
    put("resources", "packageinfo.res", res_file([
        res_entry(10, "PACKAGEINFO", package_info(0x40000000, ["mirrtl"],
                                                  [(1, "Pkg"), (2, "Unit1"), (0x10, "SysInit")])),
        res_entry(10, "PACKAGEOPTIONS", struct.pack("<II", 0x40000000, 1) + short("A package")),
        res_entry(10, "DESCRIPTION", "Test package\0".encode("utf-16-le")),
    ]))
    put("resources", "bitmaps.res", res_file([
        res_entry(2, "T8", dib(3, 3, 8)),
        res_entry(2, "T24", dib(5, 2, 24)),
        res_entry(2, 7, dib(2, 2, 32), lang=0),
    ]))
    put("resources", "version.res", res_file([res_entry(16, 1, version_block())]))

    # Pictures.
    pngs = {
        "rgb.png": png(4, 3, 2),
        "rgba.png": png(3, 3, 6),
        "gray.png": png(5, 2, 0),
        "gray1.png": png(9, 2, 0, bit_depth=1),
        "graya16.png": png(2, 2, 4, bit_depth=16),
        "palette.png": png(4, 4, 3, bit_depth=4, trns=b"\0\x80"),
        "interlaced.png": png(9, 9, 2, interlace=1),
    }
    golden = os.path.join(ROOT, "tests", "controls", "golden", "mirage_button_up.png")
    with open(golden, "rb") as f:
        pngs["button.png"] = f.read()
    for name, data in pngs.items():
        put("png", name, data)
    bmps = {
        "8bit.bmp": bmp(5, 3, 8),
        "24bit.bmp": bmp(3, 2, 24),
        "32bit.bmp": bmp(2, 3, 32),
        "topdown.bmp": bmp(3, 3, 24, top_down=True),
        "wide.bmp": bmp(17, 1, 8),
    }
    for name, data in bmps.items():
        put("bmp", name, data)
    put("picture_data", "png.bin", picture_data("TPngImage", pngs["rgb.png"]))
    put("picture_data", "palette-png.bin", picture_data("TPngImage", pngs["palette.png"]))
    put("picture_data", "bmp8.bin", picture_data("TBitmap", bmps["8bit.bmp"]))
    put("picture_data", "bmp32.bin", picture_data("TBitmap", bmps["32bit.bmp"]))

    # Event scripts.
    scripts = {
        "clicks.txt": "# a click and a double click\nmove 10 10\nclick 20 20\nwait 500\n"
                      "dblclick 20 20\ndown right 5 5\nup right 5 5\ndown middle 1 1\n"
                      "up middle 1 1\nmove -1 -1\npaint\n",
        "keys.txt": "key a\nkey space\nkey \u0436 alt\nkey B alt\n\n   \t\nwait 0\n",
        "set.txt": "set MirageButton1.Caption 'It''s'\nset MirageLabel1.Font.Height -20\n"
                   "set Form1.Color clRed\nset MiraSpeedBtn1.Down True\n"
                   "set MirageButton1.Font.Style [fsBold, fsItalic]\n"
                   "set Panel1.Color $00FF00\nset Label1.Left 0x10\npaint\npng out.png\n",
        "buttons.txt": "move 12 12\ndown left 12 12\nmove 40 20\nup left 40 20\n"
                       "click 150 20\nclick 150 20\nwait 2147483647\n",
    }
    # Scripts for the edit boxes, the focus, the timer and the runtime's other controls of the
    # script form (FuzzBodies.h).
    scripts.update({
        'edit_keys.txt': (
            'key tab\n'
            'key shift+tab\n'
            'key ctrl+shift+left\n'
            'key ctrl++\n'
            'key f1\n'
            'type Grüße 蜃気楼\n'
            'key backspace\n'
        ),
        'edit_typing.txt': (
            "# the edit box: focus by a click, typing, selection, clipboard, the caret's blink\n"
            'click 20 110\n'
            'type hello wörld\n'
            'key home\n'
            'key shift+end\n'
            'key ctrl+c\n'
            'key delete\n'
            'key ctrl+v\n'
            'key ctrl+a\n'
            'key backspace\n'
            'type 蜃気楼 and more\n'
            'dblclick 30 110\n'
            'wait 600\n'
            'key left\n'
            'key ctrl+right\n'
            'key shift+ctrl+left\n'
            'key ctrl+x\n'
            'key shift+insert\n'
            'down left 100 110\n'
            'move 12 110\n'
            'up left 12 110\n'
            'wait 530\n'
            'set Edit1.MaxLength 3\n'
            'type abcdef\n'
            "set Edit1.PasswordChar '*'\n"
            'key ctrl+c\n'
            'set Edit1.ReadOnly True\n'
            'type x\n'
            "set Edit1.Text 'Zz'\n"
            'set Edit1.AutoSize False\n'
            'set Edit1.Font.Height -30\n'
            'paint\n'
        ),
        'focus_keys.txt': (
            "# focus by keys: tab through the edit boxes, an accelerator to the label's FocusControl\n"
            'key tab\n'
            'type in the panel\n'
            'key tab\n'
            'key shift+tab\n'
            'key alt+t\n'
            'type by the label\n'
            'key t alt\n'
            'key end\n'
            'key backspace\n'
            "set Label1.Caption 'Mo&ve'\n"
            'key alt+v\n'
            'type moved\n'
            'set Edit2.Visible False\n'
            'key tab\n'
            'set Edit2.Enabled False\n'
            'key tab\n'
            'wait 1060\n'
        ),
        'timer.txt': (
            '# the timer: it fires while it runs, its interval and state set from the script\n'
            'wait 250\n'
            'wait 1000\n'
            'set Timer1.Interval 10\n'
            'wait 100\n'
            'set Timer1.Enabled False\n'
            'wait 100\n'
            'set Timer1.Enabled True\n'
            'set Timer1.Interval 0\n'
            'wait 50\n'
            'set Timer1.Interval 1\n'
            'click 20 110\n'
            'wait 20\n'
            'set Timer1.Enabled False\n'
            'wait 10000\n'
        ),
        'standard_controls.txt': (
            '# the shape, the image, the speed button, the panel\n'
            'click 210 72\n'
            'click 210 72\n'
            'set SpeedButton1.AllowAllUp True\n'
            'click 210 72\n'
            'dblclick 210 28\n'
            'set Shape1.Shape stEllipse\n'
            'set Shape1.Pen.Width 3\n'
            'set Shape1.Brush.Style bsBDiagonal\n'
            'set Image1.Stretch True\n'
            'set Image1.Center True\n'
            'click 260 28\n'
            'set SpeedButton1.Down True\n'
            'set SpeedButton1.Flat True\n'
            'move 210 72\n'
            'move 300 200\n'
            'set SpeedButton1.Layout blGlyphTop\n'
            'set Panel1.BevelOuter bvLowered\n'
            'set Panel1.BorderWidth 4\n'
            'resize 200 100\n'
            'paint\n'
            'resize 320 240\n'
            'paint\n'
        ),
    })
    for name, text in scripts.items():
        put("event_script", name, text)

    # Groups of controls as the designer's clipboard holds them, pasted onto the paste form
    # (FuzzBodies.h): nested panels, the package's controls, labels with a FocusControl among
    # the pasted controls and out of them, timers, the runtime's other controls.
    pastes = {
        'label-focus-control.txt': (
            'object Label1: TLabel\n'
            '  Left = 8\n'
            '  Top = 136\n'
            "  Caption = '&Name'\n"
            '  FocusControl = Edit1\n'
            'end\n'
            'object Edit1: TEdit\n'
            '  Left = 64\n'
            '  Top = 132\n'
            '  Width = 120\n'
            '  Height = 21\n'
            '  TabOrder = 0\n'
            "  Text = 'copied'\n"
            'end\n'
            'object Label3: TLabel\n'
            '  Left = 8\n'
            '  Top = 240\n'
            "  Caption = 'To the panel'\n"
            '  FocusControl = Panel1\n'
            'end\n'
        ),
        'nested-panels.txt': (
            'object Panel2: TPanel\n'
            '  Left = 216\n'
            '  Top = 48\n'
            '  Width = 160\n'
            '  Height = 120\n'
            "  Caption = ''\n"
            '  object Panel3: TPanel\n'
            '    Left = 8\n'
            '    Top = 8\n'
            '    Width = 140\n'
            '    Height = 100\n'
            '    Align = alClient\n'
            '    object Panel4: TPanel\n'
            '      Left = 4\n'
            '      Top = 4\n'
            '      Width = 100\n'
            '      Height = 60\n'
            '      BevelOuter = bvLowered\n'
            '      object Label2: TLabel\n'
            '        Left = 4\n'
            '        Top = 4\n'
            "        Caption = 'deep'\n"
            '      end\n'
            '    end\n'
            '  end\n'
            'end\n'
        ),
        'overlay-controls.txt': (
            'object MirageLabel2: TMirageLabel\n'
            '  Left = 8\n'
            '  Top = 200\n'
            "  Caption = 'Over'\n"
            '  MirageMode = SrcAnd\n'
            '  Transparent = True\n'
            'end\n'
            'object MirageButton2: TMirageButton\n'
            '  Left = 96\n'
            '  Top = 200\n'
            '  Width = 75\n'
            '  Height = 25\n'
            "  Caption = '&Go'\n"
            '  ColorBtn = clLime\n'
            'end\n'
            'object MiraSpeedBtn2: TMiraSpeedBtn\n'
            '  Left = 180\n'
            '  Top = 200\n'
            '  Width = 25\n'
            '  Height = 25\n'
            '  GroupIndex = 1\n'
            '  Down = True\n'
            '  AllowAllUp = True\n'
            'end\n'
        ),
        'shapes-images.txt': (
            'object Shape1: TShape\n'
            '  Left = 250\n'
            '  Top = 150\n'
            '  Width = 65\n'
            '  Height = 65\n'
            '  Brush.Color = clRed\n'
            '  Shape = stRoundRect\n'
            'end\n'
            'object Image1: TImage\n'
            '  Left = 320\n'
            '  Top = 150\n'
            '  Width = 40\n'
            '  Height = 40\n'
            '  Stretch = True\n'
            'end\n'
            'object SpeedButton1: TSpeedButton\n'
            '  Left = 320\n'
            '  Top = 200\n'
            '  Width = 23\n'
            '  Height = 22\n'
            "  Caption = 'S'\n"
            '  Flat = True\n'
            'end\n'
        ),
        'timer.txt': (
            'object Timer1: TTimer\n'
            '  Interval = 50\n'
            '  OnTimer = Timer1Timer\n'
            'end\n'
            'object Timer2: TTimer\n'
            '  Enabled = False\n'
            'end\n'
        ),
    }
    for name, text in pastes.items():
        put("paste", name, text)


if __name__ == "__main__":
    main()
