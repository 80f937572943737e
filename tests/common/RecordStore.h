#pragma once
// The saved records of a fresh data directory under an engine that can be closed and started again, as
// the game would be; the calendar clock goes back to the system's after each test.
//
//   class StoresTest : public testing_support::RecordStore {};
//   TEST_F(StoresTest, X) { Put("UserData", "{}"); Restart(); EXPECT_EQ(Text("UserData"), ...); }
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../shell/TempDataDir.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/WallClock.h"

namespace testing_support {

class RecordStore : public ::testing::Test {
protected:
    RecordStore() { eng.emplace(); }
    ~RecordStore() override {
        eng.reset();
        engine::WallClock::Reset();
    }
    // As if the game were closed and started again.
    void Restart() {
        eng.reset();
        dir.Reopen();
        eng.emplace();
    }
    // The raw text saved under a key.
    std::string Text(const std::string& key) { return engine::PrefStore::Instance().GetString(key); }
    bool Has(const std::string& key) { return engine::PrefStore::Instance().HasKey(key); }
    void Put(const std::string& key, const std::string& text) { engine::PrefStore::Instance().SetString(key, text); }

    TempDataDir dir;
    std::optional<engine::Engine> eng;
};

}  // namespace testing_support
