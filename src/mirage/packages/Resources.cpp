/*
 * Turns the resource bytes held by a module into entries and decodes them into bitmaps, strings
 * and version data. A request runs from a Load function through FindResource to ModuleResources,
 * which parses the module's bytes on first use and keeps the result in the module, so later
 * lookups only search the parsed list. Entries are views into those bytes, not copies, and the
 * bytes must stay in place while an entry is in use. Parsing moves one cursor forward, and sizes
 * read from the input are compared with the space left before they are used, because the later
 * unsigned subtractions rely on that.
 */
#include <mirage/packages/Resources.h>

#include <mirage/base/ByteOrder.h>
#include <mirage/base/Unicode.h>
#include <mirage/graphics/Bmp.h>
#include <mirage/packages/ByteReader.h>
#include <mirage/packages/ModuleAccess.h>
#include <mirage/packages/Modules.h>

#include <cstdio>
#include <limits>

namespace Rtl {

namespace {

// Only a to z change: 'q' becomes 'Q', while Cyrillic or accented letters keep their case and so
// must match exactly.
char16_t FoldAscii(char16_t C) {
    return (C >= u'a' && C <= u'z') ? char16_t(C - u'a' + u'A') : C;
}

// A type or name in an entry's header: an ordinal or a zero-terminated UTF-16 string, which
// must end before the header does.
TResId ReadId(TByteReader& R, std::size_t HeaderEnd, const char* What) {
    // The caller passes a cursor at or before HeaderEnd, so the subtraction cannot wrap. Each read
    // below is preceded by the same test, which keeps that true and stops an unterminated string
    // from running on into the entry's data.
    if (HeaderEnd - R.Pos() < 2)
        R.Fail(std::string("the entry's header ends inside its ") + What);
    std::uint16_t First = R.U16(What);
    // A first word of 0xFFFF marks an ordinal, with the id in the next word. Any other value is
    // already the first character of a string, which is why the loop below starts from First
    // instead of reading again.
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
    // Reached when the very first word is zero.
    if (Name.empty())
        R.Fail(std::string("the entry's ") + What + " is an empty string");
    return TResId::FromUtf16(std::move(Name));
}

// Digits is a minimum width padded with zeros: 0x419 with 4 digits gives "0419". A 32-bit value
// needs at most 8 digits, so the buffer has room to spare for such widths.
std::string Hex(std::uint32_t V, int Digits) {
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "%0*X", Digits, V);
    return Buf;
}

} // namespace

// TResId.

TResId::TResId(std::string_view Name)
    : FIsOrdinal(false), FName(Utf8ToUtf16(Name, TLoneSurrogate::Replace, TUtf8Check::ShapeOnly)) {}

// Keeps the UTF-16 units exactly as given, so a lone surrogate from a file still takes part in
// comparisons and is replaced only when ToString converts it.
TResId TResId::FromUtf16(std::u16string Name) {
    TResId R;
    R.FIsOrdinal = false;
    R.FName = std::move(Name);
    return R;
}

// Meant for messages rather than as a key: a string name "#10" prints the same as the ordinal 10,
// though the two compare unequal.
std::string TResId::ToString() const {
    if (!FIsOrdinal)
        return Utf16ToUtf8(FName, TLoneSurrogate::Replace);
    std::string S = "#";
    S += std::to_string(FOrdinal);
    return S;
}

// An ordinal never equals a string, even one spelling the same number. The length test must come
// before the loop, which indexes both names by the first one's size.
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
        // The type and name of the empty entry are both ordinal 0: the words 0xFFFF and 0x0000,
        // read together as one little-endian DWORD, give 0x0000FFFF. Only these first 16 bytes are
        // checked; the other 16 are skipped by the Seek.
        std::uint32_t DataSize = R.U32("entry");
        std::uint32_t HeaderSize = R.U32("entry");
        std::uint32_t Type = R.U32("entry");
        std::uint32_t Name = R.U32("entry");
        if (DataSize != 0 || HeaderSize != ResFormat::EmptyEntrySize || Type != 0x0000FFFF ||
            Name != 0x0000FFFF)
            R.FailAt(0, "not a 32-bit resource file: the empty first entry is missing");
        R.Seek(ResFormat::EmptyEntrySize);
    }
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
        // Compared with the bytes left rather than by adding to Start, so a huge HeaderSize cannot
        // wrap. It also guarantees HeaderEnd is within Bytes, which the data size test further
        // down depends on.
        if (HeaderSize > Bytes.size() - Start)
            R.FailAt(Start, "entry header of " + std::to_string(HeaderSize) +
                                " bytes runs past the end of the file (" +
                                std::to_string(Bytes.size() - Start) + " bytes left)");
        const std::size_t HeaderEnd = Start + HeaderSize;
        TResourceEntry E;
        E.Type = ReadId(R, HeaderEnd, "type");
        E.Name = ReadId(R, HeaderEnd, "name");
        R.AlignTo4();
        // The fixed fields after the names take 4 + 2 + 2 + 4 + 4 = 16 bytes and must end exactly
        // at HeaderEnd. With two ordinals the header is 8 + 4 + 4 + 16 = 32 bytes; with an ordinal
        // type and the name "ABC" it is 8 + 4 + 8 + 16 = 36.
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
        // A view into Bytes; no data is copied.
        E.Data = Bytes.subspan(HeaderEnd, DataSize);
        R.Seek(HeaderEnd + DataSize);
        R.AlignTo4();
        F.FEntries.push_back(std::move(E));
    }
    return F;
}

// The pointer refers to an element of FEntries and is good only as long as this object keeps its
// entries. Duplicates are not rejected by Parse; the first match in file order wins.
const TResourceEntry* TResourceFile::Find(const TResId& Type, const TResId& Name,
                                          std::optional<std::uint16_t> Language) const {
    const TResourceEntry* Any = nullptr;
    for (const TResourceEntry& E : FEntries) {
        if (!(E.Type == Type) || !(E.Name == Name))
            continue;
        if (Language) {
            if (E.Language == *Language)
                return &E;
            // A requested language has no fallback: other languages are passed over and the result
            // stays nullptr.
            continue;
        }
        if (E.Language == LANG_NEUTRAL)
            return &E;
        // Remembers the first match but goes on searching, as a neutral entry may follow: with
        // languages 0x0419 then 0x0000, the second is returned.
        if (!Any)
            Any = &E;
    }
    return Any;
}

// Modules.

const TResourceFile& ModuleResources(const TModule& Module) {
    // A reference to the slot in the module, so the assignment below fills the cache even though
    // Module is const. If Parse throws, nothing is assigned and the next call parses again.
    auto& Cache = TModuleAccess::ResourceFile(Module);
    if (!Cache) {
        std::string Source = Module.Path().empty() ? "<module>" : Module.Path();
        if (Module.ResourceBytes().empty())
            throw EResourceError(Source + ": the module has no resources");
        Cache = TResourceFile::Parse(Module.ResourceBytes(), Source);
    }
    return *Cache;
}

const TResourceEntry* FindResource(const TModule& Module, const TResId& Type, const TResId& Name,
                                   std::optional<std::uint16_t> Language) {
    // Must precede ModuleResources, which raises when there are no resources. Malformed resources
    // still raise from here; only absence gives nullptr.
    if (Module.ResourceBytes().empty())
        return nullptr;
    return ModuleResources(Module).Find(Type, Name, Language);
}

// The reference points into the module's cached file, so it must not be kept longer than the
// module.
const TResourceEntry& LoadResource(const TModule& Module, const TResId& Type, const TResId& Name,
                                   std::optional<std::uint16_t> Language) {
    if (const TResourceEntry* E = FindResource(Module, Type, Name, Language))
        return *E;
    std::string Where = Module.Name().empty() ? Module.Path() : Module.Name();
    throw EResourceError("resource " + Name.ToString() + " of type " + Type.ToString() +
                         (Language ? " and language " + Hex(*Language, 4) : std::string()) +
                         " not found in " + Where);
}

// Bitmaps.

void LoadBitmapResource(TBitmap& Bitmap, const TModule& Module, const TResId& Name) {
    const TResourceEntry& E = LoadResource(Module, RT_BITMAP, Name);
    DecodeDib(Bitmap, E.Data, Module.Path() + ": bitmap " + Name.ToString());
}

// Strings.

std::string ReadUtf16String(std::span<const std::uint8_t> Data, const std::string& Source) {
    // Text ends at the first zero unit and bytes after it are ignored. Empty input, or a single
    // odd byte left at the end, counts as a missing terminator.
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
    return Utf16ToUtf8(Text, TLoneSurrogate::Replace);
}

// The result is a converted copy, so unlike the entry it does not depend on the module's bytes.
std::string LoadStringResource(const TModule& Module, const TResId& Type, const TResId& Name) {
    const TResourceEntry& E = LoadResource(Module, Type, Name);
    return ReadUtf16String(E.Data, Module.Path() + ": " + Name.ToString());
}

// Version blocks.

namespace {

// One node of a version block: WORD length, WORD value length, WORD type (1 text, 0 binary),
// the key, padding, the value, padding, the children up to the length.
struct TVersionNode {
    // Positions in this struct are offsets from the start of the reader's data, not from the node.
    std::size_t Start = 0;
    std::size_t End = 0;
    // As stored: UTF-16 units for text, bytes for binary. ValueBytes holds the size in bytes for
    // both.
    std::uint16_t ValueLength = 0;
    std::uint16_t Type = 0;
    std::u16string Key;
    std::size_t ValueStart = 0;
    std::size_t ValueBytes = 0;
    std::size_t ChildrenStart = 0;
};

// Expects the cursor on the node's first byte, at or before Limit, the end of the enclosing node.
// Leaves it after the value; ForEachChild does its own seeking, so callers need not restore it.
TVersionNode ReadVersionNode(TByteReader& R, std::size_t Limit) {
    TVersionNode N;
    N.Start = R.Pos();
    if (Limit - N.Start < 6)
        R.Fail("truncated version node: needs 6 bytes, " + std::to_string(Limit - N.Start) +
               " left");
    std::uint16_t Length = R.U16("version node");
    N.ValueLength = R.U16("version node");
    N.Type = R.U16("version node");
    // At least 6 covers the three words just read, and makes ForEachChild advance on every round.
    // The upper bound keeps a child inside its parent.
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
    // Alignment can carry the cursor past End, and the value test below subtracts ValueStart from
    // End, so this has to be ruled out first.
    if (R.Pos() > N.End)
        R.FailAt(N.Start, "version node of " + std::to_string(Length) + " bytes ends in its key");
    N.ValueStart = R.Pos();
    // A text node with length 8 occupies 16 bytes; a binary one with length 52 occupies 52.
    N.ValueBytes = N.Type == 1 ? std::size_t(N.ValueLength) * 2 : N.ValueLength;
    if (N.ValueBytes > N.End - N.ValueStart)
        R.FailAt(N.Start, "value of version node " + Utf16ToUtf8(N.Key, TLoneSurrogate::Replace) +
                              " (" + std::to_string(N.ValueBytes) + " bytes) runs past the node");
    R.Seek(N.ValueStart + N.ValueBytes);
    R.AlignTo4();
    // Padding after the last value may reach beyond the node. Clamping to End makes such a node
    // simply have no children.
    N.ChildrenStart = std::min(R.Pos(), N.End);
    return N;
}

// Calls F for each direct child in order. F may move the cursor, for instance by walking the
// child's own children, so the loop seeks to Child.End afterwards instead of trusting the
// position.
template <class Each> void ForEachChild(TByteReader& R, const TVersionNode& Parent, Each F) {
    R.Seek(Parent.ChildrenStart);
    while (R.Pos() < Parent.End) {
        TVersionNode Child = ReadVersionNode(R, Parent.End);
        F(Child);
        R.Seek(Child.End);
        R.AlignTo4();
    }
}

std::string NodeText(TByteReader& R, const TVersionNode& N) {
    std::u16string Text;
    // Stops at the first zero unit or at the end of the value, so a terminator is optional. P + 1
    // in the test drops a last odd byte, and an empty value gives an empty string.
    for (std::size_t P = N.ValueStart; P + 1 < N.ValueStart + N.ValueBytes; P += 2) {
        auto C = char16_t(LoadLE16(R.Data().data() + P));
        if (C == 0)
            break;
        Text.push_back(C);
    }
    return Utf16ToUtf8(Text, TLoneSurrogate::Replace);
}

// Makes no bounds check of its own: the caller must already know that four bytes at Offset lie
// inside the data.
std::uint32_t ValueU32(TByteReader& R, std::size_t Offset) {
    return LoadLE32(R.Data().data() + Offset);
}

} // namespace

// Unlike resource names, these match exactly, case included. With duplicate names the first is
// returned, and the pointer holds only until Values changes.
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

TVersionInfo ParseVersionInfo(std::span<const std::uint8_t> Data, const std::string& Source) {
    TByteReader R(Data, Source);
    TVersionInfo V;
    TVersionNode Root = ReadVersionNode(R, Data.size());
    if (Root.Key != u"VS_VERSION_INFO")
        R.FailAt(0, "not a version block: the root is '" +
                        Utf16ToUtf8(Root.Key, TLoneSurrogate::Replace) + "'");
    // The fixed part is optional: without it the version numbers and flags keep their zero
    // defaults. A longer one is accepted and its tail ignored; 52 bytes are enough for the reads
    // below, which end at P + 44.
    if (Root.ValueBytes != 0) {
        if (Root.ValueBytes < ResFormat::VsFixedFileInfoSize)
            R.FailAt(Root.ValueStart, "fixed file information of " +
                                          std::to_string(Root.ValueBytes) + " bytes (52 expected)");
        std::size_t P = Root.ValueStart;
        if (ValueU32(R, P) != ResFormat::VsFixedFileInfoSignature)
            R.FailAt(P, "fixed file information without its signature 0xFEEF04BD");
        // Each DWORD carries two version parts, high word first: Ms 0x00010001 and Ls 0x00000001
        // give 1, 1, 0, 1.
        auto Split = [](std::uint32_t Ms, std::uint32_t Ls, std::uint16_t(&Out)[4]) {
            Out[0] = std::uint16_t(Ms >> 16);
            Out[1] = std::uint16_t(Ms);
            Out[2] = std::uint16_t(Ls >> 16);
            Out[3] = std::uint16_t(Ls);
        };
        Split(ValueU32(R, P + 8), ValueU32(R, P + 12), V.FileVersion);
        Split(ValueU32(R, P + 16), ValueU32(R, P + 20), V.ProductVersion);
        V.FileFlagsMask = ValueU32(R, P + 24);
        V.FileFlags = ValueU32(R, P + 28);
        V.FileOS = ValueU32(R, P + 32);
        V.FileType = ValueU32(R, P + 36);
        V.FileSubtype = ValueU32(R, P + 40);
    }
    // StringFileInfo nests two levels deeper, tables and then name and value pairs, while
    // VarFileInfo has one level of variables. Children with other keys are skipped, and either
    // block may be missing or come first.
    ForEachChild(R, Root, [&](const TVersionNode& Child) {
        if (Child.Key == u"StringFileInfo") {
            ForEachChild(R, Child, [&](const TVersionNode& Table) {
                TVersionInfo::TStringTable T;
                T.Key = Utf16ToUtf8(Table.Key, TLoneSurrogate::Replace);
                ForEachChild(R, Table, [&](const TVersionNode& S) {
                    T.Values.emplace_back(Utf16ToUtf8(S.Key, TLoneSurrogate::Replace),
                                          NodeText(R, S));
                });
                V.StringTables.push_back(std::move(T));
            });
        } else if (Child.Key == u"VarFileInfo") {
            ForEachChild(R, Child, [&](const TVersionNode& Var) {
                if (Var.Key != u"Translation")
                    return;
                // The value is an array of DWORDs, language in the low word and code page in the
                // high one: 0x04E30419 gives 0x0419 and 0x04E3. Fewer than four bytes left over
                // are ignored.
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

TVersionInfo LoadVersionInfo(const TModule& Module) {
    // No language is passed, so a neutral version block is preferred and otherwise the first one
    // found is used.
    const TResourceEntry& E = LoadResource(Module, RT_VERSION, std::uint16_t(1));
    return ParseVersionInfo(E.Data, Module.Path() + ": version block");
}

} // namespace Rtl
