/*
 * Turns the raw bytes of a package's two resources into structs. Each parser walks its bytes once,
 * front to back, through a TByteReader and accepts them only when they are used up exactly. Names
 * and counts go through shared helpers that refuse bad values as they are read, so a caller gets
 * either a complete struct or an exception.
 */
#include <mirage/packages/PackageInfo.h>

#include <mirage/base/TypInfo.h>
#include <mirage/packages/ByteReader.h>

namespace Rtl {

namespace {

std::string ReadName(TByteReader& R, const char* What) {
    // Kept so that a bad name is reported at its length byte; by the time the characters are
    // checked, the reader already stands past them.
    const std::size_t At = R.Pos();
    std::uint8_t Length = R.U8(What);
    if (Length == 0)
        R.FailAt(At, std::string("empty ") + What);
    auto Bytes = R.Bytes(Length, What);
    std::string Name(Bytes.begin(), Bytes.end());
    for (char C : Name)
        if (static_cast<unsigned char>(C) < 0x20 || static_cast<unsigned char>(C) > 0x7E)
            R.FailAt(At, std::string(What) + " with a byte that is not printable ASCII");
    return Name;
}

// A count of entries that each take at least MinBytes: a count that cannot fit is malformed
// before anything is allocated for it.
std::uint32_t ReadCount(TByteReader& R, std::size_t MinBytes, const char* What) {
    const std::size_t At = R.Pos();
    std::uint32_t Count = R.U32(What);
    // Dividing avoids the overflow that Count * MinBytes could have. With 10 bytes left and
    // MinBytes 3, a count of 3 passes and 4 is refused.
    if (std::size_t(Count) > R.Remaining() / MinBytes)
        R.FailAt(At, std::to_string(Count) + " " + What + " cannot fit in the " +
                         std::to_string(R.Remaining()) + " bytes left");
    return Count;
}

} // namespace

std::string TPackageInfo::MainUnit() const {
    for (const auto& U : Contains)
        if (U.Flags & ufMainUnit)
            return U.Name;
    return {};
}

bool TPackageInfo::ContainsUnit(std::string_view Name) const {
    for (const auto& U : Contains)
        if (SameText(U.Name, Name))
            return true;
    return false;
}

TPackageInfo ParsePackageInfo(std::span<const std::uint8_t> Data, const std::string& Source) {
    TByteReader R(Data, Source);
    TPackageInfo Info;
    Info.Flags = R.U32("package flags");
    // The smallest name takes 2 bytes, its length and one character; a contained unit below takes
    // 3, having a flags byte in front.
    std::uint32_t Requires = ReadCount(R, 2, "required packages");
    for (std::uint32_t I = 0; I < Requires; ++I)
        Info.Requires.push_back(ReadName(R, "required package name"));
    std::uint32_t Contains = ReadCount(R, 3, "contained units");
    for (std::uint32_t I = 0; I < Contains; ++I) {
        TPackageUnitInfo U;
        U.Flags = R.U8("unit flags");
        U.Name = ReadName(R, "unit name");
        Info.Contains.push_back(std::move(U));
    }
    if (!R.AtEnd())
        R.Fail(std::to_string(R.Remaining()) + " bytes after the contained units");
    // Exactly one main unit is required, so MainUnit() on a parsed result is never empty.
    int MainUnits = 0;
    for (const auto& U : Info.Contains)
        MainUnits += (U.Flags & ufMainUnit) ? 1 : 0;
    if (MainUnits != 1)
        R.FailAt(0, std::to_string(MainUnits) + " main units (one names the package)");
    return Info;
}

TPackageOptions ParsePackageOptions(std::span<const std::uint8_t> Data, const std::string& Source) {
    TByteReader R(Data, Source);
    TPackageOptions O;
    O.PackageFlags = R.U32("package flags");
    O.OptionFlags = R.U32("option flags");
    // Unlike a name, the description may be empty and may hold any byte values; its one-byte
    // length limits it to 255.
    std::uint8_t Length = R.U8("description");
    auto Bytes = R.Bytes(Length, "description");
    O.Description.assign(Bytes.begin(), Bytes.end());
    if (!R.AtEnd())
        R.Fail(std::to_string(R.Remaining()) + " bytes after the description");
    return O;
}

} // namespace Rtl
