// The browser's HTTP client: the same HttpClient, on emscripten's fetch (XMLHttpRequest underneath).
// Calls run asynchronously in the page's event loop, so a frame never waits on the network and no
// thread is needed; callbacks still run only from Poll(), once a frame. The rules are the desktop's:
// http and https only, the call's time-out, an answer over maxBytes is an error (cut off as soon as
// its announced or received length breaks the cap), a cancelled call's callback never runs. The
// browser itself follows redirects (http and https only, never from an https page down to http) and
// may not be told to stop after five, nor to time the connection apart from the whole call.
#include "engine/Http.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <list>

#include "engine/Engine.h"
#include "engine/HttpRules.h"
#include "engine/Log.h"

extern "C" {
// src/app/web/pelloria.js: stops the request under a fetch without letting it touch the fetch again.
void pelloria_fetch_abort(unsigned id);
}

namespace engine {

namespace {
unsigned long Millis(double seconds) { return seconds <= 0 ? 0 : std::max(1UL, (unsigned long)(seconds * 1000.0)); }

// Request headers the browser sets itself and refuses from a page.
bool BrowserOwned(const std::string& name) {
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return n == "user-agent" || n == "expect" || n == "accept-encoding" || n == "content-length" ||
           n == "connection" || n == "host";
}
}  // namespace

struct HttpClient::Worker {
    struct Live {
        HttpClient* client = nullptr;
        HttpCallPtr call;
        emscripten_fetch_t* fetch = nullptr;
        std::vector<std::string> headerText;
        std::vector<const char*> headers;  // name, value, ..., null
        double startedMs = 0;
        bool ended = false;    // the call has its answer
        bool closing = false;  // inside our own close: the fetch's error call that close makes is ours
    };
    std::list<std::unique_ptr<Live>> live;

    static void Drop(Live* l) {
        HttpClient* client = l->client;
        if (l->fetch && !l->closing) {
            l->closing = true;
            if (l->fetch->readyState != 4) pelloria_fetch_abort(l->fetch->id);
            emscripten_fetch_close(l->fetch);
        }
        l->fetch = nullptr;
        auto& list = client->worker_->live;
        list.remove_if([l](const std::unique_ptr<Live>& p) { return p.get() == l; });
    }
};

namespace {
using Live = HttpClient::Worker::Live;
}

// Records the answer and queues the callback for the next Poll.
static void FinishCall(Live* l, HttpResponse response) {
    if (l->ended) return;
    l->ended = true;
    HttpClient& client = *l->client;
    if (!response.error.empty())
        LogDebug("http " + l->call->Request().method + " " + HttpClient::LoggableUrl(l->call->Request().url) + ": " +
                 response.error);
    client.Finish(l->call, std::move(response));
}

void HttpClient::Finish(const HttpCallPtr& call, HttpResponse response) {
    call->response_ = std::move(response);
    call->done_.store(true, std::memory_order_release);
    inFlight_.fetch_sub(1);
    if (!call->Cancelled() && call->callback_) finished_.push_back(call);
}

namespace {
std::string ResponseContentType(emscripten_fetch_t* f) {
    size_t n = emscripten_fetch_get_response_headers_length(f);
    if (n == 0) return {};
    std::string raw(n + 1, '\0');
    emscripten_fetch_get_response_headers(f, raw.data(), raw.size());
    raw.resize(std::strlen(raw.c_str()));
    return http_rules::ContentTypeOf(raw);
}

// A whole answer, whatever its status.
HttpResponse Answer(Live* l, emscripten_fetch_t* f) {
    HttpResponse r;
    r.status = f->status;
    r.contentType = ResponseContentType(f);
    const size_t cap = l->call->Request().maxBytes;
    if (http_rules::OverCap(f->numBytes, cap)) {
        r.error = http_rules::TooLargeError(cap);
        return r;
    }
    if (f->data && f->numBytes) r.body.assign(f->data, size_t(f->numBytes));
    return r;
}

void OnSuccess(emscripten_fetch_t* f) {
    auto* l = static_cast<Live*>(f->userData);
    if (!l || l->closing) return;
    FinishCall(l, Answer(l, f));
    HttpClient::Worker::Drop(l);
}

void OnError(emscripten_fetch_t* f) {
    auto* l = static_cast<Live*>(f->userData);
    if (!l || l->closing) return;
    // An answer with an error status is still a whole answer (as on the desktop); status 0 is none.
    if (f->status >= 100 && f->status < 600 && f->readyState == 4) {
        FinishCall(l, Answer(l, f));
    } else {
        HttpResponse r;
        const double timeoutMs = l->call->Request().timeoutSeconds * 1000.0;
        const bool timedOut = timeoutMs > 0 && emscripten_get_now() - l->startedMs >= timeoutMs - 1;
        r.error = timedOut ? "timed out after " + std::to_string(long(timeoutMs)) + " ms"
                           : "no answer (network down, refused or not allowed by the server)";
        FinishCall(l, std::move(r));
    }
    HttpClient::Worker::Drop(l);
}

void OnProgress(emscripten_fetch_t* f) {
    auto* l = static_cast<Live*>(f->userData);
    if (!l || l->closing || l->ended) return;
    const size_t cap = l->call->Request().maxBytes;
    // dataOffset holds the bytes received so far; totalBytes what the server announced (0: unknown).
    if (http_rules::OverCap(f->dataOffset, cap) || http_rules::OverCap(f->totalBytes, cap)) {
        FinishCall(l, HttpResponse{.status = f->status, .error = http_rules::TooLargeError(cap)});
        HttpClient::Worker::Drop(l);
    }
}
}  // namespace

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() {
    stop_.store(true);
    while (!worker_->live.empty()) {
        Live* l = worker_->live.front().get();
        if (!l->ended) {
            l->ended = true;
            l->call->response_.error = "client stopped";
            l->call->done_.store(true, std::memory_order_release);
        }
        Worker::Drop(l);
    }
}

HttpCallPtr HttpClient::Send(HttpRequest request, std::function<void(const HttpResponse&)> onDone) {
    auto call = std::make_shared<HttpCall>();
    call->request_ = std::move(request);
    call->callback_ = std::move(onDone);
    inFlight_.fetch_add(1);
    const HttpRequest& r = call->Request();
    if (r.method != "GET" && r.method != "POST") {
        Finish(call, HttpResponse{.error = "unsupported method " + r.method});
        return call;
    }
    if (!http_rules::SchemeAllowed(r.url)) {
        Finish(call, HttpResponse{.error = "only http and https addresses are fetched"});
        return call;
    }
    auto owned = std::make_unique<Live>();
    Live* l = owned.get();
    l->client = this;
    l->call = call;
    for (const std::string& h : r.headers) {
        std::string name, value;
        if (!http_rules::SplitHeader(h, name, value) || BrowserOwned(name)) continue;
        l->headerText.push_back(name);
        l->headerText.push_back(value);
    }
    for (const std::string& t : l->headerText) l->headers.push_back(t.c_str());
    l->headers.push_back(nullptr);
    worker_->live.push_back(std::move(owned));

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, r.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = Millis(r.timeoutSeconds);
    attr.userData = l;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.requestHeaders = l->headers.size() > 1 ? l->headers.data() : nullptr;
    if (r.method == "POST") {
        attr.requestData = r.body.data();
        attr.requestDataSize = r.body.size();
    }
    l->startedMs = emscripten_get_now();
    // The request may fail inside this call (its error callback then drops it at once).
    emscripten_fetch_t* f = emscripten_fetch(&attr, r.url.c_str());
    auto alive = std::find_if(worker_->live.begin(), worker_->live.end(),
                              [l](const std::unique_ptr<Live>& p) { return p.get() == l; });
    if (alive != worker_->live.end()) l->fetch = f;
    return call;
}

int HttpClient::Poll() {
    // Cancelled calls stop their requests here (Cancel itself only sets the flag).
    std::vector<Live*> cancelled;
    for (auto& l : worker_->live)
        if (!l->ended && l->call->Cancelled()) cancelled.push_back(l.get());
    for (Live* l : cancelled) {
        FinishCall(l, HttpResponse{.error = "cancelled"});
        Worker::Drop(l);
    }
    std::vector<HttpCallPtr> done;
    done.swap(finished_);
    return Deliver(done);
}

void HttpClient::Run() {}

}  // namespace engine
