// libFuzzer entry: fuzz::GridText (see Harnesses.h).
#include "Harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::GridText(data, size);
    return 0;
}
