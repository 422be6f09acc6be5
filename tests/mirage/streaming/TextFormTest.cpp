// The text encoding: every literal kind, the object syntax, the writer's layout and the errors
// of malformed input.

#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// Puts the value into the smallest object that can hold it. Should the property be missing, the
// failure is recorded and a default value returned, so the empty list is not indexed and the
// caller's own comparison still runs.
TFormValue ParseValue(const std::string& ValueText) {
    TFormObject Obj = ParseFormText("object A: TX\n  P = " + ValueText + "\nend\n", "v.dfm");
    EXPECT_EQ(Obj.Properties.size(), 1u);
    return Obj.Properties.empty() ? TFormValue() : Obj.Properties[0].Value;
}

// An Index of std::nullopt stands for an item written without a number in brackets, which is
// different from "item [0]".
TFormCollectionItem Item(std::optional<std::int64_t> Index, std::vector<TFormProperty> Props) {
    TFormCollectionItem I;
    I.Index = Index;
    I.Properties = std::move(Props);
    return I;
}

// The position is left at its default. Parsed values carry real positions and are still expected
// to equal those built here, so the comparison must leave positions out.
TFormProperty Prop(std::string Name, TFormValue V) {
    TFormProperty P;
    P.Name = std::move(Name);
    P.Value = std::move(V);
    return P;
}

struct TGoodCase {
    const char* Text;
    // The kind is part of what is expected: "1.5E3" is to be an Extended of 1500, although it is a
    // whole number, and "$ffffffff" an Integer of 4294967295 and not -1.
    TFormValue Expected;
};

TEST(TextFormParser, ReadsEveryLiteralKind) {
    // Currency is held in ten-thousandths, so 12.3456c is 123456 and -0.5c is -5000. Character
    // codes are UTF-16 units or whole code points: 55357 and 56832 are the halves $D83D and $DE00,
    // which join to $10000 + $3D * $400 + $200 = 128512, the same character that #128512 names
    // directly. Quoted pieces and codes join without a plus sign; with one, the string may go on
    // in the next line.
    const TGoodCase Cases[] = {
        {"42", TFormValue::Integer(42)},
        {"-7", TFormValue::Integer(-7)},
        {"$FF", TFormValue::Integer(255)},
        {"$ffffffff", TFormValue::Integer(4294967295)},
        {"9223372036854775807", TFormValue::Integer(9223372036854775807)},
        {"1.5", TFormValue::Extended(1.5L)},
        {"-0.25", TFormValue::Extended(-0.25L)},
        {"1.5E3", TFormValue::Extended(1500)},
        {"2e-3", TFormValue::Extended(0.002L)},
        {"0.1", TFormValue::Extended(0.1L)},
        {"2.5s", TFormValue::Single(2.5f)},
        {"12.3456c", TFormValue::Currency(123456)},
        {"-0.5c", TFormValue::Currency(-5000)},
        // The ends of the currency range, as the writer writes them.
        {"922337203685477.5807c", TFormValue::Currency(std::numeric_limits<std::int64_t>::max())},
        {"-922337203685477.5808c", TFormValue::Currency(std::numeric_limits<std::int64_t>::min())},
        {"45000.5d", TFormValue::Date(45000.5)},
        {"'abc'", TFormValue::String("abc")},
        {"''", TFormValue::String("")},
        {"'it''s'", TFormValue::String("it's")},
        {"'It'#39's'", TFormValue::String("It's")},
        {"#65#66", TFormValue::String("AB")},
        {"#$41'b'", TFormValue::String("Ab")},
        {"'a'#13#10'b'", TFormValue::String("a\r\nb")},
        {"'ab' +\n    'cd' + #33", TFormValue::String("abcd!")},
        {"#1055#1088", TFormValue::String("\xD0\x9F\xD1\x80")},
        {"#55357#56832", TFormValue::String("\xF0\x9F\x98\x80")},
        {"#128512", TFormValue::String("\xF0\x9F\x98\x80")},
        {"'caf\xC3\xA9'", TFormValue::String("caf\xC3\xA9")},
        {"clLime", TFormValue::Ident("clLime")},
        {"Form2.Edit1", TFormValue::Ident("Form2.Edit1")},
        {"True", TFormValue::Boolean(true)},
        {"false", TFormValue::Boolean(false)},
        {"nil", TFormValue::Nil()},
        {"Null", TFormValue::Null()},
        {"[fsBold, fsItalic]", TFormValue::Set({"fsBold", "fsItalic"})},
        {"[]", TFormValue::Set({})},
        {"[0, 3]", TFormValue::Set({"0", "3"})},
        {"{ 0A0b\n    FF }", TFormValue::Binary({0x0A, 0x0B, 0xFF})},
        {"{}", TFormValue::Binary({})},
        {"(\n 'a'\n 1\n (x))", TFormValue::List({TFormValue::String("a"), TFormValue::Integer(1),
                                                 TFormValue::List({TFormValue::Ident("x")})})},
        {"()", TFormValue::List({})},
        {"<\n item\n  Width = 50\n  Text = 'a'\n end\n item [3]\n end>",
         TFormValue::Collection({Item(std::nullopt, {Prop("Width", TFormValue::Integer(50)),
                                                     Prop("Text", TFormValue::String("a"))}),
                                 Item(3, {})})},
        {"<>", TFormValue::Collection({})},
    };
    for (const TGoodCase& C : Cases) {
        // The trace names the literal, as the failures from the loop would otherwise look alike.
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(ParseValue(C.Text), C.Expected);
    }
}

TEST(TextFormParser, ReadsObjectHeadersNestingAndPositions) {
    // The capitals in OBJECT and End and the CRLF line ends are deliberate: keywords are read
    // without regard to case, and a line end of two characters must still count as one line.
    const char* Text = "OBJECT Form1: TForm1\r\n"
                       "  Font.Height = -11\r\n"
                       "  inherited Panel1: TPanel [2]\r\n"
                       "    object TTimer\r\n"
                       "    End\r\n"
                       "  end\r\n"
                       "  inline Frame1: TFrame1\r\n"
                       "  end\r\n"
                       "end\r\n";
    TFormObject Root = ParseFormText(Text, "f.dfm");
    EXPECT_EQ(Root.Name, "Form1");
    EXPECT_EQ(Root.ClassName, "TForm1");
    ASSERT_EQ(Root.Properties.size(), 1u);
    EXPECT_EQ(Root.Properties[0].Name, "Font.Height");
    EXPECT_EQ(Root.Properties[0].Pos.Line, 2);
    EXPECT_EQ(Root.Properties[0].Pos.Column, 3);
    // Lines and columns count from 1. Two spaces and the eleven characters of Font.Height fill
    // columns 1 to 13, the equals sign is in 15, and the value starts at its minus sign in 17.
    EXPECT_EQ(Root.Properties[0].Value.Pos.Column, 17);
    ASSERT_EQ(Root.Children.size(), 2u);
    const TFormObject& Panel = Root.Children[0];
    // The number in brackets sets a flag of its own, so a position that was written can be told
    // from none. It is kept as given: the panel has ChildPos 2 though it is the first child in the
    // list.
    EXPECT_EQ(Panel.Flags, ffInherited | ffChildPos);
    EXPECT_EQ(Panel.ChildPos, 2);
    ASSERT_EQ(Panel.Children.size(), 1u);
    // A header with a single identifier and no colon gives the class, and the name stays empty.
    EXPECT_EQ(Panel.Children[0].Name, "");
    EXPECT_EQ(Panel.Children[0].ClassName, "TTimer");
    EXPECT_EQ(Root.Children[1].Flags, ffInline);
    // The root counts too: Form1, Panel1, the unnamed timer and Frame1.
    EXPECT_EQ(Root.CountObjects(), 4u);
}

TEST(TextFormParser, DecodesByteOrderMarksAndEightBitText) {
    // UTF-8 with a mark, Windows-1252 without one, UTF-16LE with a mark.
    EXPECT_EQ(
        ParseFormText("\xEF\xBB\xBFobject A: TX\n  S = 'caf\xC3\xA9'\nend").Properties[0].Value.Str,
        "caf\xC3\xA9");
    // Without a mark, the bytes decide. 80 and E9 as they stand here are not valid UTF-8, so the
    // text is taken as Windows-1252, where they are the euro sign and an accented e. Unmarked text
    // that is valid UTF-8 is kept as it is, as a case in ReadsEveryLiteralKind shows.
    EXPECT_EQ(ParseFormText("object A: TX\n  S = '\x80 caf\xE9'\nend").Properties[0].Value.Str,
              "\xE2\x82\xAC caf\xC3\xA9");
    std::string Wide = "\xFF\xFE";
    // Each ASCII character becomes two bytes, the low one first. The braces matter: they make a
    // string of these two characters, where parentheses would mean a count and a fill character.
    for (char C : std::string("object A: TX\nend"))
        Wide += std::string{C, '\0'};
    EXPECT_EQ(ParseFormText(Wide).ClassName, "TX");
    // UTF-16BE with a mark.
    std::string Big = "\xFE\xFF";
    // The high byte goes first here, so U+00E9 becomes 00 E9. It is above ASCII, which shows that
    // both bytes of a unit are put together and not just one of them kept.
    for (char16_t C : std::u16string(u"object A: TX\n  S = 'caf\u00E9'\nend"))
        Big += std::string{char(C >> 8), char(C & 0xFF)};
    EXPECT_EQ(ParseFormText(Big).Properties[0].Value.Str, "caf\xC3\xA9");
}

struct TBadCase {
    std::string Text;
    // The whole message is compared, with file name, line and column, so a change of wording or of
    // the reported place shows up here.
    std::string Message;
    // Rows that leave this out are parsed under the default limits.
    TFormLimits Limits = {};
};

// Makes a single chain of objects with one header to a line, so the header at depth N is on line
// N. That is why 65 levels fail at 65:1 and three objects under a limit of two at 3:1.
std::string Nested(int Depth) {
    std::string S;
    for (int I = 0; I < Depth; ++I)
        S += "object A" + std::to_string(I) + ": TX\n";
    for (int I = 0; I < Depth; ++I)
        S += "end\n";
    return S;
}

TEST(TextFormParser, RejectsMalformedInputWithPlaceAndProblem) {
    // Limits small enough for a short text to pass them. The rows that use them overstep by one:
    // nine string bytes against 8, three binary bytes against 2, three objects against 2.
    TFormLimits Small;
    Small.MaxStringBytes = 8;
    Small.MaxBinaryBytes = 2;
    Small.MaxObjects = 2;
    const std::vector<TBadCase> Cases = {
        {"object A: TX\n  P = 'abc\nend\n", "bad.dfm:2:7: unterminated string"},
        {"object A: TX\n  P = 'abc", "bad.dfm:2:7: unterminated string"},
        {"object A: TX\n  P 5\nend\n", "bad.dfm:2:5: expected '=', found integer 5"},
        {"object A: TX\n  P = 1\n", "bad.dfm:3:1: expected 'end', found end of file"},
        // "end" is an identifier value here, so the object's end is missing.
        {"object A: TX\n  P =\nend\n", "bad.dfm:4:1: expected 'end', found end of file"},
        {"object A: TX\n  P = =\nend\n", "bad.dfm:2:7: expected a value, found '='"},
        {"object A: TX\n  P = @\nend\n", "bad.dfm:2:7: unexpected character '@'"},
        {"object A: TX\n  P = { 0G }\nend\n", "bad.dfm:2:10: invalid character 'G' in binary data"},
        {"object A: TX\n  P = { ABC }\nend\n",
         "bad.dfm:2:7: binary data has an odd number of hex digits"},
        {"object A: TX\n  P = { AB\n", "bad.dfm:2:7: unterminated binary data"},
        {"object A: TX\n  P = 'a' #\nend\n", "bad.dfm:2:11: expected a character code after '#'"},
        {"object A: TX\n  P = #1114112\nend\n", "bad.dfm:2:7: character code out of range"},
        {"object A: TX\n  P = 'a' + 5\nend\n",
         "bad.dfm:2:13: expected a string after '+', found integer 5"},
        {"object A: TX\n  P = [a b]\nend\n",
         "bad.dfm:2:10: expected ',' or ']', found identifier 'b'"},
        {"object A: TX\n  P = [a, 'b']\nend\n",
         "bad.dfm:2:11: expected a set element, found string"},
        {"object A: TX\n  P = (1 2\nend\n", "bad.dfm:4:1: expected ')', found end of file"},
        {"object A: TX\n  P = < 1 >\nend\n",
         "bad.dfm:2:9: expected 'item' or '>', found integer 1"},
        {"object A: TX\n  P = 99999999999999999999\nend\n",
         "bad.dfm:2:7: integer 99999999999999999999 out of range"},
        {"object A: TX\n  P = 1.0E5000\nend\n", "bad.dfm:2:7: number 1.0E5000 out of range"},
        {"object A: TX\n  P = 1.0E39s\nend\n", "bad.dfm:2:7: number 1.0E39s out of range"},
        {"object A: TX\n  P = -922337203685477.5809c\nend\n",
         "bad.dfm:2:7: currency value -922337203685477.5809c out of range"},
        {"object A: TX\n  P = 12abc\nend\n", "bad.dfm:2:7: invalid number '12a'"},
        {"object A: TX\n  P. = 1\nend\n",
         "bad.dfm:2:6: expected a property name after '.', found '='"},
        {"object A: TX\n  object B: TY\n  end\n  P = 1\nend\n",
         "bad.dfm:4:3: expected 'end', found identifier 'P' (properties come before the child "
         "objects)"},
        {"object A: TX\nend\nobject B: TY\nend\n", "bad.dfm:3:1: expected end of file, found "
                                                   "identifier 'object'"},
        {"thing A: TX\nend\n", "bad.dfm:1:1: expected 'object', found identifier 'thing'"},
        {"object A: 5\nend\n", "bad.dfm:1:11: expected a class name, found integer 5"},
        {"object A: TX [x]\nend\n",
         "bad.dfm:1:15: expected a child position, found identifier 'x'"},
        {"", "bad.dfm:1:1: expected 'object', found end of file"},
        {Nested(65), "bad.dfm:65:1: nesting deeper than 64 levels"},
        {"object A: TX\n  P = '123456789'\nend\n", "bad.dfm:2:7: string longer than 8 bytes",
         Small},
        {"object A: TX\n  P = '12345' + '6789'\nend\n", "bad.dfm:2:17: string longer than 8 bytes",
         Small},
        {"object A: TX\n  P = {010203}\nend\n", "bad.dfm:2:7: binary data longer than 2 bytes",
         Small},
        {Nested(3), "bad.dfm:3:1: more than 2 objects", Small},
    };
    for (const TBadCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        try {
            // An exception of another type is not caught below and fails the test, so malformed
            // text has to end in an EParserError.
            ParseFormText(C.Text, "bad.dfm", C.Limits);
            ADD_FAILURE() << "no error";
        } catch (const EParserError& E) {
            EXPECT_EQ(std::string(E.what()), C.Message);
        }
    }
}

// The string limit counts the UTF-8 the string becomes: character codes take their own size
// (one byte for #13, four for a surrogate pair), so a string of exactly the limit reads.
TEST(TextFormParser, StringLimitCountsCharacterCodesAtTheirSize) {
    TFormLimits Small;
    Small.MaxStringBytes = 8;
    // Each value comes to exactly 8 bytes: 'abc'#13#10'def' is 3 + 1 + 1 + 3, a surrogate pair and
    // 'abcd' are 4 + 4, and four times #233 is 4 * 2. Halves written as three bytes each take 6 in
    // the text but 4 once joined, so counting them unjoined would give 10. The C++ literals are
    // split before abcd because those letters would be read as part of the hex escape.
    const std::vector<std::pair<std::string, std::string>> Within = {
        {"'abc'#13#10'def'", "abc\r\ndef"},
        {"#$D83D#$DE00'abcd'", "\xF0\x9F\x98\x80"
                               "abcd"},
        {"#233#233#233#233", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"'abcd' + #13#10'ef'", "abcd\r\nef"},
        // Halves of a pair written as three bytes each, or one of them as a code.
        {"'\xED\xA0\xBD\xED\xB8\x80"
         "abcd'",
         "\xF0\x9F\x98\x80"
         "abcd"},
        {"'\xED\xA0\xBD'#$DE00'abcd'", "\xF0\x9F\x98\x80"
                                       "abcd"},
    };
    for (const auto& [Value, Expected] : Within) {
        SCOPED_TRACE(Value);
        TFormObject Tree =
            ParseFormText("object A: TX\n  P = " + Value + "\nend\n", "s.dfm", Small);
        EXPECT_EQ(Tree.Properties.at(0).Value.Str, Expected);
        // The x in front takes each value over the limit. One that starts with a code comes to 9
        // bytes. One that starts with a quote comes to 10, because the two quotes that now meet
        // are read as an apostrophe: 'x''abc' is x'abc.
        EXPECT_THROW(ParseFormText("object A: TX\n  P = 'x'" + Value + "\nend\n", "s.dfm", Small),
                     EParserError);
    }
}

TEST(TextFormParser, DeepNestingWithinTheLimitIsFine) {
    // One chain of 63 objects stays under the limit of 64 levels, and 65 are refused in the
    // malformed cases.
    EXPECT_EQ(ParseFormText(Nested(63)).CountObjects(), 63u);
    // Values nest too: a property value is one level below its object.
    std::string Lists =
        "object A: TX\n  P = " + std::string(63, '(') + std::string(63, ')') + "\nend";
    // The object is level 1 and the 63 lists are levels 2 to 64, which just fits.
    EXPECT_NO_THROW(ParseFormText(Lists));
    // One more list makes level 65, although there is still a single object: lists and objects
    // draw on the same limit.
    Lists = "object A: TX\n  P = " + std::string(64, '(') + std::string(64, ')') + "\nend";
    EXPECT_THROW(ParseFormText(Lists), EParserError);
}

TEST(TextFormWriter, WritesTheLibraryLayout) {
    TFormObject Root;
    Root.Name = "Form1";
    Root.ClassName = "TForm1";
    // The strings hold an apostrophe, a tab, a character above ASCII and more than one line's
    // worth of text, and the 33 binary bytes are one more than a line takes. Each of them makes
    // the writer do something other than copy the value.
    Root.Properties = {
        Prop("Caption", TFormValue::String("Don't")),
        Prop("Tab", TFormValue::String("a\tb\xC3\xA9")),
        Prop("Long", TFormValue::String(std::string(70, 'x'))),
        Prop("Ratio", TFormValue::Extended(2)),
        Prop("Small", TFormValue::Extended(1e-5L)),
        Prop("S", TFormValue::Single(0.1f)),
        Prop("C", TFormValue::Currency(-12345)),
        Prop("D", TFormValue::Date(2.5)),
        Prop("Data", TFormValue::Binary(std::vector<std::uint8_t>(33, 0xAB))),
        Prop("Style", TFormValue::Set({"fsBold", "fsItalic"})),
        Prop("Strings", TFormValue::List({TFormValue::String("a"), TFormValue::Integer(-1)})),
        Prop("Cols", TFormValue::Collection({Item(1, {Prop("W", TFormValue::Integer(5))})})),
    };
    TFormObject Child;
    Child.Name = "Panel1";
    Child.ClassName = "TPanel";
    Child.Flags = ffInherited | ffChildPos;
    Child.ChildPos = 1;
    TFormObject Grand;
    Grand.ClassName = "TTimer";
    // The lists hold copies, so the tree is put together from the inside out. A change to Grand or
    // Child after it has been added would not reach Root.
    Child.Children.push_back(Grand);
    Root.Children.push_back(Child);

    // An apostrophe is written as #39 and not doubled, and the two bytes C3 A9 become the one code
    // #233. The 70 letters are broken after 64, which leaves 6. The Extended 2 is written 2.0,
    // since a bare 2 would be read back as an Integer. A line of binary data holds 32 bytes, so
    // the last one stands alone, and closing brackets follow the last element directly.
    const std::string Expected =
        "object Form1: TForm1\n"
        "  Caption = 'Don'#39't'\n"
        "  Tab = 'a'#9'b'#233\n"
        "  Long = \n"
        "    'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +\n"
        "    'xxxxxx'\n"
        "  Ratio = 2.0\n"
        "  Small = 1.0E-5\n"
        "  S = 0.1s\n"
        "  C = -1.2345c\n"
        "  D = 2.5d\n"
        "  Data = {\n"
        "    ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB\n"
        "    AB}\n"
        "  Style = [fsBold, fsItalic]\n"
        "  Strings = (\n"
        "    'a'\n"
        "    -1)\n"
        "  Cols = <\n"
        "    item [1]\n"
        "      W = 5\n"
        "    end>\n"
        "  inherited Panel1: TPanel [1]\n"
        "    object TTimer\n"
        "    end\n"
        "  end\n"
        "end\n";
    std::string Text = FormTreeToText(Root);
    EXPECT_EQ(Text, Expected);
    // Reading the text back has to give the same tree, so the layout loses neither the kinds of
    // the values nor the flags and position of the child.
    EXPECT_EQ(ParseFormText(Text), Root);
}

TEST(TextFormWriter, SplitsLongStringsOnCharactersNotBytes) {
    // 70 Cyrillic letters: each is one #nnn piece; a line holds 64 of them.
    std::string S;
    // Each letter is two bytes in UTF-8 but five characters when written, as U+0416 is #1046.
    // Bytes, letters and written characters thus give different counts, and the test can tell
    // which one the writer uses.
    for (int I = 0; I < 70; ++I)
        S += "\xD0\x96"; // U+0416
    std::string Text = FormValueToText(TFormValue::String(S), 1);
    // A string too long for one line starts on a new one. The five characters are the line break
    // and four spaces of indent, and they are skipped again when the first line is cut out below.
    ASSERT_EQ(Text.substr(0, 5), "\n    ");
    std::size_t Plus = Text.find(" +\n    ");
    // The test stops here if there is no break, as the length taken from Plus would then mean
    // nothing.
    ASSERT_NE(Plus, std::string::npos);
    std::string FirstLine = Text.substr(5, Plus - 5);
    // The first line has 320 characters for 64 letters. A limit of 64 bytes would have ended it
    // after 32 letters, at 160.
    EXPECT_EQ(FirstLine.size(), 64u * 5); // "#1046" each
    // The text goes in with its leading line break, so this also shows that a value may begin on
    // the line after the equals sign and that the break falls between whole letters.
    EXPECT_EQ(ParseValue(Text), TFormValue::String(S));
}

} // namespace
