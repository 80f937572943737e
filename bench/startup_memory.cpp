// Memory of a headless start-up. Each game binary given starts headless (dummy audio driver, a fresh
// data folder) and runs `--frames` frames, through loading to the home screen; its peak resident size
// comes from the kernel when it ends. Several binaries (this build and an older one) run in turns, so
// they share the machine's state, and the medians are printed side by side. Then, in this process, the
// main scene starts up the same way and the bench prints the resident size and the bytes of sound the
// resource store's clips hold at home.
//
//   bench_startup_memory [--frames 600] [--runs 5] [BINARY...]   (default BINARY: pelloria beside the bench)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "shell/UIControl.h"

namespace fs = std::filesystem;

namespace {

std::string TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pelloria-startmem-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Peak resident size in KiB of one headless run of `binary`, or -1.
long PeakRss(const std::string& binary, int frames) {
    const std::string dir = TempDir();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string n = std::to_string(frames);
        execl(binary.c_str(), binary.c_str(), "--headless", "--frames", n.c_str(), "--data-dir", dir.c_str(),
              "--seed", "1", (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const bool ok =
        pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok ? usage.ru_maxrss : -1;
}

long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

long Median(std::vector<long> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600, runs = 5;
    std::vector<std::string> binaries;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            binaries.push_back(argv[i]);
    }
    if (binaries.empty())
        binaries.push_back((fs::read_symlink("/proc/self/exe").parent_path() / "pelloria").string());

    std::vector<std::vector<long>> peaks(binaries.size());
    for (int r = 0; r < runs; ++r)
        for (size_t b = 0; b < binaries.size(); ++b) peaks[b].push_back(PeakRss(binaries[b], frames));
    for (size_t b = 0; b < binaries.size(); ++b) {
        std::printf("%s: peak resident size over %d headless frames, median of %d: %ld KiB (runs:",
                    binaries[b].c_str(), frames, runs, Median(peaks[b]));
        for (long p : peaks[b]) std::printf(" %ld", p);
        std::printf(")\n");
    }

    // In this process: the main scene up to the home screen.
    const std::string dir = TempDir();
    engine::SetLogLevel(engine::LogLevel::Error);
    engine::SetDataDir(dir);
    const long before = ResidentKiB();
    {
        engine::Engine eng;
        engine::EventSystem::Install(eng);
        std::string error;
        engine::Node* root = engine::Instantiate("Scenes/Main", eng.SceneRoot(), &error);
        UIControl* ctl = root ? root->GetComponent<UIControl>() : nullptr;
        if (!ctl) {
            std::fprintf(stderr, "no main scene: %s\n", error.c_str());
            return 1;
        }
        for (int i = 0; i < 600 && !ctl->StartUpFinished(); ++i) eng.RunFrames(1);
        eng.RunFrames(std::max(0, frames - int(eng.FrameCount())));
        size_t soundFiles = 0;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(engine::Res().Root() / "Sound", ec))
            if (e.is_regular_file(ec)) soundFiles += size_t(e.file_size(ec));
        std::printf(
            "in process, at home after %lld frames: resident %ld KiB (%ld KiB before the scene), sound bytes "
            "held by clips %zu (the sound files hold %zu)\n",
            (long long)eng.FrameCount(), ResidentKiB(), before, engine::Res().HeldAudioBytes(), soundFiles);
        eng.UnloadScene();
        eng.FlushDestroys();
    }
    engine::PrefStore::Reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
