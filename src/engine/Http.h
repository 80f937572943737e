#pragma once
// HTTP(S) GET and POST on libcurl, off the main thread.
//
//   engine::HttpRequest req{.url = "https://assets.example.org/remote_config/conf/normal.conf"};
//   auto call = engine::Http().Send(req, [](const engine::HttpResponse& r) {   // main thread, a later
//       if (r.ok()) Use(r.body); else engine::LogWarning("fetch failed: " + r.error);   // frame
//   });
//   co_await engine::WaitHttp(call);   // or, inside a frame task, wait for it (call->Response())
//   call->Cancel();                    // a cancelled call's callback never runs
//
// Transfers run on one worker thread (many at once); a frame never waits on the network. Callbacks
// are run by Poll() on the thread that calls it: the game attaches the shared client to its engine,
// which polls it once a frame before the updates. Certificates and host names are always verified;
// only http and https are spoken (redirects too, at most five). A body over maxBytes, a timeout, a
// truncated answer or a refused connection ends the call with `error` set. Addresses are logged
// without their query, which may carry keys. The browser build runs the same interface on the page's
// fetch, with no thread (HttpWeb.cpp; the rules both follow are in HttpRules.h).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Task.h"

namespace engine {

class Engine;

struct HttpRequest {
    std::string url;
    std::string method = "GET";         // "GET" or "POST"
    std::vector<std::string> headers;   // "Name: value"
    std::string body;                   // sent with POST
    double timeoutSeconds = 10;         // the whole call, connection included
    double connectTimeoutSeconds = 5;
    size_t maxBytes = 4u << 20;         // a longer answer is an error, not a cut body
};

struct HttpResponse {
    long status = 0;       // HTTP status; 0 when no answer arrived
    std::string body;      // empty unless the whole answer arrived
    std::string contentType;
    std::string error;     // empty when a complete answer arrived (whatever its status)
    // A complete answer with a 2xx status.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

class HttpCall {
public:
    // True once the answer (or the error) is in; Response() may be read from then on.
    bool Done() const { return done_.load(std::memory_order_acquire); }
    const HttpResponse& Response() const { return response_; }
    // Stops the transfer; the callback will not run. Safe at any time, also after Done().
    void Cancel() { cancelled_.store(true, std::memory_order_release); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    const HttpRequest& Request() const { return request_; }

private:
    friend class HttpClient;
    HttpRequest request_;
    HttpResponse response_;
    std::function<void(const HttpResponse&)> callback_;
    std::atomic<bool> done_{false}, cancelled_{false};
    bool delivered_ = false;
};
using HttpCallPtr = std::shared_ptr<HttpCall>;

class HttpClient {
public:
    HttpClient();
    ~HttpClient();  // aborts what is still in flight and joins the worker
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client.
    static HttpClient& Shared();

    HttpCallPtr Send(HttpRequest request, std::function<void(const HttpResponse&)> onDone = {});
    HttpCallPtr Get(std::string url, std::function<void(const HttpResponse&)> onDone = {});
    HttpCallPtr Post(std::string url, std::string body, std::string contentType,
                     std::function<void(const HttpResponse&)> onDone = {});

    // Runs the callbacks of the calls finished since the last poll, in the order they finished.
    // Returns how many ran.
    int Poll();
    // Polls once a frame at the start of the engine's update phase. Once per engine.
    void Attach(Engine& engine);

    // Calls sent and not yet finished (cancelled ones count until the worker has dropped them).
    size_t InFlight() const;

    // The address as it may be logged: scheme, host, port and path, no query or user part.
    static std::string LoggableUrl(const std::string& url);

    // Internal to the transports (Http.cpp, HttpWeb.cpp): their state, and a call's end recorded.
    struct Worker;
    void Finish(const HttpCallPtr& call, HttpResponse response);

private:
    void Run();
    // Runs the callbacks of finished calls that are neither cancelled nor delivered yet.
    static int Deliver(const std::vector<HttpCallPtr>& done);

    std::unique_ptr<Worker> worker_;
    mutable std::mutex mutex_;
    std::vector<HttpCallPtr> pending_;   // sent, not yet picked up by the worker
    std::vector<HttpCallPtr> finished_;  // done, callback not yet run
    std::atomic<size_t> inFlight_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline HttpClient& Http() { return HttpClient::Shared(); }

// Frame-task wait for a call's end: co_await WaitHttp(call);
inline WaitAwaiter WaitHttp(HttpCallPtr call) {
    return WaitUntil([call] { return !call || call->Done(); });
}

}  // namespace engine
