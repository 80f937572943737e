// A game saving in a loop is killed at random moments; every restart finds each record whole, at its
// old or its new value, and nothing lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "../shell/TempDataDir.h"
#include "data/DataProps.h"
#include "data/DataStatistics.h"
#include "data/DataUser.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "shell/SaveRecords.h"

namespace fs = std::filesystem;

namespace {

// The child: the real stores, three records moving in step, saved after every change.
[[noreturn]] void SaveForever() {
    engine::SetLogLevel(engine::LogLevel::Error);
    engine::Engine eng;
    DataUser& user = *DataUser::Instance();
    DataStatistics& stats = *DataStatistics::Instance();
    DataProps& props = *DataProps::Instance();
    // A kill between two saves leaves the records one apart: bring them level again first.
    const int top = std::max({user.GetUserData().coins, stats.playTimes(), props.GetAddBalls()});
    if (user.GetUserData().coins < top) user.AddUserCoins(1);
    if (stats.playTimes() < top) stats.StartBattle();
    if (props.GetAddBalls() < top) props.AddBricksAddBalls();
    for (;;) {
        user.AddUserCoins(1);
        stats.StartBattle();
        props.AddBricksAddBalls();
    }
}

template <class T>
T ReadWhole(engine::PrefStore& store, const std::string& key) {
    const std::optional<std::string> text = store.Get(key);
    if (!text) return T{};  // killed before the first save
    std::string error;
    RecordRepairs repairs;
    std::optional<T> value = RecordFromText<T>(*text, &error, &repairs);
    EXPECT_TRUE(value) << key << ": " << error;
    EXPECT_TRUE(repairs.empty()) << key << ": " << repairs.Joined();
    return value.value_or(T{});
}

TEST(KillTest, EveryRecordIsAtItsOldOrNewValueAfterAKill) {
    TempDataDir dir;
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> wait(2, 60);
    int last = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        engine::PrefStore::Reset();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever();
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";

        engine::PrefStore store;
        ASSERT_TRUE(store.Open((dir.path / engine::PrefStore::kFileName).string()));
        const int coins = ReadWhole<UserData>(store, "UserData").coins;
        const int plays = ReadWhole<DataStatisticsSave>(store, "DataStatistics").playtimes;
        const int balls = ReadWhole<PropLevelBallData>(store, "PropLevelBallData").addBall;
        // Saved in this order, one change at a time: each record is at its old or its new value.
        EXPECT_TRUE(coins >= plays && plays >= balls && coins - balls <= 1 && coins >= 0)
            << coins << " coins, " << plays << " plays, " << balls << " balls";
        EXPECT_GE(balls, last) << "a saved value went back";
        last = std::max(last, balls);
        for (const char* key : {"UserData", "DataStatistics", "PropLevelBallData"})
            EXPECT_FALSE(store.HasKey(std::string(key) + ".corrupt")) << key;
        store.Close();
    }
    EXPECT_GT(last, 0) << "the children never got to save";
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

}  // namespace
