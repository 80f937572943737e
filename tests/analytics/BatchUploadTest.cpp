// Events in batches to a collector on loopback: sent once, kept while the collector is down, and sent by
// a later run when this one could not.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../common/LoopbackHttpServer.h"
#include "../shell/TempDataDir.h"
#include "engine/AnalyticsClient.h"
#include "engine/DataDir.h"
#include "engine/Http.h"

namespace {

using testing_support::LoopbackHttpServer;

engine::AnalyticsRecord Event(const std::string& name) {
    engine::AnalyticsRecord r;
    r.timeMs = 1;
    r.client = "tallyo";
    r.kind = "event";
    r.name = name;
    return r;
}

// Every event name the collector took, in order, over all its requests.
std::vector<std::string> Collected(const LoopbackHttpServer& server, int* requests = nullptr) {
    std::vector<std::string> names;
    int n = 0;
    for (const auto& req : server.Requests()) {
        if (req.method != "POST") continue;
        ++n;
        auto j = nlohmann::json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j["events"].is_array()) continue;
        for (auto& e : j["events"]) names.push_back(e.value("name", ""));
    }
    if (requests) *requests = n;
    return names;
}

// Ticks the sink on a fake clock while polling the HTTP client, until `done` or about twenty seconds.
template <class Done>
void Pump(engine::BatchAnalyticsSink& sink, double& clock, double step, Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        sink.Tick(clock);
        engine::Http().Poll();
        clock += step;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(BatchUpload, FullBatchesGoAtOnceAndASmallOneAfterTheFlushTime) {
    TempDataDir dir;
    LoopbackHttpServer server;
    server.Route("/collect", {.body = "{}", .contentType = "application/json"});
    engine::BatchAnalyticsSink::Options o;
    o.batchSize = 3;
    o.flushSeconds = 30;
    engine::BatchAnalyticsSink sink(engine::DataFile("analytics/queue.jsonl"), o);
    sink.SetCollectorUrl(server.Url("/collect"));
    double clock = 0;
    for (const char* n : {"a", "b", "c", "d"}) sink.Deliver(Event(n));
    Pump(sink, clock, 0.01, [&] { return sink.Queued() == 1; });
    int requests = 0;
    EXPECT_EQ(Collected(server, &requests), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(requests, 1);
    // The last one waits for the flush time (in steps of a second now).
    Pump(sink, clock, 1.0, [&] { return sink.Queued() == 0; });
    EXPECT_EQ(Collected(server, &requests), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(requests, 2);
    EXPECT_GE(clock, 30);
    // Nothing is left on disk for a later run.
    engine::BatchAnalyticsSink later(engine::DataFile("analytics/queue.jsonl"), o);
    EXPECT_EQ(later.Queued(), 0u);
}

TEST(BatchUpload, ADownCollectorLosesNothingAndGetsEachEventOnce) {
    TempDataDir dir;
    LoopbackHttpServer server;
    server.Route("/collect", {.status = 503, .body = "busy"});
    engine::BatchAnalyticsSink::Options o;
    o.batchSize = 2;
    o.retryMinSeconds = 5;
    engine::BatchAnalyticsSink sink(engine::DataFile("analytics/queue.jsonl"), o);
    sink.SetCollectorUrl(server.Url("/collect"));
    double clock = 0;
    sink.Deliver(Event("a"));
    sink.Deliver(Event("b"));
    // Two refused tries, with the back-off between them.
    Pump(sink, clock, 0.5, [&] {
        int n = 0;
        Collected(server, &n);
        return n >= 2 && !sink.Sending();
    });
    EXPECT_EQ(sink.Queued(), 2u);
    sink.Deliver(Event("c"));
    server.Route("/collect", {.body = "{}"});
    Pump(sink, clock, 0.5, [&] { return sink.Queued() == 0; });
    std::vector<std::string> taken;
    const auto all = Collected(server);
    // The refused requests carried a and b too; what the collector took is what came after them.
    taken.assign(all.begin() + 4, all.end());
    EXPECT_EQ(taken, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(BatchUpload, EventsOfARunWithoutCollectorAreSentByTheNext) {
    TempDataDir dir;
    const std::string queue = engine::DataFile("analytics/queue.jsonl");
    {
        engine::BatchAnalyticsSink offline(queue);
        offline.Deliver(Event("first"));
        offline.Deliver(Event("second"));
        double t = 100;
        offline.Tick(t);  // no collector: nothing is sent
        EXPECT_EQ(offline.Queued(), 2u);
    }
    // A cut line (the process died while writing) is dropped, not sent.
    { std::ofstream(queue, std::ios::app) << "{\"t\":1,\"kind\":\"ev"; }
    LoopbackHttpServer server;
    server.Route("/collect", {.body = "{}"});
    engine::BatchAnalyticsSink next(queue);
    EXPECT_EQ(next.Queued(), 2u);
    next.SetCollectorUrl(server.Url("/collect"));
    double clock = 0;
    Pump(next, clock, 1.0, [&] { return next.Queued() == 0; });
    EXPECT_EQ(Collected(server), (std::vector<std::string>{"first", "second"}));
}

TEST(BatchUpload, OnlyHttpCollectorsAreUsed) {
    TempDataDir dir;
    CapturedLog log;
    engine::BatchAnalyticsSink sink(engine::DataFile("analytics/queue.jsonl"));
    sink.SetCollectorUrl("file:///etc/passwd");
    sink.Deliver(Event("a"));
    double t = 1000;
    sink.Tick(t);
    EXPECT_FALSE(sink.Sending());
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace

namespace {

TEST(BatchUpload, AFullQueueDropsTheOldestAndKeepsItsFileInStep) {
    TempDataDir dir;
    const std::string queue = engine::DataFile("analytics/queue.jsonl");
    engine::BatchAnalyticsSink::Options o;
    o.maxQueued = 10;
    {
        engine::BatchAnalyticsSink sink(queue, o);
        for (int i = 0; i < 25; ++i) sink.Deliver(Event("e" + std::to_string(i)));
        EXPECT_LE(sink.Queued(), 10u);
        EXPECT_GE(sink.Queued(), 9u);
    }
    LoopbackHttpServer server;
    server.Route("/collect", {.body = "{}"});
    engine::BatchAnalyticsSink next(queue, o);
    next.SetCollectorUrl(server.Url("/collect"));
    double clock = 0;
    Pump(next, clock, 1.0, [&] { return next.Queued() == 0; });
    const auto names = Collected(server);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "e24");
    EXPECT_LE(names.size(), 10u);

    // Without a collector to take them, records are not kept at all.
    next.SetQueueing(false);
    next.Deliver(Event("late"));
    EXPECT_EQ(next.Queued(), 0u);
    EXPECT_FALSE(std::filesystem::exists(queue));
}

}  // namespace

namespace {

// A collector that drops repeats: every record it was sent, by id, with how often that id came.
std::map<std::string, int> RecordIds(const LoopbackHttpServer& server, std::vector<std::string>* batches = nullptr) {
    std::map<std::string, int> ids;
    for (const auto& req : server.Requests()) {
        auto j = nlohmann::json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j["events"].is_array()) continue;
        if (batches) batches->push_back(j.value("batch", ""));
        for (auto& e : j["events"]) ++ids[e.value("id", "")];
    }
    return ids;
}

// The collector stores what it gets and then drops the connection before answering (as a timed-out
// upload, or a sender killed after the store): the retry must be the same batch with the same records,
// so the collector keeps each record once.
TEST(BatchUpload, ARetriedBatchIsTheSameBatchAndEveryRecordKeepsItsId) {
    TempDataDir dir;
    LoopbackHttpServer server;
    server.Route("/collect", {.kind = LoopbackHttpServer::Kind::Close});
    engine::BatchAnalyticsSink::Options o;
    o.batchSize = 3;
    o.retryMinSeconds = 1;
    auto sink = std::make_unique<engine::BatchAnalyticsSink>(engine::DataFile("analytics/queue.jsonl"), o);
    sink->SetCollectorUrl(server.Url("/collect"));
    engine::AnalyticsClient client("tallyo", {std::shared_ptr<engine::BatchAnalyticsSink>(sink.get(), [](auto*) {})});
    for (const char* n : {"a", "b", "c", "d", "e"}) client.Event(n, "1");
    double clock = 0;
    // Stored and cut twice in this run; then the sender is "killed" with the batch unanswered.
    Pump(*sink, clock, 0.5, [&] { return server.RequestCount("/collect") >= 2 && !sink->Sending(); });
    ASSERT_EQ(server.RequestCount("/collect"), 2u);
    const std::string firstBatch = sink->PendingBatchId();
    EXPECT_EQ(firstBatch.size(), 32u);
    client.Event("f", "1");  // comes after the batch; the retry does not take it in
    sink.reset();

    server.Route("/collect", {.body = "{}"});
    engine::BatchAnalyticsSink next(engine::DataFile("analytics/queue.jsonl"), o);
    EXPECT_EQ(next.PendingBatchId(), firstBatch);
    next.SetCollectorUrl(server.Url("/collect"));
    Pump(next, clock, 0.5, [&] { return next.Queued() == 0; });
    std::vector<std::string> batches;
    const auto ids = RecordIds(server, &batches);
    // Three tries of the first batch under one id, then the rest under another.
    ASSERT_GE(batches.size(), 4u);
    EXPECT_EQ(batches[0], firstBatch);
    EXPECT_EQ(batches[1], firstBatch);
    EXPECT_EQ(batches[2], firstBatch);
    EXPECT_NE(batches[3], firstBatch);
    // Every record once by id after dropping repeats, and all six there.
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids.count(""), 0u);
    int once = 0, thrice = 0;
    for (const auto& [id, times] : ids) {
        once += times == 1;
        thrice += times == 3;
    }
    EXPECT_EQ(thrice, 3);  // a, b, c: the first batch went three times
    EXPECT_EQ(once, 3);    // d, e, f
    EXPECT_FALSE(std::filesystem::exists(engine::DataFile("analytics/queue.jsonl.batch")));
}

// Records are numbered over the whole install: both clients share the numbers, a later run goes on
// from where the last one stopped, times have milliseconds, and the old members stay as they were.
TEST(BatchUpload, RecordsAreNumberedOverTheInstallWithMillisecondTimes) {
    TempDataDir dir;
    struct Keep : engine::AnalyticsSink {
        std::vector<engine::AnalyticsRecord> records;
        void Deliver(const engine::AnalyticsRecord& r) override { records.push_back(r); }
    };
    auto kept = std::make_shared<Keep>();
    {
        engine::AnalyticsClient tallyo("tallyo", {kept}), metrics("metrics", {kept});
        tallyo.Event("a", "1");
        metrics.DesignEvent("b", 1);
        tallyo.LevelStarted("3");
    }
    ASSERT_EQ(kept->records.size(), 3u);
    const auto& r = kept->records;
    const std::string install = r[0].id.substr(0, r[0].id.find('-'));
    EXPECT_EQ(install.size(), 32u);
    for (const auto& rec : r) {
        EXPECT_EQ(rec.id, install + "-" + std::to_string(rec.seq));
        EXPECT_GT(rec.ms, 1'600'000'000'000);
        EXPECT_EQ(rec.timeMs, rec.ms / 1000 * 1000);
    }
    EXPECT_EQ(r[1].seq, r[0].seq + 1);
    EXPECT_EQ(r[2].seq, r[1].seq + 1);
    // The next run reads the numbering from the file and goes on past every number handed out.
    engine::AnalyticsSequence nextRun(engine::DataFile("analytics/sequence.json"));
    EXPECT_EQ(nextRun.InstallId(), install);
    EXPECT_GT(nextRun.Next(), r[2].seq);
    // Another install numbers under its own id.
    engine::AnalyticsSequence elsewhere((dir.path / "elsewhere.json").string());
    EXPECT_NE(elsewhere.InstallId(), install);
    // The JSON form: the members a collector always read come first and unchanged, then the new ones.
    auto j = nlohmann::ordered_json::parse(r[0].ToJson());
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"t", "client", "kind", "name", "value", "id", "seq", "ms"}));
    engine::AnalyticsRecord back;
    ASSERT_TRUE(engine::AnalyticsRecord::FromJson(r[0].ToJson(), back));
    EXPECT_EQ(back.id, r[0].id);
    EXPECT_EQ(back.seq, r[0].seq);
    EXPECT_EQ(back.ms, r[0].ms);
}

}  // namespace
