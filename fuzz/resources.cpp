// Fuzz target: the resource-file reader (the body is in FuzzBodies.h).

#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    MirageFuzz::Resources({Data, Size});
    return 0;
}
