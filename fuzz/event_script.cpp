// Fuzz target: the event-script parser (the body is in FuzzBodies.h).

#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    MirageFuzz::EventScript({Data, Size});
    return 0;
}
