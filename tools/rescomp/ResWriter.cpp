/*
 * Turns resources into bytes by appending little-endian fields to growing vectors. The package and
 * version functions produce the data of one resource; the caller puts it into a TResource, and
 * WriteResFile strings the resources together with headers and padding. Sizes known only once the
 * content is complete are first written as zero, then patched in place.
 */
#include "ResWriter.h"

#include <mirage/base/ByteOrder.h>
#include <mirage/packages/ResFormat.h>

#include <stdexcept>

namespace Rescomp {

namespace RF = Rtl::ResFormat;

void PutU8(TBytes& B, std::uint8_t V) {
    B.push_back(V);
}

void PutU16(TBytes& B, std::uint16_t V) {
    Rtl::AppendLE16(B, V);
}

void PutU32(TBytes& B, std::uint32_t V) {
    Rtl::AppendLE32(B, V);
}

// Without the cast, a byte such as 0xC3 would be negative where char is signed and slip past the
// test. Characters before a refused one are already in B when this throws.
void PutUtf16Z(TBytes& B, const std::string& Text) {
    for (char C : Text) {
        if (static_cast<unsigned char>(C) >= 0x80)
            throw std::runtime_error("only ASCII text is written as UTF-16: '" + Text + "'");
        PutU16(B, std::uint16_t(static_cast<unsigned char>(C)));
    }
    PutU16(B, 0);
}

// Alignment is counted from the start of B, so B itself must end up on a 4-byte boundary in
// whatever holds it.
void PadTo4(TBytes& B) {
    while (B.size() % 4)
        B.push_back(0);
}

namespace {

// The leading 0xFFFF tells an ordinal from a name; a name can't begin with it, since PutUtf16Z
// accepts only ASCII.
void PutId(TBytes& B, const TId& Id) {
    if (Id.IsOrdinal) {
        PutU16(B, 0xFFFF);
        PutU16(B, Id.Ordinal);
    } else {
        PutUtf16Z(B, Id.Name);
    }
}

// One length byte and no terminator: "mirrtl" takes 7 bytes, the first being 6.
void PutShortString(TBytes& B, const std::string& S) {
    if (S.empty() || S.size() > 255)
        throw std::runtime_error("a name of 1 to 255 bytes is needed: '" + S + "'");
    PutU8(B, std::uint8_t(S.size()));
    B.insert(B.end(), S.begin(), S.end());
}

// A node of a version block: header, key, padding, value, padding, children, its length
// patched in at the end (without the padding after it).
TBytes VersionNode(const std::string& Key, std::uint16_t Type, const TBytes& Value,
                   std::uint16_t ValueLength, const std::vector<TBytes>& Children) {
    TBytes B;
    PutU16(B, 0);
    PutU16(B, ValueLength);
    PutU16(B, Type);
    PutUtf16Z(B, Key);
    PadTo4(B);
    B.insert(B.end(), Value.begin(), Value.end());
    for (const TBytes& C : Children) {
        // Padding goes before a child, not after it, so the last child leaves none to be counted
        // in the parent's length.
        PadTo4(B);
        B.insert(B.end(), C.begin(), C.end());
    }
    if (B.size() > 0xFFFF)
        throw std::runtime_error("version node " + Key + " is longer than 65535 bytes");
    // Key "Comments" with an empty value: 6 bytes of header and 18 of key make 24, the value's
    // terminator makes 26, and 26 is stored although a sibling would start at 28.
    Rtl::StoreLE16(B.data(), std::uint16_t(B.size()));
    return B;
}

TBytes StringNode(const std::string& Key, const std::string& Value) {
    TBytes V;
    PutUtf16Z(V, Value);
    // A text value is measured in 16-bit units including its terminator, a binary one in bytes. A
    // count too big for 16 bits can't get through, as VersionNode then refuses the node.
    return VersionNode(Key, 1, V, std::uint16_t(V.size() / 2), {});
}

} // namespace

TBytes WriteResFile(const std::vector<TResource>& Resources) {
    TBytes B;
    // The empty entry that marks a 32-bit resource file.
    PutU32(B, 0);
    PutU32(B, RF::EmptyEntrySize);
    PutId(B, TId::Of(0));
    PutId(B, TId::Of(0));
    for (int I = 0; I < 4; ++I)
        PutU32(B, 0);
    for (const TResource& R : Resources) {
        TBytes H;
        // The size excludes the padding that follows the data.
        PutU32(H, std::uint32_t(R.Data.size()));
        PutU32(H, 0); // header size, patched below
        PutId(H, R.Type);
        PutId(H, R.Name);
        // Names vary in length: with an ordinal type, "PACKAGEOPTIONS" ends at byte 42, so two
        // zeros bring the fixed fields to 44 and the header to 60.
        PadTo4(H);
        PutU32(H, 0); // data version
        PutU16(H, R.MemoryFlags);
        PutU16(H, R.Language);
        PutU32(H, 0); // version
        PutU32(H, 0); // characteristics
        std::uint32_t HeaderSize = std::uint32_t(H.size());
        Rtl::StoreLE32(H.data() + 4, HeaderSize);
        B.insert(B.end(), H.begin(), H.end());
        B.insert(B.end(), R.Data.begin(), R.Data.end());
        PadTo4(B);
    }
    return B;
}

TBytes WritePackageInfo(const TPackageInfoData& Info) {
    TBytes B;
    PutU32(B, Info.Flags);
    PutU32(B, std::uint32_t(Info.Requires.size()));
    for (const auto& R : Info.Requires)
        PutShortString(B, R);
    PutU32(B, std::uint32_t(Info.Contains.size()));
    for (const auto& [Flags, Name] : Info.Contains) {
        PutU8(B, Flags);
        PutShortString(B, Name);
    }
    return B;
}

TBytes WritePackageOptions(std::uint32_t PackageFlags, std::uint32_t OptionFlags,
                           const std::string& Description) {
    TBytes B;
    PutU32(B, PackageFlags);
    PutU32(B, OptionFlags);
    if (Description.size() > 255)
        throw std::runtime_error("the description is longer than 255 bytes");
    // PutShortString is not used here because it refuses an empty string, while an empty
    // description is valid and becomes a single zero byte.
    PutU8(B, std::uint8_t(Description.size()));
    B.insert(B.end(), Description.begin(), Description.end());
    return B;
}

TBytes WriteVersionInfo(const TVersionData& V) {
    TBytes Fixed;
    auto Ms = [](const std::uint16_t(&X)[4]) { return (std::uint32_t(X[0]) << 16) | X[1]; };
    auto Ls = [](const std::uint16_t(&X)[4]) { return (std::uint32_t(X[2]) << 16) | X[3]; };
    PutU32(Fixed, RF::VsFixedFileInfoSignature);
    PutU32(Fixed, RF::VsFixedFileInfoStrucVersion);
    PutU32(Fixed, Ms(V.FileVersion));
    PutU32(Fixed, Ls(V.FileVersion));
    PutU32(Fixed, Ms(V.ProductVersion));
    PutU32(Fixed, Ls(V.ProductVersion));
    PutU32(Fixed, 0x3F); // file flags mask
    PutU32(Fixed, 0);    // file flags
    PutU32(Fixed, RF::VOS_WINDOWS32);
    PutU32(Fixed, V.FileType);
    PutU32(Fixed, 0); // subtype
    PutU32(Fixed, 0); // date
    PutU32(Fixed, 0);

    std::vector<TBytes> Strings;
    for (const auto& [Key, Value] : V.Strings)
        Strings.push_back(StringNode(Key, Value));
    // The tree is built from the leaves up, since a node copies its finished children and stores
    // their total length.
    TBytes Table = VersionNode(V.TableKey, 1, {}, 0, Strings);
    TBytes StringInfo = VersionNode("StringFileInfo", 1, {}, 0, {Table});
    TBytes Translation;
    for (const auto& [Language, CodePage] : V.Translations) {
        PutU16(Translation, Language);
        PutU16(Translation, CodePage);
    }
    TBytes Var = VersionNode("Translation", 0, Translation, std::uint16_t(Translation.size()), {});
    TBytes VarInfo = VersionNode("VarFileInfo", 1, {}, 0, {Var});
    return VersionNode("VS_VERSION_INFO", 0, Fixed, std::uint16_t(Fixed.size()),
                       {StringInfo, VarInfo});
}

} // namespace Rescomp
