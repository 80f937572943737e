// Every pay-and-grant is killed at random moments, hundreds of times: a child process makes the purchase
// over and over through the same calls the screens make, the parent kills it a random number of
// microseconds after it has started buying, reopens the store and books what it finds. A torn outcome is
// a profile that has paid without getting (or got without paying); a doubled one is a reward paid while
// it can still be collected again. Both must stay at zero.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "../shell/TempDataDir.h"
#include "data/DataConfig.h"
#include "data/DataLogin.h"
#include "data/DataProgress.h"
#include "data/DataProps.h"
#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "data/Payments.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/WallClock.h"
#include "menus/UISkinItem.h"
#include "menus/UITipDailyLogin.h"
#include "play/endless/UIEndlessLose.h"
#include "play/endless/UIGameEndless.h"
#include "play/level/UILevelWin.h"
#include "shell/SaveRecords.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitized build looks for memory faults, not for rare moments; its children run many times slower.
constexpr int kRounds = 100;
#else
constexpr int kRounds = 300;
#endif
constexpr int kPurse = 1000000;
constexpr int kGift = 20;
const char* const kOpenedKey = "test.giftsOpened";

// The child tells the parent once its first purchase is in: the kills then fall at random moments of the
// purchases after it, however slow the build.
int gFirstPurchaseFd = -1;
void Bought() {
    if (gFirstPurchaseFd < 0) return;
    const char done = 2;
    if (write(gFirstPurchaseFd, &done, 1) != 1) _exit(4);
    close(gFirstPurchaseFd);
    gFirstPurchaseFd = -1;
}

// What one look at the store after a kill found.
enum class Outcome { Consistent, Torn, Doubled };

struct Kind {
    const char* name;
    std::vector<std::pair<std::string, std::string>> seed;  // records before the first child
    std::function<void()> buyForever;                       // the child, after setup
    std::function<Outcome(engine::PrefStore&, int& bought)> check;
    int freshProfileAfter = INT_MAX;  // purchases after which the parent starts a fresh profile
};

template <class T>
T Read(engine::PrefStore& store, const std::string& key) {
    const std::optional<std::string> text = store.Get(key);
    if (!text) return T{};
    std::optional<T> value = RecordFromText<T>(*text);
    EXPECT_TRUE(value) << key << " does not read: " << *text;
    return value.value_or(T{});
}

Outcome ByDifference(long long got, long long expected) {
    return got < expected ? Outcome::Torn : got > expected ? Outcome::Doubled : Outcome::Consistent;
}

// ---- skins: coins and the skin in use

void BuySkinsForever() {
    const auto& table = UISkinItem::SkinTable();
    DataTheme& themes = *DataTheme::Instance();
    DataUser& user = *DataUser::Instance();
    for (;;) {
        int next = -1;
        for (int i = 0; i < int(table.size()) && next < 0; ++i)
            if (table[size_t(i)].second > 0 && themes.GetDataThemeState(i) == DataTheme::Locked) next = i;
        if (next >= 0) {
            payments::BuySkin(next, table[size_t(next)].second);
            Bought();
            continue;
        }
        // Every coin skin bought: lock them again and refund, in one commit, and buy again.
        engine::PrefStore::Batch reset(engine::PrefStore::Instance());
        themes.SetDataTheme(0, DataTheme::InUse);
        for (int i = 1; i < DataTheme::SkinCount; ++i) themes.SetDataTheme(i, DataTheme::Locked);
        user.AddUserCoins(kPurse - user.GetUserData().coins);
    }
}

Outcome CheckSkins(engine::PrefStore& store, int& bought) {
    const auto& table = UISkinItem::SkinTable();
    const std::vector<int> states = Read<std::vector<int>>(store, DataTheme::DataThemeName);
    const int coins = Read<UserData>(store, DataUser::UserDataName).coins;
    if (states.empty()) return coins == 0 || coins == kPurse ? Outcome::Consistent : Outcome::Torn;
    long long spent = 0;
    int inUse = 0;
    for (size_t i = 0; i < states.size() && i < table.size(); ++i) {
        if (states[i] != DataTheme::Locked && table[i].second > 0) spent += table[i].second, ++bought;
        inUse += states[i] == DataTheme::InUse;
    }
    EXPECT_EQ(inUse, 1);
    // Paid for more skins than owned: torn; owned without paying: doubled.
    return ByDifference(spent, kPurse - coins);
}

// ---- free gift, plain or doubled by video: coins and the gift's wait

void CollectGiftsForever(bool doubled) {
    DataUser& user = *DataUser::Instance();
    engine::PrefStore& prefs = engine::PrefStore::Instance();
    for (;;) {
        if (user.GetUserData().timeToGetFreeGift <= 0) {
            if (doubled)
                payments::CollectDoubledFreeGift(kGift);
            else
                payments::CollectFreeGift(kGift);
            Bought();
            continue;
        }
        // Four hours pass (scaffolding, in one commit with the count of gifts made ready).
        engine::PrefStore::Batch open(prefs);
        prefs.SetString(kOpenedKey, std::to_string(std::stoi(prefs.GetString(kOpenedKey, "0")) + 1));
        user.GetTimeGetGift(1000);
        user.GetTimeGetGift(1000 + DataUser::FreeGiftWait);
    }
}

Outcome CheckGifts(engine::PrefStore& store, int& bought, int perGift) {
    const UserData data = Read<UserData>(store, DataUser::UserDataName);
    const int opened = std::stoi(store.GetString(kOpenedKey, "0"));
    const bool ready = data.timeToGetFreeGift <= 0;
    const int collected = ready ? opened - 1 : opened;
    bought = collected;
    // Paid while still ready: doubled; wait restarted without the coins: torn.
    return ByDifference(data.coins, (long long)perGift * collected);
}

// ---- daily login: the day counted, in both login records, and its coins

constexpr int kFirstDay = 20823;  // 2027-01-05 as a day number

int64_t NoonOf(int dayNumber) { return engine::WallClock::LocalMoment(1970, 0, 1 + dayNumber, 12); }

void LoginForever() {
    DataLogin& login = *DataLogin::Instance();
    const auto& rewards = UITipDailyLogin::mRewardCount;
    for (;;) {
        const int day = login.PendingLoginDay();
        if (day == 0) {
            engine::WallClock::Set(
                NoonOf(int(engine::WallClock::LocalDayNumber(engine::WallClock::Now())) + 1));
            continue;
        }
        payments::CollectLoginReward(day, rewards[size_t(day - 1)]);
        Bought();
    }
}

Outcome CheckLogins(engine::PrefStore& store, int& bought) {
    const auto run = Read<SevenDaysLogin>(store, DataLogin::SevenDaysLoginName);
    const auto last = Read<SevenDaysLoginDay>(store, DataLogin::SevenDaysLoginDayName);
    const int coins = Read<UserData>(store, DataUser::UserDataName).coins;
    const int counted = last.lastLoginDay < 0 ? 0 : last.lastLoginDay - kFirstDay + 1;
    bought = counted;
    // The two login records describe one day: out of step is torn.
    const int runDay = counted == 0 ? 0 : (counted - 1) % 7 + 1;
    if (store.HasKey(DataLogin::SevenDaysLoginName) && run.continuousLoginDays != runDay)
        return Outcome::Torn;
    if (counted > 0 && run.currentLoginDate != engine::WallClock::Local(NoonOf(last.lastLoginDay)).tm_mday)
        return Outcome::Torn;
    long long expected = 0;
    for (int i = 0; i < counted; ++i) expected += UITipDailyLogin::mRewardCount[size_t(i % 7)];
    return ByDifference(coins, expected);
}

// ---- endless continue and props: coins and the saved board

void BuyEndlessForever(int price) {
    DataUser& user = *DataUser::Instance();
    const std::vector<std::vector<int>> grid = {{1, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (;;) {
        payments::PayFor(price, [&] {
            user.SetEndlessModeData(user.GetEndlessModeData().endlessModeBallNum + 1, grid, grid);
        });
        Bought();
    }
}

Outcome CheckEndless(engine::PrefStore& store, int& bought, int price) {
    const int coins = Read<UserData>(store, DataUser::UserDataName).coins;
    const int balls = Read<EndlessModeData>(store, DataUser::EndlessModeDataName).endlessModeBallNum;
    bought = balls - 1;
    // Fewer boards saved than paid for: torn; more: doubled.
    return ByDifference((long long)(balls - 1) * price, kPurse - coins);
}

// ---- level wins: the pack's progress and the block rewards of its 10th and 20th levels

constexpr int kPacks = 10, kPackLevels = 100;
// Past this many won levels the parent starts the profile again (the children would run out of levels).
constexpr int kWinsBeforeAFreshProfile = 900;

int LeadingRun(const DataGameMode& pack) {
    int n = 0;
    while (n < int(pack.mode_levels.size()) && pack.mode_levels[size_t(n)].level_state == Define::isFinish)
        ++n;
    return n;
}

void WinLevelsForever() {
    DataProgress& progress = *DataProgress::Instance();
    for (;;) {
        int pack = 0;
        while (pack < kPacks - 1 && progress.GetGameModeLevelCompleteProgress(pack) >= kPackLevels) ++pack;
        const int level = progress.GetGameModeLevelCompleteProgress(pack);
        if (level >= kPackLevels) continue;  // all won: the parent starts a fresh profile
        UILevelWin::RecordWin(pack, level, 3, 100, true);
        Bought();
    }
}

// The reward table, read once in the parent (outside any child).
std::vector<DataLevelGift> gGifts;

Outcome CheckWins(engine::PrefStore& store, int& bought) {
    const auto packs = Read<std::vector<DataGameMode>>(store, DataProgress::DataGameModesName);
    const auto props = Read<PropLevelBallData>(store, DataProps::PropLevelBallDataname);
    const int coins = Read<UserData>(store, DataUser::UserDataName).coins;
    const std::vector<int> themes = Read<std::vector<int>>(store, DataTheme::DataThemeName);
    // What the leading runs have earned: coins, the four props, skins.
    long long earned[6] = {};
    std::vector<int> skins;
    bought = 0;
    for (size_t p = 0; p < packs.size(); ++p) {
        const int run = LeadingRun(packs[p]);
        bought += run;
        for (int k = 1; k <= run; ++k) {
            if (k % 20 != 10 && k % 20 != 0) continue;
            const DataLevelGift& g = gGifts[p * 5 + size_t(k % 20 == 10 ? k / 20 : k / 20 - 1)];
            const int type = k % 20 == 10 ? g.mTypeHalf : g.mTypeFull;
            const int value = k % 20 == 10 ? g.mValueHalf : g.mValueFull;
            if (type == UILevelWin::kSkinReward)
                skins.push_back(value);
            else
                earned[type] += type == 0 ? value : 1;
        }
    }
    long long owned = 0;
    for (int s : skins) owned += size_t(s) < themes.size() && themes[size_t(s)] != DataTheme::Locked;
    const long long got[6] = {coins, props.cutValue, props.cutRow, props.addBall, props.doubleLife, owned};
    earned[5] = (long long)skins.size();
    Outcome o = Outcome::Consistent;
    for (int i = 0; i < 6; ++i)
        if (const Outcome d = ByDifference(got[i], earned[i]); d != Outcome::Consistent) o = d;
    return o;
}

std::vector<std::pair<std::string, std::string>> Purse() {
    return {{DataUser::UserDataName,
             R"({"coins":)" + std::to_string(kPurse) + R"(,"timeToGetFreeGift":14400,"lastDateTime":-1})"}};
}

std::vector<Kind> Kinds() {
    return {
        {"skin", Purse(), BuySkinsForever, CheckSkins},
        {"free gift",
         {},
         [] { CollectGiftsForever(false); },
         [](engine::PrefStore& s, int& b) { return CheckGifts(s, b, kGift); }},
        {"video-doubled gift",
         {},
         [] { CollectGiftsForever(true); },
         [](engine::PrefStore& s, int& b) { return CheckGifts(s, b, 3 * kGift); }},
        {"daily login", {}, LoginForever, CheckLogins},
        {"endless continue", Purse(), [] { BuyEndlessForever(UIEndlessLose::kContinuePrice); },
         [](engine::PrefStore& s, int& b) { return CheckEndless(s, b, UIEndlessLose::kContinuePrice); }},
        {"endless prop", Purse(), [] { BuyEndlessForever(UIGameEndless::kCutValuePrice); },
         [](engine::PrefStore& s, int& b) { return CheckEndless(s, b, UIGameEndless::kCutValuePrice); }},
        {"level win reward", {}, WinLevelsForever, CheckWins, kWinsBeforeAFreshProfile},
    };
}

class PurchaseKillTest : public ::testing::TestWithParam<size_t> {};

TEST_P(PurchaseKillTest, NeitherTornNorDoubledAfterKillsAtRandomMoments) {
    const Kind kind = Kinds()[GetParam()];
    TempDataDir dir;
    if (gGifts.empty()) {
        engine::Engine eng;
        for (int row = 0; row < kPacks * 5; ++row)
            gGifts.push_back(DataConfig::Instance()->GetlevelGift(row / 5, row % 5));
    }
    const std::string file = (dir.path / engine::PrefStore::kFileName).string();
    {
        engine::PrefStore seed;
        ASSERT_TRUE(seed.Open(file));
        for (const auto& [key, text] : kind.seed) seed.SetString(key, text);
    }
    std::mt19937 rng(20270103u + unsigned(GetParam()));
    std::uniform_real_distribution<double> wait(0, 4);
    int torn = 0, doubled = 0, bought = 0;
    for (int round = 0; round < kRounds; ++round) {
        engine::PrefStore::Reset();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            engine::SetLogLevel(engine::LogLevel::Error);
            engine::WallClock::Set(NoonOf(kFirstDay));
            engine::Engine eng;
            // The login run goes on from the last day counted, a day at a time.
            if (auto last = engine::PrefStore::Instance().Get(DataLogin::SevenDaysLoginDayName))
                if (auto day = RecordFromText<SevenDaysLoginDay>(*last); day && day->lastLoginDay >= 0)
                    engine::WallClock::Set(NoonOf(day->lastLoginDay));
            // Every store the purchase touches is up before it starts.
            DataUser::Instance();
            DataTheme::Instance();
            DataLogin::Instance();
            if (kind.freshProfileAfter != INT_MAX) {
                DataProps::Instance();
                DataProgress::Instance();
            }
            const char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(2);
            gFirstPurchaseFd = ready[1];
            kind.buyForever();
            _exit(3);
        }
        close(ready[1]);
        // Set up, then the first purchase in: the kill falls within about four more purchases.
        auto next = [&] {
            pollfd p{ready[0], POLLIN, 0};
            char byte = 0;
            return poll(&p, 1, 20000) == 1 && read(ready[0], &byte, 1) == 1;
        };
        bool started = next();
        const auto setUp = std::chrono::steady_clock::now();
        started = started && next();
        close(ready[0]);
        if (started) {
            const auto first = std::chrono::steady_clock::now() - setUp;
            std::this_thread::sleep_for(
                std::chrono::duration_cast<std::chrono::microseconds>(first * wait(rng)) +
                std::chrono::microseconds(50));
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the child did not start buying";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";

        engine::PrefStore store;
        ASSERT_TRUE(store.Open(file));
        int now = 0;
        const Outcome o = kind.check(store, now);
        torn += o == Outcome::Torn;
        doubled += o == Outcome::Doubled;
        bought = std::max(bought, now);
        store.Close();
        // A broken profile starts afresh before the next child goes on from it, so every kill counts once;
        // so does one whose children would run out of things to buy.
        if (o != Outcome::Consistent || now >= kind.freshProfileAfter) {
            std::error_code ec;
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix, ec);
            engine::PrefStore seed;
            ASSERT_TRUE(seed.Open(file));
            for (const auto& [key, text] : kind.seed) seed.SetString(key, text);
        }
    }
    std::printf("[ kills    ] %s: %d kills, %d torn, %d doubled, up to %d bought in a profile\n", kind.name,
                kRounds, torn, doubled, bought);
    RecordProperty("torn", torn);
    RecordProperty("doubled", doubled);
    EXPECT_EQ(torn, 0) << kind.name;
    EXPECT_EQ(doubled, 0) << kind.name;
    EXPECT_GT(bought, 10) << kind.name << ": the children hardly got to buy";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PurchaseKillTest, ::testing::Range(size_t(0), Kinds().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = Kinds()[info.param].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
