// Fuzz target: the form converter's round trip (the body is in FuzzBodies.h).

#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    MirageFuzz::FormConvert({Data, Size});
    return 0;
}
