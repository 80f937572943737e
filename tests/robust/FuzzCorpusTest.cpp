// The committed fuzz corpus replayed through the harnesses under the normal build: every input must run
// through without a crash (the asan build also checks memory and undefined behaviour on the way).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/Harnesses.h"
#include "../shell/TempDataDir.h"

namespace fs = std::filesystem;

namespace {

// Reads the files as raw bytes, since an input may hold zero bytes or line ends that must not be
// changed. A missing folder makes directory_iterator throw, which fails the test.
std::vector<std::string> Corpus(const std::string& harness) {
    std::vector<std::string> inputs;
    const fs::path dir = fs::path(PELLORIA_TEST_DIR) / ".." / ".." / "fuzz" / "corpus" / harness;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return inputs;
}

// The pointer is valid while the string lives and is unchanged. Callers pass the size along,
// because a zero byte does not end an input.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(FuzzCorpus, EveryInputRunsThrough) {
    TempDataDir dir;
    // One engine serves all the ProtocolLines inputs, so what one input changes in it is still
    // there for the next.
    engine::Engine eng;
    struct Harness {
        const char* name;
        std::function<void(const std::string&)> run;
    };
    // The names double as the corpus folder names, so a harness and its folder must be renamed
    // together.
    const std::vector<Harness> harnesses = {
        {"GridText", [](const std::string& s) { fuzz::GridText(Bytes(s), s.size()); }},
        {"SavedRecord", [](const std::string& s) { fuzz::SavedRecord(Bytes(s), s.size()); }},
        {"OptionString", [](const std::string& s) { fuzz::OptionString(Bytes(s), s.size()); }},
        {"ProtocolLines", [&eng](const std::string& s) { fuzz::ProtocolLines(eng, Bytes(s), s.size()); }},
    };
    for (const Harness& h : harnesses) {
        SCOPED_TRACE(h.name);
        const std::vector<std::string> inputs = Corpus(h.name);
        // Without a minimum, an emptied folder would pass with nothing run.
        EXPECT_GE(inputs.size(), 3u);
        for (const std::string& input : inputs) h.run(input);
    }
}

}  // namespace
