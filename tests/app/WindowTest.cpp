// The real window under Xvfb: a mouse click sent by xdotool presses a button of the showcase scene.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../common/GameProcess.h"
#include "engine/DataDir.h"
#include "engine/PrefStore.h"

namespace {

bool OnPath(const std::string& tool) {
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

pid_t Spawn(const std::vector<std::string>& args, const std::string& display) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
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

int RunTool(const std::vector<std::string>& args, const std::string& display) {
    pid_t pid = Spawn(args, display);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid, int sig) {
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

}  // namespace

TEST(Window, XdotoolClickPressesAButton) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const std::string display = ":" + std::to_string(90 + getpid() % 50);
    pid_t xvfb = Spawn({"Xvfb", display, "-screen", "0", "1080x1920x24", "-nolisten", "tcp"}, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::string dir = testing_support::MakeTempDir("pelloria-window");
    pid_t game = Spawn({PELLORIA_BINARY, "--scene", "Scenes/Example", "--data-dir", dir, "--screen", "720x1280"},
                       display);
    // Wait for the window to appear.
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "Pelloria"}, display) == 0;
    }
    ASSERT_TRUE(found) << "no game window on " << display;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The button sits at canvas (0, 220): window pixel (360, 640 - 220) in a 720 x 1280 window.
    EXPECT_EQ(RunTool({"sh", "-c",
                   "xdotool mousemove --window $(xdotool search --onlyvisible --name Pelloria | head -n1) 360 420 "
                   "&& sleep 0.2 && xdotool click 1"},
                  display),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Stop(game, SIGTERM);  // SDL turns it into a quit request
    Stop(xvfb, SIGTERM);

    engine::SetDataDir(dir);
    engine::PrefStore::Reset();
    EXPECT_EQ(engine::PrefStore::Instance().GetString("example.clicks"), "1");
    engine::PrefStore::Reset();
}
