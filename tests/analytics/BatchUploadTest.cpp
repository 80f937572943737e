// Events in batches to a collector on loopback: sent once, kept while the collector is down, and sent by
// a later run when this one could not.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
