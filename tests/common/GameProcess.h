#pragma once
// Runs the game binary headless with the automation protocol and talks to it line by line.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

inline std::string MakeTempDir(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* dir = mkdtemp(buf.data());
    return dir ? std::string(dir) : std::string();
}

class GameProcess {
public:
    using Json = nlohmann::json;
    // `binary` defaults to the game in the build tree; the install test starts an installed copy.
    explicit GameProcess(std::vector<std::string> args, bool captureStderr = false,
                         std::string binary = PELLORIA_BINARY) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            if (!captureStderr) {
                int devnull = open("/dev/null", O_WRONLY);
                if (devnull >= 0) dup2(devnull, 2);
            }
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            std::string& bin = binary;
            argv.push_back(bin.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild_ = fdopen(in[1], "w");
        fromChild_ = fdopen(out[0], "r");
    }
    ~GameProcess() {
        if (toChild_) fclose(toChild_);
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 200; ++i) {
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                usleep(10000);
            }
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        if (fromChild_) fclose(fromChild_);
    }
    bool Running() const { return toChild_ && fromChild_; }
    // Ends the game at once, as a crash or the phone killing the app would (nothing is saved on the way).
    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    // Sends one command and returns its answer (an object with "ok"; {"ok":false,"error":"eof"} if the
    // game ended).
    Json Send(const Json& cmd) { return SendLine(cmd.dump()); }
    Json SendLine(const std::string& line) {
        if (!Running()) return {{"ok", false}, {"error", "not running"}};
        std::fprintf(toChild_, "%s\n", line.c_str());
        std::fflush(toChild_);
        std::string answer;
        int ch;
        while ((ch = std::fgetc(fromChild_)) != EOF && ch != '\n') answer.push_back(char(ch));
        if (answer.empty() && ch == EOF) return {{"ok", false}, {"error", "eof"}};
        Json j = Json::parse(answer, nullptr, false);
        if (j.is_discarded()) return {{"ok", false}, {"error", "bad answer: " + answer}};
        return j;
    }
    // Everything the game writes to standard output from here until it ends (--help, --version).
    std::string ReadAll() {
        std::string text;
        int ch;
        while (fromChild_ && (ch = std::fgetc(fromChild_)) != EOF) text.push_back(char(ch));
        return text;
    }
    // Waits for the process to end; returns its exit code (-1 when killed or still running).
    int Wait() {
        if (toChild_) {
            fclose(toChild_);
            toChild_ = nullptr;
        }
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    FILE* toChild_ = nullptr;
    FILE* fromChild_ = nullptr;
};

}  // namespace testing_support
