#pragma once
// Little-endian values in byte buffers, as the file formats the runtime reads and writes store
// them (bitmaps, resources, binary forms), and the one big-endian form text files may carry
// (UTF-16BE). Header only: the resource compiler uses it without the runtime.
// The caller checks the bounds; these read and write exactly the bytes named.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Rtl {

inline std::uint16_t LoadLE16(const std::uint8_t* P) {
    return std::uint16_t(P[0] | (P[1] << 8));
}

inline std::uint32_t LoadLE32(const std::uint8_t* P) {
    return std::uint32_t(P[0]) | (std::uint32_t(P[1]) << 8) | (std::uint32_t(P[2]) << 16) |
           (std::uint32_t(P[3]) << 24);
}

// The low N bytes (N at most 8) of a little-endian value.
inline std::uint64_t LoadLE(const std::uint8_t* P, std::size_t N) {
    std::uint64_t V = 0;
    for (std::size_t I = 0; I < N; ++I)
        V |= std::uint64_t(P[I]) << (8 * I);
    return V;
}

inline std::uint16_t LoadBE16(const std::uint8_t* P) {
    return std::uint16_t((P[0] << 8) | P[1]);
}

inline void StoreLE16(std::uint8_t* P, std::uint16_t V) {
    P[0] = std::uint8_t(V);
    P[1] = std::uint8_t(V >> 8);
}

inline void StoreLE32(std::uint8_t* P, std::uint32_t V) {
    for (int I = 0; I < 4; ++I)
        P[I] = std::uint8_t(V >> (8 * I));
}

// The low N bytes (N at most 8) of V, little-endian, at the end of Out.
inline void AppendLE(std::vector<std::uint8_t>& Out, std::uint64_t V, std::size_t N) {
    for (std::size_t I = 0; I < N; ++I)
        Out.push_back(std::uint8_t(V >> (8 * I)));
}

inline void AppendLE16(std::vector<std::uint8_t>& Out, std::uint16_t V) {
    AppendLE(Out, V, 2);
}

inline void AppendLE32(std::vector<std::uint8_t>& Out, std::uint32_t V) {
    AppendLE(Out, V, 4);
}

} // namespace Rtl
