/*
 * Runs HTTP transfers on one worker thread through a curl multi handle and hands the results back
 * to the thread that polls. Send puts a call on pending_ and wakes the worker; Run turns it into a
 * Transfer with its own easy handle, drives it and passes the outcome to Finish, which publishes
 * the response and queues the call on finished_ if a callback is due. Poll empties that queue on
 * its caller's thread. The mutex guards the two queues, while completion and cancellation travel
 * through atomics on the call. The destructor joins the worker before it frees the curl state.
 */
#include "engine/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>

#include "engine/Engine.h"
#include "engine/HttpRules.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Shared by all clients, so curl's global setup runs once per process however many are
// constructed.
std::once_flag gCurlInit;

// One transfer on the worker.
struct Transfer {
    HttpCallPtr call;
    CURL* easy = nullptr;
    // curl keeps a pointer to this list instead of copying it, so it is freed only after the easy
    // handle is cleaned up.
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Returning a count other than the one received makes curl abort the transfer. A body of exactly
// maxBytes passes: with a limit of 4194304 and 4194000 bytes held, a chunk of 304 fits and one of
// 305 sets tooLarge.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->call->Cancelled()) return 0;
    if (t->body.size() + n > t->call->Request().maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// A non-zero return aborts the transfer, so a cancelled call stops even while no body data
// arrives.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->call->Cancelled() ? 1 : 0;
}

// Zero or less becomes 0, which curl reads as "use the default", not as an immediate timeout.
// Positive values therefore never round down to 0: 0.0004 s gives 1 ms.
long Millis(double seconds) { return seconds <= 0 ? 0 : std::max(1L, long(seconds * 1000.0)); }

}  // namespace

struct HttpClient::Worker {
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    worker_->multi = curl_multi_init();
    // Started last, because Run uses the multi handle at once.
    thread_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    // The flag is set before the wake-up so that the worker, on leaving its poll, sees it and ends
    // the loop.
    stop_.store(true);
    if (worker_->multi) curl_multi_wakeup(worker_->multi);
    if (thread_.joinable()) thread_.join();
    for (auto& [easy, t] : worker_->transfers) {
        curl_multi_remove_handle(worker_->multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(t->headers);
    }
    worker_->transfers.clear();
    if (worker_->multi) curl_multi_cleanup(worker_->multi);
}

HttpCallPtr HttpClient::Send(HttpRequest request, std::function<void(const HttpResponse&)> onDone) {
    auto call = std::make_shared<HttpCall>();
    call->request_ = std::move(request);
    call->callback_ = std::move(onDone);
    // Counted before the call is queued; otherwise the worker could finish it first and wrap the
    // unsigned counter below zero.
    inFlight_.fetch_add(1);
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(call);
    }
    curl_multi_wakeup(worker_->multi);
    return call;
}

int HttpClient::Poll() {
    std::vector<HttpCallPtr> done;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole batch under the lock lets callbacks run without it, so a callback may
        // call Send, which locks the same mutex.
        done.swap(finished_);
    }
    return Deliver(done);
}

void HttpClient::Finish(const HttpCallPtr& call, HttpResponse response) {
    call->response_ = std::move(response);
    // The release store pairs with the acquire load in Done(), so the response must be written
    // before it. Cancelled calls are marked done too, which ends a WaitHttp on them.
    call->done_.store(true, std::memory_order_release);
    inFlight_.fetch_sub(1);
    std::lock_guard lock(mutex_);
    if (!call->Cancelled() && call->callback_) finished_.push_back(call);
}

void HttpClient::Run() {
    Worker& w = *worker_;
    auto finish = [&](Transfer& t, HttpResponse response) { Finish(t.call, std::move(response)); };
    auto drop = [&](CURL* easy) {
        // Looked up first, while the handle is valid. Erasing the entry destroys the Transfer, so
        // references to it are dead after drop.
        auto it = w.transfers.find(easy);
        curl_multi_remove_handle(w.multi, easy);
        curl_easy_cleanup(easy);
        if (it != w.transfers.end()) {
            curl_slist_free_all(it->second->headers);
            w.transfers.erase(it);
        }
    };

    while (!stop_.load()) {
        // Pick up new calls.
        std::vector<HttpCallPtr> fresh;
        {
            std::lock_guard lock(mutex_);
            fresh.swap(pending_);
        }
        for (auto& call : fresh) {
            auto t = std::make_unique<Transfer>();
            t->call = call;
            const HttpRequest& r = call->Request();
            if (call->Cancelled()) {
                finish(*t, HttpResponse{.error = "cancelled"});
                continue;
            }
            // The comparison is case-sensitive: "get" is refused.
            if (r.method != "GET" && r.method != "POST") {
                finish(*t, HttpResponse{.error = "unsupported method " + r.method});
                continue;
            }
            CURL* e = curl_easy_init();
            if (!e) {
                finish(*t, HttpResponse{.error = "no transfer handle"});
                continue;
            }
            t->easy = e;
            curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            // Keeps curl from using signals for timeouts, which would be unsuitable in a
            // multi-threaded process.
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(r.timeoutSeconds));
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(r.connectTimeoutSeconds));
            // Refuses an answer whose declared length is too big; OnData counts the bytes that
            // arrive, for when no length is declared.
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxBytes));
            curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
            curl_easy_setopt(e, CURLOPT_USERAGENT, "pelloria");
            for (auto& h : r.headers) t->headers = curl_slist_append(t->headers, h.c_str());
            if (r.method == "POST") {
                // No "Expect: 100-continue" round trip for our small bodies.
                t->headers = curl_slist_append(t->headers, "Expect:");
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                // Must come before COPYPOSTFIELDS, which copies this many bytes; without it the
                // body would end at its first zero byte.
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
                curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
            }
            if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
            curl_multi_add_handle(w.multi, e);
            // Moving the unique_ptr leaves the Transfer at the same address, so the pointers given
            // to curl above stay valid.
            w.transfers.emplace(e, std::move(t));
        }

        int running = 0;
        curl_multi_perform(w.multi, &running);

        // Finished transfers.
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(w.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* e = msg->easy_handle;
            auto it = w.transfers.find(e);
            if (it == w.transfers.end()) continue;
            Transfer& t = *it->second;
            HttpResponse resp;
            // Read even for failed transfers: an answer cut off for its size can carry status 200
            // together with an error, and ok() is then false.
            curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &resp.status);
            char* ct = nullptr;
            if (curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) resp.contentType = ct;
            // Copied out now, since msg is no longer valid once drop removes the handle.
            CURLcode code = msg->data.result;
            // An HTTP status such as 404 is still CURLE_OK here, so its body is kept and error
            // stays empty. Cancellation is tested before size because both can surface as the same
            // write error.
            if (code == CURLE_OK) {
                resp.body = std::move(t.body);
            } else if (t.call->Cancelled()) {
                resp.error = "cancelled";
            } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                resp.error = http_rules::TooLargeError(t.call->Request().maxBytes);
            } else {
                resp.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : curl_easy_strerror(code);
            }
            if (!resp.error.empty()) {
                resp.body.clear();
                LogDebug("http " + t.call->Request().method + " " + LoggableUrl(t.call->Request().url) + ": " +
                         resp.error);
            }
            finish(t, std::move(resp));
            drop(e);
        }

        // Cancelled transfers that are still waiting for a first byte are dropped here, since the
        // progress callback only aborts them on the next perform.
        std::vector<CURL*> cancelled;
        // Collected first, since drop erases from the map being walked.
        for (auto& [e, t] : w.transfers)
            if (t->call->Cancelled()) cancelled.push_back(e);
        for (CURL* e : cancelled) {
            finish(*w.transfers[e], HttpResponse{.error = "cancelled"});
            drop(e);
        }

        // Sleeps until a socket is ready, a timer is due or Send/Cancel/stop wakes it.
        curl_multi_poll(w.multi, nullptr, 0, w.transfers.empty() ? 1000 : 100, nullptr);
    }

    // Calls left at shutdown are marked done so that waiters see an end, but they skip finished_,
    // so their callbacks don't run. The destructor frees the remaining handles after the join.
    std::lock_guard lock(mutex_);
    for (auto& call : pending_) {
        call->response_.error = "client stopped";
        call->done_.store(true, std::memory_order_release);
    }
    pending_.clear();
    for (auto& [e, t] : w.transfers) {
        t->call->response_.error = "client stopped";
        t->call->done_.store(true, std::memory_order_release);
    }
}

}  // namespace engine
