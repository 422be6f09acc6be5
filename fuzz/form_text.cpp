// Fuzz target: the text form reader (the body is in FuzzBodies.h).

#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    MirageFuzz::FormText({Data, Size});
    return 0;
}
