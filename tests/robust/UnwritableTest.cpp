// A data folder that cannot be written at start: the game reads what is there, plays on in memory with
// one log line, and writes everything back once writing works again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../shell/TempDataDir.h"
#include "data/DataUser.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "shell/SaveRecords.h"

namespace {

// In a child: no file may grow (as on a full disk), the stores start and save, then writing works again.
[[noreturn]] void PlayWithoutWriting(int out) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &limit);
    engine::PrefStore::SetRetryInterval(0);
    int lines = 0;
    engine::SetLogSink([&lines](engine::LogLevel, const std::string& line) {
        if (line.find("cannot write preference file") != std::string::npos) ++lines;
    });
    int start = -1, during = -1, after = -1;
    {
        engine::Engine eng;
        DataUser& user = *DataUser::Instance();
        start = user.GetUserData().coins;
        for (int i = 0; i < 5; ++i) user.AddUserCoins(1);
        during = user.GetUserData().coins;
        limit.rlim_cur = hard;
        setrlimit(RLIMIT_FSIZE, &limit);
        user.AddUserCoins(1);
        after = user.GetUserData().coins;
    }
    engine::PrefStore::Reset();
    dprintf(out, "%d %d %d %d\n", start, during, after, lines);
    _exit(0);
}

TEST(Unwritable, PlaysOnInMemoryAndWritesBackLater) {
    TempDataDir dir;
    ASSERT_TRUE(engine::PrefStore::Instance().SetString("UserData", R"({"coins":30,"timeToGetFreeGift":14400,"lastDateTime":-1})"));
    ASSERT_TRUE(engine::PrefStore::Instance().SetString("Other", "kept"));
    engine::PrefStore::Reset();  // closed cleanly: one file, no side files

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        PlayWithoutWriting(pipeFds[1]);
    }
    close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    char buf[128] = {};
    const ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
    close(pipeFds[0]);
    ASSERT_GT(n, 0) << "the child reported nothing";
    int start = 0, during = 0, after = 0, lines = 0;
    ASSERT_EQ(std::sscanf(buf, "%d %d %d %d", &start, &during, &after, &lines), 4) << buf;
    EXPECT_EQ(start, 30) << "the profile on disk is read, not a blank one";
    EXPECT_EQ(during, 35) << "play goes on in memory";
    EXPECT_EQ(after, 36);
    EXPECT_EQ(lines, 1) << "one clear log line";

    // Written back once the file took writes again: the new value and everything else.
    engine::PrefStore& store = engine::PrefStore::Instance();
    auto user = RecordFromText<UserData>(store.GetString("UserData"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->coins, 36);
    EXPECT_EQ(store.GetString("Other"), "kept");
    EXPECT_TRUE(store.HasKey("EndlessModeData"));
}

}  // namespace
