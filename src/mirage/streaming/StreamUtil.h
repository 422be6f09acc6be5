#pragma once
// Helpers the form-file encodings share: the 8-bit code page and positioned errors. Internal to
// the streaming code. Form files read and write unpaired UTF-16 halves as they are: UTF-8 and
// UTF-16 go through base/Unicode.h with TLoneSurrogate::Keep.

#include <mirage/base/Exceptions.h>
#include <mirage/streaming/ObjectTree.h>

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Rtl::StreamUtil {

// Windows-1252, the code page of 8-bit strings in older form files.
std::string Cp1252ToUtf8(std::string_view S);

bool IsAscii(std::string_view S);

// A positioned error: "file.dfm:12:5: <message>".
template <class E>
[[noreturn]] void Fail(std::string_view FileName, const TSourcePos& Pos, const std::string& Msg) {
    throw E(FormatSourcePos(FileName, Pos) + Msg);
}

// Memory taken from the system and given back to it when it is freed, whatever the C library's
// allocator would keep for later: the blocks of a TGrowingList.
template <class T> struct TPageAllocator {
    using value_type = T;
    TPageAllocator() = default;
    template <class U> TPageAllocator(const TPageAllocator<U>&) {}

    T* allocate(std::size_t N) {
        void* P = mmap(nullptr, N * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
        if (P == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(P);
    }
    void deallocate(T* P, std::size_t N) { munmap(P, N * sizeof(T)); }

    template <class U> bool operator==(const TPageAllocator<U>&) const { return true; }
};

// The elements of a list that a reader grows one by one (an object's properties, a list's items)
// and hands over as a vector of exactly their number. A long run is kept in blocks while it is
// read instead of one vector that doubles (a vector that grows holds its old and its new room at
// once, twice what it keeps), and each block goes back to the system as it is moved over. A
// short run (most of them) is one vector, handed over as it is.
template <class T> class TGrowingList {
public:
    static constexpr std::size_t BlockSize = 2048;

    T& Add() {
        if (FFirst.size() < BlockSize) {
            if (FFirst.capacity() == 0)
                FFirst.reserve(8);
            return FFirst.emplace_back();
        }
        if (FMore.empty() || FMore.back().size() == BlockSize)
            FMore.emplace_back().reserve(BlockSize);
        return FMore.back().emplace_back();
    }

    std::vector<T> Take() {
        if (FMore.empty())
            return std::move(FFirst);
        std::vector<T> Out;
        Out.reserve(FFirst.size() + (FMore.size() - 1) * BlockSize + FMore.back().size());
        for (T& Item : FFirst)
            Out.push_back(std::move(Item));
        std::vector<T>().swap(FFirst);
        for (auto& Block : FMore) {
            for (T& Item : Block)
                Out.push_back(std::move(Item));
            std::vector<T, TPageAllocator<T>>().swap(Block);
        }
        FMore.clear();
        return Out;
    }

private:
    std::vector<T> FFirst;
    std::vector<std::vector<T, TPageAllocator<T>>> FMore;
};

} // namespace Rtl::StreamUtil
