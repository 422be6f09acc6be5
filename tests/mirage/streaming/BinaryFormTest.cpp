// The binary encoding byte for byte, the 80-bit float conversion, malformed binary input, and
// the converter between the encodings.

#include "TestSupport.h"
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

using namespace Rtl;

namespace {

using TBytes = std::vector<std::uint8_t>;

// A literal converts to a view that ends at its first zero byte, so zero bytes are given as
// separate braced parts and not inside the string.
TBytes Bytes(std::string_view S) {
    return TBytes(S.begin(), S.end());
}

// Goes through the raw bytes, so line ends reach the byte-for-byte comparisons unchanged.
std::string ReadText(const std::string& Path) {
    TBytes B = ReadFileBytes(Path);
    return std::string(B.begin(), B.end());
}

// A braced part such as {2} is a vector holding the single byte 2, not one of two elements,
// because list initialisation prefers the element list.
TBytes Concat(std::initializer_list<TBytes> Parts) {
    TBytes R;
    for (const TBytes& P : Parts)
        R.insert(R.end(), P.begin(), P.end());
    return R;
}

// "TPF0", class TX, name A, property P: the bytes before P's value.
const TBytes Header = Concat({Bytes("TPF0"), {2}, Bytes("TX"), {1}, Bytes("A"), {1}, Bytes("P")});

// Puts a space after every byte, the last included, so an expected string has to end in one too.
// Comparing this form makes a failure readable as bytes.
std::string Hex(const TBytes& B) {
    static const char* Digits = "0123456789ABCDEF";
    std::string S;
    for (std::uint8_t X : B) {
        S += Digits[X >> 4];
        S += Digits[X & 15];
        S += ' ';
    }
    return S;
}

struct TEncodingCase {
    const char* Value; // as text
    // Starts with the value's tag byte and leaves out the file header and trailer, which the test
    // adds.
    TBytes Encoded;    // the value's bytes in the binary file
};

TEST(BinaryForm, EncodesValuesAsTheLibraryDoes) {
    const std::string Long(300, 'x');
    // Integers take the smallest tag that holds them, low byte first: 127 needs one byte, 128 two,
    // 32768 four and 2147483648 eight. 40000 is 0x9C40 and becomes 40 9C 00 00. The currency value
    // is scaled by 10000, so 1.5 is stored as 15000 = 0x3A98. Text beyond ASCII switches to
    // UTF-16, whose length counts code units and not bytes: 4 for the word with the accent, 2 for
    // the surrogate pair.
    const TEncodingCase Cases[] = {
        {"0", {0x02, 0x00}},
        {"127", {0x02, 0x7F}},
        {"-128", {0x02, 0x80}},
        {"128", {0x03, 0x80, 0x00}},
        {"-129", {0x03, 0x7F, 0xFF}},
        {"32767", {0x03, 0xFF, 0x7F}},
        {"32768", {0x04, 0x00, 0x80, 0x00, 0x00}},
        {"40000", {0x04, 0x40, 0x9C, 0x00, 0x00}},
        {"-2147483648", {0x04, 0x00, 0x00, 0x00, 0x80}},
        {"2147483648", {0x13, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {"1099511627776", {0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
        {"1.5", {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0xFF, 0x3F}},
        {"-2.0", {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0xC0}},
        {"1.5s", {0x0F, 0x00, 0x00, 0xC0, 0x3F}},
        {"1.5c", {0x10, 0x98, 0x3A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"2.5d", {0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x40}},
        {"'abc'", {0x06, 0x03, 'a', 'b', 'c'}},
        {"''", {0x06, 0x00}},
        {"'caf\xC3\xA9'", {0x12, 0x04, 0x00, 0x00, 0x00, 'c', 0, 'a', 0, 'f', 0, 0xE9, 0x00}},
        {"#55357#56832", {0x12, 0x02, 0x00, 0x00, 0x00, 0x3D, 0xD8, 0x00, 0xDE}},
        {"clRed", {0x07, 0x05, 'c', 'l', 'R', 'e', 'd'}},
        {"False", {0x08}},
        {"True", {0x09}},
        {"nil", {0x0D}},
        {"Null", {0x00}},
        {"[fsBold, b]", {0x0B, 0x06, 'f', 's', 'B', 'o', 'l', 'd', 0x01, 'b', 0x00}},
        {"[]", {0x0B, 0x00}},
        {"{01FE}", {0x0A, 0x02, 0x00, 0x00, 0x00, 0x01, 0xFE}},
        {"('a' 1)", {0x01, 0x06, 0x01, 'a', 0x02, 0x01, 0x00}},
        {"<item X = 1 end item [2] end>",
         {0x0E, 0x01, 0x01, 'X', 0x02, 0x01, 0x00, 0x02, 0x02, 0x01, 0x00, 0x00}},
    };
    const TBytes Trailer = {0x00, 0x00}; // end of properties, end of children
    for (const TEncodingCase& C : Cases) {
        SCOPED_TRACE(C.Value);
        // The same class, name and property as in Header, so only the value's bytes differ from
        // case to case.
        std::string Text = std::string("object A: TX\n  P = ") + C.Value + "\nend\n";
        TBytes Binary = ObjectTextToBinary(Text);
        EXPECT_EQ(Hex(Binary), Hex(Concat({Header, C.Encoded, Trailer})));
        // And back: the same tree from either encoding.
        EXPECT_EQ(ParseFormBinary(Binary), ParseFormText(Text));
    }

    // 300 characters do not fit the one-byte length of tag 06, so the long form with a four-byte
    // length is used: 300 = 0x12C gives 2C 01 00 00.
    TBytes LongBinary = ObjectTextToBinary("object A: TX\n  P = '" + Long + "'\nend");
    EXPECT_EQ(Hex(TBytes(LongBinary.begin() + std::ptrdiff_t(Header.size()),
                         LongBinary.begin() + std::ptrdiff_t(Header.size() + 5))),
              "0C 2C 01 00 00 ");
}

TEST(BinaryForm, EncodesObjectHeadersAndFlags) {
    TBytes B = ObjectTextToBinary("object Form1: TForm1\n"
                                  "  inherited P: TPanel [3]\n"
                                  "  end\n"
                                  "  inline F: TFrame1\n"
                                  "  end\n"
                                  "  object TTimer\n"
                                  "  end\n"
                                  "end\n");
    // Each object is its class name, its name, its properties up to a zero and its children up to
    // a zero. Only flagged objects have a prefix byte: F3 for the inherited one with a position,
    // followed by that position as an integer value (02 03), and F4 for the inline one. The
    // unnamed TTimer writes a name of length 0.
    TBytes Expected = Concat({Bytes("TPF0"),
                              {6},
                              Bytes("TForm1"),
                              {5},
                              Bytes("Form1"),
                              {0},
                              {0xF3, 0x02, 0x03, 6},
                              Bytes("TPanel"),
                              {1},
                              Bytes("P"),
                              {0, 0},
                              {0xF4, 7},
                              Bytes("TFrame1"),
                              {1},
                              Bytes("F"),
                              {0, 0},
                              {6},
                              Bytes("TTimer"),
                              {0},
                              {0, 0},
                              {0}});
    EXPECT_EQ(Hex(B), Hex(Expected));
}

TEST(BinaryForm, ReadsEveryStringEncoding) {
    struct TCase {
        TBytes Value;
        std::string Expected;
    };
    // Every encoding ends up as UTF-8. Byte 0x80 is the euro sign in Windows-1252 and becomes E2
    // 82 AC, and the UTF-16 unit 0x0416 becomes D0 96.
    const TCase Cases[] = {
        {{0x06, 0x02, 'h', 'i'}, "hi"},
        {{0x06, 0x02, 0x80, 0xE9}, "\xE2\x82\xAC\xC3\xA9"}, // Windows-1252
        {{0x0C, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}, "hi"},
        {{0x14, 0x02, 0x00, 0x00, 0x00, 0xC3, 0xA9}, "\xC3\xA9"},
        {{0x12, 0x01, 0x00, 0x00, 0x00, 0x16, 0x04}, "\xD0\x96"},
    };
    for (const TCase& C : Cases) {
        TFormObject Obj = ParseFormBinary(Concat({Header, C.Value, {0, 0}}));
        ASSERT_EQ(Obj.Properties.size(), 1u);
        EXPECT_EQ(Obj.Properties[0].Value, TFormValue::String(C.Expected));
    }
}

TEST(BinaryForm, ExtendedConvertsExactlyBothWays) {
    // Besides ordinary numbers the list holds both zeros, both infinities, the ends of the normal
    // range and values below LDBL_MIN, which have no leading one bit.
    const long double Values[] = {0.0L,
                                  -0.0L,
                                  1.0L,
                                  -1.5L,
                                  0.1L,
                                  3.14159265358979323846264L,
                                  1e-300L,
                                  1e4000L,
                                  LDBL_MAX,
                                  LDBL_MIN,
                                  LDBL_TRUE_MIN,
                                  LDBL_MIN / 3,
                                  std::numeric_limits<long double>::infinity(),
                                  -std::numeric_limits<long double>::infinity()};
    for (long double V : Values) {
        SCOPED_TRACE(static_cast<double>(V));
        auto E = EncodeExtended(V);
        long double Back = DecodeExtended(E.data());
        EXPECT_EQ(Back, V);
        // Needed in addition to the equality, because -0.0 compares equal to 0.0.
        EXPECT_EQ(std::signbit(Back), std::signbit(V));
        if (LDBL_MANT_DIG == 64) { // x87 long double: the bytes are the native ones
            // Only ten bytes are compared, since a native long double of this format can occupy
            // more, with padding at the end.
            EXPECT_EQ(std::memcmp(E.data(), &V, 10), 0);
        }
    }
    auto N = EncodeExtended(std::numeric_limits<long double>::quiet_NaN());
    // NaN never equals itself, so it is tested apart from the table.
    EXPECT_TRUE(std::isnan(DecodeExtended(N.data())));
    // A fixed pattern for 1.0: exponent 0x3FFF, the bias, and a mantissa with only its explicit
    // top bit set. It ties decoding to the format itself, where a round trip alone would accept
    // two matching mistakes.
    const std::uint8_t One[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(DecodeExtended(One), 1.0L);
}

TEST(BinaryForm, RejectsMalformedInput) {
    TBytes Good =
        ObjectTextToBinary(ReadText(MirageTest::SourcePath("tests/data/forms/AllValues.dfm")));
    // Every proper prefix of a good file is truncated.
    for (std::size_t N = 0; N < Good.size(); ++N) {
        TBytes Cut(Good.begin(), Good.begin() + std::ptrdiff_t(N));
        try {
            ParseFormBinary(Cut, "cut.dfm");
            ADD_FAILURE() << "no error for " << N << " bytes";
        } catch (const EReadError& E) {
            std::string M = E.what();
            EXPECT_EQ(M.rfind("cut.dfm:byte ", 0), 0u) << M;
            // Below four bytes the signature itself is incomplete, so only the position prefix is
            // required there. From four bytes on, the error must name the truncation.
            if (N >= 4) {
                EXPECT_NE(M.find("truncated file"), std::string::npos) << M;
            }
        }
    }

    // Tiny limits let a few bytes reach each check.
    TFormLimits Small;
    Small.MaxStringBytes = 4;
    Small.MaxBinaryBytes = 4;
    Small.MaxDepth = 3;
    struct TCase {
        TBytes Data;
        std::string Message;
    };
    // Header is 11 bytes long, so a bad value is reported at byte 11. For cut binary data the tag
    // is at 11, the length at 12 to 15 and the data at 16. The huge lengths come with no data at
    // all and still report the limit, so the length is judged before the content. In the nesting
    // case the third list, at 13, is refused: one of the three levels is already in use before the
    // first list.
    const std::vector<TCase> Cases = {
        {Bytes("TPF1"), "b.dfm:byte 0: not a binary form file (no TPF0 signature)"},
        {Concat({Header, {99}}), "b.dfm:byte 11: invalid value tag 99"},
        {Concat({Header, {0x0C, 0xFF, 0xFF, 0xFF, 0x7F}}),
         "b.dfm:byte 11: string of 2147483647 bytes longer than the limit of 4"},
        {Concat({Header, {0x12, 0xFF, 0xFF, 0xFF, 0x7F}}),
         "b.dfm:byte 11: string of 2147483647 bytes longer than the limit of 4"},
        {Concat({Header, {0x06, 5, 'a', 'b', 'c', 'd', 'e'}}),
         "b.dfm:byte 11: string of 5 bytes longer than the limit of 4"},
        {Concat({Header, {0x0A, 0x05, 0, 0, 0}}),
         "b.dfm:byte 11: binary data of 5 bytes longer than the limit of 4"},
        {Concat({Header, {0x0A, 0x04, 0, 0, 0, 1}}),
         "b.dfm:byte 16: truncated file: binary data needs 4 bytes, 1 left"},
        {Concat({Header, {0x01, 0x01, 0x01, 0x01}}), "b.dfm:byte 13: nesting deeper than 3 levels"},
        {Concat({Header, {0x0E, 0x06, 0x00}}),
         "b.dfm:byte 12: collection item does not start with a list"},
        {Concat({Bytes("TPF0"), {0, 0}}), "b.dfm:byte 4: object without a class name"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        try {
            ParseFormBinary(C.Data, "b.dfm", Small);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& E) {
            EXPECT_EQ(std::string(E.what()), C.Message);
        }
    }
}

TEST(BinaryForm, WriterRefusesWhatTheEncodingCannotHold) {
    TFormObject Obj;
    Obj.ClassName = "TX";
    TFormProperty P;
    // Names are stored with a one-byte length, so 255 characters is the most that fits.
    P.Name = std::string(256, 'P');
    P.Value = TFormValue::Integer(1);
    Obj.Properties.push_back(P);
    EXPECT_THROW(FormTreeToBinary(Obj), EWriteError);
    // Names and values whose bytes would read back as the end of a list.
    Obj.Properties[0].Name = "";
    // An empty name would be written as a single zero byte, the same byte that closes the property
    // list.
    EXPECT_THROW(FormTreeToBinary(Obj), EWriteError);
    // Null is encoded as 00, which is also how a list ends, so the list would appear to stop after
    // the 1.
    EXPECT_THROW(ObjectTextToBinary("object A: TX\n  P = (1 Null)\nend"), EWriteError);
}

TEST(BinaryForm, TextWriterRefusesIdentifiersThatTextCannotHold) {
    // In binary a length precedes each identifier, so a space or a hyphen can be read back. Text
    // has no quoting for identifiers, and the result would parse as something else.
    TBytes B = Concat({Header, {0x07, 3, 'a', ' ', 'b'}, {0, 0}});
    EXPECT_THROW(ObjectBinaryToText(B), EWriteError);
    B = Concat({Bytes("TPF0"), {3}, Bytes("T-X"), {0}, {0, 0}});
    EXPECT_THROW(ObjectBinaryToText(B), EWriteError);
}

TEST(FormConverter, TextBinaryTextKeepsEverythingWithoutRegisteredClasses) {
    const std::string Path = MirageTest::SourcePath("tests/data/forms/AllValues.dfm");
    const std::string Text = ReadText(Path);
    // Nothing in the file is a registered class.
    TFormObject Tree = ParseFormText(Text, Path);
    // Establishes that the conversion works on the parsed tree alone and never needs to create a
    // component.
    ASSERT_EQ(GetClass(Tree.ClassName), nullptr);
    ASSERT_EQ(GetClass(Tree.Children[0].ClassName), nullptr);

    TBytes Binary = ObjectTextToBinary(Text, Path);
    EXPECT_EQ(DetectEncoding(Binary), TFormEncoding::Binary);
    TFormObject FromBinary = ParseFormBinary(Binary);
    EXPECT_EQ(FromBinary, Tree);
    // The data file is in this writer's layout, so the round trip gives it back byte for byte.
    EXPECT_EQ(ObjectBinaryToText(Binary), Text);
    // Asking for the encoding the data already has changes nothing here, because the input is
    // already in the writer's own form.
    EXPECT_EQ(ConvertForm(Binary, TFormEncoding::Binary), Binary);
    EXPECT_EQ(ConvertForm(Bytes(Text), TFormEncoding::Text), Bytes(Text));

    // Through files, including converting a file onto itself.
    std::string Out = MirageTest::OutputPath("AllValues.bin.dfm");
    ConvertFormFile(Path, Out, TFormEncoding::Binary);
    EXPECT_EQ(ReadFileBytes(Out), Binary);
    // Source and target are the same file, so it must have been read completely before it is
    // overwritten.
    ConvertFormFile(Out, Out, TFormEncoding::Text);
    EXPECT_EQ(ReadFileBytes(Out), Bytes(Text));
}

TEST(FormConverter, ConvertingOtherLayoutsRewritesThemInOurs) {
    // Another tool's spacing, line ends and string pieces; the same tree.
    // Hex literals stay hex, with their digits.
    const std::string Theirs = "object  F :TF\r\n\tCaption='a'+'b'#33\r\n\tN=$0a end";
    // Both temporary vectors live until the end of the full expression, and the string copies the
    // bytes before that. The string pieces and #33 merge into 'ab!'.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(
                              ConvertForm(Bytes(Theirs), TFormEncoding::Text).data()),
                          ConvertForm(Bytes(Theirs), TFormEncoding::Text).size()),
              "object F: TF\n  Caption = 'ab!'\n  N = $0A\nend\n");
    // A binary file with wider integer tags than needed is written with the smallest ones.
    TBytes Wide = Concat({Header, {0x04, 0x05, 0x00, 0x00, 0x00}, {0, 0}});
    EXPECT_EQ(ConvertForm(Wide, TFormEncoding::Binary), Concat({Header, {0x02, 0x05}, {0, 0}}));
}

TEST(FormConverter, DetectsTheEncoding) {
    EXPECT_EQ(DetectEncoding(std::string_view("TPF0\x02TX")), TFormEncoding::Binary);
    // A UTF-8 byte order mark is skipped before the signature is looked for, so it does not by
    // itself mean text.
    EXPECT_EQ(DetectEncoding(std::string_view("\xEF\xBB\xBFTPF0")), TFormEncoding::Binary);
    EXPECT_EQ(DetectEncoding(std::string_view("\xEF\xBB\xBF"
                                              "object A: TX")),
              TFormEncoding::Text);
    // Without the full four-byte signature the answer is text, even for empty input.
    EXPECT_EQ(DetectEncoding(std::string_view("TPF")), TFormEncoding::Text);
    EXPECT_EQ(DetectEncoding(std::string_view("")), TFormEncoding::Text);
}

TEST(FormConverter, MissingFileIsAReadError) {
    EXPECT_THROW(
        ConvertFormFile("/nonexistent/x.dfm", MirageTest::OutputPath("x.dfm"), TFormEncoding::Text),
        EReadError);
}

} // namespace
