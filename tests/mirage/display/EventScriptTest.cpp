// Event scripts: parsing with line-exact errors, playing them on a form through the headless
// backend with the event tracer, and property writes by name.

#include <mirage/display/EventScript.h>

#include "TestSupport.h"
#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/graphics/Png.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/streaming/TextForm.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Rtl;

namespace {

// Checks event scripts at both of their stages: the text parsed into a list of events, and those
// events played on a live form. Parse tests pass a script through a helper that turns the thrown
// EParserError into its message, so an empty string means that the script parsed. The other tests
// share a fixture with a small form; they compare the trace of fired events, the properties a
// script has written, or the pixels of a PNG. Messages are compared whole, so a change to their
// wording, line or column fails here.
std::string ParseError(const std::string& Script) {
    try {
        ParseEventScript(Script, "script.txt");
    } catch (const EParserError& E) {
        return E.what();
    }
    return "";
}

// A form of 100 x 60 with a label and a shape; the tracer writes what fires.
struct TScriptFixture : ::testing::Test {
    // Form must stand before Label and Shape: members are initialised in declaration order, and
    // both controls take &Form as their owner in their initialisers.
    TForm Form{nullptr};
    TLabel* Label = new TLabel(&Form);
    TShape* Shape = new TShape(&Form);
    std::ostringstream Trace;

    void SetUp() override {
        Form.SetName("Form1");
        Form.SetClientWidth(100);
        Form.SetClientHeight(60);
        Label->SetName("Label1");
        // An auto-sized label would fit itself to its caption, and the pointer tests need the 50 x
        // 20 area set next to stay as it is.
        Label->SetAutoSize(false);
        // The label covers x 50..99 and y 0..19. A press at 60 5 therefore lands on it and is
        // traced as 10 5 in its own coordinates, while 5 6 lands on the bare form.
        Label->SetBounds(50, 0, 50, 20);
        Label->SetParent(&Form);
        Shape->SetName("Shape1");
        Shape->SetBounds(0, 30, 20, 20);
        Shape->SetParent(&Form);
    }
    std::string Run(const std::string& Script) {
        // Emptied first, so that the result holds this run's events alone. The form is not reset:
        // properties set by one run are still there in the next run of the same test.
        Trace.str("");
        RunEventScript(Form, Script, "script.txt", &Trace);
        return Trace.str();
    }
    // An empty result means that the script ran to its end. Parse errors and errors raised while
    // running both arrive as EParserError; an exception of another type passes through and fails
    // the test.
    std::string RunError(const std::string& Script) {
        try {
            Run(Script);
        } catch (const EParserError& E) {
            return E.what();
        }
        return "";
    }
};

} // namespace

// Lines and columns count from 1, and blank and comment lines count as lines. A bad word is
// reported at its own column (in "down upward 1 2" it starts at 6), but a wrong number of words is
// reported at the event word, with the usage of that event.
TEST(EventScriptParse, ErrorsNameTheScriptAndTheLine) {
    struct {
        const char* Script;
        const char* Want;
    } const Cases[] = {
        {"move 1 2\n# a comment\njump 3 4\n", "script.txt:3:1: unknown event 'jump'"},
        {"\n\n   \nmove 1\n", "script.txt:4:1: expected 'move X Y [MOD]'"},
        {"down upward 1 2", "script.txt:1:6: unknown mouse button 'upward'"},
        {"up left 1", "script.txt:1:1: expected 'up left|right|middle X Y [MOD]'"},
        {"click 1 x", "script.txt:1:9: 'x' is not a coordinate"},
        {"key ab", "script.txt:1:5: 'ab' is not one character or a key name"},
        {"key a shift", "script.txt:1:7: unknown modifier 'shift'"},
        {"wait -5", "script.txt:1:6: '-5' is not a number of milliseconds"},
        {"resize 10 -1", "script.txt:1:11: '-1' is not a size"},
        {"resize 0 10", "script.txt:1:8: '0' is too small: a window is at least 1 x 1 pixels"},
        {"resize 10", "script.txt:1:1: expected 'resize W H'"},
        {"set Label1 7", "script.txt:1:5: 'Label1' is not Name.Property"},
        {"set Label1.Caption", "script.txt:1:1: expected 'set Name.Property Value'"},
        {"png", "script.txt:1:1: expected 'png FILE'"},
        {"paint now", "script.txt:1:1: expected 'paint'"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ParseError(C.Script), C.Want) << C.Script;
}

// The word a message repeats comes short and escaped (as the form reader shows one), and its
// column counts characters, not bytes.
TEST(EventScriptParse, MessagesShowTheWordShortAndEscapedAtItsColumn) {
    // 1 << 20 is 1048576 bytes, the count the message must give after the 40 characters it shows.
    const std::string Long(1 << 20, 'a');
    struct {
        const char* What;
        // A std::string, since a plain C string would end at the NUL byte; that case passes its
        // length, 8, for the same reason. In the case with the three-byte character, "shift" is at
        // column 7, where counting bytes would give 9.
        std::string Script;
        std::string Want;
    } const Cases[] = {
        {"a long word", "move 1 2\n" + Long + " 1 2",
         "script.txt:2:1: unknown event '" + std::string(40, 'a') + "'... (1048576 bytes)"},
        {"a NUL byte", std::string("fl\0y 1 2", 8), "script.txt:1:1: unknown event 'fl'#0'y'"},
        {"a terminal's escape", "\x1B[2Jfly", "script.txt:1:1: unknown event #27'[2Jfly'"},
        {"invalid UTF-8", "click 1 \xFF\xFE", "script.txt:1:9: #255#254 is not a coordinate"},
        {"a quote", "jump'it", "script.txt:1:1: unknown event 'jump''it'"},
        {"blanks before", "  \t key ab", "script.txt:1:9: 'ab' is not one character or a key name"},
        {"a character of three bytes before", "key \xE2\x82\xAC shift",
         "script.txt:1:7: unknown modifier 'shift'"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ParseError(C.Script), C.Want) << C.What;
}

TEST(EventScriptParse, ReadsEveryKindOfLine) {
    // The first line also has leading blanks and a CRLF ending, neither of which may reach the
    // parsed event.
    TEventScript S = ParseEventScript("  move -3 $10\r\n"
                                      "down middle 1 2\n"
                                      "key & alt\n"
                                      "key space\n"
                                      "key \xC3\xA9\n"
                                      "set Label1.Caption It's   a test  \n"
                                      "png out dir/a.png\n"
                                      "wait 250\n"
                                      "key shift+a\n"
                                      "key ctrl+b\n",
                                      "s");
    // Stops the test on a wrong count, because the checks below index up to S.Events[9].
    ASSERT_EQ(S.Events.size(), 10u);
    using K = TScriptEvent::TKind;
    EXPECT_EQ(S.Events[0].Kind, K::Move);
    // Coordinates may be negative, and a leading $ marks hexadecimal: $10 is 16.
    EXPECT_EQ(S.Events[0].X, -3);
    EXPECT_EQ(S.Events[0].Y, 16);
    EXPECT_EQ(S.Events[1].Button, TMouseButton::mbMiddle);
    EXPECT_EQ(S.Events[2].Char, U'&');
    EXPECT_EQ(S.Events[2].Modifiers, ssAlt);
    EXPECT_EQ(S.Events[3].Char, U' ');
    // The two bytes C3 A9 are one character in UTF-8, so the line passes as a single key.
    EXPECT_EQ(S.Events[4].Char, U'\u00E9');
    EXPECT_EQ(S.Events[5].Target, "Label1.Caption");
    // The value is the rest of the line: the three blanks inside it stay, the two at its end are
    // cut.
    EXPECT_EQ(S.Events[5].Value, "It's   a test");
    EXPECT_EQ(S.Events[6].Target, "out dir/a.png");
    EXPECT_EQ(S.Events[7].Milliseconds, 250u);
    // Line counts from 1 and the index from 0: "wait 250" is the eighth line and event 7.
    EXPECT_EQ(S.Events[7].Line, 8);
    // A letter's key is its capital; Shift types the capital too, Ctrl leaves it small.
    EXPECT_EQ(S.Events[8].VirtualKey, 'A');
    EXPECT_EQ(S.Events[8].Char, U'A');
    EXPECT_EQ(S.Events[9].VirtualKey, 'B');
    EXPECT_EQ(S.Events[9].Char, U'b');
}

// Double clicks depend on the time between presses. A "click" moves the clock on by itself, so two
// in a row stay single, while bare "down" and "up" lines take no time and their second press
// becomes OnDblClick, without a second OnClick.
TEST_F(TScriptFixture, ClicksAndDoubleClicksFollowTheVirtualClock) {
    struct {
        const char* What;
        const char* Script;
        const char* Want;
    } const Cases[] = {
        {"one click", "click 5 6",
         "Form1 OnMouseMove 5 6\nForm1 OnMouseDown mbLeft 5 6\nForm1 OnClick\n"
         "Form1 OnMouseUp mbLeft 5 6\n"},
        {"two clicks are never a double click", "click 5 6\nclick 5 6",
         "Form1 OnMouseMove 5 6\nForm1 OnMouseDown mbLeft 5 6\nForm1 OnClick\n"
         "Form1 OnMouseUp mbLeft 5 6\nForm1 OnMouseMove 5 6\nForm1 OnMouseDown mbLeft 5 6\n"
         "Form1 OnClick\nForm1 OnMouseUp mbLeft 5 6\n"},
        // A press where the pointer was not is preceded by the move there.
        {"presses at one time are", "down left 5 6\nup left 5 6\ndown left 5 6\nup left 5 6",
         "Form1 OnMouseMove 5 6\nForm1 OnMouseDown mbLeft 5 6\nForm1 OnClick\n"
         "Form1 OnMouseUp mbLeft 5 6\n"
         "Form1 OnDblClick\nForm1 OnMouseDown mbLeft 5 6\nForm1 OnMouseUp mbLeft 5 6\n"},
        {"unless the clock moves on",
         "down left 5 6\nup left 5 6\nwait 501\ndown right 5 6\nup right 5 6",
         "Form1 OnMouseMove 5 6\nForm1 OnMouseDown mbLeft 5 6\nForm1 OnClick\n"
         "Form1 OnMouseUp mbLeft 5 6\n"
         "Form1 OnMouseDown mbRight 5 6\nForm1 OnMouseUp mbRight 5 6\n"},
        {"a label gets its own", "dblclick 60 5",
         "Label1 OnMouseMove 10 5\nLabel1 OnMouseDown mbLeft 10 5\nLabel1 OnClick\n"
         "Label1 OnMouseUp mbLeft 10 5\nLabel1 OnDblClick\nLabel1 OnMouseDown mbLeft 10 5\n"
         "Label1 OnMouseUp mbLeft 10 5\n"},
        {"moving outside the window reaches nobody", "move 5 5\nmove 500 5",
         "Form1 OnMouseMove 5 5\n"},
    };
    // The cases share one form, but each run starts with no known pointer position: the third
    // begins with a move to 5 6 although the second ended there.
    for (const auto& C : Cases)
        EXPECT_EQ(Run(C.Script), C.Want) << C.What;
}

// Covers nested paths such as Font.Height, sets, enumeration values, named colours and numbers.
// The last line is in lower case to show that component and property names match regardless of
// case.
TEST_F(TScriptFixture, SetWritesPropertiesThroughTheirSetters) {
    Run("set Label1.Caption 'It''s here'\n"
        "set Label1.Font.Height -20\n"
        "set Label1.Font.Style [fsBold, fsItalic]\n"
        "set Label1.Transparent True\n"
        "set Shape1.Shape stCircle\n"
        "set Shape1.Brush.Color clRed\n"
        "set Shape1.Left $1E\n"
        "set Form1.Color 65280\n"
        "set shape1.visible false\n");
    EXPECT_EQ(Label->Caption(), "It's here");
    EXPECT_EQ(Label->Font().Height(), -20);
    EXPECT_EQ(Label->Font().Style(),
              FontStyleBit(TFontStyle::fsBold) | FontStyleBit(TFontStyle::fsItalic));
    EXPECT_TRUE(Label->Transparent());
    EXPECT_EQ(Shape->Shape(), TShapeType::stCircle);
    EXPECT_EQ(Shape->Brush().Color(), clRed);
    EXPECT_EQ(Shape->Left(), 30);
    // 65280 is 0x00FF00 written in decimal.
    EXPECT_EQ(Form.Color(), TColor(0x00FF00));
    EXPECT_FALSE(Shape->Visible());
}

TEST_F(TScriptFixture, StringsAreReadAsAFormFileWritesThem) {
    // A value that reads completely as a form file string is decoded: #246 becomes the UTF-8 bytes
    // C3 B6. Otherwise one outer pair of quotes is removed, as 'a'b' gives a'b, or the text is
    // kept as it stands, as with 'x' +. The expected literals are split before an "e" because a
    // C++ hex escape takes in every hex digit after it.
    const struct {
        const char* Value;
        const char* Want;
    } Cases[] = {
        // The form file's own syntax.
        {"'Gr'#246#223'e'", "Gr\xC3\xB6\xC3\x9F"
                            "e"},
        {"#65#66", "AB"},
        {"'a' + 'b'", "ab"},
        {"'line'#13#10'next'", "line\r\nnext"},
        {"#$263A", "\xE2\x98\xBA"},
        {"''", ""},
        // As before: quoted with '' for a quote, bare, and what the form reader would not take.
        {"'It''s here'", "It's here"},
        {"  'padded'  ", "padded"},
        {"plain words", "plain words"},
        {"'unclosed", "'unclosed"},
        {"'a'b'", "a'b"},
        {"'It''s' here'", "It's' here"},
        {"#1 tag", "#1 tag"},
        {"#", "#"},
        {"'x' +", "'x' +"},
    };
    for (const auto& C : Cases) {
        // Called directly, without the script parser, so the blanks around 'padded' reach the
        // value reader itself.
        SetPropertyValue(Form, "Label1.Caption", C.Value);
        EXPECT_EQ(Label->Caption(), C.Want) << C.Value;
    }
    // What the writer puts in a file pastes back whole, a long one split over lines too.
    for (const std::string& Caption : {std::string("Gr\xC3\xB6\xC3\x9F"
                                                   "e 'quoted'\t"),
                                       std::string(150, 'x') + "\xC3\xA9"}) {
        // Only the round trip is checked: the writer may choose its quoting and line breaks, as
        // long as reading the text gives back the same bytes. A value over several lines would not
        // fit in one script line, hence the direct call.
        const std::string Written = FormValueToText(TFormValue::String(Caption));
        SetPropertyValue(Form, "Label1.Caption", Written);
        EXPECT_EQ(Label->Caption(), Caption) << Written;
    }
    Run("set Label1.Caption 'Gr'#246#223'e' + '!'\n");
    EXPECT_EQ(Label->Caption(), "Gr\xC3\xB6\xC3\x9F"
                                "e!")
        << "through a script's set";
}

// Errors found while running carry the column of the event word, not of the word at fault: 'Nope'
// stands further along its line, yet the message says 2:1.
TEST_F(TScriptFixture, ALineThatFailsWhileRunningIsNamed) {
    struct {
        const char* Script;
        const char* Want;
    } const Cases[] = {
        {"paint\nset Nope.Caption x", "script.txt:2:1: no component named 'Nope'"},
        {"set Label1.Wobble 3", "script.txt:1:1: TLabel has no property 'Wobble'"},
        {"set Shape1.Shape stBlob", "script.txt:1:1: 'stBlob' is not a value of TShapeType"},
        {"set Label1.Visible maybe", "script.txt:1:1: 'maybe' is not True or False"},
        {"set Shape1.Left 1e3", "script.txt:1:1: '1e3' is not an integer"},
        {"set Label1.Caption.Length 3",
         "script.txt:1:1: property Caption has no properties of its own"},
        {"set Label1.OnClick Foo", "script.txt:1:1: property OnClick cannot be set from a script"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(RunError(C.Script), C.Want) << C.Script;
}

TEST_F(TScriptFixture, AValueThatFailsWhileRunningIsShownShort) {
    EXPECT_EQ(RunError("set Label1.Visible " + std::string(100000, 'x')),
              "script.txt:1:1: '" + std::string(40, 'x') +
                  "'... (100000 bytes) is not True or False");
    // The length of 20 takes in the NUL after the 1, which the message shows as #0. Column 3 is
    // where "set" starts after two blanks.
    EXPECT_EQ(RunError(std::string("  set Shape1.Left 1\0", 20)),
              "script.txt:1:3: '1'#0 is not an integer");
}

TEST_F(TScriptFixture, PngWritesTheFormAsPaintedAtThatLine) {
    std::string Before = MirageTest::OutputPath("script_before.png");
    std::string After = MirageTest::OutputPath("script_after.png");
    Form.SetColor(clWhite);
    // No "paint" line stands between the colour change and the second picture, so "png" has to
    // bring the form up to date itself.
    Run("png " + Before + "\nset Form1.Color clBlue\npng " + After + "\n");
    TPngImage A = ReadPng(Before), B = ReadPng(After);
    ASSERT_EQ(A.Width, 100);
    ASSERT_EQ(A.Height, 60);
    // Pixels are stored row by row, so x 99, y 59 is index 99 + 59 * 100 = 5999, the last pixel,
    // clear of the label and the shape. The mask drops the top byte, which is no part of the
    // colour compared.
    EXPECT_EQ(A.Pixels[99 + 59 * 100] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(B.Pixels[99 + 59 * 100] & 0xFFFFFF, 0x0000FFu) << "B, G, R: blue is 0x0000FF";
}

TEST_F(TScriptFixture, TheTracerFallsSilentWhenItGoes) {
    { TEventTracer Tracer(Form, Trace); }
    // Sent straight to the form, with no backend or script involved. The point 1 1 is on the bare
    // form, where a hook left behind by the tracer would write an OnMouseDown line.
    Form.Perform(WM_LBUTTONDOWN, 0, MakeMouseLParam(1, 1));
    EXPECT_EQ(Trace.str(), "");
}

TEST_F(TScriptFixture, AScriptFileIsNamedByItsPath) {
    std::string Path = MirageTest::OutputPath("script_file.txt");
    { std::ofstream(Path) << "click 60 5\n\nfly\n"; }
    try {
        RunEventScriptFile(Form, Path, &Trace);
        ADD_FAILURE() << "the third line is no event";
    } catch (const EParserError& E) {
        EXPECT_EQ(std::string(E.what()), Path + ":3:1: unknown event 'fly'");
    }
    EXPECT_EQ(Trace.str(), "") << "nothing runs before the whole script has been parsed";
    // The temporary stream closes at the end of the statement, so the new text is in the file
    // before the next line reads it. Opening it this way also discards the earlier script.
    std::ofstream(Path) << "click 60 5\n";
    RunEventScriptFile(Form, Path, &Trace);
    EXPECT_NE(Trace.str().find("Label1 OnClick"), std::string::npos);
    // A file that cannot be read raises EReadError, not the EParserError of a bad script, as there
    // is no line to name.
    EXPECT_THROW(RunEventScriptFile(Form, Path + ".missing"), EReadError);
    // A device that never ends is refused at the limit.
    try {
        // The last argument is the limit in bytes; the null trace means that no events are written
        // out.
        RunEventScriptFile(Form, "/dev/zero", nullptr, 65536);
        ADD_FAILURE() << "/dev/zero has no end";
    } catch (const EReadError& E) {
        EXPECT_EQ(std::string(E.what()), "/dev/zero: larger than the limit of 65536 bytes");
    }
}

// A host's own verbs take the rest of their line; its map moves the pointer; an error a verb
// raises is placed at its line; a script that uses a verb no host gave fails to parse.
TEST_F(TScriptFixture, AHostAddsVerbsAndMapsThePointer) {
    std::vector<std::string> Said;
    TScriptHost Host;
    Host.Verbs.push_back({"say", [&](const TScriptEvent& E) { Said.push_back(E.Value); }});
    // The verb throws without any position; the runner adds the script name, line and column and
    // raises it again as EParserError.
    Host.Verbs.push_back({"fail", [](const TScriptEvent&) { throw EConvertError("refused"); }});
    // Moves each pointer position 50 to the right: the script's 10 5 becomes 60 5 on the form,
    // which is on the label.
    Host.MapPoint = [](TPoint P) { return TPoint{P.X + 50, P.Y}; };
    const std::string Text = "say  hello  world \nclick 10 5\nfail now\nsay never";
    EXPECT_NE(ParseError(Text), "");
    // The parser needs only the names of the verbs; their functions are used when the same host is
    // passed to the run below.
    TEventScript Script = ParseEventScript(Text, "script.txt", Host.VerbNames());
    // This form of RunEventScript takes a backend and no trace stream, so the tracer is made here
    // and has to live through the run.
    TEventTracer Tracer(Form, Trace);
    THeadlessBackend Backend(Form);
    try {
        RunEventScript(Backend, Script, &Host);
        ADD_FAILURE() << "the failing verb went unreported";
    } catch (const EParserError& E) {
        EXPECT_STREQ(E.what(), "script.txt:3:1: refused");
    }
    EXPECT_EQ(Said, std::vector<std::string>{"hello  world"});
    // The click at 10 5 reached the label at 50..100.
    EXPECT_NE(Trace.str().find("Label1 OnClick"), std::string::npos) << Trace.str();
}

// Pointer lines take the keys held as one more word.
TEST(EventScriptParse, PointerLinesTakeTheKeysHeld) {
    TEventScript S = ParseEventScript("click 1 2 shift+ctrl\ndown left 3 4 alt\nmove 5 6\n", "s");
    ASSERT_EQ(S.Events.size(), 3u);
    // Modifiers are joined by a plus within one word, and their order does not matter because they
    // are combined as bits.
    EXPECT_EQ(S.Events[0].Modifiers, TShiftState(ssShift | ssCtrl));
    EXPECT_EQ(S.Events[1].Modifiers, TShiftState(ssAlt));
    EXPECT_EQ(S.Events[2].Modifiers, TShiftState(0));
    EXPECT_EQ(ParseError("click 1 2 hyper"), "script.txt:1:11: unknown modifier 'hyper'");
    // "shift" is valid here, but a further word after it makes the count wrong, so the usage is
    // reported at column 1.
    EXPECT_EQ(ParseError("click 1 2 shift 3"), "script.txt:1:1: expected 'click X Y [MOD]'");
}
