/*
 * Reads Windows resource files held in memory and turns their entries into bitmaps, strings and
 * version data. TResourceFile::Parse cuts the bytes into entries; ModuleResources runs it on a
 * module's first lookup and keeps the result in the module's cache, which FindResource and
 * LoadResource then search. The bitmap, string and version loaders pass the found entry's data on
 * to decoders that also work on bare bytes. Entry data is a view into the module's bytes, so it is
 * good only while these live. Bad input ends in an exception that carries the source text handed
 * down by the caller.
 */
#include "packages/Resources.h"

#include "graphics/Bitmap.h"
#include "packages/ByteReader.h"
#include "packages/ModuleAccess.h"
#include "packages/Modules.h"
#include "streaming/StreamUtil.h"

#include <cstdio>
#include <limits>

namespace Rtl {

namespace {

// Only a to z change. Accented and other letters come back as they are, so names differing in the
// case of such letters stay different.
char16_t FoldAscii(char16_t C) {
    return (C >= u'a' && C <= u'z') ? char16_t(C - u'a' + u'A') : C;
}

// A type or name in an entry's header: an ordinal or a zero-terminated UTF-16 string, which
// must end before the header does.
TResId ReadId(TByteReader& R, std::size_t HeaderEnd, const char* What) {
    // R.Pos() must not be past HeaderEnd, because the subtraction is unsigned. Each word read in
    // this function has such a check before it, so a string can't run on into the entry's data.
    if (HeaderEnd - R.Pos() < 2)
        R.Fail(std::string("the entry's header ends inside its ") + What);
    std::uint16_t First = R.U16(What);
    // 0xFFFF says that the next word is an ordinal: FF FF 10 00 gives ordinal 16. Any other value
    // is already the first character of a name, which is why the loop below starts from First.
    if (First == 0xFFFF) {
        if (HeaderEnd - R.Pos() < 2)
            R.Fail(std::string("the entry's header ends inside its ") + What);
        return TResId(R.U16(What));
    }
    std::u16string Name;
    for (std::uint16_t C = First; C != 0;) {
        Name.push_back(char16_t(C));
        if (HeaderEnd - R.Pos() < 2)
            R.Fail(std::string("the entry's ") + What + " string has no terminator in the header");
        C = R.U16(What);
    }
    // A first word of zero gets here without a single round of the loop.
    if (Name.empty())
        R.Fail(std::string("the entry's ") + What + " is an empty string");
    return TResId::FromUtf16(std::move(Name));
}

// Digits is a minimum width, filled up with zeros: 0x409 with 4 digits gives "0409". Eight digits
// and the terminator are the most a 32-bit value needs, unless Digits asks for more.
std::string Hex(std::uint32_t V, int Digits) {
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "%0*X", Digits, V);
    return Buf;
}

} // namespace

// TResId.

TResId::TResId(std::string_view Name) : FIsOrdinal(false), FName(Utf8ToUtf16(Name)) {}

// Takes the UTF-16 units as they are. Going through the UTF-8 constructor instead would turn a
// lone surrogate in a file's name into U+FFFD, and the name would no longer match itself.
TResId TResId::FromUtf16(std::u16string Name) {
    TResId R;
    R.FIsOrdinal = false;
    R.FName = std::move(Name);
    return R;
}

// For messages: an ordinal prints as "#16", a name as UTF-8. Two names that differ only in lone
// surrogates print alike, so the text is no key for comparing.
std::string TResId::ToString() const {
    if (!FIsOrdinal)
        return Utf16ToUtf8(FName);
    std::string S = "#";
    S += std::to_string(FOrdinal);
    return S;
}

// An ordinal never equals a name, so 1 and "1" are different. Names compare without regard to
// ASCII case: "Logo" equals "LOGO".
bool TResId::operator==(const TResId& Other) const {
    if (FIsOrdinal != Other.FIsOrdinal)
        return false;
    if (FIsOrdinal)
        return FOrdinal == Other.FOrdinal;
    if (FName.size() != Other.FName.size())
        return false;
    for (std::size_t I = 0; I < FName.size(); ++I)
        if (FoldAscii(FName[I]) != FoldAscii(Other.FName[I]))
            return false;
    return true;
}

// The resource file.

TResourceFile TResourceFile::Parse(std::span<const std::uint8_t> Bytes, const std::string& Source) {
    TResourceFile F;
    F.FSource = Source;
    TByteReader R(Bytes, Source);
    if (Bytes.size() < ResFormat::EmptyEntrySize)
        R.Fail("not a resource file: " + std::to_string(Bytes.size()) +
               " bytes, shorter than the empty first entry");
    {
        // The file must open with an entry of no data whose type and name are both ordinal 0. As a
        // little-endian double word, the words FFFF 0000 read as 0x0000FFFF.
        std::uint32_t DataSize = R.U32("entry");
        std::uint32_t HeaderSize = R.U32("entry");
        std::uint32_t Type = R.U32("entry");
        std::uint32_t Name = R.U32("entry");
        if (DataSize != 0 || HeaderSize != ResFormat::EmptyEntrySize || Type != 0x0000FFFF ||
            Name != 0x0000FFFF)
            R.FailAt(0, "not a 32-bit resource file: the empty first entry is missing");
        R.Seek(ResFormat::EmptyEntrySize);
    }
    // Start is a multiple of 4 in each round: the first entry ends at 32, and the end of the loop
    // aligns again. The alignment of the header fields relies on this.
    while (!R.AtEnd()) {
        const std::size_t Start = R.Pos();
        if (R.Remaining() < 8)
            R.Fail("truncated entry: " + std::to_string(R.Remaining()) +
                   " bytes left, an entry's header needs at least 32");
        std::uint32_t DataSize = R.U32("entry");
        std::uint32_t HeaderSize = R.U32("entry");
        if (HeaderSize < 32)
            R.FailAt(Start, "entry header size " + std::to_string(HeaderSize) +
                                " is less than the 32 bytes of the smallest header");
        // Compared as a subtraction because Start + HeaderSize could wrap where std::size_t has 32
        // bits. HeaderEnd can be formed only after this check.
        if (HeaderSize > Bytes.size() - Start)
            R.FailAt(Start, "entry header of " + std::to_string(HeaderSize) +
                                " bytes runs past the end of the file (" +
                                std::to_string(Bytes.size() - Start) + " bytes left)");
        const std::size_t HeaderEnd = Start + HeaderSize;
        TResourceEntry E;
        E.Type = ReadId(R, HeaderEnd, "type");
        E.Name = ReadId(R, HeaderEnd, "name");
        R.AlignTo4();
        // Exactly the 16 bytes of fixed fields must be left after the padded type and name. With
        // an ordinal type and the name "AB" that is 8 + 4 + 6 = 18, aligned to 20, plus 16:
        // HeaderSize must be 36. The first half of the test keeps the unsigned subtraction from
        // wrapping.
        if (R.Pos() > HeaderEnd || HeaderEnd - R.Pos() != 16)
            R.FailAt(Start, "entry header size " + std::to_string(HeaderSize) +
                                " does not match its type and name");
        E.DataVersion = R.U32("entry");
        E.MemoryFlags = R.U16("entry");
        E.Language = R.U16("entry");
        E.Version = R.U32("entry");
        E.Characteristics = R.U32("entry");
        if (DataSize > Bytes.size() - HeaderEnd)
            R.FailAt(Start, "the data of resource " + E.Name.ToString() + " (" +
                                std::to_string(DataSize) +
                                " bytes) runs past the end of the file (" +
                                std::to_string(Bytes.size() - HeaderEnd) + " bytes left)");
        // Nothing is copied here, so the buffer behind Bytes has to outlive the use of the entry's
        // data.
        E.Data = Bytes.subspan(HeaderEnd, DataSize);
        R.Seek(HeaderEnd + DataSize);
        // The padding after the data is not counted in DataSize: 5 bytes of data at offset 64 end
        // at 69, and the next entry starts at 72.
        R.AlignTo4();
        F.FEntries.push_back(std::move(E));
    }
    return F;
}

// With a language only that exact language matches. Without one, a language-neutral entry wins
// wherever it stands, and otherwise the first match in file order is taken. The result points into
// FEntries, or is null when nothing matches.
const TResourceEntry* TResourceFile::Find(const TResId& Type, const TResId& Name,
                                          std::optional<std::uint16_t> Language) const {
    const TResourceEntry* Any = nullptr;
    for (const TResourceEntry& E : FEntries) {
        if (!(E.Type == Type) || !(E.Name == Name))
            continue;
        if (Language) {
            if (E.Language == *Language)
                return &E;
            continue;
        }
        if (E.Language == LANG_NEUTRAL)
            return &E;
        // Remembered but not returned yet, since a neutral entry may still follow.
        if (!Any)
            Any = &E;
    }
    return Any;
}

// Modules.

const TResourceFile& ModuleResources(const TModule& Module) {
    // This is a reference to the module's own slot, so the assignment below fills the cache for
    // later calls. If Parse throws, the slot stays empty and the next call parses again.
    auto& Cache = TModuleAccess::ResourceFile(Module);
    if (!Cache) {
        std::string Source = Module.Path().empty() ? "<module>" : Module.Path();
        if (Module.ResourceBytes().empty())
            throw EResourceError(Source + ": the module has no resources");
        Cache = TResourceFile::Parse(Module.ResourceBytes(), Source);
    }
    return *Cache;
}

// A module without resource bytes counts as "not found" here; without this test ModuleResources
// would throw. Bytes that can't be parsed still throw.
const TResourceEntry* FindResource(const TModule& Module, const TResId& Type, const TResId& Name,
                                   std::optional<std::uint16_t> Language) {
    if (Module.ResourceBytes().empty())
        return nullptr;
    return ModuleResources(Module).Find(Type, Name, Language);
}

// The throwing form of FindResource, for callers that can't go on without the entry. The reference
// leads into the module's cached resource file.
const TResourceEntry& LoadResource(const TModule& Module, const TResId& Type, const TResId& Name,
                                   std::optional<std::uint16_t> Language) {
    if (const TResourceEntry* E = FindResource(Module, Type, Name, Language))
        return *E;
    // The module's name is preferred in the message, and its path stands in when the name is
    // empty.
    std::string Where = Module.Name().empty() ? Module.Path() : Module.Name();
    throw EResourceError("resource " + Name.ToString() + " of type " + Type.ToString() +
                         (Language ? " and language " + Hex(*Language, 4) : std::string()) +
                         " not found in " + Where);
}

// Bitmaps.

TDibHeader ReadDibHeader(std::span<const std::uint8_t> Dib, const std::string& Source) {
    // Reads a bitmap without a file header and checks everything the decoders later rely on: when
    // this returns, the colour table and all pixel rows lie inside Dib, so they can be read
    // through plain pointers.
    TByteReader R(Dib, Source);
    TDibHeader H;
    H.HeaderSize = R.U32("bitmap header");
    // Longer headers begin with the same 40 bytes, so the fields below are read alike for all of
    // them. HeaderSize is still needed later to find the colour table.
    if (H.HeaderSize < ResFormat::BitmapInfoHeaderSize)
        R.FailAt(0, "bitmap header of " + std::to_string(H.HeaderSize) +
                        " bytes: only BITMAPINFOHEADER (40 bytes) and its successors are read");
    if (H.HeaderSize > Dib.size())
        R.FailAt(0, "truncated bitmap header: " + std::to_string(H.HeaderSize) + " bytes, " +
                        std::to_string(Dib.size()) + " given");
    std::int32_t Width = R.I32("bitmap header");
    std::int32_t Height = R.I32("bitmap header");
    std::uint16_t Planes = R.U16("bitmap header");
    H.BitCount = R.U16("bitmap header");
    H.Compression = R.U32("bitmap header");
    R.Skip(12, "bitmap header"); // image size, resolution
    std::uint32_t ClrUsed = R.U32("bitmap header");
    // The limit also keeps the size arithmetic below within 32 bits: at 32 bits per pixel a row
    // has at most 131068 bytes, and 131068 * 32767 = 4294705156 is under 2^32.
    constexpr std::int32_t MaxSide = 32767;
    if (Width <= 0 || Width > MaxSide)
        R.FailAt(4, "bitmap width " + std::to_string(Width) + " out of range");
    if (Height == 0 || Height < -MaxSide || Height > MaxSide)
        R.FailAt(8, "bitmap height " + std::to_string(Height) + " out of range");
    if (Planes != 1)
        R.FailAt(12, "bitmap with " + std::to_string(Planes) + " planes (1 expected)");
    switch (H.BitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        break;
    default:
        R.FailAt(14, std::to_string(H.BitCount) + " bits per pixel are not supported");
    }
    if (H.Compression != ResFormat::BI_RGB)
        R.FailAt(16, "compressed bitmaps (compression " + std::to_string(H.Compression) +
                         ") are not supported");
    H.Width = Width;
    // A negative height means that the rows are stored from the top down. The range check above
    // has made the negation harmless, as the smallest value left is -32767.
    H.Height = Height < 0 ? -Height : Height;
    H.BottomUp = Height > 0;
    if (H.BitCount <= 8) {
        std::uint32_t Max = 1u << H.BitCount;
        if (ClrUsed > Max)
            R.FailAt(32, std::to_string(ClrUsed) + " colours for " + std::to_string(H.BitCount) +
                             " bits per pixel");
        // Zero stands for a full table, so 4 bits per pixel give 16 colours. A smaller count is
        // allowed, and DecodeDib then has to check each index.
        H.ColorCount = ClrUsed ? ClrUsed : Max;
    } else {
        if (ClrUsed > 256)
            R.FailAt(32, std::to_string(ClrUsed) + " colours in the table of a true-colour bitmap");
        // A true-colour bitmap may carry a table that its pixels don't use. It is counted all the
        // same, because the pixels start behind it.
        H.ColorCount = ClrUsed;
    }
    const std::size_t TableBytes = std::size_t(H.ColorCount) * 4;
    if (TableBytes > Dib.size() - H.HeaderSize)
        R.FailAt(H.HeaderSize, "truncated colour table: " + std::to_string(H.ColorCount) +
                                   " entries need " + std::to_string(TableBytes) + " bytes, " +
                                   std::to_string(Dib.size() - H.HeaderSize) + " left");
    H.PixelOffset = H.HeaderSize + TableBytes;
    // Rows are padded to whole 32-bit words. A width of 5 at 24 bits gives (120 + 31) / 32 * 4 =
    // 16 bytes, 15 of them pixels.
    H.Stride = (std::size_t(H.Width) * H.BitCount + 31) / 32 * 4;
    const std::size_t PixelBytes = H.Stride * std::size_t(H.Height);
    // The table check above guarantees that PixelOffset is not beyond the end, so this subtraction
    // can't wrap.
    if (PixelBytes > Dib.size() - H.PixelOffset)
        R.FailAt(H.PixelOffset, "truncated pixel data: " + std::to_string(H.Width) + " x " +
                                    std::to_string(H.Height) + " at " + std::to_string(H.BitCount) +
                                    " bits need " + std::to_string(PixelBytes) + " bytes, " +
                                    std::to_string(Dib.size() - H.PixelOffset) + " left");
    return H;
}

// Reads the header again rather than taking it as a parameter, so it can be called by itself and
// still has its bounds checked. The table is empty when ColorCount is 0.
std::vector<std::uint32_t> ReadDibColorTable(std::span<const std::uint8_t> Dib,
                                             const std::string& Source) {
    TDibHeader H = ReadDibHeader(Dib, Source);
    std::vector<std::uint32_t> Table(H.ColorCount);
    const std::uint8_t* P = Dib.data() + H.HeaderSize;
    // An entry is stored as blue, green, red and an unused byte: 10 20 30 00 (hex) becomes
    // 0x302010.
    for (std::uint32_t I = 0; I < H.ColorCount; ++I, P += 4)
        Table[I] = (std::uint32_t(P[2]) << 16) | (std::uint32_t(P[1]) << 8) | P[0];
    return Table;
}

// Decodes into a buffer first and touches Bitmap only at the end, so a bad header or colour index
// leaves the caller's bitmap as it was.
void DecodeDib(TBitmap& Bitmap, std::span<const std::uint8_t> Dib, const std::string& Source) {
    TDibHeader H = ReadDibHeader(Dib, Source);
    std::vector<std::uint32_t> Table = ReadDibColorTable(Dib, Source);
    std::vector<std::uint32_t> Pixels(std::size_t(H.Width) * H.Height);
    for (int Y = 0; Y < H.Height; ++Y) {
        // Y counts stored rows, and Out is where the row belongs in the picture. In a bottom-up
        // bitmap of height 3, stored row 0 goes to output row 2.
        const std::uint8_t* Row = Dib.data() + H.PixelOffset + std::size_t(Y) * H.Stride;
        std::uint32_t* Out =
            Pixels.data() + std::size_t(H.BottomUp ? H.Height - 1 - Y : Y) * H.Width;
        for (int X = 0; X < H.Width; ++X) {
            if (H.BitCount >= 24) {
                // The step is 3 or 4 bytes. The fourth byte of a 32-bit pixel is dropped.
                const std::uint8_t* P = Row + std::size_t(X) * (H.BitCount / 8);
                Out[X] = (std::uint32_t(P[2]) << 16) | (std::uint32_t(P[1]) << 8) | P[0];
                continue;
            }
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, pixel 3 starts at
            // bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half. At 8 bits the shift is 0 for
            // every pixel.
            std::size_t Bit = std::size_t(X) * H.BitCount;
            unsigned Shift = unsigned(8 - H.BitCount - Bit % 8);
            std::uint32_t Index = (Row[Bit / 8] >> Shift) & ((1u << H.BitCount) - 1);
            // Needed because the table may be shorter than the depth allows: with 10 colours at 4
            // bits, an index of 12 would read past its end.
            if (Index >= Table.size())
                throw EResourceError(Source + ": pixel " + std::to_string(X) + "," +
                                     std::to_string(Y) + " uses colour " + std::to_string(Index) +
                                     " of a table of " + std::to_string(Table.size()));
            Out[X] = Table[Index];
        }
    }
    Bitmap.SetSize(H.Width, H.Height);
    for (int Y = 0; Y < H.Height; ++Y)
        std::copy_n(Pixels.data() + std::size_t(Y) * H.Width, H.Width, Bitmap.ScanLine(Y));
}

// No language is given, so Find's preference for the neutral entry applies. A missing entry or a
// bad bitmap throws before Bitmap changes.
void LoadBitmapResource(TBitmap& Bitmap, const TModule& Module, const TResId& Name) {
    const TResourceEntry& E = LoadResource(Module, RT_BITMAP, Name);
    DecodeDib(Bitmap, E.Data, Module.Path() + ": bitmap " + Name.ToString());
}

// Strings.

std::string Utf16ToUtf8(std::u16string_view Text) {
    // Surrogate pairs are joined into one code point, and a surrogate without its partner becomes
    // U+FFFD, so conversion doesn't fail. The reserved size is exact for ASCII text and only a
    // start for other text.
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        std::uint32_t C = Text[I];
        if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
            Text[I + 1] <= 0xDFFF) {
            C = 0x10000 + ((C - 0xD800) << 10) + (std::uint32_t(Text[I + 1]) - 0xDC00);
            ++I;
        } else if (C >= 0xD800 && C <= 0xDFFF) {
            C = 0xFFFD; // a lone surrogate
        }
        StreamUtil::AppendUtf8(Out, C);
    }
    return Out;
}

// Decodes without failing: a stray byte, a sequence cut off by the end, a surrogate or a value
// above 0x10FFFF yields U+FFFD in the result.
std::u16string Utf8ToUtf16(std::string_view Text) {
    std::u16string Out;
    Out.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size();) {
        auto B = static_cast<unsigned char>(Text[I]);
        std::uint32_t C = 0xFFFD;
        // The high bits of the first byte give the length of the sequence. Zero marks a byte that
        // can't start one, such as a continuation byte.
        std::size_t Len = B < 0x80         ? 1
                          : (B >> 5) == 6  ? 2
                          : (B >> 4) == 14 ? 3
                          : (B >> 3) == 30 ? 4
                                           : 0;
        // Testing the length against the end here lets the loop below read Text[I + K] without a
        // check of its own.
        if (Len == 0 || I + Len > Text.size()) {
            ++I;
        } else {
            // Keeps the payload bits of the first byte; each further byte adds six. E2 82 AC goes
            // 0x2, 0x82, 0x20AC.
            C = Len == 1 ? B : Len == 2 ? (B & 0x1F) : Len == 3 ? (B & 0x0F) : (B & 0x07);
            bool Ok = true;
            for (std::size_t K = 1; K < Len; ++K) {
                auto N = static_cast<unsigned char>(Text[I + K]);
                Ok = Ok && (N & 0xC0) == 0x80;
                C = (C << 6) | (N & 0x3F);
            }
            if (!Ok || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
                C = 0xFFFD;
            // After a wrong continuation byte only the first byte is skipped, so a good character
            // inside the broken sequence is still found. A well-formed sequence with a forbidden
            // value is skipped whole and leaves one U+FFFD.
            I += Ok ? Len : 1;
        }
        // Values beyond 16 bits are split into a surrogate pair: 0x1F600 - 0x10000 = 0xF600 gives
        // D83D and DE00.
        if (C >= 0x10000) {
            C -= 0x10000;
            Out.push_back(char16_t(0xD800 + (C >> 10)));
            Out.push_back(char16_t(0xDC00 + (C & 0x3FF)));
        } else {
            Out.push_back(char16_t(C));
        }
    }
    return Out;
}

// Stops at the first zero word and ignores what follows it. A single byte left over counts as a
// missing terminator, and so does empty data.
std::string ReadUtf16String(std::span<const std::uint8_t> Data, const std::string& Source) {
    TByteReader R(Data, Source);
    std::u16string Text;
    for (;;) {
        if (R.Remaining() < 2)
            R.Fail("UTF-16 string without a terminator");
        std::uint16_t C = R.U16("string");
        if (C == 0)
            break;
        Text.push_back(char16_t(C));
    }
    return Utf16ToUtf8(Text);
}

// The caller chooses the type, and the entry's data must be one zero-terminated UTF-16 string.
std::string LoadStringResource(const TModule& Module, const TResId& Type, const TResId& Name) {
    const TResourceEntry& E = LoadResource(Module, Type, Name);
    return ReadUtf16String(E.Data, Module.Path() + ": " + Name.ToString());
}

// Version blocks.

namespace {

// One node of a version block: WORD length, WORD value length, WORD type (1 text, 0 binary),
// the key, padding, the value, padding, the children up to the length.
struct TVersionNode {
    // The positions in a node are offsets into the reader's whole data, not into the parent, so a
    // node stays usable after the reader has moved on.
    std::size_t Start = 0;
    std::size_t End = 0;
    // As stored: characters for a text node, bytes for a binary one. ValueBytes below has the
    // length in bytes in both cases.
    std::uint16_t ValueLength = 0;
    std::uint16_t Type = 0;
    std::u16string Key;
    std::size_t ValueStart = 0;
    std::size_t ValueBytes = 0;
    std::size_t ChildrenStart = 0;
};

// Reads the node at the reader's position and checks that it ends by Limit, the parent's end. The
// position must not be past Limit. The reader is left behind the value, so callers seek before
// reading on.
TVersionNode ReadVersionNode(TByteReader& R, std::size_t Limit) {
    TVersionNode N;
    N.Start = R.Pos();
    if (Limit - N.Start < 6)
        R.Fail("truncated version node: needs 6 bytes, " + std::to_string(Limit - N.Start) +
               " left");
    std::uint16_t Length = R.U16("version node");
    N.ValueLength = R.U16("version node");
    N.Type = R.U16("version node");
    // The minimum of 6 also guarantees that a walk over siblings moves forward with each node.
    if (Length < 6 || Length > Limit - N.Start)
        R.FailAt(N.Start, "version node length " + std::to_string(Length) + " out of range (" +
                              std::to_string(Limit - N.Start) + " bytes left)");
    N.End = N.Start + Length;
    for (;;) {
        if (N.End - R.Pos() < 2)
            R.Fail("version node key without a terminator");
        std::uint16_t C = R.U16("version node key");
        if (C == 0)
            break;
        N.Key.push_back(char16_t(C));
    }
    R.AlignTo4();
    // Without this test the subtraction in the value check below would wrap when the padding goes
    // past the node's end.
    if (R.Pos() > N.End)
        R.FailAt(N.Start, "version node of " + std::to_string(Length) + " bytes ends in its key");
    N.ValueStart = R.Pos();
    // A text value of length 5 takes 10 bytes, a binary one 5.
    N.ValueBytes = N.Type == 1 ? std::size_t(N.ValueLength) * 2 : N.ValueLength;
    if (N.ValueBytes > N.End - N.ValueStart)
        R.FailAt(N.Start, "value of version node " + Utf16ToUtf8(N.Key) + " (" +
                              std::to_string(N.ValueBytes) + " bytes) runs past the node");
    R.Seek(N.ValueStart + N.ValueBytes);
    R.AlignTo4();
    // A node's length may leave out the padding after its value. With a value ending at 62,
    // alignment gives 64, and the clamp brings it back to the node's end: no children.
    N.ChildrenStart = std::min(R.Pos(), N.End);
    return N;
}

// Calls F for each direct child, in stored order. F may move the reader, for instance by walking
// the child's own children, so the position is set again from Child.End after each call.
template <class Each> void ForEachChild(TByteReader& R, const TVersionNode& Parent, Each F) {
    R.Seek(Parent.ChildrenStart);
    while (R.Pos() < Parent.End) {
        TVersionNode Child = ReadVersionNode(R, Parent.End);
        F(Child);
        R.Seek(Child.End);
        R.AlignTo4();
    }
}

// Reads straight from the data and leaves the reader's position alone. The text ends at the first
// zero or at the value's end, so a missing terminator is accepted; an odd last byte is ignored.
std::string NodeText(TByteReader& R, const TVersionNode& N) {
    std::u16string Text;
    for (std::size_t P = N.ValueStart; P + 1 < N.ValueStart + N.ValueBytes; P += 2) {
        auto C = char16_t(R.Data()[P] | (R.Data()[P + 1] << 8));
        if (C == 0)
            break;
        Text.push_back(C);
    }
    return Utf16ToUtf8(Text);
}

// Has no bounds check: the caller must know that the four bytes from Offset on exist. The lowest
// byte comes first.
std::uint32_t ValueU32(TByteReader& R, std::size_t Offset) {
    auto D = R.Data();
    return std::uint32_t(D[Offset]) | (std::uint32_t(D[Offset + 1]) << 8) |
           (std::uint32_t(D[Offset + 2]) << 16) | (std::uint32_t(D[Offset + 3]) << 24);
}

} // namespace

// The name must match exactly, case included. Of duplicate names the first one wins, and null
// means there is none.
const std::string* TVersionInfo::TStringTable::Value(std::string_view Name) const {
    for (const auto& V : Values)
        if (V.first == Name)
            return &V.second;
    return nullptr;
}

std::string TVersionInfo::Format(const std::uint16_t (&Version)[4]) {
    return std::to_string(Version[0]) + "." + std::to_string(Version[1]) + "." +
           std::to_string(Version[2]) + "." + std::to_string(Version[3]);
}

// Walks the tree with one shared reader. The depth is fixed by the nested calls below, down to the
// single strings, so input nested deeper than that doesn't cause deeper recursion.
TVersionInfo ParseVersionInfo(std::span<const std::uint8_t> Data, const std::string& Source) {
    TByteReader R(Data, Source);
    TVersionInfo V;
    TVersionNode Root = ReadVersionNode(R, Data.size());
    if (Root.Key != u"VS_VERSION_INFO")
        R.FailAt(0, "not a version block: the root is '" + Utf16ToUtf8(Root.Key) + "'");
    // A root without a value is accepted, and the version numbers and flags then keep their
    // initial values.
    if (Root.ValueBytes != 0) {
        if (Root.ValueBytes < ResFormat::VsFixedFileInfoSize)
            R.FailAt(Root.ValueStart, "fixed file information of " +
                                          std::to_string(Root.ValueBytes) + " bytes (52 expected)");
        std::size_t P = Root.ValueStart;
        if (ValueU32(R, P) != ResFormat::VsFixedFileInfoSignature)
            R.FailAt(P, "fixed file information without its signature 0xFEEF04BD");
        // Each double word holds two parts, the higher one first: 0x00010002 and 0x0003002D give
        // 1.2.3.45.
        auto Split = [](std::uint32_t Ms, std::uint32_t Ls, std::uint16_t(&Out)[4]) {
            Out[0] = std::uint16_t(Ms >> 16);
            Out[1] = std::uint16_t(Ms);
            Out[2] = std::uint16_t(Ls >> 16);
            Out[3] = std::uint16_t(Ls);
        };
        // The size check above covers these fixed offsets, the last of which ends at byte 44. The
        // double word at offset 4 is not read.
        Split(ValueU32(R, P + 8), ValueU32(R, P + 12), V.FileVersion);
        Split(ValueU32(R, P + 16), ValueU32(R, P + 20), V.ProductVersion);
        V.FileFlagsMask = ValueU32(R, P + 24);
        V.FileFlags = ValueU32(R, P + 28);
        V.FileOS = ValueU32(R, P + 32);
        V.FileType = ValueU32(R, P + 36);
        V.FileSubtype = ValueU32(R, P + 40);
    }
    // Children with other keys are passed over without an error.
    ForEachChild(R, Root, [&](const TVersionNode& Child) {
        if (Child.Key == u"StringFileInfo") {
            ForEachChild(R, Child, [&](const TVersionNode& Table) {
                TVersionInfo::TStringTable T;
                T.Key = Utf16ToUtf8(Table.Key);
                ForEachChild(R, Table, [&](const TVersionNode& S) {
                    T.Values.emplace_back(Utf16ToUtf8(S.Key), NodeText(R, S));
                });
                V.StringTables.push_back(std::move(T));
            });
        } else if (Child.Key == u"VarFileInfo") {
            ForEachChild(R, Child, [&](const TVersionNode& Var) {
                if (Var.Key != u"Translation")
                    return;
                // Each pair is a language and a code page: the bytes 09 04 B0 04 read as
                // 0x04B00409 and give 0x0409 and 0x04B0. A rest of less than four bytes is
                // ignored.
                for (std::size_t P = Var.ValueStart; P + 4 <= Var.ValueStart + Var.ValueBytes;
                     P += 4) {
                    std::uint32_t Pair = ValueU32(R, P);
                    V.Translations.emplace_back(std::uint16_t(Pair), std::uint16_t(Pair >> 16));
                }
            });
        }
    });
    return V;
}

// The version block is looked up under ordinal 1; if the module has none, LoadResource throws.
TVersionInfo LoadVersionInfo(const TModule& Module) {
    const TResourceEntry& E = LoadResource(Module, RT_VERSION, std::uint16_t(1));
    return ParseVersionInfo(E.Data, Module.Path() + ": version block");
}

} // namespace Rtl
