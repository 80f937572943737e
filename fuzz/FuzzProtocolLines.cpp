// libFuzzer entry: fuzz::ProtocolLines (see Harnesses.h).
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Harnesses.h"
#include "engine/DataDir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One engine for the run (engines are heavy to make); its "pref" answers from a scratch folder.
    static engine::Engine* eng = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "pelloria-fuzz-XXXXXX").string();
        if (mkdtemp(dir.data())) engine::SetDataDir(dir);
        return new engine::Engine();
    }();
    fuzz::ProtocolLines(*eng, data, size);
    return 0;
}
