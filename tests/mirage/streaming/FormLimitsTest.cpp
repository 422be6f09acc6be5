// The readers' limits, and the writer that keeps to them: what the writer writes the readers
// read, or it refuses with a message that names the component, the property and the limit. One
// depth rule for both encodings, one placement rule for the readers and the writer, and the
// memory a read may take.

#include "TestSupport.h"
#include <mirage/core/Forms.h>
#include <mirage/core/Timer.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

using TBytes = std::vector<std::uint8_t>;

// Copies the bytes as they are, a NUL included, so that a form file loaded as bytes can be handed
// to the text parser. Nothing is decoded or checked.
std::string AsText(const TBytes& B) {
    return {B.begin(), B.end()};
}

// Levels objects nested one in another, each with a property and (WithChildPos) a child
// position: "object A1: TX [0] / P = 1 / object A2: TX [0] ...".
std::string NestedText(int Levels, bool WithChildPos) {
    std::string S;
    for (int I = 1; I <= Levels; ++I)
        S += "object A" + std::to_string(I) + ": TX" + (WithChildPos ? " [0]" : "") + "\n  P = 1\n";
    // One "end" for each object opened above. Their number must match Levels, or a depth test
    // would fail on unbalanced text instead of on the limit.
    for (int I = 0; I < Levels; ++I)
        S += "end\n";
    return S;
}

// The same in the binary encoding, written by hand (the writer would not write 65 levels).
TBytes NestedBinary(int Levels) {
    // The four signature bytes count in the offsets the binary reader reports, so the first object
    // starts at byte 4.
    TBytes B = {'T', 'P', 'F', '0'};
    for (int I = 1; I <= Levels; ++I) {
        // The names match those of NestedText, because the trees from both helpers are compared
        // for equality. Their length also sets the size of a level: 14 bytes for A1 to A9, 15 for
        // A10 to A99.
        const std::string Name = std::string("A").append(std::to_string(I));
        B.insert(B.end(), {0xF2, 0x02, 0x00, 2, 'T', 'X'}); // ffChildPos, vaInt8 0, "TX"
        // Strings here carry their length in one byte in front, as does "TX" above. The names made
        // here have a few characters, so the cast loses nothing.
        B.push_back(std::uint8_t(Name.size()));
        B.insert(B.end(), Name.begin(), Name.end());
        B.insert(B.end(), {1, 'P', 0x02, 0x01, 0x00}); // P = 1, end of properties
    }
    // The child lists close from the innermost outwards, one zero byte each. The deepest object
    // has no children, so the first of these bytes ends an empty list.
    for (int I = 0; I < Levels; ++I)
        B.push_back(0); // end of children
    return B;
}

// Checks the depth limit from three sides: the text parser, the binary parser and the two tree
// writers. At 63 and 64 levels the tree must survive a trip through both encodings; at 65 each
// side must refuse and say where.
TEST(FormDepth, BothEncodingsReadSixtyFourLevelsAndRefuseSixtyFive) {
    // Child positions take their own bytes in the binary encoding and their own token in the text,
    // so the loop runs with and without them to show that they do not count towards the depth.
    for (bool ChildPos : {false, true})
        for (int Levels : {63, 64}) {
            SCOPED_TRACE(std::to_string(Levels) +
                         (ChildPos ? " levels with child positions" : " levels"));
            const std::string Text = NestedText(Levels, ChildPos);
            const TFormObject Tree = ParseFormText(Text, "t.dfm");
            const TBytes Binary = FormTreeToBinary(Tree);
            const TFormObject FromBinary = ParseFormBinary(Binary, "t.bin");
            EXPECT_EQ(FromBinary, Tree);
            EXPECT_EQ(ParseFormText(FormTreeToText(FromBinary)), Tree);
        }
    // The hand-written bytes carry a child position of 0 on every object, hence the true here.
    // Without it the text would have no positions and the two trees would differ. It also shows
    // that the bytes NestedBinary makes are well formed up to the limit.
    EXPECT_EQ(ParseFormBinary(NestedBinary(64), "t.bin"), ParseFormText(NestedText(64, true)));
    try {
        ParseFormText(NestedText(65, false), "t.dfm");
        ADD_FAILURE() << "65 levels read as text";
    } catch (const EParserError& E) {
        EXPECT_STREQ(E.what(), "t.dfm:129:1: nesting deeper than 64 levels");
    }
    const TBytes Deep = NestedBinary(65);
    try {
        ParseFormBinary(Deep, "t.bin");
        ADD_FAILURE() << "65 levels read as binary";
    } catch (const EReadError& E) {
        // The offset is that of the first byte of object 65, counted from 0: 4 for the signature,
        // 9 * 14 = 126 for A1 to A9 and 55 * 15 = 825 for A10 to A64, together 955. A change to
        // the bytes NestedBinary writes for a level moves this number.
        EXPECT_STREQ(E.what(), "t.bin:byte 955: nesting deeper than 64 levels");
    }
    // Nor does a writer write them.
    TFormObject Tree = ParseFormText(NestedText(64, false));
    // Walks down the chain of children to the object at level 64. The pointer leads into Tree
    // itself, so what is added through it makes Tree one level too deep.
    TFormObject* Last = &Tree;
    while (!Last->Children.empty())
        Last = &Last->Children.back();
    TFormObject Extra;
    Extra.ClassName = "TY";
    Extra.Name = "Deepest";
    Last->Children.push_back(Extra);
    // The two lambdas have different types, and a braced list to loop over needs one type, so both
    // are wrapped in std::function. Both writers must give the same message, which names the
    // object beyond the limit and not the root.
    for (auto Write : {std::function<void()>([&] { FormTreeToText(Tree); }),
                       std::function<void()>([&] { FormTreeToBinary(Tree); })})
        try {
            Write();
            ADD_FAILURE() << "65 levels written";
        } catch (const EWriteError& E) {
            EXPECT_STREQ(E.what(), "cannot write Deepest: TY: nested deeper than the reader's "
                                   "limit of 64 levels");
        }
}

// Depth is not counted in objects alone. Each case puts its innermost part at level 64 or 65 of a
// single object's property value, and those that read must come back the same from the binary
// encoding.
TEST(FormDepth, ListsAndCollectionsCountAlikeInBothEncodings) {
    // A property of the root is at level 2; each list, collection and item one deeper.
    auto Value = [](int Lists, const std::string& Inner) {
        // The first list is the property's value at level 2, so list number N is at level N + 1:
        // 63 lists reach level 64, and 62 lists leave level 64 for whatever Inner holds.
        return "object A: TX\n  P = " + std::string(std::size_t(Lists), '(') + Inner +
               std::string(std::size_t(Lists), ')') + "\nend\n";
    };
    const struct {
        std::string Text;
        bool Reads;
    } Cases[] = {
        {Value(63, "1"), true},                  // the innermost list at 64
        {Value(64, ""), false},                  // a list at 65
        {Value(62, "<>"), true},                 // a collection at 64
        {Value(62, "<item end>"), false},        // its item at 65
        {Value(61, "<item end>"), true},         // an item at 64
        {Value(61, "<item P = () end>"), false}, // a list in the item at 65
        {Value(61, "<item P = 1 end>"), true},   // plain values add no level
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        if (!C.Reads) {
            // The refused cases stop here, since without a parsed tree there is nothing to write
            // as binary or to compare.
            EXPECT_THROW(ParseFormText(C.Text), EParserError);
            continue;
        }
        const TFormObject Tree = ParseFormText(C.Text);
        const TBytes Binary = FormTreeToBinary(Tree);
        EXPECT_EQ(ParseFormBinary(Binary), Tree);
        TFormLimits OneLess;
        // Each case that reads reaches level 64 exactly, so lowering the limit by one must turn it
        // into a refusal in both readers and in the tree check. Were one of them to count a level
        // less than the others, it would still accept here.
        OneLess.MaxDepth = 63;
        EXPECT_THROW(ParseFormText(C.Text, {}, OneLess), EParserError);
        EXPECT_THROW(ParseFormBinary(Binary, {}, OneLess), EReadError);
        EXPECT_THROW(CheckFormTreeLimits(Tree, OneLess), EWriteError);
    }
}

TEST(FormDepth, AFormOfSixtyFourLevelsReadsBackAfterASaveWithoutAnEdit) {
    // The form and 63 panels, none with a property of its own in the file: the writer adds
    // their bounds, one level below the deepest panel, and that must read back.
    std::string Text = "object Form1: TForm\n";
    // The form is level 1 and Panel1 level 2, so the 63 panels end with Panel63 at level 64, the
    // last one allowed.
    for (int I = 1; I < 64; ++I)
        Text += "object Panel" + std::to_string(I) + ": TPanel\n";
    for (int I = 0; I < 64; ++I)
        Text += "end\n";
    std::unique_ptr<TComponent> Form = ReadFormFromString(Text);
    for (TFormEncoding Encoding : {TFormEncoding::Text, TFormEncoding::Binary}) {
        const TBytes Saved = WriteForm(*Form, Encoding);
        std::unique_ptr<TComponent> Again = ReadFormFromBytes(Saved);
        // The panels are nested by parent, yet the form owns all 63 of them, so its count shows
        // that none was lost on the way down.
        EXPECT_EQ(Again->ComponentCount(), 63);
        // Compares with the first save and not with the source text, which lacks the bounds the
        // writer adds. From the first save on, reading and writing must change no byte.
        EXPECT_EQ(WriteForm(*Again, Encoding), Saved);
    }
    // One more panel, made in code, is refused by the writer with its name.
    auto* Deepest = static_cast<TWinControl*>(Form->FindComponent("Panel63"));
    // The form owns the extra panel and frees it, so the test does not delete it. Its place in the
    // nesting comes from SetParent: inside Panel63 it is at level 65.
    auto* Extra = new TPanel(Form.get());
    Extra->SetName("Panel64");
    Extra->SetParent(Deepest);
    EXPECT_THROW(ComponentToTree(*Form), EWriteError); // before it builds a tree that deep
    try {
        // The same form goes through the check that writes nothing, this time for the message,
        // which must name the panel that is too deep.
        CheckFormWritable(*Form);
        ADD_FAILURE() << "65 levels written";
    } catch (const EWriteError& E) {
        EXPECT_STREQ(E.what(), "cannot write Panel64: TPanel: nested deeper than the reader's "
                               "limit of 64 levels");
    }
}

// A form with one label, and a change that takes it past a limit of the reader.
struct TWriteCase {
    // Shown through SCOPED_TRACE when a check fails, to tell which row of the table it was.
    const char* Name;
    // Applied to a new form with one label before anything is written. A change may carry an
    // expectation of its own, as the row with a name of 256 does.
    std::function<void(TForm& Form, TLabel& Label)> Change;
    // Compared as the beginning of the error text, so a row may stop early, as the long
    // identifier's does after a few characters.
    const char* Message; // empty: the form writes and reads back
};

// Works on live components. A row without a message must save, load and save again to the same
// bytes in both encodings; a row with one must be refused by CheckFormWritable and by WriteForm
// alike.
TEST(FormWriter, RefusesWhatTheReaderRefusesNamingComponentPropertyAndLimit) {
    const std::size_t MaxString = TFormLimits().MaxStringBytes;
    auto SetHandler = [](TLabel& L, const std::string& Name) {
        // The handler does nothing, because what is tested is the name stored with it: the writer
        // puts that name in the file, and its length is what must stay within the limit.
        L.ClassInfo().FindProperty("OnClick")->SetEvent(L, Name,
                                                        [](TObject*, const TEventArgs&) {});
    };
    const std::vector<TWriteCase> Cases = {
        {"name of 255", [](TForm&, TLabel& L) { L.SetName("L" + std::string(254, 'x')); }, ""},
        // A longer name never reaches a component (SetName refuses it); the tree's own check
        // is tested on trees below.
        {"name of 256",
         [](TForm&, TLabel& L) {
             // The expectation sits inside the change because the refusal comes from SetName,
             // before any writing. The label is then expected to write and read back like any
             // other, hence the empty message.
             EXPECT_THROW(L.SetName("L" + std::string(255, 'x')), EComponentError);
         },
         ""},
        {"handler of 255", [&](TForm&, TLabel& L) { SetHandler(L, "H" + std::string(254, 'x')); },
         ""},
        {"handler of 256", [&](TForm&, TLabel& L) { SetHandler(L, "H" + std::string(255, 'x')); },
         "cannot write Label1: TLabel, property OnClick: its identifier 'Hxxxxxxxx"},
        {"caption at the limit",
         [&](TForm&, TLabel& L) { L.SetCaption(std::string(MaxString, 'c')); }, ""},
        {"caption over the limit",
         [&](TForm&, TLabel& L) { L.SetCaption(std::string(MaxString + 1, 'c')); },
         "cannot write Label1: TLabel, property Caption: a string of 16777217 bytes is longer "
         "than the reader's limit of 16777216 bytes"},
        {"a form owned by the form", [](TForm& F, TLabel&) { (new TForm(&F))->SetName("Form2"); },
         "cannot write Form2: TForm inside Form1: TForm: a form is placed inside no other "
         "component"},
    };
    for (const TWriteCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each row gets its own form, so a caption or name at the limit does not carry over into
        // the next row. The label is owned by the form and goes with it.
        TForm Form(nullptr);
        Form.SetName("Form1");
        auto* Label = new TLabel(&Form);
        Label->SetName("Label1");
        Label->SetParent(&Form);
        C.Change(Form, *Label);
        for (TFormEncoding Encoding : {TFormEncoding::Text, TFormEncoding::Binary}) {
            // An empty message marks a row that must be written. The loop goes on to the next
            // encoding before it reaches the checks for a refusal.
            if (!*C.Message) {
                const TBytes Saved = WriteForm(Form, Encoding);
                TFormReadOptions Options;
                // The file holds a handler's name and no code. The resolver answers each name with
                // a function that does nothing, so the event is set again on reading and its name
                // is there for the second save.
                Options.ResolveHandler = [](const std::string&) -> THandler {
                    return [](TObject*, const TEventArgs&) {};
                };
                std::unique_ptr<TComponent> Again = ReadFormFromBytes(Saved, Options);
                EXPECT_EQ(WriteForm(*Again, Encoding), Saved);
                continue;
            }
            try {
                CheckFormWritable(Form, Encoding);
                ADD_FAILURE() << "written";
            } catch (const EWriteError& E) {
                // rfind with position 0 can match only at the start, which makes this a test for a
                // prefix. The full text is streamed out for the case that it fails.
                EXPECT_EQ(std::string(E.what()).rfind(C.Message, 0), 0u) << E.what();
            }
            // The check alone is not enough: the writer itself must refuse the same form, also
            // when the caller has not asked CheckFormWritable first.
            EXPECT_THROW(WriteForm(Form, Encoding), EWriteError);
        }
    }
}

// Works on trees built by hand, which can hold what a live component would refuse, such as an
// identifier of 256 bytes. Each tree goes to both writers, and what they write must parse back to
// an equal tree.
TEST(FormWriter, RefusesTreesBeyondTheReadersLimits) {
    auto Object = [](std::string Name) {
        TFormObject O;
        O.ClassName = "TX";
        O.Name = std::move(Name);
        return O;
    };
    auto WithProperty = [&](TFormValue V) {
        TFormObject O = Object("A");
        TFormProperty P;
        P.Name = "P";
        P.Value = std::move(V);
        O.Properties.push_back(std::move(P));
        return O;
    };
    auto ClassNamed = [&](std::size_t Length) {
        // The leading T counts in Length, hence the - 1. Length must be at least 1, or the
        // subtraction wraps round to a huge number.
        TFormObject O = Object("A");
        O.ClassName = "T" + std::string(Length - 1, 'c');
        return O;
    };
    TFormObject ManyObjects = Object("Root");
    // The root counts as an object too, so it gets 99999 children to reach the limit of 100000.
    // The child added to the copy below is number 100001, and the message must name that one.
    ManyObjects.Children.resize(TFormLimits().MaxObjects - 1, Object("B"));
    TFormObject TooMany = ManyObjects;
    TooMany.Children.push_back(Object("Last"));
    // The vector holds one value, and each turn of the loop wraps it in one more list. After 63
    // turns the outermost list is at level 2, as a property's value, and the innermost at level
    // 64; the row that wraps it once more reaches level 65.
    std::vector<TFormValue> DeepList = {TFormValue::Integer(1)};
    for (int I = 0; I < 63; ++I)
        DeepList = {TFormValue::List(std::move(DeepList))};
    TFormObject Binary = WithProperty(TFormValue::Binary(TBytes(TFormLimits().MaxBinaryBytes)));
    const struct {
        const char* Name;
        TFormObject Tree;
        const char* Message; // empty: written and read back
    } Cases[] = {
        {"the most objects", ManyObjects, ""},
        {"one object more", TooMany,
         "cannot write Last: TX: the form has more objects than the reader's limit of 100000"},
        {"lists to the deepest level", WithProperty(DeepList[0]), ""},
        {"lists one level deeper", WithProperty(TFormValue::List({DeepList[0]})),
         "cannot write A: TX, property P: its value is nested deeper than the reader's limit of "
         "64 levels"},
        {"binary at the limit", Binary, ""},
        {"binary over the limit",
         WithProperty(TFormValue::Binary(TBytes(TFormLimits().MaxBinaryBytes + 1))),
         "cannot write A: TX, property P: binary data of 67108865 bytes is longer than the "
         "reader's limit of 67108864 bytes"},
        {"an identifier of 256", WithProperty(TFormValue::Ident(std::string(256, 'i'))),
         "cannot write A: TX, property P: its identifier 'iiiiiiii"},
        {"a set element of 256", WithProperty(TFormValue::Set({"a", std::string(256, 'e')})),
         "cannot write A: TX, property P: its set element 'eeeeeeee"},
        // From 240 bytes on, a class name's length byte reads as filer flags unless they come
        // first.
        {"a class name of 239", ClassNamed(239), ""},
        {"a class name of 240", ClassNamed(240), ""},
        {"a class name of 255", ClassNamed(255), ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // This flag hides the function AsText within the loop, which is why the text is turned
        // into bytes by a lambda called on the spot. The lambda also gives both branches of the
        // conditional the same type.
        for (bool AsText : {true, false})
            try {
                const TBytes Out = AsText ? [&] {
                    const std::string T = FormTreeToText(C.Tree);
                    return TBytes(T.begin(), T.end());
                }()
                                          : FormTreeToBinary(C.Tree);
                EXPECT_EQ(*C.Message, '\0') << "written";
                // ParseForm is not told which encoding it gets and must find out from the bytes.
                // The rows with class names of 240 and more depend on this as well, since their
                // length byte must not be taken for something else.
                EXPECT_EQ(ParseForm(Out), C.Tree);
            } catch (const EWriteError& E) {
                EXPECT_EQ(std::string(E.what()).rfind(C.Message, 0), 0u) << E.what();
                // Needed beside the prefix check, because an empty message is a prefix of every
                // text: without this line a row that should be written would pass when it is
                // refused.
                EXPECT_NE(*C.Message, '\0') << E.what();
            }
    }
    // One byte past the longest class name in the table, 255. The text writer must refuse it too,
    // although text has no length byte to overflow.
    TFormObject LongClass = Object("A");
    LongClass.ClassName = std::string(256, 'T');
    EXPECT_THROW(FormTreeToText(LongClass), EWriteError);
    EXPECT_THROW(FormTreeToBinary(LongClass), EWriteError);
}

// Puts different classes inside a label, which is a control but not a windowed one. A form and the
// two controls must be refused with the position of the inner object; a timer, which is no
// control, must read and save.
TEST(FormReader, PlacesAComponentOnlyWhereTheWriterWritesIt) {
    const struct {
        const char* Inner;
        const char* Message; // empty: read, and written back to what reads the same
    } Cases[] = {
        {"object Form2: TForm\n      end\n",
         "f.dfm:4:5: cannot place Form2: TForm inside Label1: TLabel: a form is placed inside no "
         "other component"},
        {"object Panel2: TPanel\n      end\n",
         "f.dfm:4:5: cannot place Panel2: TPanel inside Label1: TLabel: a control is placed only "
         "inside a windowed control, which TLabel is not"},
        {"object Label2: TLabel\n      end\n",
         "f.dfm:4:5: cannot place Label2: TLabel inside Label1: TLabel: a control is placed only "
         "inside a windowed control, which TLabel is not"},
        {"object Timer1: TTimer\n      end\n", ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Inner);
        const std::string Text = std::string("object Form1: TForm\n"
                                             "  object Label1: TLabel\n"
                                             "    Caption = 'x'\n"
                                             "    ") +
                                 C.Inner + "  end\nend\n";
        // Forms() is shared by the whole program. Its size is taken before the read and compared
        // after the try block, when a form that was read has been destroyed, so a refused read
        // that left its half-made form behind would show here.
        const std::size_t FormsBefore = Forms().size();
        TFormReadOptions Options;
        Options.FileName = "f.dfm";
        try {
            std::unique_ptr<TComponent> Form = ReadFormFromString(Text, Options);
            EXPECT_EQ(*C.Message, '\0') << "read";
            // The saved text is compared with a second save and not with the source, since the
            // writer may add properties that the source leaves out.
            const std::string Saved = WriteFormText(*Form);
            EXPECT_EQ(WriteFormText(*ReadFormFromString(Saved)), Saved);
        } catch (const EReadError& E) {
            EXPECT_STREQ(E.what(), C.Message);
            // The binary reader shares the rule.
            EXPECT_THROW(ReadFormFromBytes(ObjectTextToBinary(Text)), EReadError);
        }
        EXPECT_EQ(Forms().size(), FormsBefore);
    }
    // A form directly inside the root is refused before anything is made, with the same rule.
    try {
        // Read without options, so the message carries the default name <input>. The position 2:3
        // is the inner object's: second line, after two spaces.
        ReadFormFromString("object Form1: TForm\n  object Form2: TForm\n  end\nend\n");
        ADD_FAILURE() << "read";
    } catch (const EReadError& E) {
        EXPECT_NE(std::string(E.what()).find("<input>:2:3: cannot place Form2: TForm inside "
                                             "Form1: TForm: a form is placed inside no other"),
                  std::string::npos)
            << E.what();
    }
}

// Each kind of token is tried at its last accepted size and one beyond. An identifier may have 255
// characters, a $ literal 16 digits (64 bits), and a # character code may go up to $10FFFF, the
// last code point of Unicode, which is 1114111 in decimal.
TEST(FormBoundaries, TokensAtTheirLimitsReadAndOneBeyondIsRefused) {
    const struct {
        std::string Value;
        bool Reads;
    } Cases[] = {
        {std::string(255, 'i'), true},
        {std::string(256, 'i'), false},
        {"$" + std::string(16, 'F'), true},
        {"$" + std::string(17, 'F'), false},
        {"#$10FFFF", true},
        {"#$110000", false},
        {"#1114111", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Value);
        const std::string Text = "object A: TX\n  P = " + C.Value + "\nend\n";
        if (C.Reads)
            EXPECT_NO_THROW(ParseFormText(Text));
        else
            EXPECT_THROW(ParseFormText(Text), EParserError);
    }
    // A $ literal keeps its digits, zero too.
    for (const char* Hex : {"$0", "$00000000", "$0000FF00"})
        EXPECT_EQ(
            FormValueToText(ParseFormText(std::string("object A: TX\n  P = ") + Hex + "\nend\n")
                                .Properties.at(0)
                                .Value),
            Hex);
}

// The values are read into a real label, because the range belongs to the property's type. Tag
// takes a signed 32-bit number, while Color takes -2147483648 to 4294967295, the signed and the
// unsigned 32-bit range together.
TEST(FormBoundaries, PropertyValuesAtTheEdgesOfTheirTypes) {
    const struct {
        const char* Property;
        bool Reads;
    } Cases[] = {
        {"Tag = 2147483647", true},     {"Tag = 2147483648", false},
        {"Tag = -2147483648", true},    {"Tag = -2147483649", false},
        {"Color = -2147483648", true},  {"Color = -2147483649", false},
        {"Color = 4294967295", true},   {"Color = 4294967296", false},
        {"Font.Style = [001]", true}, // up to three digits are a bit number
        {"Font.Style = [0001]", false}, {"Font.Style = [064]", false}, // a set has bits 0 to 63
        {"Cursor = 32767", true},       {"Cursor = 32768", false},     // a cursor has 16 bits
        {"Cursor = -32768", true},      {"Cursor = -32769", false},
        {"Cursor = crHandPoint", true}, {"Cursor = crPointer", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Property);
        const std::string Text = std::string("object Form1: TForm\n  object Label1: TLabel\n    ") +
                                 C.Property + "\n  end\nend\n";
        if (C.Reads)
            EXPECT_NO_THROW(ReadFormFromString(Text));
        else
            EXPECT_THROW(ReadFormFromString(Text), EReadError);
    }
}

// A cursor given by number is written by name where it has one to be written by, as -21 becomes
// crHandPoint, and a name in another case comes back in its standard spelling. The other numbers
// in the table must stay numbers.
TEST(FormBoundaries, StandardCursorsAreWrittenByTheirNames) {
    const struct {
        const char* Read;
        const char* Written;
    } Cases[] = {
        {"-21", "crHandPoint"}, {"crnone", "crNone"}, {"crSizeAll", "crSizeAll"},
        {"-5", "-5"},           {"1", "1"},           {"-32768", "-32768"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Read);
        auto Form = ReadFormFromString(std::string("object Form1: TForm\n  object Label1: TLabel\n"
                                                   "    Cursor = ") +
                                       C.Read + "\n  end\nend\n");
        const std::string Text = WriteFormText(*Form);
        // The line end is part of what is looked for. Without it "Cursor = 1" would also be found
        // in a line that says "Cursor = 10".
        EXPECT_NE(Text.find(std::string("Cursor = ") + C.Written + "\n"), std::string::npos)
            << Text;
    }
}

TEST(FormBoundaries, AReferenceNamesTheRootByTheFilesNameWhenTheRootIsRenamed) {
    TComponent Owner(nullptr);
    // Takes the name Form1 within Owner first, so the root read next must get another one. This
    // form has no Panel1, so a reference looked up in it would find nothing.
    auto* Taken = new TForm(&Owner);
    Taken->SetName("Form1");
    // The label refers to a panel that comes later in the file, so the reference can be settled
    // only once the panel exists. This overload leaves the new root to Owner, and the test does
    // not delete it.
    TComponent* Root = ReadFormFromString("object Form1: TForm\n"
                                          "  object Label1: TLabel\n"
                                          "    FocusControl = Form1.Panel1\n"
                                          "  end\n"
                                          "  object Panel1: TPanel\n"
                                          "  end\n"
                                          "end\n",
                                          Owner);
    EXPECT_EQ(Root->Name(), "Form1_1");
    auto* Label = static_cast<TLabel*>(Root->FindComponent("Label1"));
    // The prefix Form1 must mean the root of the file being read, although that root is now called
    // Form1_1 and another component of the owner is called Form1.
    EXPECT_EQ(Label->FocusControl(), Root->FindComponent("Panel1"));
}

TEST(FormBoundaries, ReferencesStatesAndEncodingsAtTheirEdges) {
    // A reference to the root by its name, and one to a component of a class the property does
    // not take.
    std::unique_ptr<TComponent> Form = ReadFormFromString("object Form1: TForm\n"
                                                          "  object Label1: TLabel\n"
                                                          "    FocusControl = Form1\n"
                                                          "  end\n"
                                                          "end\n");
    EXPECT_EQ(static_cast<TLabel*>(Form->FindComponent("Label1"))->FocusControl(), Form.get());
    TFormReadOptions Options;
    Options.FileName = "f.dfm";
    try {
        ReadFormFromString("object Form1: TForm\n"
                           "  object Label1: TLabel\n"
                           "    FocusControl = Label2\n"
                           "  end\n"
                           "  object Label2: TLabel\n"
                           "  end\n"
                           "end\n",
                           Options);
        ADD_FAILURE() << "a label read as a windowed control";
    } catch (const EReadError& E) {
        EXPECT_EQ(std::string(E.what()).rfind("f.dfm:3:20: ", 0), 0u) << E.what();
    }

    // Read into a root being designed: what is made is designed too, and once the read is done
    // nothing is left loading or reading.
    TForm Root(nullptr);
    // Set before the read, since the components made during it are to take the state over from the
    // root.
    Root.SetDesigning(true);
    ReadFormIntoFromString(Root, "object Form1: TForm\n"
                                 "  object Panel1: TPanel\n"
                                 "    object Label1: TLabel\n"
                                 "    end\n"
                                 "  end\n"
                                 "  object Timer1: TTimer\n"
                                 "  end\n"
                                 "end\n");
    // An ASSERT, because the loop below uses the results of FindComponent without a check for
    // null. Label1 is inside the panel but is owned by the root, so it counts as the third.
    ASSERT_EQ(Root.ComponentCount(), 3);
    for (TComponent* C : {static_cast<TComponent*>(&Root), Root.FindComponent("Panel1"),
                          Root.FindComponent("Label1"), Root.FindComponent("Timer1")}) {
        SCOPED_TRACE(C->Name());
        EXPECT_TRUE(C->HasState(csDesigning));
        EXPECT_FALSE(C->HasState(TComponentState(csReading | csLoading)));
    }

    // A NUL ends a file only as its last byte.
    EXPECT_NO_THROW(ParseFormText(std::string("object A: TX\nend\n\0", 17)));
    EXPECT_THROW(ParseFormText(std::string("object A: TX\n\0end\n", 17)), EParserError);

    // A property whose name begins with a keyword cannot be written as text.
    TFormObject Keyword;
    Keyword.ClassName = "TX";
    Keyword.Properties.resize(1);
    // Written with a capital to show that case does not matter here: "End" is refused as "end"
    // would be.
    Keyword.Properties[0].Name = "End";
    EXPECT_THROW(FormTreeToText(Keyword), EWriteError);

    // Collection item indexes of every integer size.
    TFormObject Items = ParseFormText("object A: TX\n  P = <item [1] end item [1000] end item "
                                      "[100000] end>\nend\n");
    // The indexes 1, 1000 and 100000 need one, two and four bytes as signed integers, so each goes
    // through a different integer size of the binary encoding.
    EXPECT_EQ(ParseFormBinary(FormTreeToBinary(Items)), Items);
}

// The tree of many properties on one object and of long lists, past the readers' block size.
TEST(FormTreeMemory, LongRunsOfPropertiesAndItemsKeepTheirOrder) {
    std::string Text = "object A: TX\n";
    for (int I = 0; I < 5000; ++I)
        Text += "  P" + std::to_string(I) + " = " + std::to_string(I) + "\n";
    Text += "  L = (";
    for (int I = 0; I < 5000; ++I)
        Text.append(" ").append(std::to_string(I));
    Text += ")\nend\n";
    const TFormObject Tree = ParseFormText(Text);
    // The 5000 numbered properties and L, which comes last. It is an ASSERT because the loop below
    // indexes the properties without a bounds check.
    ASSERT_EQ(Tree.Properties.size(), 5001u);
    for (int I = 0; I < 5000; ++I) {
        EXPECT_EQ(Tree.Properties[std::size_t(I)].Name, "P" + std::to_string(I));
        EXPECT_EQ(Tree.Properties[std::size_t(I)].Value.Int, I);
        EXPECT_EQ(Tree.Properties.back().Value.Items.at(std::size_t(I)).Int, I);
    }
    EXPECT_EQ(ParseFormBinary(FormTreeToBinary(Tree)), Tree);
}

// Both readers count what they build exactly as FormTreeBytes counts the tree they give, and
// refuse at the first element past MaxTreeBytes; the writers refuse a tree past it.
TEST(FormTreeMemory, ReadersCountTheTreeAsItGrowsAndRefuseBeyondTheLimit) {
    const std::string Text =
        AsText(ReadFileBytes(MirageTest::SourcePath("tests/data/forms/AllValues.dfm")));
    const TFormObject Tree = ParseFormText(Text, "a.dfm");
    const std::size_t Bytes = FormTreeBytes(Tree);
    const TBytes Binary = FormTreeToBinary(Tree);
    TFormLimits Exact;
    // The limit is set to the exact size of the tree and then to one byte less. A reader that
    // counts too much fails the first, one that counts too little passes the second, so together
    // they pin its count to that of FormTreeBytes.
    Exact.MaxTreeBytes = Bytes;
    EXPECT_EQ(ParseFormText(Text, "a.dfm", Exact), Tree);
    EXPECT_EQ(ParseFormBinary(Binary, "a.bin", Exact), Tree);
    EXPECT_NO_THROW(CheckFormTreeLimits(Tree, Exact));
    TFormLimits Less = Exact;
    Less.MaxTreeBytes = Bytes - 1;
    const std::string Limit =
        "more than " + std::to_string(Bytes - 1) + " bytes of memory to read (MaxTreeBytes)";
    try {
        ParseFormText(Text, "a.dfm", Less);
        ADD_FAILURE() << "read as text";
    } catch (const EParserError& E) {
        // The wording is looked for anywhere in the message, and the file name at its start. The
        // position between them is left open, as it depends on which element of the file passes
        // the limit.
        EXPECT_NE(std::string(E.what()).find(Limit), std::string::npos) << E.what();
        EXPECT_EQ(std::string(E.what()).rfind("a.dfm:", 0), 0u) << E.what();
    }
    try {
        ParseFormBinary(Binary, "a.bin", Less);
        ADD_FAILURE() << "read as binary";
    } catch (const EReadError& E) {
        EXPECT_NE(std::string(E.what()).find(Limit), std::string::npos) << E.what();
        EXPECT_EQ(std::string(E.what()).rfind("a.bin:byte ", 0), 0u) << E.what();
    }
    EXPECT_THROW(CheckFormTreeLimits(Tree, Less), EWriteError);

    // What a value holds is counted with it.
    auto Holding = [](TFormValue V) {
        TFormObject O;
        O.ClassName = "TX";
        TFormProperty P;
        P.Name = "P";
        P.Value = std::move(V);
        O.Properties.push_back(std::move(P));
        return FormTreeBytes(O);
    };
    EXPECT_EQ(Holding(TFormValue::String(std::string(1000, 's'))) - Holding(TFormValue::String("")),
              1000u);
    // An expected difference counts contents by their length: 1000 bytes of data cost 1000. A set
    // element costs its string object as well, so "abc" adds sizeof(std::string) + 3, even where a
    // library keeps such a short string inside the object.
    EXPECT_EQ(Holding(TFormValue::Binary(TBytes(1000))) - Holding(TFormValue::Binary({})), 1000u);
    EXPECT_EQ(Holding(TFormValue::Set({"abc"})) - Holding(TFormValue::Set({})),
              sizeof(std::string) + 3);
    EXPECT_EQ(Holding(TFormValue::List({TFormValue::Integer(1)})) - Holding(TFormValue::List({})),
              sizeof(TFormValue));

    // A file of many small properties is refused where the count passes the limit, long before
    // its end: the tree is never built whole.
    std::string Many = "object Form1: TForm\n";
    // The same short property over and over makes a file of about a megabyte against a limit of
    // 100000 bytes for the tree. A repeated name must not stop the parser before the limit does.
    for (int I = 0; I < 100000; ++I)
        Many += "  Tag = 1\n";
    Many += "end\n";
    TFormReadOptions Options;
    Options.FileName = "many.dfm";
    Options.Limits.MaxTreeBytes = 100000;
    try {
        ReadFormFromString(Many, Options);
        ADD_FAILURE() << "read";
    } catch (const EParserError& E) {
        const std::string M = E.what();
        // The message begins "many.dfm:line:column", so the number after the first colon is the
        // line, and stoi stops at the next colon. A file name with a colon in it would break this.
        const int Line = std::stoi(M.substr(M.find(':') + 1));
        EXPECT_LT(Line, 1000) << M;
        EXPECT_NE(M.find("(MaxTreeBytes)"), std::string::npos) << M;
    }
}

} // namespace
