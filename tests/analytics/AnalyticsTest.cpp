// Analytics fan-out to the two back ends and their delivery to the local events file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "engine/AnalyticsClient.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/MetricsAnalytics.h"
#include "services/analytics/TallyoAnalytics.h"

namespace {

// Parses one record per line. A line that does not parse fails the calling test but is still
// pushed, so indexes keep matching line numbers. A file that cannot be opened gives an empty list.
std::vector<engine::AnalyticsRecord> ReadRecords(const std::string& path) {
    std::vector<engine::AnalyticsRecord> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        engine::AnalyticsRecord r;
        EXPECT_TRUE(engine::AnalyticsRecord::FromJson(line, r)) << line;
        out.push_back(r);
    }
    return out;
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        // The keys are static and outlive the fixture, so TearDown clears them again to keep them
        // from reaching later tests.
        TallyoAnalytics::TALLYO_APPKEY = "test-app";
        TallyoAnalytics::TALLYO_CHANNELID = "desktop";
        file = std::make_shared<engine::JsonLinesAnalyticsSink>(engine::DataFile(AnalyticsManager::kEventsFile));
    }
    void TearDown() override {
        TallyoAnalytics::TALLYO_APPKEY.clear();
        TallyoAnalytics::TALLYO_CHANNELID.clear();
    }
    // Members are built in this order and destroyed in reverse, so the temporary folder exists
    // before the engine starts and outlasts both the engine and the sink.
    TempDataDir dir;
    engine::Engine eng;
    std::shared_ptr<engine::JsonLinesAnalyticsSink> file;
};

// Five calls after Init give seven records: Init itself adds the start record, which carries the
// channel id as its name, and the plain event is written twice, once per back end. The comparison
// is by position, so it also fixes the order, with the first client ahead of the second for the
// same event.
TEST_F(AnalyticsTest, EveryCallReachesBothBackEndsInTheirOwnShape) {
    auto* m = AnalyticsManager::Instance();
    m->Init(AnalyticsManager::DefaultBackends({file}));
    m->StartLevel("12");
    m->OnEvent("LevelModeGameRetry", "12");
    m->OnEvent("GameWinScore", "0012", "1420");
    m->FinishLevel("12");
    m->FailLevel("13");

    struct Want {
        const char* client;
        const char* kind;
        const char* name;
        const char* value;
    };
    // The first client takes levels, plain and keyed events; the second only plain events, as design
    // events numbered 1, and never a keyed one.
    const std::vector<Want> want = {
        {"tallyo", "start", "desktop", ""},        {"tallyo", "level_start", "12", ""},
        {"tallyo", "event", "LevelModeGameRetry", "12"}, {"metrics", "design", "LevelModeGameRetry", ""},
        {"tallyo", "event", "GameWinScore", ""},   {"tallyo", "level_finish", "12", ""},
        {"tallyo", "level_fail", "13", ""},
    };
    const auto got = ReadRecords(file->Path());
    // Must be an ASSERT, because the loop and the checks below index got by positions taken from
    // want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].client, want[i].client);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].value, want[i].value);
        EXPECT_GT(got[i].timeMs, 0);
    }
    EXPECT_EQ(got[3].number, 1);
    // A keyed event leaves value empty and stores its pair as an attribute, here "0012" mapped to
    // "1420".
    EXPECT_EQ(got[4].attributes.at("0012"), "1420");
    // The app key identifies the game to the service and is not written with the events.
    std::ifstream in(file->Path());
    // Searches the raw text instead of the parsed records, so the key would be found in whatever
    // field it was written.
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find("test-app"), std::string::npos);
}

// StartLevel concerns only the first client and leaves nothing here, while the plain event still
// reaches the second, so exactly one record is expected.
TEST_F(AnalyticsTest, AMissingKeySilencesOnlyTheFirstClient) {
    TallyoAnalytics::TALLYO_APPKEY.clear();
    // Capturing starts before Init, so an error logged during set-up is counted too.
    CapturedLog log(engine::LogLevel::Error);
    auto* m = AnalyticsManager::Instance();
    m->Init(AnalyticsManager::DefaultBackends({file}));
    m->StartLevel("1");
    m->OnEvent("BuyExtraBalls", "1");
    const auto got = ReadRecords(file->Path());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].client, "metrics");
    EXPECT_EQ(got[0].kind, "design");
    // Init and two calls run without the key, yet the error is logged once in total, not once per
    // call.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("TALLYO_APPKEY is null"), std::string::npos);
}

TEST_F(AnalyticsTest, PauseAndResumeReachEveryBackEnd) {
    struct Counter : AnalyticsAbstract {
        int pauses = 0, resumes = 0;
        void OnPause() override { ++pauses; }
        void OnResume() override { ++resumes; }
    };
    auto a = std::make_shared<Counter>(), b = std::make_shared<Counter>();
    auto* m = AnalyticsManager::Instance();
    // Hand-made back ends take the place of the default pair, so the counts come straight from the
    // manager's fan-out. The sequence true, false, true must give two pauses and one resume in
    // each.
    m->Init({a, b});
    m->OnApplicationPause(true);
    m->OnApplicationPause(false);
    m->OnApplicationPause(true);
    for (auto* c : {a.get(), b.get()}) {
        EXPECT_EQ(c->pauses, 2);
        EXPECT_EQ(c->resumes, 1);
    }
}

TEST(AnalyticsFile, RotatesAtItsCapAndKeepsOneOlderFile) {
    TempDataDir dir;
    const std::string path = engine::DataFile("analytics/events.jsonl");
    engine::JsonLinesAnalyticsSink sink(path, 400);
    engine::AnalyticsRecord r;
    r.client = "tallyo";
    r.kind = "event";
    r.name = "SomeEvent";
    r.value = std::string(60, 'x');
    // The values alone come to 40 × 60 = 2400 bytes against a cap of 400. A file therefore holds
    // at most six records, and the sink has to rotate several times, discarding older files on the
    // way.
    for (int i = 0; i < 40; ++i) sink.Deliver(r);
    namespace fs = std::filesystem;
    EXPECT_LE(fs::file_size(path), 400u);
    // An ASSERT, since file_size throws when the path does not exist.
    ASSERT_TRUE(fs::exists(path + ".1"));
    EXPECT_LE(fs::file_size(path + ".1"), 400u);
    EXPECT_FALSE(fs::exists(path + ".2"));
    // Both files hold whole records only.
    for (const auto& p : {path, path + ".1"})
        for (const auto& rec : ReadRecords(p)) EXPECT_EQ(rec.name, "SomeEvent");
}

TEST(AnalyticsFile, AnUnwritableFolderDropsEventsWithOneLogLine) {
    TempDataDir dir;
    // A file where the folder should be: nothing can be created under it.
    const std::string blocker = engine::DataFile("analytics");
    // The temporary stream closes at the end of this statement, so the blocking file is on disk
    // before the sink is built.
    std::ofstream(blocker) << "not a folder";
    CapturedLog log;
    engine::JsonLinesAnalyticsSink sink(blocker + "/events.jsonl");
    engine::AnalyticsRecord r;
    r.kind = "event";
    r.name = "E";
    // Five failed deliveries must neither throw nor log five times; the single line covers them
    // all.
    for (int i = 0; i < 5; ++i) sink.Deliver(r);
    EXPECT_EQ(log.lines.size(), 1u);
}

// The accepted texts show that client, value and attrs may be left out. A field of the wrong type,
// such as t as a string or a number as an attribute value, rejects the whole record, as do a root
// that is not an object and text that is cut off. FromJson reports all of these by returning
// false.
TEST(AnalyticsRecordText, OnlyWellFormedRecordsRead) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {R"({"t":1,"client":"a","kind":"event","name":"n","value":"v"})", true},
        {R"({"t":1,"kind":"event","name":"n","attrs":{"k":"v"}})", true},
        {R"({"t":"1","kind":"event"})", false},
        {R"({"t":1,"name":5})", false},
        {R"({"t":1,"attrs":{"k":1}})", false},
        {R"([1,2])", false},
        {R"({"t":1,)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine::AnalyticsRecord r;
        EXPECT_EQ(engine::AnalyticsRecord::FromJson(c.text, r), c.ok);
    }
}

}  // namespace
