// The resource reader: the Mirage package's resource file as the build makes it, read back, and
// malformed or truncated resource data, which must raise EResourceError and never be read past
// its end (each case's bytes sit in a buffer of exactly their size, so AddressSanitizer sees an
// over-read).

#include <mirage/base/Unicode.h>
#include <mirage/graphics/Bitmap.h>
#include <mirage/graphics/Bmp.h>
#include <mirage/packages/PackageInfo.h>
#include <mirage/packages/Resources.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Rtl;
using TBytes = std::vector<std::uint8_t>;

// Each test reads the file anew, so a test may alter its copy freely. MIRAGE_PACKAGE_RES is a path
// supplied from outside the code.
TBytes MirageRes() {
    return ReadFileBytes(MIRAGE_PACKAGE_RES);
}

// Appends the low byte first, whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(TBytes& B, std::uint16_t V) {
    B.push_back(std::uint8_t(V));
    B.push_back(std::uint8_t(V >> 8));
}

// The low half goes first, so 0x0000FFFF is written as FF FF 00 00. SmallRes relies on that where
// a type or name is the marker 0xFFFF followed by a 16-bit number.
void Put32(TBytes& B, std::uint32_t V) {
    Put16(B, std::uint16_t(V));
    Put16(B, std::uint16_t(V >> 16));
}

// Overwrites four bytes in place, low byte first, and never grows the buffer: At + 3 must already
// lie inside B.
void Set32(TBytes& B, std::size_t At, std::uint32_t V) {
    for (int I = 0; I < 4; ++I)
        B[At + I] = std::uint8_t(V >> (8 * I));
}

// The two-byte form of Set32, with the same precondition: At + 1 must be inside B. It leaves the
// neighbouring 16-bit field alone, which matters where two of them share four bytes.
void Set16(TBytes& B, std::size_t At, std::uint16_t V) {
    B[At] = std::uint8_t(V);
    B[At + 1] = std::uint8_t(V >> 8);
}

// A resource file with the empty entry and one RCDATA entry named by Name (a string), holding
// five bytes. The entry starts at 32, its name at 44, its data at 44 + the name + padding + 16.
TBytes SmallRes(const std::u16string& Name = u"AB") {
    TBytes B(32, 0);
    // The empty entry has data size 0, header size 32, and type and name both given as the number
    // 0; the rest of its 32 bytes stays zero.
    Set32(B, 4, 32);
    Set32(B, 8, 0x0000FFFF);
    Set32(B, 12, 0x0000FFFF);
    Put32(B, 5);
    // A placeholder for the header size, which depends on the length of the name and is filled in
    // once the header is complete.
    Put32(B, 0);
    // 0xFFFF marks the type as a number. The name that follows has no marker, so it is read as
    // UTF-16 text up to its zero unit.
    Put16(B, 0xFFFF);
    Put16(B, RT_RCDATA);
    for (char16_t C : Name)
        Put16(B, std::uint16_t(C));
    Put16(B, 0);
    // The fixed fields after the name start on a 4-byte boundary. For "AB" the name and its
    // terminator end at 50, so two zero bytes bring the size to 52.
    while (B.size() % 4)
        B.push_back(0);
    for (int I = 0; I < 16; ++I)
        B.push_back(0);
    // This must run after the header's last field and before the data, because it takes the
    // current size as the header's end. For "AB" that is 68 - 32 = 36.
    Set32(B, 36, std::uint32_t(B.size() - 32));
    for (std::uint8_t V : {1, 2, 3, 4, 5})
        B.push_back(V);
    // Pads the entry to a 4-byte boundary without counting the padding in the data size. With "AB"
    // the data takes 68 to 73 and the file ends at 76.
    while (B.size() % 4)
        B.push_back(0);
    return B;
}

// A 4 x 2 DIB at 8 bits per pixel with a full colour table; pixel values 0..7.
TBytes SmallDib() {
    // The malformed cases patch this layout by offset: header size at 0, width 4, height 8, planes
    // 12, bits per pixel 14, compression 16, colour count 32. The table runs from 40 to 1064 and
    // the pixels from there to 1072. A width of 4 makes each row a multiple of four bytes, so no
    // row padding is needed.
    TBytes B;
    Put32(B, 40);
    Put32(B, 4);
    Put32(B, 2);
    Put16(B, 1);
    Put16(B, 8);
    Put32(B, 0);
    Put32(B, 8);
    Put32(B, 0);
    Put32(B, 0);
    Put32(B, 256);
    Put32(B, 0);
    for (int I = 0; I < 256; ++I)
        Put32(B, std::uint32_t(I) * 0x010101u);
    for (int I = 0; I < 8; ++I)
        B.push_back(std::uint8_t(I));
    return B;
}

// Turns the outcome of F into text so that callers can match on it. An exception of another type
// gets a prefix that names the problem, and a normal return gives "no error"; something thrown
// that is not a std::exception passes through.
std::string ErrorOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const EResourceError& E) {
        return E.what();
    } catch (const std::exception& E) {
        return std::string("not an EResourceError: ") + E.what();
    }
    return "no error";
}

// Copies the first N bytes into a vector of their own, so a reader cannot see the rest of the
// original. N must not exceed B.size().
TBytes Prefix(const TBytes& B, std::size_t N) {
    return TBytes(B.begin(), B.begin() + std::ptrdiff_t(N));
}

TEST(ResourceFile, MiragePackageResources) {
    TBytes Bytes = MirageRes();
    TResourceFile File = TResourceFile::Parse(Bytes, "Mirage.res");

    const TResourceEntry* Info = File.Find(RT_RCDATA, "PACKAGEINFO");
    ASSERT_NE(Info, nullptr);
    TPackageInfo P = ParsePackageInfo(Info->Data, "PACKAGEINFO");
    EXPECT_EQ(P.Flags, 0x40000002u);
    EXPECT_EQ(P.Requires, std::vector<std::string>{"mirrtl"});
    std::vector<std::string> Units;
    for (const auto& U : P.Contains)
        Units.push_back(U.Name);
    EXPECT_EQ(Units, (std::vector<std::string>{"Mirage", "MiraCtrl", "SysInit"}));
    EXPECT_EQ(P.MainUnit(), "Mirage");

    const TResourceEntry* Description = File.Find(RT_RCDATA, "description"); // any case
    ASSERT_NE(Description, nullptr);
    EXPECT_EQ(ReadUtf16String(Description->Data, "DESCRIPTION"), "Transparent Controls");
    EXPECT_EQ(Description->Data.size(), 2 * (20 + 1u)) << "UTF-16LE with its terminator";
    const TResourceEntry* Options = File.Find(RT_RCDATA, "PACKAGEOPTIONS");
    ASSERT_NE(Options, nullptr);
    TPackageOptions O = ParsePackageOptions(Options->Data, "PACKAGEOPTIONS");
    EXPECT_EQ(O.Description, "Transparent Controls");
    EXPECT_EQ(O.PackageFlags, 0x40000002u);

    struct {
        const char* Name;
        int Size;
    } Bitmaps[] = {{"TMIRAGELABEL", 32}, {"TMIRAGEBUTTON", 24}, {"TMIRASPEEDBTN", 24}};
    for (const auto& Bm : Bitmaps) {
        SCOPED_TRACE(Bm.Name);
        // Asking for the exact language and then for the neutral one shows that an explicit
        // language is matched strictly, with no fallback to another.
        const TResourceEntry* E = File.Find(RT_BITMAP, Bm.Name, LANG_RUSSIAN_RUSSIA);
        ASSERT_NE(E, nullptr);
        EXPECT_EQ(File.Find(RT_BITMAP, Bm.Name, LANG_NEUTRAL), nullptr);
        TDibHeader H = ReadDibHeader(E->Data, Bm.Name);
        EXPECT_EQ(H.Width, Bm.Size);
        EXPECT_EQ(H.Height, Bm.Size);
        EXPECT_EQ(H.BitCount, 8);
        EXPECT_EQ(H.Compression, 0u);
        EXPECT_EQ(H.ColorCount, 256u);
        // For a 24-pixel picture this is 40 + 1024 + 576 = 1640 bytes. Sides of 24 and 32 are
        // multiples of four, so the rows carry no padding and the plain product is right.
        EXPECT_EQ(E->Data.size(), 40u + 256 * 4 + std::size_t(Bm.Size) * Bm.Size)
            << "header, full colour table, pixels: nothing else";
        TBitmap B;
        DecodeDib(B, E->Data, Bm.Name);
        EXPECT_EQ(B.Width(), Bm.Size);
        EXPECT_EQ(B.Height(), Bm.Size);
    }

    // The cast makes the name the number 1 rather than a string; the version resource is stored
    // under a numeric name.
    const TResourceEntry* Version = File.Find(RT_VERSION, std::uint16_t(1));
    ASSERT_NE(Version, nullptr);
    EXPECT_EQ(Version->Language, LANG_RUSSIAN_RUSSIA);
    TVersionInfo V = ParseVersionInfo(Version->Data, "version");
    EXPECT_EQ(TVersionInfo::Format(V.FileVersion), "1.1.0.1");
    EXPECT_EQ(TVersionInfo::Format(V.ProductVersion), "1.1.0.1");
    ASSERT_EQ(V.StringTables.size(), 1u);
    const auto& Table = V.StringTables[0];
    // The key is the language and the code page in hexadecimal: 0x0419, then 0x04E3, which is
    // 1251. The translation pair checked at the end of this test carries the same two values.
    EXPECT_EQ(Table.Key, "041904E3");
    for (const char* Key : {"CompanyName", "FileDescription", "InternalName", "LegalCopyright",
                            "LegalTrademarks", "OriginalFilename", "ProductName", "Comments"}) {
        // A null result would mean the key is absent. These keys must be present with an empty
        // value, so presence is asserted before the value is dereferenced.
        ASSERT_NE(Table.Value(Key), nullptr) << Key;
        EXPECT_EQ(*Table.Value(Key), "") << Key;
    }
    ASSERT_NE(Table.Value("FileVersion"), nullptr);
    EXPECT_EQ(*Table.Value("FileVersion"), "1.1.0.1");
    ASSERT_NE(Table.Value("ProductVersion"), nullptr);
    EXPECT_EQ(*Table.Value("ProductVersion"), "1.0.0.0");
    using TTranslation = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ(V.Translations, (std::vector<TTranslation>{{0x0419, 1251}}));
}

TEST(ResourceFile, PaletteBitmapsShowTheirControls) {
    // The pictures are the builder's own; check that each is more than a blank square and that
    // the corner the designer takes as transparent has the face colour.
    TBytes Bytes = MirageRes();
    TResourceFile File = TResourceFile::Parse(Bytes, "Mirage.res");
    for (const char* Name : {"TMIRAGELABEL", "TMIRAGEBUTTON", "TMIRASPEEDBTN"}) {
        SCOPED_TRACE(Name);
        TBitmap B;
        DecodeDib(B, File.Find(RT_BITMAP, Name)->Data, Name);
        // Row 0 is the top row, so this is the bottom left pixel. The mask drops the top byte and
        // compares colour alone.
        EXPECT_EQ(B.ScanLine(B.Height() - 1)[0] & 0xFFFFFF, 0xC0C0C0u);
        // Collects the distinct pixel values by linear search, which is enough for pictures of at
        // most 32 x 32 with 256 colours.
        std::vector<std::uint32_t> Colors;
        for (int Y = 0; Y < B.Height(); ++Y)
            for (int X = 0; X < B.Width(); ++X)
                if (std::find(Colors.begin(), Colors.end(), B.ScanLine(Y)[X]) == Colors.end())
                    Colors.push_back(B.ScanLine(Y)[X]);
        EXPECT_GE(Colors.size(), 4u);
    }
}

TEST(ResourceFile, LanguageLookUp) {
    // Without a language: the neutral entry first, else the first of any language.
    TBytes Bytes = MirageRes();
    TResourceFile File = TResourceFile::Parse(Bytes, "Mirage.res");
    ASSERT_NE(File.Find(RT_BITMAP, "TMIRAGELABEL"), nullptr);
    EXPECT_EQ(File.Find(RT_BITMAP, "TMIRAGELABEL")->Language, LANG_RUSSIAN_RUSSIA);
    // The name exists, but not in this language, so an explicit request finds nothing even though
    // the lookup without a language succeeds.
    EXPECT_EQ(File.Find(RT_BITMAP, "TMIRAGELABEL", 0x0409), nullptr);
    EXPECT_EQ(File.Find(RT_RCDATA, "TMIRAGELABEL"), nullptr) << "type and name both count";
    // The name must match as a whole; one letter short is a different name.
    EXPECT_EQ(File.Find(RT_BITMAP, "TMIRAGELABE"), nullptr);
}

TEST(ResourceFile, EveryPrefixOfTheFileFailsCleanlyOrReadsWholeEntries) {
    TBytes Bytes = MirageRes();
    TResourceFile Whole = TResourceFile::Parse(Bytes, "Mirage.res");
    // N stops short of the full size, so each pass has lost at least one byte.
    for (std::size_t N = 0; N < Bytes.size(); ++N) {
        TBytes Part = Prefix(Bytes, N);
        try {
            // Most cuts fall inside an entry and must raise. A cut on a boundary parses, but must
            // yield fewer entries than the whole file. As SmallFileReads shows, a last entry
            // without its padding is accepted, so the strict comparison also relies on this file's
            // last entry ending without any.
            TResourceFile F = TResourceFile::Parse(Part, "prefix");
            // Cut at an entry's end: the entries so far, whole.
            ASSERT_LT(F.Entries().size(), Whole.Entries().size()) << N;
            for (std::size_t I = 0; I < F.Entries().size(); ++I)
                ASSERT_EQ(F.Entries()[I].Data.size(), Whole.Entries()[I].Data.size()) << N;
        } catch (const EResourceError&) {
        }
    }
}

TEST(ResourceFile, EveryResourceReaderRefusesTruncatedData) {
    TBytes Bytes = MirageRes();
    TResourceFile File = TResourceFile::Parse(Bytes, "Mirage.res");
    for (const TResourceEntry& E : File.Entries()) {
        SCOPED_TRACE(E.Name.ToString());
        // Each entry gets the reader for its content: by type for bitmaps and the version, by name
        // for the two package records, and as a UTF-16 string otherwise. A new kind of resource in
        // the package needs its own branch here, or it will be read as a string.
        std::function<void(const TBytes&)> Read;
        if (E.Type == TResId(RT_BITMAP))
            Read = [](const TBytes& D) {
                TBitmap B;
                DecodeDib(B, D, "bitmap");
            };
        else if (E.Type == TResId(RT_VERSION))
            Read = [](const TBytes& D) { ParseVersionInfo(D, "version"); };
        else if (E.Name == TResId("PACKAGEINFO"))
            Read = [](const TBytes& D) { ParsePackageInfo(D, "info"); };
        else if (E.Name == TResId("PACKAGEOPTIONS"))
            Read = [](const TBytes& D) { ParsePackageOptions(D, "options"); };
        else
            Read = [](const TBytes& D) { ReadUtf16String(D, "string"); };
        TBytes Data(E.Data.begin(), E.Data.end());
        // The complete data must be accepted first; otherwise the refusals below could come from
        // the wrong reader rather than from the cut.
        EXPECT_NO_THROW(Read(Data));
        for (std::size_t N = 0; N < Data.size(); ++N) {
            // No proper prefix may be accepted, not even one that lacks only the last byte. "no
            // error" does not contain "offset", so a silent success fails here too.
            std::string Error = ErrorOf([&] { Read(Prefix(Data, N)); });
            ASSERT_NE(Error.find("offset"), std::string::npos) << N << " bytes: " << Error;
        }
    }
}

TEST(ResourceFile, CorruptedBytesNeverCrashTheReaders) {
    // Every byte of the file set to 0x00 and to 0xFF in turn: the readers either accept the
    // result or raise EResourceError.
    TBytes Bytes = MirageRes();
    // Parses the file and then passes each entry to a reader chosen from the type and name just
    // parsed. When the altered byte lies in a type or name, the data may reach a reader meant for
    // another format, which must cope with it as well.
    auto ReadAll = [](const TBytes& B) {
        TResourceFile F = TResourceFile::Parse(B, "corrupt");
        for (const TResourceEntry& E : F.Entries()) {
            TBytes D(E.Data.begin(), E.Data.end());
            if (E.Type == TResId(RT_BITMAP)) {
                TBitmap Bm;
                DecodeDib(Bm, D, "bitmap");
            } else if (E.Type == TResId(RT_VERSION)) {
                ParseVersionInfo(D, "version");
            } else if (E.Name == TResId("PACKAGEINFO")) {
                ParsePackageInfo(D, "info");
            } else if (E.Name == TResId("PACKAGEOPTIONS")) {
                ParsePackageOptions(D, "options");
            } else {
                ReadUtf16String(D, "string");
            }
        }
    };
    for (std::size_t I = 0; I < Bytes.size(); ++I)
        for (std::uint8_t V : {0x00, 0xFF}) {
            // Starting from a fresh copy keeps the damage to one byte at a time. Where the byte
            // already equals V the file is unchanged and "no error" is the expected outcome.
            TBytes B = Bytes;
            B[I] = V;
            std::string Error = ErrorOf([&] { ReadAll(B); });
            // Damage may go unnoticed, for instance when it only changes a colour, so success is
            // allowed. An error has to say where it arose, by an offset or a pixel.
            ASSERT_TRUE(Error == "no error" || Error.find("offset") != std::string::npos ||
                        Error.find("pixel") != std::string::npos)
                << "byte " << I << " = " << int(V) << ": " << Error;
        }
}

// One malformed input, shared by the three parameterised suites below. Make builds the bytes when
// the test runs. Name becomes part of the test's name, so within a suite it must be unique and
// hold only letters, digits and underscores. Message is a fragment that the error must contain.
struct TMalformed {
    const char* Name;
    std::function<TBytes()> Make;
    const char* Message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TMalformed. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const TMalformed& M, std::ostream* Os) {
    *Os << M.Name;
}

class MalformedResourceFile : public testing::TestWithParam<TMalformed> {};

TEST_P(MalformedResourceFile, RaisesResourceError) {
    TBytes B = GetParam().Make();
    std::string Error = ErrorOf([&] { TResourceFile::Parse(B, "bad.res"); });
    EXPECT_NE(Error.find(GetParam().Message), std::string::npos) << Error;
    // rfind with position 0 matches only at the very start, so the message must open with the file
    // name and an offset. This also rejects the prefix ErrorOf adds for other exception types.
    EXPECT_EQ(Error.rfind("bad.res: offset ", 0), 0u) << Error;
}

// Each edited case starts from a valid SmallRes and changes one thing, so only the intended check
// should fire. For the entry at 32, the data size is at 32, the header size at 36 and the name at
// 44; with the name "AB" the header takes 36 bytes and the file 76.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedResourceFile,
                         testing::Values(TMalformed{"Empty", [] { return TBytes{}; },
                                                    "shorter than the empty first entry"},
                                         TMalformed{"NoEmptyEntry",
                                                    [] {
                                                        TBytes B = SmallRes();
                                                        // Offset 4 is the header size of the empty entry,
                                                        // which must be exactly 32 for the file to be
                                                        // recognised.
                                                        Set32(B, 4, 48);
                                                        return B;
                                                    },
                                                    "the empty first entry is missing"},
                                         TMalformed{"TruncatedEntry",
                                                    [] {
                                                        TBytes B = SmallRes();
                                                        // A new entry begins at 76 with only five bytes,
                                                        // fewer than the eight that its data size and header
                                                        // size need.
                                                        B.insert(B.end(), {1, 0, 0, 0, 9});
                                                        return B;
                                                    },
                                                    "truncated entry"},
                                         TMalformed{"HeaderTooSmall",
                                                    [] {
                                                        TBytes B = SmallRes();
                                                        Set32(B, 36, 16);
                                                        return B;
                                                    },
                                                    "less than the 32 bytes"},
                                         TMalformed{"HeaderPastEnd",
                                                    [] {
                                                        TBytes B = SmallRes();
                                                        // Added to the entry's start in 32 bits, this would
                                                        // wrap: 32 + 0xFFFFFFF0 gives 16, which looks like a
                                                        // position inside the file. The bounds check has to
                                                        // hold for such sizes.
                                                        Set32(B, 36, 0xFFFFFFF0u);
                                                        return B;
                                                    },
                                                    "runs past the end of the file"},
                                         TMalformed{"DataPastEnd",
                                                    [] {
                                                        TBytes B = SmallRes();
                                                        // The header stays valid, but the data starts at 68
                                                        // and only eight bytes are left there.
                                                        Set32(B, 32, 0x7FFFFFFFu);
                                                        return B;
                                                    },
                                                    "runs past the end of the file"},
                                         TMalformed{"NameWithoutTerminator",
                                                    [] {
                                                        TBytes B =
                                                            SmallRes(std::u16string(20, u'X'));
                                                        // The header now ends at 64, after ten of the twenty
                                                        // letters. The terminator further on lies outside
                                                        // the header, and the search for it must not go that
                                                        // far.
                                                        Set32(B, 36, 32);
                                                        return B;
                                                    },
                                                    "no terminator in the header"},
                                         TMalformed{"EmptyName", [] { return SmallRes(u""); },
                                                    "empty string"},
                                         TMalformed{"HeaderSizeMismatch",
                                                    [] {
                                                        TBytes B = SmallRes();
                                                        // The fields take 36 bytes, not 40. A header of 40
                                                        // would also move the data to 72 to 77, one byte
                                                        // past the file, so the expected message requires
                                                        // the mismatch to be reported before the data's
                                                        // range.
                                                        Set32(B, 36, 40);
                                                        return B;
                                                    },
                                                    "does not match"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ResourceFile, SmallFileReads) {
    TBytes B = SmallRes();
    TResourceFile F = TResourceFile::Parse(B, "small.res");
    ASSERT_EQ(F.Entries().size(), 1u);
    EXPECT_EQ(F.Entries()[0].Name.ToString(), "AB");
    EXPECT_EQ(F.Entries()[0].Type.ToString(), "#10");
    // The data has the five bytes its size field states, without the three bytes of padding that
    // follow.
    EXPECT_EQ(TBytes(F.Entries()[0].Data.begin(), F.Entries()[0].Data.end()),
              (TBytes{1, 2, 3, 4, 5}));
    B.resize(B.size() - 3); // the last entry's padding may be missing
    EXPECT_EQ(TResourceFile::Parse(B, "small.res").Entries().size(), 1u);
}

class MalformedBitmap : public testing::TestWithParam<TMalformed> {};

TEST_P(MalformedBitmap, RaisesResourceError) {
    TBytes B = GetParam().Make();
    std::string Error = ErrorOf([&] {
        TBitmap Bm;
        DecodeDib(Bm, B, "bad.bmp");
    });
    EXPECT_NE(Error.find(GetParam().Message), std::string::npos) << Error;
}

// Returns SmallDib with one header field replaced. Width is the field's size in bytes: 2 for the
// planes at 12 and the bits per pixel at 14, where a four-byte write would change both. Any other
// Width writes four bytes.
TBytes DibWith(std::size_t At, std::uint32_t Value, int Width = 4) {
    TBytes B = SmallDib();
    if (Width == 2)
        Set16(B, At, std::uint16_t(Value));
    else
        Set32(B, At, Value);
    return B;
}

// The cases follow the order of the data: header, colour table, pixels. The height 0x80000000 is
// the most negative 32-bit integer, whose sign cannot be flipped within 32 bits, so it has to be
// refused by range. TruncatedTable keeps 100 of the table's 1024 bytes, and TruncatedPixels drops
// only the last pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedBitmap,
    testing::Values(
        TMalformed{"CoreHeader", [] { return DibWith(0, 12); }, "only BITMAPINFOHEADER"},
        TMalformed{"HeaderPastEnd", [] { return Prefix(SmallDib(), 30); }, "truncated bitmap"},
        TMalformed{"ZeroWidth", [] { return DibWith(4, 0); }, "width 0 out of range"},
        TMalformed{"ZeroHeight", [] { return DibWith(8, 0); }, "height 0 out of range"},
        TMalformed{"HugeHeight", [] { return DibWith(8, 0x80000000u); }, "out of range"},
        TMalformed{"Planes", [] { return DibWith(12, 2, 2); }, "2 planes"},
        TMalformed{"SixteenBits", [] { return DibWith(14, 16, 2); }, "16 bits per pixel"},
        TMalformed{"Compressed", [] { return DibWith(16, 1); }, "compressed bitmaps"},
        TMalformed{"TooManyColours", [] { return DibWith(32, 300); }, "300 colours"},
        TMalformed{"TruncatedTable", [] { return Prefix(SmallDib(), 40 + 100); },
                   "truncated colour table"},
        TMalformed{"TruncatedPixels", [] { return Prefix(SmallDib(), SmallDib().size() - 1); },
                   "truncated pixel data"},
        TMalformed{"IndexOutsideTable",
                   [] {
                       // Sixteen colours, then the pixels where the table's 17th entry was.
                       TBytes B = DibWith(32, 16);
                       // Keeps the header and 16 table entries, 40 + 64 = 104 bytes, so that the
                       // pixels follow the shortened table directly.
                       TBytes Out(B.begin(), B.begin() + 40 + 16 * 4);
                       // Exactly the eight pixels of a 4 x 2 picture, so the size is right and
                       // only the index 200 is at fault.
                       Out.insert(Out.end(), {0, 1, 2, 200, 3, 4, 5, 6});
                       return Out;
                   },
                   "uses colour 200 of a table of 16"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ResourceFile, DibDecodesRowsBottomUpThroughTheTable) {
    TBytes B = SmallDib();
    TBitmap Bm;
    DecodeDib(Bm, B, "small.bmp");
    ASSERT_EQ(Bm.Width(), 4);
    ASSERT_EQ(Bm.Height(), 2);
    // The first row in the data is the bottom one; colour I is grey I.
    EXPECT_EQ(Bm.ScanLine(1)[0], 0x000000u);
    // The data's first row holds the indexes 0 to 3 and its second row 4 to 7. Nothing is masked
    // here, so the top byte of a pixel must come out as zero too.
    EXPECT_EQ(Bm.ScanLine(1)[3], 0x030303u);
    EXPECT_EQ(Bm.ScanLine(0)[0], 0x040404u);
    EXPECT_EQ(Bm.ScanLine(0)[3], 0x070707u);
}

class MalformedPackageInfo : public testing::TestWithParam<TMalformed> {};

TEST_P(MalformedPackageInfo, RaisesResourceError) {
    TBytes B = GetParam().Make();
    std::string Error = ErrorOf([&] { ParsePackageInfo(B, "info"); });
    EXPECT_NE(Error.find(GetParam().Message), std::string::npos) << Error;
}

// flags, requires {"rtl"}, contains {(1, "Pkg")}
TBytes SmallInfo() {
    // Offsets used by the cases below: flags at 0, required count at 4, the first name's length at
    // 8 and its letters at 9, unit count at 12, the unit's flag byte at 16, its name length at 17
    // and letters at 18. The whole is 21 bytes.
    TBytes B;
    Put32(B, 0x40000000);
    Put32(B, 1);
    B.insert(B.end(), {3, 'r', 't', 'l'});
    Put32(B, 1);
    B.insert(B.end(), {1, 3, 'P', 'k', 'g'});
    return B;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedPackageInfo,
                         testing::Values(TMalformed{"HugeCount",
                                                    [] {
                                                        TBytes B = SmallInfo();
                                                        // Only 13 bytes follow this count, so it must be
                                                        // rejected against the remaining size before
                                                        // anything is done that many times.
                                                        Set32(B, 4, 0xFFFFFFFFu);
                                                        return B;
                                                    },
                                                    "cannot fit"},
                                         TMalformed{"NameLength",
                                                    [] {
                                                        TBytes B = SmallInfo();
                                                        // The length byte claims 200 characters where 12
                                                        // bytes remain.
                                                        B[8] = 200;
                                                        return B;
                                                    },
                                                    "truncated required package name"},
                                         TMalformed{"EmptyName",
                                                    [] {
                                                        TBytes B = SmallInfo();
                                                        // The three letters stay behind as surplus bytes, so
                                                        // the empty name has to be reported before the check
                                                        // for trailing data.
                                                        B[17] = 0;
                                                        return B;
                                                    },
                                                    "empty unit name"},
                                         TMalformed{"TrailingBytes",
                                                    [] {
                                                        TBytes B = SmallInfo();
                                                        B.push_back(0);
                                                        return B;
                                                    },
                                                    "1 bytes after the contained units"},
                                         TMalformed{"NoMainUnit",
                                                    [] {
                                                        TBytes B = SmallInfo();
                                                        // Clears the flag byte of the sole unit, which
                                                        // leaves the package without a main unit.
                                                        B[16] = 0;
                                                        return B;
                                                    },
                                                    "0 main units"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ResourceFile, MalformedVersionBlocks) {
    TBytes Bytes = MirageRes();
    TResourceFile File = TResourceFile::Parse(Bytes, "Mirage.res");
    const TResourceEntry* E = File.Find(RT_VERSION, std::uint16_t(1));
    ASSERT_NE(E, nullptr);
    const TBytes Good(E->Data.begin(), E->Data.end());
    // The root node: length, value length 52, type 0, "VS_VERSION_INFO", padding to 40, then
    // the fixed part at 40; the first child (StringFileInfo) at 92.
    struct {
        const char* Name;
        std::function<void(TBytes&)> Spoil;
        const char* Message;
    } Cases[] = {
        {"RootLongerThanData", [](TBytes& B) { Set16(B, 0, std::uint16_t(B.size() + 4)); },
         "out of range"},
        {"WrongRootKey", [](TBytes& B) { B[6] = 'X'; }, "not a version block"},
        {"NoSignature", [](TBytes& B) { B[40] = 0; }, "signature"},
        {"ShortFixedPart", [](TBytes& B) { Set16(B, 2, 20); }, "fixed file information of 20"},
        {"ValuePastNode", [](TBytes& B) { Set16(B, 2, 0xFFF0); }, "runs past the node"},
        {"ChildPastParent", [](TBytes& B) { Set16(B, 92, 0xFFF0); }, "out of range"},
        {"ChildTooShort", [](TBytes& B) { Set16(B, 92, 2); }, "out of range"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The cases share Good, so each one spoils its own copy and carries no damage over from
        // the one before.
        TBytes B = Good;
        C.Spoil(B);
        std::string Error = ErrorOf([&] { ParseVersionInfo(B, "version"); });
        EXPECT_NE(Error.find(C.Message), std::string::npos) << Error;
    }
}

// C1 81 carries the bits of 0x41, the letter A, in two bytes where one would do. Its literal is
// split because a hexadecimal escape would otherwise swallow the following B and C as digits.
TEST(ResourceFile, NamesAreReadByTheirShapeAndLoneHalvesReplaced) {
    // A name's UTF-8 is taken sequence by sequence: an overlong form stands for its value, a
    // value past Unicode is one replacement character.
    EXPECT_EQ(TResId("\xC1\x81"
                     "BC"),
              TResId("ABC"));
    // These four bytes encode 0x110000, one past the last Unicode value 0x10FFFF. They must give a
    // single replacement character, not one for each byte.
    EXPECT_EQ(TResId("\xF4\x90\x80\x80").ToString(), "\xEF\xBF\xBD");
    // A lone UTF-16 half in a string resource reads as a replacement character.
    EXPECT_EQ(ReadUtf16String(TBytes{'a', 0, 0x00, 0xD8, 0, 0}, "s"), "a\xEF\xBF\xBD");
}

TEST(ResourceFile, Utf16Conversions) {
    EXPECT_EQ(Utf16ToUtf8(u"Transparent Controls", TLoneSurrogate::Replace),
              "Transparent Controls");
    EXPECT_EQ(Utf16ToUtf8(u"\u041F\u0440\u0438", TLoneSurrogate::Replace),
              "\xD0\x9F\xD1\x80\xD0\xB8");
    // U+1F600 is the surrogate pair D83D DE00 in UTF-16. The halves must be joined into one
    // four-byte sequence, not converted separately.
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600", TLoneSurrogate::Replace), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)), TLoneSurrogate::Replace),
              "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80", TLoneSurrogate::Replace, TUtf8Check::ShapeOnly),
              u"\U0001F600");
    // 0xFF cannot begin a UTF-8 sequence, so it is replaced on its own while the text before it is
    // kept.
    EXPECT_EQ(Utf8ToUtf16("a\xFF", TLoneSurrogate::Replace, TUtf8Check::ShapeOnly), u"a\uFFFD");
    // The first unit is complete and the last byte is half of another. The reported offset 2 is
    // where that incomplete unit begins, and the whole message is compared, not a fragment.
    EXPECT_EQ(ErrorOf([] {
                  ReadUtf16String(TBytes{'a', 0, 'b'}, "s");
              }),
              "s: offset 2: UTF-16 string without a terminator");
}

} // namespace
