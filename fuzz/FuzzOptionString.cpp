// libFuzzer entry: fuzz::OptionString (see Harnesses.h).
#include "Harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::OptionString(data, size);
    return 0;
}
