#include "engine/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../common/LoopbackHttpServer.h"
#include "engine/Engine.h"

using namespace engine;
using testing_support::LoopbackHttpServer;
using Kind = LoopbackHttpServer::Kind;

namespace {

// Waits (bounded) for the call to end, polling the client as a frame would.
bool WaitDone(HttpClient& client, const HttpCallPtr& call, int maxMs = 5000) {
    for (int i = 0; i < maxMs / 5 && !call->Done(); ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    client.Poll();
    return call->Done();
}

}  // namespace

// Every kind of answer a server can give ends the call with the body or with an error, never a
// partial body reported as success.
TEST(Http, AnswersAndFailuresOfAServer) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    const std::string big(3000, 'x');
    server.Route("/ok", {.body = "hello", .contentType = "application/json"});
    server.Route("/missing", {.status = 404, .body = "no such thing"});
    server.Route("/silent", {.kind = Kind::NeverAnswer});
    server.Route("/cut", {.kind = Kind::Truncate, .body = big});
    server.Route("/closed", {.kind = Kind::Close});
    server.Route("/trickle", {.kind = Kind::Slow, .body = "abcdefghij", .chunkDelayMs = 100, .chunkBytes = 1});
    server.Route("/quick-trickle", {.kind = Kind::Slow, .body = "abcd", .chunkDelayMs = 10, .chunkBytes = 2});
    server.Route("/big", {.body = big});

    struct Case {
        const char* name;
        std::string url;
        double timeout;
        size_t maxBytes;
        bool ok;
        long status;
        std::string body;
        std::string errorHas;  // part of the error text; empty: no error
    };
    const std::string refusedUrl = "http://127.0.0.1:1/refused";
    const Case cases[] = {
        {"answer", server.Url("/ok"), 5, 1000, true, 200, "hello", ""},
        {"error status is an answer", server.Url("/missing"), 5, 1000, false, 404, "no such thing", ""},
        {"unrouted path", server.Url("/nothing"), 5, 1000, false, 404, "not found", ""},
        {"never answers", server.Url("/silent"), 0.3, 1000, false, 0, "", "timed out"},
        {"cut short", server.Url("/cut"), 5, 10000, false, 200, "", " "},
        {"closed without a byte", server.Url("/closed"), 5, 1000, false, 0, "", " "},
        {"slower than the timeout", server.Url("/trickle"), 0.4, 1000, false, 200, "", "timed out"},
        {"slow but in time", server.Url("/quick-trickle"), 5, 1000, true, 200, "abcd", ""},
        {"over the size cap", server.Url("/big"), 5, 1000, false, 200, "", "larger than 1000 bytes"},
        {"size cap not reached", server.Url("/big"), 5, 3000, true, 200, big, ""},
        {"refused", refusedUrl, 5, 1000, false, 0, "", " "},
        {"not http", "file:///etc/hostname", 5, 1000, false, 0, "", " "},
    };
    HttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest r{.url = c.url, .timeoutSeconds = c.timeout, .maxBytes = c.maxBytes};
        int calls = 0;
        HttpResponse seen;
        auto call = client.Send(r, [&](const HttpResponse& resp) {
            ++calls;
            seen = resp;
        });
        ASSERT_TRUE(WaitDone(client, call));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.ok(), c.ok);
        EXPECT_EQ(seen.body, c.body);
        if (c.status) {
            EXPECT_EQ(seen.status, c.status);
        }
        if (c.errorHas.empty()) {
            EXPECT_EQ(seen.error, "");
        } else {
            EXPECT_NE(seen.error.find(c.errorHas), std::string::npos) << seen.error;
        }
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(Http, PostSendsItsBodyAndHeaders) {
    LoopbackHttpServer server;
    server.Route("/batch", {.status = 204});
    HttpClient client;
    auto call = client.Post(server.Url("/batch?app=1"), R"({"events":[1,2]})", "application/json");
    ASSERT_TRUE(WaitDone(client, call));
    EXPECT_EQ(call->Response().status, 204);
    EXPECT_TRUE(call->Response().ok());
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/batch?app=1");
    EXPECT_EQ(got[0].body, R"({"events":[1,2]})");
    EXPECT_NE(got[0].headers.find("Content-Type: application/json"), std::string::npos);
    EXPECT_EQ(got[0].headers.find("100-continue"), std::string::npos);
}

// The callback runs on the thread that polls, only when it polls, and never for a cancelled call.
TEST(Http, CallbacksRunOnlyFromPollAndNotWhenCancelled) {
    LoopbackHttpServer server;
    server.Route("/ok", {.body = "fine"});
    server.Route("/silent", {.kind = Kind::NeverAnswer});
    HttpClient client;
    std::thread::id ranOn;
    int ran = 0;
    auto call = client.Get(server.Url("/ok"), [&](const HttpResponse&) {
        ++ran;
        ranOn = std::this_thread::get_id();
    });
    for (int i = 0; i < 1000 && !call->Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(call->Done());
    EXPECT_EQ(ran, 0);  // done, but not delivered until the poll
    EXPECT_EQ(client.Poll(), 1);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(client.Poll(), 0);

    int cancelledRan = 0;
    auto held = client.Get(server.Url("/silent"), [&](const HttpResponse&) { ++cancelledRan; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held->Cancel();
    ASSERT_TRUE(WaitDone(client, held, 2000));
    EXPECT_EQ(held->Response().error, "cancelled");
    EXPECT_EQ(cancelledRan, 0);
}

// Attached to an engine, the client delivers during frames; a frame task can also wait for a call.
TEST(Http, EngineFramesDeliverAndTasksAwait) {
    LoopbackHttpServer server;
    server.Route("/a", {.body = "A"});
    server.Route("/b", {.body = "B"});
    Engine eng;
    HttpClient client;
    client.Attach(eng);
    std::string fromCallback, fromTask;
    client.Get(server.Url("/a"), [&](const HttpResponse& r) { fromCallback = r.body; });
    auto call = client.Get(server.Url("/b"));
    auto task = [](HttpCallPtr c, std::string* out) -> Task {
        co_await WaitHttp(c);
        *out = c->Response().body;
    };
    eng.Tasks().Start(task(call, &fromTask));
    for (int i = 0; i < 1000 && (fromCallback.empty() || fromTask.empty()); ++i) {
        eng.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(fromCallback, "A");
    EXPECT_EQ(fromTask, "B");
}

TEST(Http, LoggableUrlDropsQueryAndUserPart) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"https://cfg.example.org/v1/table?key=SECRET&x=1", "https://cfg.example.org/v1/table"},
        {"https://user:pass@cfg.example.org/t#frag", "https://cfg.example.org/t"},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(HttpClient::LoggableUrl(c.in), c.out);
    }
}
