// Reading form files into components and writing components into form files: property kinds,
// defaults and stored rules, setter order and loading state, references and handlers, the
// runtime's own controls, and reads that fail without leaving anything behind.

#include "TestSupport.h"
#include <mirage/core/Forms.h>
#include <mirage/graphics/Colors.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Image.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// A test component with one published property of every kind; it counts its live instances
// and records what the reader does to it.

const TEnumInfo& ProbeModeEnum() {
    // A value is its position in the list: pmOne is 0, pmTwo 1 and pmThree 2. In a set each value
    // is the bit at that position.
    static const TEnumInfo E{"TProbeMode", {"pmOne", "pmTwo", "pmThree"}};
    return E;
}

// The innermost object of the chain, reached from a form file by the path Sub.Inner.Level.
class TProbeInner : public TPersistent {
    RTL_DECLARE_CLASS(TProbeInner)
public:
    int Level = 0;
};

// Holds plain values and a further object, so that dotted paths are tried at one level (Sub.Depth)
// and at two (Sub.Inner.Level).
class TProbeSub : public TPersistent {
    RTL_DECLARE_CLASS(TProbeSub)
public:
    int Depth = 0;
    std::string Label;
    TProbeInner Inner;
};

// Names in the order in which Loaded ran, across all probes; Log keeps the same kind of record for
// one instance. SetUp clears it, since it outlives each test.
std::vector<std::string> LoadOrder;

// It is registered as "TStreamProbe", so that is the name in form texts and in error messages; the
// C++ name appears in neither.
class TProbe : public TComponent {
    RTL_DECLARE_CLASS(TProbe)
public:
    // Goes up in the constructor and down in the destructor, so a test can tell whether a failed
    // read has destroyed the probes it made.
    static inline int Live = 0;

    explicit TProbe(TComponent* AOwner) : TComponent(AOwner) { ++Live; }
    ~TProbe() override { --Live; }

    // Adds the state at the moment of the call to the entry: "Count L R" means that both csLoading
    // and csReading were set, "Loaded L" that only csLoading was.
    void Record(const std::string& What) {
        Log.push_back(What + (HasState(csLoading) ? " L" : "") + (HasState(csReading) ? " R" : ""));
    }
    // Two values stand for failures: 13 raises an error that the reader reports with its place in
    // the file, 14 an out-of-memory error that must pass through unchanged. Both throw before
    // Count or Log changes.
    void SetCount(int V) {
        if (V == 13)
            throw EConvertError("thirteen is unlucky");
        if (V == 14)
            throw std::bad_alloc();
        Count = V;
        Record("Count");
    }
    void Loaded() override {
        // Recorded before the base class is called, so the entry shows the flags as they were when
        // the reader called in.
        Record("Loaded");
        LoadOrder.push_back(Name());
        TComponent::Loaded();
    }

    int Count = 0;
    std::int64_t Big = 0;
    bool Flag = false;
    int Mode = 0;
    std::int64_t Styles = 0;
    TColor Shade = clBtnFace;
    double Ratio = 0;
    std::string Text;
    std::string Note;
    TProbeSub Sub;
    // Not owned, and nothing here clears it when the component it points to is destroyed.
    TComponent* Link = nullptr;
    TNotifyEvent OnPing;
    std::vector<std::uint8_t> Blob;
    int Secret = 0;
    // The stored rule of Secret: while this is false the writer leaves Secret out, whatever its
    // value.
    bool StoreSecret = false;
    int Code = 0;
    std::vector<std::string> Log;
};

const TClassInfo& TProbeInner::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TProbeInner>("TProbeInner", &TPersistent::StaticClassInfo())
            .Int(
                "Level", [](const TProbeInner& I) { return I.Level; },
                [](TProbeInner& I, std::int64_t V) { I.Level = int(V); }, 0)
            .Build();
    return Info;
}

const TClassInfo& TProbeSub::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TProbeSub>("TProbeSub", &TPersistent::StaticClassInfo())
            .Int(
                "Depth", [](const TProbeSub& S) { return S.Depth; },
                [](TProbeSub& S, std::int64_t V) { S.Depth = int(V); }, 0)
            .Str(
                "Label", [](const TProbeSub& S) { return S.Label; },
                [](TProbeSub& S, const std::string& V) { S.Label = V; }, std::string())
            .Object("Inner", TProbeInner::StaticClassInfo(), [](TProbeSub& S) { return &S.Inner; })
            .Build();
    return Info;
}

const TClassInfo& TProbe::StaticClassInfo() {
    static const TClassInfo Info = [] {
        // The string is the class name used by the registry and by form files. It differs from the
        // C++ name, so look for "TStreamProbe" when tracing a text back to this class.
        TClassBuilder<TProbe> B("TStreamProbe", &TComponent::StaticClassInfo());
        // The order of the calls below is the order in which the writer puts out the properties,
        // and FullProbe depends on it. A trailing argument after the setter is the default at
        // which a property is left out; Big, Ratio and Text have none. Count goes through
        // SetCount, so that its failures and its log entry happen during a read.
        B.Factory()
            .Int(
                "Count", [](const TProbe& P) { return P.Count; },
                [](TProbe& P, std::int64_t V) { P.SetCount(int(V)); }, 0)
            .Ord(
                "Big", TPropKind::Int64, [](const TProbe& P) { return P.Big; },
                [](TProbe& P, std::int64_t V) { P.Big = V; })
            .Bool(
                "Flag", [](const TProbe& P) { return P.Flag; },
                [](TProbe& P, std::int64_t V) {
                    P.Flag = V != 0;
                    P.Record("Flag");
                },
                false)
            .Enum(
                "Mode", ProbeModeEnum(), [](const TProbe& P) { return P.Mode; },
                [](TProbe& P, std::int64_t V) { P.Mode = int(V); }, 0)
            .SetOf(
                "Styles", ProbeModeEnum(), [](const TProbe& P) { return P.Styles; },
                [](TProbe& P, std::int64_t V) { P.Styles = V; }, 0)
            .Color(
                "Shade", [](const TProbe& P) { return P.Shade; },
                [](TProbe& P, std::int64_t V) { P.Shade = TColor(V); }, clBtnFace);
        // Filled in by hand with no default, so the writer puts out Ratio even when it is 0.
        TPropInfo Ratio;
        Ratio.Name = "Ratio";
        Ratio.Kind = TPropKind::Float;
        Ratio.GetFloat = [](const TObject& O) { return static_cast<const TProbe&>(O).Ratio; };
        Ratio.SetFloat = [](TObject& O, double V) { static_cast<TProbe&>(O).Ratio = V; };
        B.Property(Ratio)
            .Str(
                "Text", [](const TProbe& P) { return P.Text; },
                [](TProbe& P, const std::string& V) {
                    P.Text = V;
                    P.Record("Text");
                })
            .Str(
                "Note", [](const TProbe& P) { return P.Note; },
                [](TProbe& P, const std::string& V) { P.Note = V; }, std::string())
            .Object("Sub", TProbeSub::StaticClassInfo(), [](TProbe& P) { return &P.Sub; });
        // Getter and setter deal in plain TComponent and no narrower class is named, so a
        // component of any class can be linked.
        TPropInfo Link;
        Link.Name = "Link";
        Link.Kind = TPropKind::Component;
        Link.GetComponent = [](const TObject& O) { return static_cast<const TProbe&>(O).Link; };
        Link.SetComponent = [](TObject& O, TComponent* C) { static_cast<TProbe&>(O).Link = C; };
        B.Property(Link).Property(EventProperty<TProbe>(
            "OnPing", [](TProbe & P) -> auto& { return P.OnPing; }));
        TPropInfo Blob;
        // The dot belongs to the name: this is one property called "Blob.Data", not a path to Data
        // inside an object called Blob.
        Blob.Name = "Blob.Data";
        Blob.Kind = TPropKind::Binary;
        Blob.GetBinary = [](const TObject& O) { return static_cast<const TProbe&>(O).Blob; };
        Blob.SetBinary = [](TObject& O, const std::vector<std::uint8_t>& V) {
            static_cast<TProbe&>(O).Blob = V;
        };
        // Stored and Idents each apply to the property added just before them: Stored to Secret,
        // Idents to Code.
        B.Property(Blob)
            .Int(
                "Secret", [](const TProbe& P) { return P.Secret; },
                [](TProbe& P, std::int64_t V) { P.Secret = int(V); })
            .Stored([](const TProbe& P) { return P.StoreSecret; })
            .Int(
                "Code", [](const TProbe& P) { return P.Code; },
                [](TProbe& P, std::int64_t V) { P.Code = int(V); }, 0)
            .Idents(
                [](std::int64_t V) -> std::optional<std::string> {
                    // The first function turns a number into a name for writing, the second a name
                    // into a number for reading. They have to agree, or Code would not survive a
                    // round trip.
                    if (V == 1)
                        return "CODE_ONE";
                    return std::nullopt;
                },
                [](std::string_view S) -> std::optional<std::int64_t> {
                    if (SameText(S, "CODE_ONE"))
                        return 1;
                    // No value means the name is not known; the reader then fails with "unknown
                    // identifier", as the CODE_TWO case shows.
                    return std::nullopt;
                });
        return B.Build();
    }();
    return Info;
}

struct TRegisterProbe {
    // Runs before main, so the tests can name TStreamProbe in their texts without any setup of
    // their own.
    TRegisterProbe() { RegisterClass(TProbe::StaticClassInfo()); }
    ~TRegisterProbe() { UnregisterClass(TProbe::StaticClassInfo()); }
} RegisterProbe;

TFormReadOptions Named(std::string FileName) {
    TFormReadOptions O;
    // The name opens the error messages, as in "f.dfm:6:3: ...", and no file of that name has to
    // exist for a read from a string.
    O.FileName = std::move(FileName);
    return O;
}

// A global, so the handler needs no captures and stays valid however long a probe keeps it. A test
// that counts has to reset it first.
int PingCount = 0;
TFormReadOptions WithPing(std::string FileName = "probe.dfm") {
    TFormReadOptions O = Named(std::move(FileName));
    O.ResolveHandler = [](const std::string& Name) -> THandler {
        if (Name == "PingHandler")
            return [](TObject*, const TEventArgs&) { ++PingCount; };
        // An empty handler tells the reader that the name is unknown, which makes the read fail.
        return {};
    };
    return O;
}

// Compared character by character with the writer's output, so the order, the indentation and the
// left-out defaults must be exactly what the writer produces. Q has just the three properties
// without a default. Link names Q before Q appears in the file, so the reference can only be
// resolved later.
const char* const FullProbe = "object P: TStreamProbe\n"
                              "  Tag = 3\n"
                              "  Count = 42\n"
                              "  Big = 1099511627776\n"
                              "  Flag = True\n"
                              "  Mode = pmThree\n"
                              "  Styles = [pmOne, pmThree]\n"
                              "  Shade = clLime\n"
                              "  Ratio = 0.5\n"
                              "  Text = 'hi'#13#10'there'\n"
                              "  Note = 'n'\n"
                              "  Sub.Depth = 2\n"
                              "  Sub.Label = 'L'\n"
                              "  Sub.Inner.Level = 9\n"
                              "  Link = Q\n"
                              "  OnPing = PingHandler\n"
                              "  Blob.Data = {\n"
                              "    0102}\n"
                              "  Code = CODE_ONE\n"
                              "  object Q: TStreamProbe\n"
                              "    Big = 0\n"
                              "    Ratio = 0.0\n"
                              "    Text = ''\n"
                              "  end\n"
                              "end\n";

// Takes the counts of probes and forms before each test and compares them afterwards, so that
// every test here also checks for leaks.
class FormReadWrite : public ::testing::Test {
protected:
    void SetUp() override {
        LiveBefore = TProbe::Live;
        FormsBefore = Forms().size();
        LoadOrder.clear();
    }
    void TearDown() override {
        // TearDown runs after the test body has ended and its locals are gone, so a probe still
        // counted here was left behind by the code under test.
        EXPECT_EQ(TProbe::Live, LiveBefore);
        EXPECT_EQ(Forms().size(), FormsBefore);
    }
    int LiveBefore = 0;
    std::size_t FormsBefore = 0;
};

TEST_F(FormReadWrite, WritesOnlyWhatDiffersFromTheDefaults) {
    TProbe P(nullptr);
    P.SetName("P");
    // Properties without a default are always written; stored rules hold back Secret.
    EXPECT_EQ(WriteFormText(P), "object P: TStreamProbe\n"
                                "  Big = 0\n"
                                "  Ratio = 0.0\n"
                                "  Text = ''\n"
                                "end\n");
    // Secret now differs from zero, yet it must stay out until its stored rule says otherwise.
    P.Secret = 5;
    EXPECT_EQ(WriteFormText(P).find("Secret"), std::string::npos);
    P.StoreSecret = true;
    EXPECT_NE(WriteFormText(P).find("  Secret = 5\n"), std::string::npos);
    // A colour without a name is written as a number; an unnamed system colour is the signed
    // 32-bit number.
    P.Shade = 0x123456;
    // 0x123456 is 1193046 in decimal.
    EXPECT_NE(WriteFormText(P).find("  Shade = 1193046\n"), std::string::npos);
    // 0x80000077 is 2147483767 unsigned; less 4294967296 it gives -2147483529, the signed reading
    // of the same 32 bits.
    P.Shade = TColor(0x80000077u);
    EXPECT_NE(WriteFormText(P).find("  Shade = -2147483529\n"), std::string::npos);
}

TEST_F(FormReadWrite, EveryKindSurvivesAReadAndAWriteInBothEncodings) {
    std::unique_ptr<TComponent> Root(ReadFormFromString(FullProbe, WithPing()));
    auto& P = dynamic_cast<TProbe&>(*Root);
    EXPECT_EQ(P.Name(), "P");
    EXPECT_EQ(P.Tag(), 3);
    EXPECT_EQ(P.Count, 42);
    // This is 2 to the power of 40, so the value would be lost if any step went through a 32-bit
    // integer.
    EXPECT_EQ(P.Big, 1099511627776);
    EXPECT_TRUE(P.Flag);
    EXPECT_EQ(P.Mode, 2);
    // pmOne is bit 0 and pmThree bit 2, so the set is 1 + 4 = 5.
    EXPECT_EQ(P.Styles, 5);
    EXPECT_EQ(P.Shade, clLime);
    EXPECT_EQ(P.Ratio, 0.5);
    EXPECT_EQ(P.Text, "hi\r\nthere");
    EXPECT_EQ(P.Sub.Depth, 2);
    EXPECT_EQ(P.Sub.Label, "L");
    EXPECT_EQ(P.Sub.Inner.Level, 9);
    // The hex digits 0102 are two bytes, 1 and 2.
    EXPECT_EQ(P.Blob, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(P.Code, 1);
    ASSERT_EQ(P.ComponentCount(), 1);
    // Q did not exist yet when the line "Link = Q" was met, so this shows that forward references
    // are resolved by the end of the read.
    EXPECT_EQ(P.Link, P.Components(0));
    PingCount = 0;
    P.OnPing(&P);
    EXPECT_EQ(PingCount, 1);
    // The event keeps the name it was bound by; without it the writer could not put out the OnPing
    // line.
    EXPECT_EQ(P.OnPing.Name(), "PingHandler");

    P.StoreSecret = false;
    EXPECT_EQ(WriteFormText(P), FullProbe);
    // Goes through the binary form and back, then compares as text, so that anything the binary
    // form lost would show as a difference from FullProbe.
    std::unique_ptr<TComponent> Again(ReadFormFromBytes(WriteFormBinary(P), WithPing()));
    EXPECT_EQ(WriteFormText(*Again), FullProbe);
}

TEST_F(FormReadWrite, SetsPropertiesInFileOrderWhileLoadingThenCallsLoaded) {
    std::unique_ptr<TComponent> Root(ReadFormFromString("object P: TStreamProbe\n"
                                                        "  Text = 'a'\n"
                                                        "  Flag = True\n"
                                                        "  Count = 1\n"
                                                        "  object Q: TStreamProbe\n"
                                                        "    Count = 2\n"
                                                        "  end\n"
                                                        "end\n"));
    auto& P = dynamic_cast<TProbe&>(*Root);
    // The file's order is not the order of declaration, where Count comes first, so a reader that
    // walked the class's properties would fail here. By the time of Loaded, csReading is gone and
    // csLoading still set.
    EXPECT_EQ(P.Log, (std::vector<std::string>{"Text L R", "Flag L R", "Count L R", "Loaded L"}));
    EXPECT_EQ(dynamic_cast<TProbe&>(*P.Components(0)).Log,
              (std::vector<std::string>{"Count L R", "Loaded L"}));
    // The root hears of the end of loading before its child does.
    EXPECT_EQ(LoadOrder, (std::vector<std::string>{"P", "Q"}));
    EXPECT_FALSE(P.HasState(csLoading | csReading));
    EXPECT_FALSE(P.Components(0)->HasState(csLoading | csReading));
}

TEST_F(FormReadWrite, PenBrushAndFontPropertiesAreWrittenOffTheirDefaultsAndReadBack) {
    // Each sub-object property away from its default, by name where it has one; a property at
    // its default is left out when written.
    const std::string Text = "object MainForm: TMainForm\n"
                             "  object Shape1: TShape\n"
                             "    Brush.Style = bsCross\n"
                             "    Pen.Mode = pmXor\n"
                             "    Pen.Style = psDot\n"
                             "    Pen.Width = 2\n"
                             "  end\n"
                             "  object Shape2: TShape\n"
                             "    Brush.Color = clRed\n"
                             "    Pen.Color = clBlue\n"
                             "    Pen.Width = 0\n"
                             "  end\n"
                             "  object Label1: TLabel\n"
                             "    Font.Charset = EASTEUROPE_CHARSET\n"
                             "  end\n"
                             "end\n";
    std::unique_ptr<TComponent> Root(ReadFormFromString(Text, Named("main.dfm")));
    auto* Shape = dynamic_cast<TShape*>(Root->FindComponent("Shape1"));
    auto* Label = dynamic_cast<TLabel*>(Root->FindComponent("Label1"));
    // Stops the test here if a component is missing, as the lines below would go through a null
    // pointer.
    ASSERT_TRUE(Shape && Label);
    EXPECT_EQ(Shape->Pen().Width(), 2);
    EXPECT_EQ(Shape->Pen().Mode(), TPenMode::pmXor);
    EXPECT_EQ(Shape->Brush().Style(), TBrushStyle::bsCross);
    // EASTEUROPE_CHARSET is 238 in the Windows API.
    EXPECT_EQ(Label->Font().Charset(), 238);

    // The pen, brush and charset lines written back, in order: those of the file, and no other.
    std::vector<std::string> Written;
    // Gathers the lines of interest without their indentation, so only their content and order
    // count. An extra line for a property at its default would make the lists differ in length.
    std::istringstream Lines(WriteFormText(*Root));
    for (std::string Line; std::getline(Lines, Line);)
        if (Line.find("Pen.") != std::string::npos || Line.find("Brush.") != std::string::npos ||
            Line.find("Charset") != std::string::npos)
            Written.push_back(Line.substr(Line.find_first_not_of(' ')));
    EXPECT_EQ(Written, (std::vector<std::string>{
                           "Font.Charset = DEFAULT_CHARSET", // the form's own font
                           "Brush.Style = bsCross", "Pen.Mode = pmXor", "Pen.Style = psDot",
                           "Pen.Width = 2", "Brush.Color = clRed", "Pen.Color = clBlue",
                           "Pen.Width = 0", "Font.Charset = EASTEUROPE_CHARSET"}));
}

TEST_F(FormReadWrite, RuntimeControlsKeepEveryPropertyThroughARoundTrip) {
    // Covers nesting (Label1 inside Panel1), both windowed and graphic controls, and characters
    // outside ASCII. The objects stand in the order in which the writer puts them out, because the
    // trees are later compared child by child.
    const std::string Text = "object MainForm: TMainForm\n"
                             "  Left = 10\n"
                             "  Top = 20\n"
                             "  Caption = 'Main'\n"
                             "  ClientHeight = 200\n"
                             "  ClientWidth = 300\n"
                             "  Color = clBtnFace\n"
                             "  Font.Charset = DEFAULT_CHARSET\n"
                             "  Font.Color = clWindowText\n"
                             "  Font.Height = -13\n"
                             "  Font.Name = 'Tahoma'\n"
                             "  Font.Style = [fsBold]\n"
                             "  object Shape1: TShape\n"
                             "    Left = 140\n"
                             "    Top = 8\n"
                             "    Width = 40\n"
                             "    Height = 40\n"
                             "    Brush.Color = clRed\n"
                             "  end\n"
                             // Windowed controls lie above graphic ones, and are written after.
                             "  object Panel1: TPanel\n"
                             "    Left = 8\n"
                             "    Top = 8\n"
                             "    Width = 120\n"
                             "    Height = 80\n"
                             "    BevelOuter = bvLowered\n"
                             "    Caption = 'Panel'\n"
                             "    object Label1: TLabel\n"
                             "      Left = 4\n"
                             "      Top = 4\n"
                             "      Width = 50\n"
                             "      Height = 13\n"
                             "      AutoSize = False\n"
                             "      Caption = 'Caf'#233\n"
                             "      Transparent = True\n"
                             "    end\n"
                             "  end\n"
                             "  object Edit1: TEdit\n"
                             "    Left = 8\n"
                             "    Top = 100\n"
                             "    Width = 120\n"
                             "    Height = 21\n"
                             "    AutoSize = False\n"
                             "    MaxLength = 8\n"
                             "    PasswordChar = '*'\n"
                             "    ReadOnly = True\n"
                             "    TabOrder = 1\n"
                             "    TabStop = False\n"
                             "    Text = 'Gr'#252#223'e'\n"
                             "  end\n"
                             "end\n";
    std::unique_ptr<TComponent> Root(ReadFormFromString(Text, Named("main.dfm")));
    auto* Form = dynamic_cast<TForm*>(Root.get());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->ClassName(), "TMainForm"); // not registered: a TForm keeps the file's name
    auto* Panel = dynamic_cast<TPanel*>(Form->FindComponent("Panel1"));
    auto* Label = dynamic_cast<TLabel*>(Form->FindComponent("Label1"));
    ASSERT_TRUE(Panel && Label);
    // Nesting in the file decides the parent, while the owner is the root for every component,
    // however deep it lies.
    EXPECT_EQ(Label->Parent(), Panel);
    EXPECT_EQ(Panel->Parent(), Form);
    EXPECT_EQ(Label->Owner(), Form);
    // #233 is the code of an e with acute accent; in memory the text is UTF-8, so it becomes the
    // two bytes C3 A9.
    EXPECT_EQ(Label->Caption(), "Caf\xC3\xA9");
    EXPECT_EQ(Form->ClientWidth(), 300);
    EXPECT_EQ(Form->Font().Name(), "Tahoma");
    auto* Edit = dynamic_cast<TEdit*>(Form->FindComponent("Edit1"));
    ASSERT_NE(Edit, nullptr);
    // The literal is split because a hex escape takes in all hex digits that follow: written as
    // one piece, the "e" would be read as part of the escape.
    EXPECT_EQ(Edit->Text(), "Gr\xC3\xBC\xC3\x9F"
                            "e");
    EXPECT_TRUE(Edit->ReadOnly());
    EXPECT_FALSE(Edit->TabStop());
    EXPECT_EQ(Edit->MaxLength(), 8);

    // The text is parsed on its own, without making components, so the file as written can be
    // compared with the tree of what the writer puts out.
    TFormObject Original = ParseFormText(Text);
    std::string Written = WriteFormText(*Form);
    TFormObject Tree = ParseFormText(Written);
    // Every property of the file is written back with its value, in every object.
    std::function<void(const TFormObject&, const TFormObject&)> Check =
        [&](const TFormObject& Want, const TFormObject& Got) {
            // The comparison goes one way: properties that the writer adds are accepted, while
            // each one in the file must be there with an equal value.
            EXPECT_EQ(Got.ClassName, Want.ClassName);
            for (const TFormProperty& P : Want.Properties) {
                const TFormProperty* Q = Got.FindProperty(P.Name);
                if (!Q)
                    ADD_FAILURE() << Want.Name << "." << P.Name << " not written:\n" << Written;
                else
                    EXPECT_EQ(Q->Value, P.Value) << Want.Name << "." << P.Name;
            }
            // ASSERT returns from this lambda only, which keeps the loop below from indexing past
            // the end of Got.Children; the test itself goes on.
            ASSERT_EQ(Got.Children.size(), Want.Children.size()) << Written;
            for (std::size_t I = 0; I < Want.Children.size(); ++I)
                Check(Want.Children[I], Got.Children[I]);
        };
    Check(Original, Tree);
    // Writing is stable: what was written reads back to the same text, in both encodings.
    std::unique_ptr<TComponent> Again(ReadFormFromString(Written));
    EXPECT_EQ(WriteFormText(*Again), Written);
    std::unique_ptr<TComponent> FromBinary(ReadFormFromBytes(WriteFormBinary(*Form)));
    EXPECT_EQ(WriteFormText(*FromBinary), Written);
}

TEST_F(FormReadWrite, PictureDataStreamsUnchanged) {
    TForm Form(nullptr);
    Form.SetName("F");
    auto* Image = new TImage(&Form);
    Image->SetName("Image1");
    // The owner comes from the constructor, but the parent has to be set separately.
    Image->SetParent(&Form);
    TBitmap Bmp(3, 2);
    Image->Picture().SetBitmap(Bmp);
    std::vector<std::uint8_t> Data = Image->Picture().Data();
    // Without this the comparison at the end could pass with two empty pictures.
    ASSERT_FALSE(Data.empty());

    std::string Text = WriteFormText(Form);
    // Image1 lies one level below the form, hence the four spaces before its property.
    EXPECT_NE(Text.find("    Picture.Data = {\n"), std::string::npos) << Text;
    std::unique_ptr<TComponent> Back(ReadFormFromString(Text));
    auto* Image2 = dynamic_cast<TImage*>(Back->FindComponent("Image1"));
    ASSERT_NE(Image2, nullptr);
    EXPECT_EQ(Image2->Picture().Data(), Data);
    // The width shows that the bytes were taken in as a picture again and not just stored.
    EXPECT_EQ(Image2->Picture().Width(), 3);
}

TEST_F(FormReadWrite, RootHandlersAndResolverBindEventsByName) {
    TProbe Root(nullptr);
    int Calls = 0;
    // Handlers are registered before the read, since the reader looks their names up while it
    // binds events. The locals captured by reference must outlive the calls made through the
    // components.
    Root.RegisterHandler("Hit", [&](TObject* Sender, const TEventArgs& A) {
        // Evaluated when the event fires; while the handler is being registered Root has no
        // components yet.
        EXPECT_EQ(Sender, Root.Components(0));
        EXPECT_EQ(A.EventName, "OnPing");
        ++Calls;
    });
    // The shape of a handler assigned in code (OnPing = [](TObject*) {...}) registers as well.
    std::vector<TObject*> Taps;
    Root.RegisterHandler("Tap", [&](TObject* Sender) { Taps.push_back(Sender); });
    // No resolver is passed, so both names can come only from the handlers registered on the root.
    ReadFormIntoFromString(Root, "object R: TStreamProbe\n"
                                 "  object C: TStreamProbe\n"
                                 "    OnPing = Hit\n"
                                 "  end\n"
                                 "  object D: TStreamProbe\n"
                                 "    OnPing = Tap\n"
                                 "  end\n"
                                 "end\n");
    auto& C = dynamic_cast<TProbe&>(*Root.Components(0));
    auto& D = dynamic_cast<TProbe&>(*Root.Components(1));
    C.OnPing(&C);
    EXPECT_EQ(Calls, 1);
    D.OnPing(&D);
    EXPECT_EQ(Taps, std::vector<TObject*>{&D});
    // Still 1, so D's event went to Tap alone.
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Root.Name(), "R");
    EXPECT_NE(WriteFormText(Root).find("    OnPing = Hit\n"), std::string::npos);
    EXPECT_NE(WriteFormText(Root).find("    OnPing = Tap\n"), std::string::npos);

    // A sender-only handler serves an event with more arguments too; an empty one binds nothing.
    TForm Form(nullptr);
    Form.RegisterHandler("Tap", [&](TObject* Sender) { Taps.push_back(Sender); });
    // The name is registered, so the read does not fail as it would for an unknown handler; the
    // event just stays empty.
    Form.RegisterHandler("Nothing", TNotifyEvent::TFn());
    ReadFormIntoFromString(Form, "object F: TForm\n"
                                 "  object L: TLabel\n"
                                 "    OnMouseDown = Tap\n"
                                 "    OnClick = Nothing\n"
                                 "  end\n"
                                 "end\n");
    auto* L = FindComponent<TLabel>(Form, "L");
    ASSERT_NE(L, nullptr);
    // The event passes a button, shift state and position as well; the handler takes the sender
    // alone.
    L->OnMouseDown(L, TMouseButton::mbLeft, 0, 1, 2);
    // Taps still holds D from the first half of the test, so L comes second.
    EXPECT_EQ(Taps, (std::vector<TObject*>{&D, L}));
    EXPECT_FALSE(L->OnClick);
}

// Without an owner the new root is the caller's, and the pointer frees it with all its parts;
// with one, the owner holds it and frees it with itself. The same from text, bytes and a file.
TEST_F(FormReadWrite, ARootWithoutAnOwnerIsTheCallersWithOneTheOwners) {
    const std::string Text = "object Main: TStreamProbe\n"
                             "  object Part: TStreamProbe\n"
                             "  end\n"
                             "end\n";
    const std::vector<std::uint8_t> Bytes = ObjectTextToBinary(Text);
    const std::string Path = MirageTest::OutputPath("owned-root.dfm");
    // The file holds the binary form, so ReadFormFile has to recognise that encoding by itself.
    WriteFileBytes(Path, Bytes);
    // One way to read, in both flavours: Own gives the caller a unique_ptr, Owned takes an owner
    // and gives back a plain pointer that must not be deleted while the owner holds the root.
    struct TReader {
        const char* Name;
        std::function<std::unique_ptr<TComponent>()> Own;
        std::function<TComponent*(TComponent&)> Owned;
    };
    const TReader Readers[] = {
        {"string", [&] { return ReadFormFromString(Text); },
         [&](TComponent& O) { return ReadFormFromString(Text, O); }},
        {"bytes", [&] { return ReadFormFromBytes(Bytes); },
         [&](TComponent& O) { return ReadFormFromBytes(Bytes, O); }},
        {"file", [&] { return ReadFormFile(Path); },
         [&](TComponent& O) { return ReadFormFile(Path, O); }},
    };
    for (const TReader& R : Readers) {
        {
            // The inner block ends the pointer's life before the count is compared below.
            std::unique_ptr<TComponent> Root = R.Own();
            ASSERT_NE(Root, nullptr) << R.Name;
            EXPECT_EQ(Root->Owner(), nullptr) << R.Name;
            EXPECT_EQ(Root->ComponentCount(), 1) << R.Name;
            // Two probes, Main and its child Part.
            EXPECT_EQ(TProbe::Live, LiveBefore + 2) << R.Name;
        }
        EXPECT_EQ(TProbe::Live, LiveBefore) << R.Name << ": the caller's pointer frees the root";
        {
            // App goes out of scope at the end of this block and takes the root with it, which the
            // count after the block confirms.
            TComponent App(nullptr);
            TComponent* Root = R.Owned(App);
            ASSERT_NE(Root, nullptr) << R.Name;
            EXPECT_EQ(Root->Owner(), &App) << R.Name;
            ASSERT_EQ(App.ComponentCount(), 1) << R.Name;
            EXPECT_EQ(App.Components(0), Root) << R.Name;
            EXPECT_EQ(TProbe::Live, LiveBefore + 2) << R.Name;
        }
        EXPECT_EQ(TProbe::Live, LiveBefore) << R.Name << ": the owner frees what it owns";
    }
}

// A component by name and class: nullptr when none has the name or it is of another class; a
// class the component derives from finds it; names compare as component names do.
TEST_F(FormReadWrite, FindComponentLooksUpByNameAndClass) {
    TForm Form(nullptr);
    auto* Label = new TLabel(&Form);
    Label->SetName("Red");
    // The probe has an owner but no parent, so finding it shows that the lookup goes by ownership,
    // not by the tree of controls.
    auto* Probe = new TProbe(&Form);
    Probe->SetName("Blue");
    EXPECT_EQ(FindComponent<TLabel>(Form, "Red"), Label);
    EXPECT_EQ(FindComponent<TLabel>(Form, "RED"), Label);
    EXPECT_EQ(FindComponent<TGraphicControl>(Form, "Red"), Label);
    EXPECT_EQ(FindComponent<TComponent>(Form, "Blue"), Probe);
    EXPECT_EQ(FindComponent<TPanel>(Form, "Red"), nullptr);
    EXPECT_EQ(FindComponent<TLabel>(Form, "Blue"), nullptr);
    EXPECT_EQ(FindComponent<TLabel>(Form, "Green"), nullptr);
    // The label owns nothing, and a search does not count the component it starts from.
    EXPECT_EQ(FindComponent<TLabel>(*Label, "Red"), nullptr) << "only what the owner owns";
}

// The flag defaults to false, so only the case that expects EClassNotFound has to give it.
struct TFailCase {
    std::string Text;
    std::string Message;
    bool ClassNotFound = false;
};

TEST_F(FormReadWrite, BadContentsFailWithPlaceAndLeaveNothingBehind) {
    // Each file creates components before the bad part, so a failure has something to undo.
    const std::string Head = "object Form1: TForm1\n"
                             "  Caption = 'x'\n"
                             "  object A: TStreamProbe\n"
                             "    Count = 1\n"
                             "  end\n";
    // Head is five lines long, so the object added to it starts at 6:3 and its first property at
    // 7:5. "Count = " takes eight characters, which puts that value at column 13. 2147483648 is
    // one more than a 32-bit int can hold.
    const std::vector<TFailCase> Cases = {
        {Head + "  object B: TFoo\n  end\nend\n",
         "f.dfm:6:3: unknown class 'TFoo' (register it with RegisterClass, or load the package "
         "that has it)",
         true},
        {Head + "  object B: TStreamProbe\n    Colour = 1\n  end\nend\n",
         "f.dfm:7:5: unknown property 'Colour' of TStreamProbe"},
        {Head + "  object B: TStreamProbe\n    Sub.Depht = 1\n  end\nend\n",
         "f.dfm:7:5: unknown property 'Sub.Depht' of TStreamProbe"},
        {Head + "  object B: TStreamProbe\n    Count = 'one'\n  end\nend\n",
         "f.dfm:7:13: property 'Count' of TStreamProbe expects an integer, found string"},
        {Head + "  object B: TStreamProbe\n    Count = 2147483648\n  end\nend\n",
         "f.dfm:7:13: integer 2147483648 out of range for property 'Count' of TStreamProbe"},
        {Head + "  object B: TStreamProbe\n    Mode = pmFour\n  end\nend\n",
         "f.dfm:7:12: 'pmFour' is not a value of TProbeMode (property 'Mode' of TStreamProbe)"},
        {Head + "  object B: TStreamProbe\n    Styles = [pmOne, pmNine]\n  end\nend\n",
         "f.dfm:7:14: 'pmNine' is not a value of TProbeMode (property 'Styles' of TStreamProbe)"},
        {Head + "  object B: TStreamProbe\n    Flag = 1\n  end\nend\n",
         "f.dfm:7:12: property 'Flag' of TStreamProbe expects True or False, found integer 1"},
        {Head + "  object B: TStreamProbe\n    Shade = clPlaid\n  end\nend\n",
         "f.dfm:7:13: unknown colour 'clPlaid' for property 'Shade' of TStreamProbe"},
        {Head + "  object B: TStreamProbe\n    Code = CODE_TWO\n  end\nend\n",
         "f.dfm:7:12: unknown identifier 'CODE_TWO' for property 'Code' of TStreamProbe"},
        {Head + "  object B: TStreamProbe\n    Sub = 1\n  end\nend\n",
         "f.dfm:7:5: property 'Sub' of TStreamProbe is an object: set its properties "
         "('Sub.Name = ...')"},
        {Head + "  object B: TStreamProbe\n    Blob.Data = 'x'\n  end\nend\n",
         "f.dfm:7:17: property 'Blob.Data' of TStreamProbe expects binary data, found string"},
        {Head + "  object A: TStreamProbe\n  end\nend\n",
         "f.dfm:6:3: duplicate component name 'A'"},
        {Head + "  object B: TStreamProbe\n    Link = Nowhere\n  end\nend\n",
         "f.dfm:7:12: unknown component 'Nowhere' for property 'Link' of TStreamProbe"},
        {Head + "  object B: TLabel\n    FocusControl = A\n  end\nend\n",
         "f.dfm:7:20: component 'A' is a TStreamProbe, not a TWinControl (property "
         "'FocusControl' of TLabel)"},
        {Head + "  object B: TStreamProbe\n    OnPing = Missing\n  end\nend\n",
         "f.dfm:7:14: unknown event handler 'Missing' for property 'OnPing' of TStreamProbe"},
        {Head + "  inherited B: TStreamProbe\n  end\nend\n",
         "f.dfm:6:3: inherited component 'B' not found in TForm1"},
        // A setter that raises: the components made so far are destroyed again.
        {Head + "  object B: TStreamProbe\n    Count = 13\n  end\nend\n",
         "f.dfm:7:5: setting Count: thirteen is unlucky"},
    };
    for (const TFailCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        try {
            std::unique_ptr<TComponent> Root(ReadFormFromString(C.Text, Named("f.dfm")));
            // Reached only when the read succeeds, which is a failure for each of these cases.
            ADD_FAILURE() << "no error";
        } catch (const EClassNotFound& E) {
            // The two exception types are caught apart, so the right message in the wrong type
            // still fails the case.
            EXPECT_TRUE(C.ClassNotFound);
            EXPECT_EQ(std::string(E.what()), C.Message);
        } catch (const EReadError& E) {
            EXPECT_FALSE(C.ClassNotFound);
            EXPECT_EQ(std::string(E.what()), C.Message);
        }
        // Probe A from Head is complete before the bad part comes, so an equal count means that it
        // was destroyed again, as was the form.
        EXPECT_EQ(TProbe::Live, LiveBefore);
        EXPECT_EQ(Forms().size(), FormsBefore);
    }
    // From a binary file the place is the byte offset.
    std::vector<std::uint8_t> Binary = ObjectTextToBinary(Cases[1].Text);
    try {
        std::unique_ptr<TComponent> Root(ReadFormFromBytes(Binary, Named("f.dfm")));
        ADD_FAILURE() << "no error";
    } catch (const EReadError& E) {
        const std::string M = E.what();
        const std::string Tail = ": unknown property 'Colour' of TStreamProbe";
        // A search that may match only at position 0 is a test for the prefix. The offset itself
        // is not compared.
        EXPECT_EQ(M.rfind("f.dfm:byte ", 0), 0u) << M;
        // The size is checked first, because with a shorter message the subtraction would wrap
        // around.
        EXPECT_TRUE(M.size() > Tail.size() && M.substr(M.size() - Tail.size()) == Tail) << M;
    }
    EXPECT_EQ(TProbe::Live, LiveBefore);
    // Out of memory in a setter is no fault of the file: it goes on as it is, with nothing left.
    EXPECT_THROW(ReadFormFromString(Head + "  object B: TStreamProbe\n    Count = 14\n  end\nend\n",
                                    Named("f.dfm")),
                 std::bad_alloc);
    // The out-of-memory case has to undo as much as an ordinary read error does.
    EXPECT_EQ(TProbe::Live, LiveBefore);
    EXPECT_EQ(Forms().size(), FormsBefore);
}

TEST_F(FormReadWrite, AFailedReadIntoAnExistingRootLeavesItAsItWas) {
    TForm Form(nullptr);
    Form.SetName("Form1");
    Form.SetCaption("Before");
    auto* Existing = new TProbe(&Form);
    Existing->SetName("Existing");
    Existing->SetCount(5);
    auto* Panel = new TPanel(&Form);
    Panel->SetName("Panel1");
    Panel->SetParent(&Form);
    // The whole form as text serves as a snapshot, so that a change to any written property shows
    // up, not just to those checked one by one.
    std::string Before = WriteFormText(Form);

    // The failing Count = 13 is in the last object. A reader that did not undo its work would by
    // then have changed the form's properties, added New1 and Box, moved Panel1 into Box and set
    // Existing.Count.
    const std::string Text = "object Renamed: TForm1\n"
                             "  Caption = 'After'\n"
                             "  Color = clRed\n"
                             "  object New1: TStreamProbe\n"
                             "  end\n"
                             "  object Box: TPanel\n"
                             "    inherited Panel1: TPanel\n"
                             "      Caption = 'moved'\n"
                             "    end\n"
                             "  end\n"
                             "  inherited Existing: TStreamProbe\n"
                             "    Count = 7\n"
                             "  end\n"
                             "  object New2: TStreamProbe\n"
                             "    Count = 13\n"
                             "  end\n"
                             "end\n";
    EXPECT_THROW(ReadFormIntoFromString(Form, Text, Named("into.dfm")), EReadError);
    EXPECT_EQ(Form.Caption(), "Before");
    EXPECT_EQ(Form.Name(), "Form1");
    EXPECT_EQ(Existing->Count, 5);
    // The failed file puts Panel1 inside Box, so it must be back under the form.
    EXPECT_EQ(Panel->Parent(), &Form);
    // Just Existing and Panel1: New1, Box and New2 must be gone again.
    EXPECT_EQ(Form.ComponentCount(), 2);
    // The one probe above the starting count is Existing, which belongs to the form and must
    // survive.
    EXPECT_EQ(TProbe::Live, LiveBefore + 1);
    EXPECT_FALSE(Form.HasState(csLoading | csReading));
    EXPECT_FALSE(Existing->HasState(csLoading | csReading));
    EXPECT_EQ(WriteFormText(Form), Before);

    // Without the bad part the same file reads in, onto the existing components.
    std::string Good = Text.substr(0, Text.find("  object New2"));
    // The cut takes off New2 together with the root's closing line, so that line is put back.
    Good += "end\n";
    ReadFormIntoFromString(Form, Good, Named("into.dfm"));
    EXPECT_EQ(Form.Caption(), "After");
    EXPECT_EQ(Existing->Count, 7);
    EXPECT_EQ(Panel->Caption(), "moved");
    // Panel1 was not made anew but moved: the inherited entry stands inside Box, so Box becomes
    // its parent.
    EXPECT_EQ(Panel->Parent(), Form.FindComponent("Box"));
    // Existing and Panel1 from before, plus New1 and Box from the file.
    EXPECT_EQ(Form.ComponentCount(), 4);
}

// Read into a form that exists, a file keeps its root's class name on writing, as a form read
// as a new root does; a later file that names the form's own class takes it back.
TEST_F(FormReadWrite, ReadingIntoAnExistingFormKeepsTheFilesClassName) {
    const std::string Text = "object MainForm: TMainForm\n"
                             "  Caption = 'App'\n"
                             "  object Probe1: TStreamProbe\n"
                             "    Count = 2\n"
                             "  end\n"
                             "end\n";
    const std::vector<std::uint8_t> Binary = ObjectTextToBinary(Text);
    // The same text read as a new root gives the result that reading into an existing form has to
    // match.
    std::unique_ptr<TComponent> New(ReadFormFromString(Text));
    const std::string Want = WriteFormText(*New);
    // Makes sure that the expected text has the file's class name itself; otherwise the
    // comparisons below could agree on a wrong one.
    ASSERT_EQ(Want.rfind("object MainForm: TMainForm\n", 0), 0u) << Want;
    for (TFormEncoding Encoding : {TFormEncoding::Text, TFormEncoding::Binary}) {
        SCOPED_TRACE(Encoding == TFormEncoding::Text ? "text" : "binary");
        const std::string Path = MirageTest::OutputPath(
            Encoding == TFormEncoding::Text ? "into_app.dfm" : "into_app.bin.dfm");
        if (Encoding == TFormEncoding::Text)
            WriteFileBytes(
                Path, std::span(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()));
        else
            WriteFileBytes(Path, Binary);
        // A fresh form for each encoding, so the class name kept from one pass cannot help the
        // next.
        TForm Form(nullptr);
        ReadFormFileInto(Form, Path);
        EXPECT_EQ(Form.ClassName(), "TMainForm");
        EXPECT_EQ(WriteFormText(Form), Want);
        // The binary form is compared byte for byte, since it carries the class name too.
        EXPECT_EQ(WriteForm(Form, TFormEncoding::Binary), WriteForm(*New, TFormEncoding::Binary));

        // Reads a second time into the same form. Had the first file's name merely been kept, the
        // form would still call itself TMainForm.
        ReadFormIntoFromString(Form, "object MainForm: TForm\nend\n");
        EXPECT_EQ(Form.ClassName(), "TForm") << "the form's own class";
    }
}

TEST_F(FormReadWrite, RejectsTooManyComponents) {
    std::string Text = "object P: TStreamProbe\n";
    for (int I = 0; I < 20; ++I)
        Text += "  object C" + std::to_string(I) + ": TStreamProbe\n  end\n";
    Text += "end\n";
    TFormReadOptions O;
    O.FileName = "many.dfm";
    O.Limits.MaxObjects = 10;
    try {
        ReadFormFromString(Text, O);
        ADD_FAILURE() << "no error";
    } catch (const EParserError& E) {
        EXPECT_EQ(std::string(E.what()), "many.dfm:20:3: more than 10 objects");
    }
}

TEST_F(FormReadWrite, AFloatPropertyTakesAnInteger) {
    // The value has no decimal point, so it is an integer in the file and has to be converted for
    // the float setter.
    std::unique_ptr<TComponent> Probe =
        ReadFormFromString("object P: TStreamProbe\n  Ratio = 2\nend\n");
    EXPECT_EQ(static_cast<TProbe&>(*Probe).Ratio, 2.0);
}

TEST_F(FormReadWrite, RootNamesAreMadeUniqueAmongTheOwnersComponents) {
    TComponent App(nullptr);
    TComponent* A = ReadFormFromString("object Main: TStreamProbe\nend\n", App);
    // Two roots under one owner may carry the same name in their files; the later one gets a
    // suffix. Within one file a repeated name is an error, as the cases for bad contents show.
    TComponent* B = ReadFormFromString("object Main: TStreamProbe\nend\n", App);
    EXPECT_EQ(A->Name(), "Main");
    EXPECT_EQ(B->Name(), "Main_1");
    EXPECT_EQ(B->Owner(), &App);
}

} // namespace
