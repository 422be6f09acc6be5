// Fuzz target: picture data as form files hold it (the body is in FuzzBodies.h).

#include "fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    MirageFuzz::PictureData({Data, Size});
    return 0;
}
