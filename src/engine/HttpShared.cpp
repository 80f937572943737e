// The parts of the HTTP client that do not depend on the transport (Http.cpp on the desktop,
// HttpWeb.cpp in the browser).
#include "engine/Http.h"

#include "engine/Engine.h"
#include "engine/HttpRules.h"

#include <cctype>

namespace engine {

namespace http_rules {
namespace {
// A trailing CR is stripped as well because ContentTypeOf cuts lines at LF alone, so a CR LF line
// still ends in CR when it gets here.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for a negative char, which bytes above 127 are
    // where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

bool SchemeAllowed(std::string_view url) {
    size_t colon = url.find("://");
    if (colon == std::string_view::npos) return false;
    std::string_view scheme = url.substr(0, colon);
    if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https")) return false;
    std::string_view rest = url.substr(colon + 3);
    // With no path, query or fragment, end is npos and substr keeps the whole rest as the
    // authority.
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    return !authority.empty() && authority.front() != ':';
}

std::string TooLargeError(size_t maxBytes) { return "answer larger than " + std::to_string(maxBytes) + " bytes"; }

bool SplitHeader(std::string_view line, std::string& name, std::string& value) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view n = Trim(line.substr(0, colon));
    if (n.empty()) return false;
    name.assign(n);
    value.assign(Trim(line.substr(colon + 1)));
    return true;
}

// Walks the lines and returns the first match. A status line such as "HTTP/1.1 200 OK" has no
// colon, so SplitHeader skips it. The result is empty when no line matches.
std::string ContentTypeOf(std::string_view rawHeaders) {
    while (!rawHeaders.empty()) {
        size_t eol = rawHeaders.find('\n');
        std::string_view line = rawHeaders.substr(0, eol);
        std::string name, value;
        if (SplitHeader(line, name, value) && EqualsNoCase(name, "content-type")) return value;
        if (eol == std::string_view::npos) break;
        rawHeaders.remove_prefix(eol + 1);
    }
    return {};
}
}  // namespace http_rules

HttpCallPtr HttpClient::Get(std::string url, std::function<void(const HttpResponse&)> onDone) {
    HttpRequest r;
    r.url = std::move(url);
    return Send(std::move(r), std::move(onDone));
}

HttpCallPtr HttpClient::Post(std::string url, std::string body, std::string contentType,
                             std::function<void(const HttpResponse&)> onDone) {
    HttpRequest r;
    r.url = std::move(url);
    r.method = "POST";
    r.body = std::move(body);
    if (!contentType.empty()) r.headers.push_back("Content-Type: " + contentType);
    return Send(std::move(r), std::move(onDone));
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

// Runs the callbacks in order and returns how many ran. Cancelled() is checked just before each
// one, so a callback can still cancel a later call of the same batch.
int HttpClient::Deliver(const std::vector<HttpCallPtr>& done) {
    int ran = 0;
    for (const auto& call : done) {
        if (call->Cancelled() || call->delivered_ || !call->callback_) continue;
        call->delivered_ = true;
        // Moved out first: the callback may drop the last reference to the call.
        auto callback = std::move(call->callback_);
        callback(call->Response());
        ++ran;
    }
    return ran;
}

void HttpClient::Attach(Engine& engine) {
    // The hook holds a bare this, so the client must outlive the hook's last run.
    engine.AddHook(FramePhase::Input, [this] { Poll(); });
}

size_t HttpClient::InFlight() const { return inFlight_.load(); }

std::string HttpClient::LoggableUrl(const std::string& url) {
    std::string out = url;
    size_t cut = out.find_first_of("?#");
    if (cut != std::string::npos) out.resize(cut);
    size_t scheme = out.find("://");
    size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    size_t hostEnd = out.find('/', hostStart);
    size_t at = out.rfind('@', hostEnd == std::string::npos ? out.size() : hostEnd);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    return out;
}

}  // namespace engine
