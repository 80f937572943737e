#pragma once
// A private X display (Xvfb) for the real-window tests, and the small process helpers they use.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

inline bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Starts a program on `display` (none when empty) with the dummy audio driver and the extra
// environment given, its output thrown away.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& display,
                   const std::vector<std::pair<std::string, std::string>>& env = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

inline int RunTool(const std::vector<std::string>& args, const std::string& display) {
    pid_t pid = Spawn(args, display);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls `done` every `pollMs` until it holds or `seconds` have passed; true when it held. Window tests
// wait for the state they need with this, under a bound generous enough for a loaded machine.
template <class Pred>
bool WaitUntil(Pred done, double seconds, int pollMs = 50) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

// What the windowed game last wrote to PELLORIA_FRAME_STATS (about once a second): frames run and
// frames presented; -1 before the first write.
struct FrameStats {
    long long frames = -1, presents = -1;
};
inline FrameStats ReadFrameStats(const std::string& file) {
    FrameStats s;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
        long long frames = 0, presents = 0;
        if (std::fscanf(f, "frames %lld presents %lld", &frames, &presents) == 2) s = {frames, presents};
        std::fclose(f);
    }
    return s;
}

// True once a visible window titled `name` is mapped on `display`.
inline bool WindowShown(const std::string& display, const std::string& name) {
    return RunTool({"xdotool", "search", "--onlyvisible", "--name", name}, display) == 0;
}

// Sends `sig`, then kills the process if it has not ended within three seconds.
inline void Stop(pid_t pid, int sig) {
    if (pid <= 0) return;
    kill(pid, sig);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// Xvfb on the first free display number (it tells which through -displayfd once it accepts
// clients), stopped on destruction. Name() is empty if it did not start within thirty seconds.
class XvfbDisplay {
public:
    explicit XvfbDisplay(const std::string& screen = "1080x1920x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = Spawn(
            {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, "");
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline && poll(&p, 1, 100) >= 0) {
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number.push_back(c);
        }
        close(fds[0]);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            name_ = ":" + number;
    }
    ~XvfbDisplay() { Stop(pid_, SIGTERM); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace testing_support
