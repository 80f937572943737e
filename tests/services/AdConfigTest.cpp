/*
 * Follows the advertising settings from text to fields: an option string is split into ordered
 * pairs, its values are read with a default, and such strings fill a table that is served or
 * packaged with the game. The plain tests call the parsers and the remote table directly, without
 * an engine. Those that load a whole configuration go through the shared AdConfig, whose address
 * or forced-local flag must be set before Init and whose fields hold loading values until frames
 * have made it ready. Which class ends up in `remoteConfig` tells the two sources apart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServicesFixture.h"
#include "engine/Http.h"
#include "services/ads/RemoteConfigProvider.h"

using Kind = testing_support::LoopbackHttpServer::Kind;

namespace {

// Copied into a vector so that comparing also checks the order, which decides the order of the
// providers later on.
std::vector<std::pair<std::string, std::string>> Entries(const OptionMap& m) { return {m.begin(), m.end()}; }

}  // namespace

// ---------------------------------------------------------------- option strings

TEST(OptionString, PairsNamesAndOrder) {
    using E = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        E options;
    };
    // In the first row the empty piece, "b" without '=' and "=5" without a name are dropped.
    // "c=x=y" splits at its first '=', so the value keeps the second.
    const Case cases[] = {
        {"a=1;;b;=5;c=x=y", {{"a", "1"}, {"c", "x=y"}}},
        // A repeated name keeps its first place and takes the later value.
        {"plover=1;kestrel=0;own=2;kestrel=3", {{"plover", "1"}, {"kestrel", "3"}, {"own", "2"}}},
        {"", {}},
        {";;;", {}},
        {"x=", {{"x", ""}}},
        {" a = 1 ", {{" a ", " 1 "}}},  // nothing is trimmed
        {"k=1;k=2;j=3", {{"k", "2"}, {"j", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Entries(AdConfig::ParserParams2Dict(c.text)), c.options);
    }
}

TEST(OptionString, TypedReads) {
    // The default -7 is not the value of any row, so getting it back means the text was refused.
    struct Case {
        const char* value;
        int asInt;  // with default -7
    };
    // Spaces around the number and a trailing CR are accepted, but the rest must be one whole
    // decimal number. 2147483647 is read, while one more gives the default instead of wrapping.
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"12", 12},       {" 7 ", 7},        {"+5", 5},        {"-3", -3},           {"12\r", 12},
        {"1.5", -7},      {"0x10", -7},      {"", -7},         {"abc", -7},          {"2147483647", 2147483647},
        {"2147483648", -7}, {"-2147483648", -2147483647 - 1}, {"-2147483649", -7}, {"+", -7}, {"1 2", -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.value + "'");
        OptionMap m;
        m.Set("n", c.value);
        EXPECT_EQ(AdConfig::GetOptAsInt(m, "n", -7), c.asInt);
    }
    // "empty" is present without text, so a string read returns that text, while an integer read
    // would fall back to its default, as the "" row above shows.
    OptionMap m = AdConfig::ParserParams2Dict("empty=;text=hello");
    EXPECT_EQ(AdConfig::GetOptAsInt(m, "missing", 4), 4);
    EXPECT_EQ(AdConfig::GetOptAsString(m, "empty", "dflt"), "");  // an empty value is not the default
    EXPECT_EQ(AdConfig::GetOptAsString(m, "missing", "dflt"), "dflt");
    EXPECT_EQ(AdConfig::GetOptAsString(m, "text", ""), "hello");
    EXPECT_EQ(AdConfig::GetOptAsInt(OptionMap{}, "n", 9), 9);
}

// What a remote entry is checked for when the table arrives (each problem is logged once then).
TEST(OptionString, EntryProblems) {
    // `mentions` is a piece of the first problem's message and is not looked at when no problem is
    // expected.
    struct Case {
        const char* key;
        const char* value;
        size_t problems;
        const char* mentions;
    };
    // The checker reports what the parser drops in silence, such as a name without '=', yet lets
    // empty pieces pass. The entry's key decides what its values may be: numbers for "ad_opts",
    // free text for "own_opts".
    const Case cases[] = {
        {"ad_opts", "banner_on=1;full_on=0;retry_times=3", 0, ""},
        {"ad_opts", "banner_on=1;;", 0, ""},
        {"ad_opts", "banner_on", 1, "no '='"},
        {"ad_opts", "=5", 1, "no name"},
        {"ad_opts", "full_on=1;full_on=0", 1, "more than once"},
        {"ad_opts", "retry_times=abc", 1, "not a whole number"},
        {"ad_provider", "kestrel=1;falcon=1", 1, "unknown ad provider"},
        {"ad_provider", "kestrel=yes", 1, "not a whole number"},
        {"full_opts", "kestrel_f=3;osprey_f=two", 1, "osprey_f=two"},
        {"own_opts", "conf=https://x.example/a?b=1", 0, ""},  // text options may hold anything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ": " + c.value);
        auto problems = AdConfig::CheckEntry(c.key, c.value);
        // Stops here on a wrong count, so that problems[0] below exists. The message guards
        // against an empty list because this check can also fail with no problems found.
        ASSERT_EQ(problems.size(), c.problems) << (problems.empty() ? "" : problems[0]);
        if (c.problems) EXPECT_NE(problems[0].find(c.mentions), std::string::npos) << problems[0];
    }
}

// ---------------------------------------------------------------- the packaged table

TEST(DefaultTable, ResourceLinesHeaderAndShortLines) {
    // The name is the first field and the value the third; the note between them is ignored.
    // "too,short" has no third field and is skipped, and the last line counts without a line end.
    const std::string text =
        "name,note,value\n"
        "ad_opts,first,banner_on=1\n"
        "too,short\n"
        "\n"
        "ad_opts,again,banner_on=0;full_on=1\r\n"
        "app_opts,,rate_pop=3";
    auto table = DefaultConfig::ParseTable(text, false);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table["ad_opts"], "banner_on=0;full_on=1\r");  // a later line replaces; the CR stays
    EXPECT_EQ(table["app_opts"], "rate_pop=3");
    // The last value is "1" with the CR still on it, which integer reads accept, so a table with
    // Windows line ends works.
    EXPECT_EQ(AdConfig::GetOptAsInt(AdConfig::ParserParams2Dict(table["ad_opts"]), "full_on", 0), 1);
    // A first line holding data is taken as the header and lost.
    EXPECT_TRUE(DefaultConfig::ParseTable("ad_opts,x,banner_on=1\n", false).empty());
}

// The shipped "Text/default" is clean and holds every entry the game reads.
TEST_F(ServicesTest, ShippedDefaultTableIsCompleteAndClean) {
    DefaultConfig local;
    local.Init();
    ASSERT_TRUE(local.Ready());
    for (auto& [key, value] : local.defaultParams) {
        SCOPED_TRACE(key);
        auto problems = AdConfig::CheckEntry(key, value);
        // problems[0] is evaluated only if the check fails, that is, when the list is not empty.
        EXPECT_TRUE(problems.empty()) << problems[0];
    }
    for (const char* entry : {"ad_provider", "app_opts", "ad_opts", "full_opts_extra", "banner_opts", "full_opts",
                              "video_opts", "rect_opts", "kestrel_ids", "osprey_ids", "plover2_ids", "own_opts",
                              "recommend_ads", "notification"})
        EXPECT_TRUE(local.defaultParams.count(entry)) << entry;
    auto app = AdConfig::ParserParams2Dict(local.GetValue("app_opts"));
    EXPECT_GT(AdConfig::GetOptAsInt(app, "rate_pop", 0), 0);
    // Every provider switched on has a weight for some format and unit ids for it.
    for (auto& [provider, on] : AdConfig::ParserParams2Dict(local.GetValue("ad_provider"))) {
        if (on == "0" || provider == "own") continue;
        // The provider is switched on as "plover", but its ids and weights are stored under
        // "plover2".
        const std::string name = provider == "plover" ? "plover2" : provider;
        SCOPED_TRACE(name);
        EXPECT_FALSE(AdConfig::ParserParams2Dict(local.GetValue(name + "_ids")).empty());
        int weight = 0;
        // The weights are added up, so one format with a weight is enough, and a missing option
        // counts as 0.
        for (auto [entry, suffix] : {std::pair{"banner_opts", "_b"}, {"full_opts", "_f"}, {"video_opts", "_v"}})
            weight += AdConfig::GetOptAsInt(AdConfig::ParserParams2Dict(local.GetValue(entry)), name + suffix, 0);
        EXPECT_GT(weight, 0);
    }
}

TEST_F(ServicesTest, LoadingValuesUntilReadyThenTheForcedLocalTable) {
    // Set before Init, which picks the source. With no fetch to wait for, a single frame brings
    // the table in.
    AdSdk::FORCE_LOCALCONFIG = true;
    AdConfig* cfg = AdConfig::Instance();
    cfg->Init();
    cfg->Init();  // a second call does nothing
    EXPECT_TRUE(cfg->isInit);
    Frames(1);
    ASSERT_TRUE(cfg->ready);
    EXPECT_EQ(cfg->providers, (std::vector<std::string>{"kestrel", "osprey", "plover", "own"}));
    EXPECT_TRUE(cfg->showBanner);
    EXPECT_TRUE(cfg->showRewardedVideo);
    EXPECT_FALSE(cfg->showRectangle);
    EXPECT_EQ(cfg->show_interval, 3);
    EXPECT_EQ(cfg->retry_times, 3);
    EXPECT_EQ(cfg->RatePop(), 3);
}

// ---------------------------------------------------------------- the remote table

TEST_F(ServicesTest, ServedTableIsUsed) {
    AdConfig* cfg = AdConfig::Instance();
    // Before anything arrives every format is off with the loading pacing.
    cfg->SetDefaultValue();
    EXPECT_FALSE(cfg->showInterstitial);
    EXPECT_EQ(cfg->video_menu, 10);
    EXPECT_EQ(cfg->show_interval, 3);
    EXPECT_EQ(cfg->show_delay, 2);

    // "kestrel" is first 0 and later 3: it keeps its second place and counts as on. Any of 1, 2 or
    // 3 switches a provider on here, whereas "banner_on" needs exactly 1.
    ConfigFrom({{"ad_provider", "plover=1;kestrel=0;own=2;kestrel=3"},
                {"ad_opts", "banner_on=2;full_on=1;rewardedvideo_on=1;retry_times=abc;retry_interval=7"},
                {"app_opts", "force_redirect=0;resume_ad=2;rate_pop=5;ad_after_rate=1"}});
    EXPECT_EQ(cfg->providers, (std::vector<std::string>{"plover", "kestrel", "own"}));
    EXPECT_FALSE(cfg->showBanner);  // 2 is not 1
    EXPECT_TRUE(cfg->showInterstitial);
    EXPECT_EQ(cfg->retry_times, 0);  // unparsable: the value before
    EXPECT_EQ(cfg->retry_interval, 7);
    EXPECT_EQ(cfg->adResume, 2);
    EXPECT_TRUE(cfg->adAfterRate);
    EXPECT_EQ(cfg->RatePop(), 5);
    // No "full_opts_extra": the option defaults, not the loading values.
    EXPECT_EQ(cfg->video_menu, 10);
    // The loading values were 3 and 2; a table without the entry turns both into 0. With an
    // interval of 0, ShowSmartInterstitial shows nothing.
    EXPECT_EQ(cfg->show_interval, 0);
    EXPECT_EQ(cfg->show_delay, 0);
    EXPECT_EQ(server.RequestCount("/table"), 1u);
    // An unknown entry gives an empty map, from which typed reads return their defaults.
    EXPECT_TRUE(cfg->GetOpts("no_such_entry").empty());
}

// A server that never answers: the packaged default after ten seconds of game time, however little
// wall-clock time those took.
TEST_F(ServicesTest, SilentServerFallsBackAfterTenGameSeconds) {
    server.Route("/table", {.kind = Kind::NeverAnswer});
    AdConfig::remoteConfigUrl = server.Url("/table");
    AdConfig* cfg = AdConfig::Instance();
    cfg->Init();
    const auto wallStart = std::chrono::steady_clock::now();
    // 9.5 seconds and then 1.0 more bracket the ten-second limit: still loading just before it,
    // ready just after.
    Seconds(9.5);
    EXPECT_FALSE(cfg->ready);
    EXPECT_TRUE(cfg->GetOpts("ad_opts").empty());
    EXPECT_FALSE(cfg->showInterstitial);
    Seconds(1.0);
    ASSERT_TRUE(cfg->ready);
    // Ten and a half game seconds pass in under five real ones, so the limit must be counted in
    // frame time and not by the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(5));
    EXPECT_NE(dynamic_cast<DefaultConfig*>(cfg->remoteConfig.get()), nullptr);
    EXPECT_EQ(cfg->providers, (std::vector<std::string>{"kestrel", "osprey", "plover", "own"}));
    EXPECT_EQ(cfg->show_interval, 3);
    // The abandoned fetch is stopped.
    for (int i = 0; i < 200 && engine::Http().InFlight() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait above runs no frames and lasts at most 200 times 5 ms, one second, so the dropped
    // request has to end without further help from the game.
    EXPECT_EQ(engine::Http().InFlight(), 0u);
}

// Answers that cannot be used give up on the remote table for good, so the loading task need not
// wait out the fallback time.
TEST(RemoteTable, BrokenAnswersAreFailures) {
    struct Case {
        const char* name;
        testing_support::LoopbackHttpServer::Reply reply;
    };
    // The cut, error-status and oversized bodies would be valid JSON if taken whole, so it is the
    // transfer that has to be refused. The oversized one is kMaxBytes plus the 8 characters around
    // the filler. An object with no entries is a failure too.
    const Case cases[] = {
        {"not JSON", {.body = "ad_opts=banner_on=1"}},
        {"not an object", {.body = "[1,2,3]"}},
        {"empty table", {.body = "{}"}},
        {"cut short", {.kind = Kind::Truncate, .body = R"({"ad_opts":"full_on=0;banner_on=0;rewardedvideo_on=0"})"}},
        {"error status", {.status = 500, .body = R"({"ad_opts":"full_on=0"})"}},
        {"closed", {.kind = Kind::Close}},
        {"too large", {.body = "{\"a\":\"" + std::string(CloudRemoteConfig::kMaxBytes, 'x') + "\"}"}},
    };
    testing_support::LoopbackHttpServer server;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path for each case keeps the request count below to that case alone.
        const std::string path = "/case" + std::to_string(n++);
        server.Route(path, c.reply);
        CloudRemoteConfig cloud(server.Url(path));
        cloud.Init();
        // Waits up to five seconds without an engine or frames, and leaves on either outcome, so a
        // table wrongly accepted fails at once.
        for (int i = 0; i < 1000 && !cloud.Failed() && !cloud.Ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(cloud.Failed());
        EXPECT_FALSE(cloud.Ready());
        EXPECT_EQ(cloud.GetValue("ad_opts"), "");
        EXPECT_EQ(server.RequestCount(path), 1u);  // it was asked, and what came back was refused
    }
    CloudRemoteConfig none("");
    none.Init();
    // Checked without waiting, so the failure has to be set within Init itself.
    EXPECT_TRUE(none.Failed());
}

TEST_F(ServicesTest, CutShortAnswerFallsBackAtTheNextLook) {
    // The whole body would switch interstitials off. The last check finds them on, so nothing from
    // the cut table was used.
    server.Route("/table", {.kind = Kind::Truncate, .body = R"({"ad_opts":"full_on=0;banner_on=0"})"});
    AdConfig::remoteConfigUrl = server.Url("/table");
    AdConfig* cfg = AdConfig::Instance();
    cfg->Init();
    int frames = 0;
    for (; frames < 3000 && !cfg->ready; ++frames) {
        Frames(1);
        // Gives the server real time to answer; frames alone could use up game time before the
        // broken reply comes in.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(cfg->ready);
    // 300 frames are five seconds of game time, half the fallback limit, so it was the failure
    // that ended the wait and not the timeout.
    EXPECT_LT(frames, 5 * 60);
    EXPECT_NE(dynamic_cast<DefaultConfig*>(cfg->remoteConfig.get()), nullptr);
    EXPECT_TRUE(cfg->showInterstitial);  // from "Text/default"
}

// An entry that is not text takes the packaged value; the good entries of the same table are used.
TEST_F(ServicesTest, EntryThatIsNotTextTakesThePackagedValue) {
    // "ad_opts" is a number and "junk" is null, so neither is text. The first has a packaged value
    // to fall back on, the second has none and stays empty.
    AdConfig* cfg = ConfigServing({.body = R"({"ad_opts": 5, "full_opts_extra": "times=4;delay=0", "junk": null})"});
    ASSERT_TRUE(cfg->ready);
    // The remote table stays in use: falling back is decided for each entry, not for the table as
    // a whole.
    EXPECT_NE(dynamic_cast<CloudRemoteConfig*>(cfg->remoteConfig.get()), nullptr);
    EXPECT_TRUE(cfg->showBanner);      // packaged "ad_opts"
    EXPECT_EQ(cfg->show_interval, 4);  // served
    EXPECT_TRUE(cfg->GetOpts("junk").empty());
}

TEST_F(ServicesTest, NoAddressMeansThePackagedTableAtOnce) {
    AdConfig* cfg = AdConfig::Instance();
    cfg->Init();
    // Init alone does not make the configuration ready; a frame has to run even when there is
    // nothing to fetch.
    Frames(1);
    EXPECT_TRUE(cfg->ready);
    EXPECT_NE(dynamic_cast<DefaultConfig*>(cfg->remoteConfig.get()), nullptr);
}
