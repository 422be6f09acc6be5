#pragma once
// What each fuzz target does with one input. Shared by the libFuzzer entry points (fuzz/*.cpp)
// and by the regression test that replays every input a fuzzer once crashed on.
//
// A body returns normally for any input. The readers' own errors (Rtl::Exception and its
// descendants) are the expected answer to malformed bytes and are swallowed; anything else is a
// fault: a sanitizer report, an exception of another kind (which escapes), or a broken
// invariant, which throws TInvariantBroken saying what went wrong.

#include <design/Designer.h>
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Timer.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/graphics/Bitmap.h>
#include <mirage/graphics/Bmp.h>
#include <mirage/graphics/Png.h>
#include <mirage/packages/PackageInfo.h>
#include <mirage/packages/Resources.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Image.h>
#include <mirage/streaming/Streaming.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MirageFuzz {

using TBytes = std::span<const std::uint8_t>;

class TInvariantBroken : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline void Check(bool Holds, const std::string& What) {
    if (!Holds)
        throw TInvariantBroken(What);
}

inline std::string_view AsChars(TBytes Data) {
    return {reinterpret_cast<const char*>(Data.data()), Data.size()};
}

// Bitmaps are held to 16 MiB while a body runs (instead of the runtime's 256 MiB): a hostile
// size is refused just the same, and the fuzzer does not spend its time filling huge buffers.
class TSmallBitmapLimit {
public:
    TSmallBitmapLimit() : FSaved(Rtl::GetBitmapLimit()) { Rtl::SetBitmapLimit(16u << 20); }
    ~TSmallBitmapLimit() { Rtl::SetBitmapLimit(FSaved); }
    TSmallBitmapLimit(const TSmallBitmapLimit&) = delete;
    TSmallBitmapLimit& operator=(const TSmallBitmapLimit&) = delete;

private:
    std::size_t FSaved;
};

inline Rtl::TFormReadOptions ReadOptions() {
    Rtl::TFormReadOptions Options;
    Options.FileName = "fuzz.dfm";
    // Any handler name resolves, so that reads get past the event properties.
    Options.ResolveHandler = [](const std::string&) {
        return Rtl::THandler([](Rtl::TObject*, const Rtl::TEventArgs&) {});
    };
    return Options;
}

// A form written by the writer, read back under an owner of its own; it must read.
struct TReadBack {
    Rtl::TComponent Owner{nullptr};
    std::unique_ptr<Rtl::TComponent> Root;

    TReadBack(std::string_view Text, const Rtl::TFormReadOptions& Options) {
        Read(std::span(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()), Options);
    }
    TReadBack(TBytes Bytes, const Rtl::TFormReadOptions& Options) { Read(Bytes, Options); }

private:
    void Read(TBytes Bytes, const Rtl::TFormReadOptions& Options) {
        try {
            Root.reset(Rtl::ReadFormFromBytes(Bytes, Owner, Options));
        } catch (const Rtl::Exception& E) {
            Check(false, std::string("what the writer wrote does not read back: ") + E.what() +
                             "\n" + std::string(AsChars(Bytes)));
        }
    }
};

// A tree that parsed, read into components twice: as a new root owned by a component, and into
// an existing form. A read either succeeds, and then what it built writes out in both encodings
// and reads back (see below), and a form paints; or it fails and leaves its owner and its root as
// they were.
inline void ReadIntoComponents(const Rtl::TFormObject& Tree) {
    MiraCtrl::RegisterClasses();
    const Rtl::TFormReadOptions Options = ReadOptions();
    const std::size_t FormsBefore = Rtl::Forms().size();
    {
        Rtl::TComponent Owner(nullptr);
        std::unique_ptr<Rtl::TComponent> Root;
        try {
            Root.reset(Rtl::ReadComponentTree(Tree, &Owner, Options));
        } catch (const Rtl::Exception&) {
            Check(Owner.ComponentCount() == 0, "a failed read left components in the owner");
        }
        if (Root) {
            Check(Owner.ComponentCount() == 1 && Owner.Components(0) == Root.get(),
                  "the owner does not hold the root it was given");
            std::string Written;
            try {
                Written = Rtl::WriteFormText(*Root);
            } catch (const Rtl::Exception& E) {
                Check(false, std::string("what was read cannot be written: ") + E.what());
            }
            // The first round may settle what a file left unsettled (a control inside one that
            // holds no controls is read without a parent and written at the top); from then on
            // writing and reading change nothing, in either encoding.
            TReadBack Again(Written, Options);
            const std::string Settled = Rtl::WriteFormText(*Again.Root);
            if (Settled != Written) {
                TReadBack Third(Settled, Options);
                const std::string Rewritten = Rtl::WriteFormText(*Third.Root);
                Check(Rewritten == Settled,
                      "read back, the form writes differently:\n" + Settled + "---\n" + Rewritten);
            }
            const std::vector<std::uint8_t> Binary = Rtl::WriteFormBinary(*Again.Root);
            TReadBack FromBinary(Binary, Options);
            Check(Rtl::WriteFormText(*FromBinary.Root) == Settled,
                  "read back from binary, the form writes differently:\n" + Settled);
            // And what was read paints, as a window would show it.
            if (auto* Form = dynamic_cast<Rtl::TCustomForm*>(Root.get())) {
                Rtl::THeadlessBackend Backend(*Form);
                try {
                    Backend.Paint();
                } catch (const Rtl::Exception&) {
                }
            }
        }
    }
    {
        Rtl::TForm Existing(nullptr);
        Existing.SetName("Existing");
        const std::string Before = Rtl::WriteFormText(Existing);
        try {
            Rtl::ReadComponentTreeInto(Existing, Tree, Options);
        } catch (const Rtl::Exception&) {
            Check(Existing.ComponentCount() == 0, "a failed read into a root left components");
            Check(Rtl::WriteFormText(Existing) == Before,
                  "a failed read into a root changed its properties");
        }
    }
    Check(Rtl::Forms().size() == FormsBefore, "reading left a form behind");
}

// What a tree holds, measured as the readers' limits count: the root object is at depth 1, a
// property's value one deeper than its object, a list's items and a collection's items one
// deeper than the list or collection, an item's values one deeper than the item; only objects,
// lists, collections and items nest (a plain value adds no depth).
struct TTreeMeasure {
    int Depth = 0;
    std::size_t Objects = 0;
    std::size_t LongestString = 0; // UTF-8 bytes
    std::size_t LongestBinary = 0;

    void Value(const Rtl::TFormValue& V, int At) {
        if (V.Kind == Rtl::TFormValueKind::List || V.Kind == Rtl::TFormValueKind::Collection)
            Depth = std::max(Depth, At);
        if (V.Kind == Rtl::TFormValueKind::String)
            LongestString = std::max(LongestString, V.Str.size());
        LongestBinary = std::max(LongestBinary, V.Bytes.size());
        for (const Rtl::TFormValue& Item : V.Items)
            Value(Item, At + 1);
        for (const Rtl::TFormCollectionItem& Item : V.CollectionItems) {
            Depth = std::max(Depth, At + 1);
            for (const Rtl::TFormProperty& P : Item.Properties)
                Value(P.Value, At + 2);
        }
    }
    void Object(const Rtl::TFormObject& O, int At) {
        Depth = std::max(Depth, At);
        ++Objects;
        for (const Rtl::TFormProperty& P : O.Properties)
            Value(P.Value, At + 1);
        for (const Rtl::TFormObject& Child : O.Children)
            Object(Child, At + 1);
    }
    bool Within(const Rtl::TFormLimits& L) const {
        return Depth <= L.MaxDepth && Objects <= L.MaxObjects &&
               LongestString <= L.MaxStringBytes && LongestBinary <= L.MaxBinaryBytes;
    }
};

// The limits hold both ways: under small limits a file parses exactly when what it holds is
// within them, and then to the same tree.
template <class TParse> void CheckLimits(const Rtl::TFormObject& Tree, TParse Parse) {
    static constexpr Rtl::TFormLimits Small{4, 6, 24, 24};
    TTreeMeasure M;
    M.Object(Tree, 1);
    Rtl::TFormObject Limited;
    try {
        Limited = Parse(Small);
    } catch (const Rtl::Exception& E) {
        Check(!M.Within(Small),
              std::string("a file within the limits was refused under them: ") + E.what());
        return;
    }
    Check(M.Within(Small), "a file beyond the limits parsed under them (depth " +
                               std::to_string(M.Depth) + ", " + std::to_string(M.Objects) +
                               " objects, strings of " + std::to_string(M.LongestString) +
                               " bytes, binary of " + std::to_string(M.LongestBinary) + ")");
    Check(Limited == Tree, "under limits it keeps, a file parses to another tree");
}

// The text form reader: parse, and read what parses.
inline void FormText(TBytes Data) {
    TSmallBitmapLimit Limit;
    Rtl::TFormObject Tree;
    try {
        Tree = Rtl::ParseFormText(AsChars(Data), "fuzz.dfm");
    } catch (const Rtl::Exception&) {
        return;
    }
    CheckLimits(Tree, [&](const Rtl::TFormLimits& L) {
        return Rtl::ParseFormText(AsChars(Data), "fuzz.dfm", L);
    });
    ReadIntoComponents(Tree);
}

// The binary form reader: parse, and read what parses.
inline void FormBinary(TBytes Data) {
    TSmallBitmapLimit Limit;
    Rtl::TFormObject Tree;
    try {
        Tree = Rtl::ParseFormBinary(Data, "fuzz.dfm");
    } catch (const Rtl::Exception&) {
        return;
    }
    CheckLimits(
        Tree, [&](const Rtl::TFormLimits& L) { return Rtl::ParseFormBinary(Data, "fuzz.dfm", L); });
    ReadIntoComponents(Tree);
}

// The converter. What it made of a file once, it converts again to the very same text: text to
// binary to text, and binary to text to binary to text, reach a fixed point after one round.
inline void FormConvert(TBytes Data) {
    std::string T1;
    try {
        if (Rtl::DetectEncoding(Data) == Rtl::TFormEncoding::Text) {
            std::vector<std::uint8_t> B;
            try {
                B = Rtl::ObjectTextToBinary(AsChars(Data), "fuzz.dfm");
            } catch (const Rtl::Exception&) {
                return;
            }
            // Binary the converter wrote reads; only text may be unable to hold what it holds.
            try {
                T1 = Rtl::ObjectBinaryToText(B, "fuzz.bin");
            } catch (const Rtl::EWriteError&) {
                throw;
            } catch (const Rtl::Exception& E) {
                Check(false, std::string("the converter's own binary does not read: ") + E.what());
            }
        } else {
            T1 = Rtl::ObjectBinaryToText(Data, "fuzz.dfm");
        }
    } catch (const Rtl::Exception&) {
        return;
    }
    std::string T2;
    try {
        T2 = Rtl::ObjectBinaryToText(Rtl::ObjectTextToBinary(T1, "round1.dfm"));
    } catch (const Rtl::Exception& E) {
        Check(false, std::string("the converter's own text does not convert again: ") + E.what() +
                         "\n" + T1);
    }
    Check(T2 == T1, "a second round of conversion changed the text:\n" + T1 + "---\n" + T2);
}

// The resource-file reader, and every helper that reads inside a resource, on every entry.
inline void Resources(TBytes Data) {
    TSmallBitmapLimit Limit;
    Rtl::TResourceFile File;
    try {
        File = Rtl::TResourceFile::Parse(Data, "fuzz.res");
    } catch (const Rtl::Exception&) {
        return;
    }
    for (const Rtl::TResourceEntry& E : File.Entries()) {
        Check(E.Data.empty() || (E.Data.data() >= Data.data() &&
                                 E.Data.data() + E.Data.size() <= Data.data() + Data.size()),
              "an entry's data lies outside the file");
        const Rtl::TResourceEntry* Found = File.Find(E.Type, E.Name, E.Language);
        Check(Found != nullptr && Found->Type == E.Type && Found->Name == E.Name &&
                  Found->Language == E.Language,
              "an entry is not found by its own type, name and language");
        Check(File.Find(E.Type, E.Name) != nullptr, "an entry is not found without a language");
        (void)E.Type.ToString();
        (void)E.Name.ToString();
        try {
            Rtl::TBitmap B;
            Rtl::DecodeDib(B, E.Data, "fuzz.res");
        } catch (const Rtl::Exception&) {
        }
        try {
            (void)Rtl::ReadDibColorTable(E.Data, "fuzz.res");
        } catch (const Rtl::Exception&) {
        }
        try {
            (void)Rtl::ReadUtf16String(E.Data, "fuzz.res");
        } catch (const Rtl::Exception&) {
        }
        try {
            (void)Rtl::ParseVersionInfo(E.Data, "fuzz.res");
        } catch (const Rtl::Exception&) {
        }
        try {
            (void)Rtl::ParsePackageInfo(E.Data, "fuzz.res");
        } catch (const Rtl::Exception&) {
        }
        try {
            (void)Rtl::ParsePackageOptions(E.Data, "fuzz.res");
        } catch (const Rtl::Exception&) {
        }
    }
}

// A form with a control of every class the runtime and the package register (a timer and an
// edit box among them), for the scripts to reach: the timer runs, its handler and the edit's do
// nothing.
inline constexpr std::string_view ScriptForm = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 320
  Height = 240
  Caption = 'Fuzz'
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 120
    Height = 60
    object MirageButton1: TMirageButton
      Left = 4
      Top = 4
      Width = 80
      Height = 24
      Caption = 'Button'
    end
    object Edit2: TEdit
      Left = 4
      Top = 32
      Width = 100
      Height = 21
      TabOrder = 1
      Text = 'in a panel'
    end
  end
  object MirageLabel1: TMirageLabel
    Left = 8
    Top = 80
    Caption = 'Label'
  end
  object MiraSpeedBtn1: TMiraSpeedBtn
    Left = 140
    Top = 8
    Width = 40
    Height = 40
    GroupIndex = 1
    AllowAllUp = True
  end
  object Label1: TLabel
    Left = 140
    Top = 80
    Caption = '&Text'
    FocusControl = Edit1
  end
  object Edit1: TEdit
    Left = 8
    Top = 100
    Width = 150
    Height = 21
    TabOrder = 2
    Text = 'Edit1'
    OnChange = Edit1Change
  end
  object Shape1: TShape
    Left = 190
    Top = 8
    Width = 40
    Height = 40
    Shape = stCircle
  end
  object Image1: TImage
    Left = 240
    Top = 8
    Width = 40
    Height = 40
  end
  object SpeedButton1: TSpeedButton
    Left = 190
    Top = 60
    Width = 40
    Height = 24
    Caption = 'Go'
    GroupIndex = 2
  end
  object Timer1: TTimer
    OnTimer = Timer1Timer
  end
end
)";

// Whether a timer of the form runs (its own, or the caret's of the edit that has the focus).
inline bool TimersRun(const Rtl::TComponent& Form) {
    for (int I = 0; I < Form.ComponentCount(); ++I) {
        const Rtl::TComponent* C = Form.Components(I);
        if (const auto* T = dynamic_cast<const Rtl::TTimer*>(C); T && T->Enabled() && T->Interval())
            return true;
        if (const auto* E = dynamic_cast<const Rtl::TEdit*>(C); E && E->Blinking())
            return true;
    }
    return false;
}

// The virtual milliseconds a script may wait while a timer runs: a wait costs what its timers'
// events cost, so a day of a 1 ms timer is slow by right, not by a fault. Waits while no timer
// runs are played whole, up to the clock's far end.
inline constexpr std::uint32_t TimersRunningBudget = 600'000;

// The event-script parser; a script that parses is played on ScriptForm (without its png
// lines: a fuzzer writes no files; its waits within TimersRunningBudget).
inline void EventScript(TBytes Data) {
    TSmallBitmapLimit Limit;
    Rtl::TEventScript Script;
    try {
        Script = Rtl::ParseEventScript(AsChars(Data), "fuzz.txt");
    } catch (const Rtl::Exception&) {
        return;
    }
    int Line = 0;
    for (const Rtl::TScriptEvent& E : Script.Events) {
        Check(E.Line > Line, "events out of line order");
        Line = E.Line;
    }
    std::erase_if(Script.Events, [](const Rtl::TScriptEvent& E) {
        return E.Kind == Rtl::TScriptEvent::TKind::Png;
    });
    MiraCtrl::RegisterClasses();
    std::unique_ptr<Rtl::TComponent> Root = Rtl::ReadFormFromString(ScriptForm, ReadOptions());
    auto* Form = dynamic_cast<Rtl::TCustomForm*>(Root.get());
    Check(Form != nullptr, "the script form is not a form");
    Rtl::THeadlessBackend Backend(*Form);
    std::uint32_t Budget = TimersRunningBudget;
    try {
        Backend.Paint();
        // Line by line, as RunEventScript plays them, so that a wait is seen as it comes.
        for (Rtl::TScriptEvent& E : Script.Events) {
            if (!Backend.Form())
                break;
            if (E.Kind == Rtl::TScriptEvent::TKind::Wait && TimersRun(*Form)) {
                E.Milliseconds = std::min(E.Milliseconds, Budget);
                Budget -= E.Milliseconds;
            }
            Rtl::RunEventScript(Backend, Rtl::TEventScript{Script.Name, {E}});
        }
        Backend.Run();
    } catch (const Rtl::Exception&) {
    }
}

// PNG files: what decodes has the size it claims and encodes again.
inline void Png(TBytes Data) {
    TSmallBitmapLimit Limit;
    Rtl::TPngImage Image;
    try {
        Image = Rtl::DecodePng(Data.data(), Data.size());
    } catch (const Rtl::Exception&) {
        return;
    }
    Check(Image.Width > 0 && Image.Height > 0, "a decoded PNG has no pixels");
    Check(Image.Pixels.size() == std::size_t(Image.Width) * std::size_t(Image.Height),
          "a decoded PNG has the wrong number of pixels");
    Rtl::TBitmap B;
    try {
        B.LoadFromPngBytes(Data.data(), Data.size());
    } catch (const Rtl::Exception& E) {
        Check(false, std::string("DecodePng took what LoadFromPngBytes refuses: ") + E.what());
    }
    const std::vector<std::uint8_t> Again = B.SaveToPngBytes();
    const Rtl::TPngImage Decoded = Rtl::DecodePng(Again.data(), Again.size());
    Check(Decoded.Width == Image.Width && Decoded.Height == Image.Height &&
              Decoded.Pixels == Image.Pixels,
          "a PNG written from a decoded one decodes differently");
}

// BMP files: what decodes encodes again and decodes to the same pixels.
inline void Bmp(TBytes Data) {
    TSmallBitmapLimit Limit;
    Rtl::TBitmap B;
    try {
        Rtl::DecodeBmp(Data.data(), Data.size(), B);
    } catch (const Rtl::Exception&) {
        return;
    }
    if (B.Empty())
        return;
    const std::vector<std::uint8_t> Again = Rtl::EncodeBmp(B.Pixels());
    Rtl::TBitmap C;
    Rtl::DecodeBmp(Again.data(), Again.size(), C);
    Check(C.Width() == B.Width() && C.Height() == B.Height(), "a re-encoded BMP changed size");
    for (int Y = 0; Y < B.Height(); ++Y)
        Check(std::equal(B.ScanLine(Y), B.ScanLine(Y) + B.Width(), C.ScanLine(Y),
                         [](std::uint32_t P, std::uint32_t Q) {
                             return (P & 0xFFFFFF) == (Q & 0xFFFFFF);
                         }),
              "a re-encoded BMP changed pixels in row " + std::to_string(Y));
}

// Picture data as form files hold it: what a picture takes, it gives back as data that loads to
// the same size and gives the same data back; a refused load leaves the picture as it was.
inline void PictureData(TBytes Data) {
    TSmallBitmapLimit Limit;
    Rtl::TPicture Picture;
    const std::vector<std::uint8_t> Bytes(Data.begin(), Data.end());
    try {
        Picture.SetData(Bytes);
    } catch (const Rtl::Exception&) {
        Check(Picture.Empty() && Picture.GraphicClassName().empty(),
              "a refused load changed an empty picture");
        return;
    }
    if (Picture.Empty())
        return;
    std::vector<std::uint8_t> Saved;
    try {
        Saved = Picture.Data();
    } catch (const Rtl::Exception& E) {
        Check(false, std::string("a picture that loaded cannot be saved: ") + E.what());
    }
    Rtl::TPicture Again;
    try {
        Again.SetData(Saved);
    } catch (const Rtl::Exception& E) {
        Check(false, std::string("a picture's own data does not load: ") + E.what());
    }
    Check(Again.Width() == Picture.Width() && Again.Height() == Picture.Height(),
          "a picture loaded from its own data changed size");
    Check(Again.Data() == Saved, "a picture loaded from its own data gives other data back");
}

// The form the paste target pastes onto: a panel holding a button and an edit box, a label
// whose FocusControl is that edit box, the package's three controls and a timer, so that pasted
// names are taken and pasted references can name a control the form already has.
inline constexpr std::string_view PasteForm = R"(object Form1: TForm
  Left = 0
  Top = 0
  Caption = 'Form1'
  ClientHeight = 300
  ClientWidth = 400
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 200
    Height = 120
    Caption = 'Panel1'
    object MirageButton1: TMirageButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      Caption = 'MirageButton1'
    end
    object Edit1: TEdit
      Left = 8
      Top = 40
      Width = 120
      Height = 21
      TabOrder = 1
      Text = 'Edit1'
    end
  end
  object Label1: TLabel
    Left = 8
    Top = 136
    Caption = '&Label1'
    FocusControl = Edit1
  end
  object MirageLabel1: TMirageLabel
    Left = 8
    Top = 160
    Caption = 'MirageLabel1'
  end
  object MiraSpeedBtn1: TMiraSpeedBtn
    Left = 216
    Top = 8
    Width = 25
    Height = 25
  end
  object Timer1: TTimer
    OnTimer = Timer1Timer
  end
end
)";

// The designed form as the writer writes it, or nothing where the writer refuses it.
inline std::optional<std::string> DesignedText(const MirageDesign::TDesigner& D) {
    try {
        return Rtl::WriteFormText(D.Form());
    } catch (const Rtl::EWriteError&) {
        return std::nullopt;
    }
}

// What the designer holds is what its text reads to: the text reads back, in either encoding,
// to a form that writes the very same text.
inline void CheckDesignedFormReadsBack(const MirageDesign::TDesigner& D, const std::string& What) {
    const std::optional<std::string> Text = DesignedText(D);
    if (!Text)
        return;
    const Rtl::TFormReadOptions Options = ReadOptions();
    std::optional<TReadBack> FromText;
    try {
        FromText.emplace(*Text, Options);
    } catch (const TInvariantBroken& E) {
        Check(false, What + ", " + E.what());
    }
    const std::string Again = Rtl::WriteFormText(*FromText->Root);
    Check(Again == *Text,
          What + ", the designed form reads back to another:\n" + *Text + "---\n" + Again);
    std::vector<std::uint8_t> Binary;
    try {
        Binary = Rtl::WriteFormBinary(D.Form());
    } catch (const Rtl::EWriteError& E) {
        Check(false, What + ", the designed form writes as text but not in binary: " + E.what());
    }
    TReadBack FromBinary(Binary, Options);
    Check(Rtl::WriteFormText(*FromBinary.Root) == *Text,
          What + ", the designed form read back from binary writes differently:\n" + *Text);
}

// Every name an object of a parsed tree gives a new component, at any depth (an inherited
// object names one that exists).
inline void CollectNames(const Rtl::TFormObject& Obj, std::vector<std::string>& Names) {
    if (!Obj.Name.empty() && !(Obj.Flags & Rtl::ffInherited))
        Names.push_back(Obj.Name);
    for (const Rtl::TFormObject& Child : Obj.Children)
        CollectNames(Child, Names);
}

// One paste of Text onto the designer's selected container. A paste either succeeds, and then
// the form reads back from its text, the pasted components' references to components of the
// text name the pasted copies (never a component the form had before, whose name the text also
// has), and an undo gives back the form before it and a redo the form after it; or it raises one
// of the runtime's errors and changes nothing (a fault where MustPaste). Says whether it pasted.
inline bool PasteChecked(MirageDesign::TDesigner& D, std::string_view Text, const std::string& What,
                         bool MustPaste = false) {
    const std::optional<std::string> Before = DesignedText(D);
    const bool CouldUndo = D.CanUndo();
    std::vector<const Rtl::TComponent*> Existing;
    for (int I = 0; I < D.Form().ComponentCount(); ++I)
        Existing.push_back(D.Form().Components(I));
    try {
        D.PasteText(Text);
    } catch (const Rtl::Exception& E) {
        Check(!MustPaste, What + ": refused: " + E.what() + "\n" + std::string(Text));
        Check(DesignedText(D) == Before, What + ": a paste that failed changed the form");
        Check(D.CanUndo() == CouldUndo, What + ": a paste that failed made an undo step");
        return false;
    }
    // Text of no objects pastes nothing.
    if (DesignedText(D) == Before && D.CanUndo() == CouldUndo)
        return false;
    CheckDesignedFormReadsBack(D, "after " + What);

    // The names the pasted text gave its objects (as a stand-in form holds them).
    std::vector<std::string> TextNames;
    try {
        Rtl::TFormObject Tree =
            Rtl::ParseFormText("object Form1: TForm " + std::string(Text) + "\nend\n", "paste");
        CollectNames(Tree, TextNames);
    } catch (const Rtl::Exception&) {
    }
    for (int I = 0; I < D.Form().ComponentCount(); ++I) {
        const Rtl::TComponent* C = D.Form().Components(I);
        if (std::find(Existing.begin(), Existing.end(), C) != Existing.end())
            continue;
        for (const Rtl::TPropInfo* P : C->ClassInfo().AllProperties()) {
            if (P->Kind != Rtl::TPropKind::Component || !P->GetComponent)
                continue;
            const Rtl::TComponent* Target = P->GetComponent(*C);
            if (!Target || std::find(Existing.begin(), Existing.end(), Target) == Existing.end() ||
                std::none_of(TextNames.begin(), TextNames.end(), [&](const std::string& N) {
                    return Rtl::SameText(N, Target->Name());
                }))
                continue;
            Check(false, What + ": the pasted " + C->Name() + "." + P->Name + " names the " +
                             Target->Name() + " the form had, not the pasted one");
        }
    }

    const std::optional<std::string> After = DesignedText(D);
    Check(D.CanUndo(), What + ": a paste made no undo step");
    try {
        D.Undo();
    } catch (const Rtl::Exception&) {
        Check(DesignedText(D) == After, What + ": an undo that failed changed the form");
        return true;
    }
    Check(DesignedText(D) == Before, What + ": undone, the form is not the one before:\n" +
                                         Before.value_or("") + "---\n" +
                                         DesignedText(D).value_or(""));
    try {
        D.Redo();
    } catch (const Rtl::Exception&) {
        Check(DesignedText(D) == Before, What + ": a redo that failed changed the form");
        return true;
    }
    Check(DesignedText(D) == After, What + ": redone, the form is not the one after:\n" +
                                        After.value_or("") + "---\n" +
                                        DesignedText(D).value_or(""));
    return true;
}

// The designer's paste: the input is pasted as form text onto PasteForm; once it pastes, it
// pastes there again, where its names and places are taken now, and must (the designer renames
// and moves what it pastes, nothing else differs); then into the panel, and what that selected
// is copied and pasted onto the form, which must take it too (it is no deeper than what the
// panel took). See PasteChecked for what each paste keeps. The designed form paints at the end.
inline void Paste(TBytes Data) {
    TSmallBitmapLimit Limit;
    MiraCtrl::RegisterClasses();
    Rtl::TMemoryClipboard Board;
    Rtl::TClipboardInUse UseBoard(&Board);
    const std::size_t FormsBefore = Rtl::Forms().size();
    {
        std::unique_ptr<Rtl::TComponent> Root = Rtl::ReadFormFromString(PasteForm, ReadOptions());
        auto* Form = dynamic_cast<Rtl::TCustomForm*>(Root.get());
        Check(Form != nullptr, "the paste form is not a form");
        Root.release();
        MirageDesign::TDesigner D(std::unique_ptr<Rtl::TCustomForm>(Form), "fuzz.dfm",
                                  Rtl::TFormEncoding::Text);
        const std::string_view Text = AsChars(Data);
        if (PasteChecked(D, Text, "pasted onto the form")) {
            D.Select(nullptr);
            PasteChecked(D, Text, "pasted onto the form again", true);
            D.Select(dynamic_cast<Rtl::TControl*>(D.Form().FindComponent("Panel1")));
            if (PasteChecked(D, Text, "pasted into the panel") && !D.Selection().empty()) {
                std::string Copied;
                try {
                    Copied = D.SelectionText();
                } catch (const Rtl::EWriteError&) {
                }
                D.Select(nullptr);
                if (!Copied.empty())
                    PasteChecked(D, Copied, "copied and pasted onto the form", true);
            }
        }
        Rtl::THeadlessBackend Backend(D.Form());
        try {
            Backend.Paint();
        } catch (const Rtl::Exception&) {
        }
    }
    Check(Rtl::Forms().size() == FormsBefore, "the designer left a form behind");
}

struct TTarget {
    const char* Name; // also the folder of its regression inputs
    void (*Body)(TBytes Data);
};

inline constexpr TTarget Targets[] = {
    {"form_text", FormText},
    {"form_binary", FormBinary},
    {"form_convert", FormConvert},
    {"resources", Resources},
    {"event_script", EventScript},
    {"png", Png},
    {"bmp", Bmp},
    {"picture_data", PictureData},
    {"paste", Paste},
};

} // namespace MirageFuzz
