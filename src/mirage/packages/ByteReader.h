#pragma once
// Inside the runtime only: a cursor over bytes that checks every read against the end and
// raises EResourceError ("SOURCE: offset N: WHAT") instead of reading past it.

#include <mirage/base/ByteOrder.h>
#include <mirage/base/Exceptions.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace Rtl {

class TByteReader {
public:
    TByteReader(std::span<const std::uint8_t> Data, std::string Source)
        : FData(Data), FSource(std::move(Source)) {}

    std::size_t Pos() const { return FPos; }
    std::size_t Size() const { return FData.size(); }
    std::size_t Remaining() const { return FData.size() - FPos; }
    bool AtEnd() const { return FPos >= FData.size(); }
    std::span<const std::uint8_t> Data() const { return FData; }

    [[noreturn]] void Fail(const std::string& What) const { FailAt(FPos, What); }
    [[noreturn]] void FailAt(std::size_t Offset, const std::string& What) const {
        throw EResourceError(FSource + ": offset " + std::to_string(Offset) + ": " + What);
    }
    void Need(std::size_t N, const char* What) const {
        if (N > Remaining())
            Fail(std::string("truncated ") + What + ": needs " + std::to_string(N) + " bytes, " +
                 std::to_string(Remaining()) + " left");
    }
    std::uint8_t U8(const char* What) {
        Need(1, What);
        return FData[FPos++];
    }
    std::uint16_t U16(const char* What) {
        Need(2, What);
        auto V = LoadLE16(FData.data() + FPos);
        FPos += 2;
        return V;
    }
    std::uint32_t U32(const char* What) {
        Need(4, What);
        std::uint32_t V = LoadLE32(FData.data() + FPos);
        FPos += 4;
        return V;
    }
    std::int32_t I32(const char* What) { return static_cast<std::int32_t>(U32(What)); }
    std::span<const std::uint8_t> Bytes(std::size_t N, const char* What) {
        Need(N, What);
        auto S = FData.subspan(FPos, N);
        FPos += N;
        return S;
    }
    void Skip(std::size_t N, const char* What) { Bytes(N, What); }
    void Seek(std::size_t Offset) {
        if (Offset > FData.size())
            FailAt(Offset, "offset past the end (" + std::to_string(FData.size()) + " bytes)");
        FPos = Offset;
    }
    // To the next multiple of four from the start; the end of the data also ends the padding.
    void AlignTo4() { FPos = std::min(FData.size(), (FPos + 3) & ~std::size_t(3)); }

private:
    std::span<const std::uint8_t> FData;
    std::string FSource;
    std::size_t FPos = 0;
};

} // namespace Rtl
