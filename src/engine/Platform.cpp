/*
 * Keeps the process-wide platform settings (profile, packages, URL handling, screen and safe area,
 * text input) in one mutex-guarded state object that every setter and getter goes through. Hooks
 * and pause listeners are copied out under the lock and called after it is released, so they may
 * call back into Platform. Addresses pass an allow-list check before being recorded, and reach SDL
 * only when the mode is not Record. Safe-area insets are stored in reference units and scaled to
 * the current screen size on each request.
 */
#include "engine/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>

#include "engine/Log.h"

#ifndef PELLORIA_VERSION
#define PELLORIA_VERSION "1.0.0"
#endif

namespace engine {
namespace {

struct State {
    PlatformProfile profile = PlatformProfile::Android;
    std::vector<std::string> packages;
    std::function<void()> sendToBack;
    // Until SetUrlMode changes this, OpenURL only notes the address and launches nothing.
    Platform::UrlMode urlMode = Platform::UrlMode::Record;
    std::vector<std::string> opened;
    Vec2 screen{720, 1280};
    SafeAreaInsets insets;
    std::function<void(bool)> textInput;
    bool textInputActive = false;
    std::vector<std::function<void(bool)>> pauseListeners;
    bool storeApp = true;
};

// Not recursive: a function that holds it must not call another Platform function that locks it.
std::mutex gMutex;
// Hands out a bare reference, so callers hold gMutex for as long as they use it. The
// function-local static is built on first use, which keeps it independent of the initialisation
// order of other globals.
State& S() {
    static State s;
    return s;
}

constexpr float kReferenceWidth = 720, kReferenceHeight = 1280;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 0x7f become where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Printable form of a refused address for the log (control characters escaped, length capped).
std::string ForLog(std::string_view url) {
    // The cap counts input bytes, not output. An escaped byte takes four characters, so the result
    // can reach 803 characters with the dots.
    std::string out;
    for (unsigned char c : url.substr(0, 200)) {
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            // High nibble first: byte 0x1b is written as \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    if (url.size() > 200) out += "...";
    return out;
}

}  // namespace

std::string Platform::AppVersion() { return PELLORIA_VERSION; }
std::string Platform::PackageIdentifier() { return "com.pelloria.game"; }

// ---------------------------------------------------------------- profile

void Platform::SetProfile(PlatformProfile p) {
    std::lock_guard lock(gMutex);
    S().profile = p;
}

PlatformProfile Platform::Profile() {
    std::lock_guard lock(gMutex);
    return S().profile;
}

bool Platform::ParseProfile(std::string_view text, PlatformProfile& out) {
    std::string t = Lower(text);
    // The comma operator assigns the profile and then returns true. With unknown text, out keeps
    // its old value.
    if (t == "android") return out = PlatformProfile::Android, true;
    if (t == "ios") return out = PlatformProfile::Ios, true;
    if (t == "desktop") return out = PlatformProfile::Desktop, true;
    return false;
}

const char* Platform::ProfileName(PlatformProfile p) {
    switch (p) {
        case PlatformProfile::Android: return "android";
        case PlatformProfile::Ios: return "ios";
        case PlatformProfile::Desktop: return "desktop";
    }
    return "?";
}

// ---------------------------------------------------------------- packages, background

std::vector<std::string> Platform::InstalledPackages() {
    std::lock_guard lock(gMutex);
    return S().packages;
}

void Platform::SetInstalledPackages(std::vector<std::string> packages) {
    std::lock_guard lock(gMutex);
    S().packages = std::move(packages);
}

void Platform::SetSendToBackgroundHook(std::function<void()> hook) {
    std::lock_guard lock(gMutex);
    S().sendToBack = std::move(hook);
}

void Platform::SetStoreAppAvailable(bool available) {
    std::lock_guard lock(gMutex);
    S().storeApp = available;
}

bool Platform::StoreAppAvailable() {
    std::lock_guard lock(gMutex);
    return S().storeApp;
}

void Platform::SendToBackground() {
    std::function<void()> hook;
    {
        std::lock_guard lock(gMutex);
        // Copied so that the hook runs without the lock; calling it in here would deadlock as soon
        // as it used Platform.
        hook = S().sendToBack;
    }
    if (hook)
        hook();
    else
        LogInfo("platform: send to background (no window, nothing to minimise)");
}

void Platform::AddApplicationPauseListener(std::function<void(bool paused)> listener) {
    std::lock_guard lock(gMutex);
    // Empty functions are dropped here because calling one in NotifyApplicationPause would throw
    // std::bad_function_call.
    if (listener) S().pauseListeners.push_back(std::move(listener));
}

void Platform::NotifyApplicationPause(bool paused) {
    std::vector<std::function<void(bool)>> listeners;
    {
        std::lock_guard lock(gMutex);
        // Iterating over a snapshot lets a listener add further listeners; those are first called
        // at the next notification.
        listeners = S().pauseListeners;
    }
    for (auto& l : listeners) l(paused);
}

// ---------------------------------------------------------------- URL opener

bool Platform::IsAllowedURL(std::string_view url, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (url.empty()) return refuse("empty address");
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not taken for negative values below
    // 0x20.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return refuse("control character in address");
    // Scheme: a letter, then letters, digits, '+', '-', '.', up to ':'. This also rules out a leading
    // '-', which an opener could take for an option.
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return refuse("no scheme");
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return refuse("scheme must start with a letter");
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return refuse("bad scheme");
    }
    std::string scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.substr(0, 2) != "//") return refuse("http address without //host");
        std::string_view authority = rest.substr(2);
        // The authority ends at the first slash, question mark or hash. For example,
        // "user@host:80/x" is cut to "user@host:80", then to "host:80" and finally to "host".
        authority = authority.substr(0, authority.find_first_of("/?#"));
        // The last '@' separates user info from the host, so a name before it cannot pass for a
        // host: "user@" leaves nothing and is refused.
        if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
        std::string_view host = authority;
        if (!host.empty() && host.front() == '[') {
            // A bracketed IPv6 host contains colons itself, so it is cut at the bracket:
            // "[::1]:80" gives "::1". Without a closing bracket the host becomes empty and is
            // refused below.
            auto close = host.find(']');
            host = close == std::string_view::npos ? std::string_view{} : host.substr(1, close - 1);
        } else {
            host = host.substr(0, host.find(':'));
        }
        if (host.empty()) return refuse("http address without host");
        return true;
    }
    if (scheme == "mailto") return true;
    if (scheme == "market") {
        if (rest.empty()) return refuse("empty market address");
        return true;
    }
    return refuse("scheme not allowed");
}

bool Platform::OpenURL(std::string_view url) {
    std::string reason;
    if (!IsAllowedURL(url, &reason)) {
        LogWarning("platform: refused to open '" + ForLog(url) + "': " + reason);
        return false;
    }
    UrlMode mode;
    {
        std::lock_guard lock(gMutex);
        // Recorded in both modes and before SDL is tried, so the list also holds addresses that
        // SDL failed to open, but none that were refused.
        S().opened.emplace_back(url);
        mode = S().urlMode;
    }
    if (mode == UrlMode::Record) {
        LogInfo("platform: open URL (recorded) " + std::string(url));
        return true;
    }
    // SDL hands the address to the desktop's opener as one argument of a fixed argument vector (no
    // shell involved).
    std::string copy(url);
    // SDL needs a null-terminated string, which a string_view does not guarantee, hence the copy.
    // Zero means success.
    if (SDL_OpenURL(copy.c_str()) != 0) {
        LogWarning("platform: could not open '" + copy + "': " + SDL_GetError());
        return false;
    }
    LogInfo("platform: opened " + copy);
    return true;
}

void Platform::SetUrlMode(UrlMode mode) {
    std::lock_guard lock(gMutex);
    S().urlMode = mode;
}

Platform::UrlMode Platform::GetUrlMode() {
    std::lock_guard lock(gMutex);
    return S().urlMode;
}

std::vector<std::string> Platform::OpenedURLs() {
    std::lock_guard lock(gMutex);
    return S().opened;
}

void Platform::ClearOpenedURLs() {
    std::lock_guard lock(gMutex);
    S().opened.clear();
}

// ---------------------------------------------------------------- screen, safe area

void Platform::SetScreenSize(Vec2 pixels) {
    std::lock_guard lock(gMutex);
    // Sizes that are zero, negative or NaN are ignored and the previous one stays, so SafeArea can
    // rely on a positive screen.
    if (pixels.x > 0 && pixels.y > 0) S().screen = pixels;
}

Vec2 Platform::ScreenSize() {
    std::lock_guard lock(gMutex);
    return S().screen;
}

void Platform::SetSafeAreaInsets(SafeAreaInsets insets) {
    std::lock_guard lock(gMutex);
    S().insets = insets;
}

SafeAreaInsets Platform::GetSafeAreaInsets() {
    std::lock_guard lock(gMutex);
    return S().insets;
}

Rect Platform::SafeArea() {
    std::lock_guard lock(gMutex);
    Vec2 s = S().screen;
    const SafeAreaInsets& in = S().insets;
    // On a 1440 by 2560 screen both factors are 2, so an inset of 50 becomes 100 pixels.
    float sy = s.y / kReferenceHeight, sx = s.x / kReferenceWidth;
    // Left is clamped first and right gets at most what remains, so the width cannot go negative.
    // On a 720 wide screen, insets of 500 and 400 become 500 and 220, leaving width 0. Bottom and
    // top work the same way.
    float left = std::clamp(in.left * sx, 0.f, s.x), right = std::clamp(in.right * sx, 0.f, s.x - left);
    float bottom = std::clamp(in.bottom * sy, 0.f, s.y), top = std::clamp(in.top * sy, 0.f, s.y - bottom);
    return {left, bottom, s.x - left - right, s.y - bottom - top};
}

namespace {
// The whole text as one plain decimal number (digits, a point, an exponent; no sign, space or hex).
bool ParseDecimal(std::string_view text, float& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    // The browser build's libc++ has no floating-point from_chars: strtof on a checked copy reads the
    // same texts (the C locale, as nothing here changes it).
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos ||
        text.front() == '+' || text.front() == '-')
        return text.front() == '-' && text.size() > 1 && ParseDecimal(text.substr(1), out) && (out = -out, true);
    std::string copy(text);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an older value would
    // look like a failure.
    errno = 0;
    out = std::strtof(copy.c_str(), &end);
    return errno == 0 && end == copy.c_str() + copy.size();
#else
    // Comparing end with the end of the text rejects trailing characters: "12px" parses as 12 but
    // stops early.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
#endif
}
}  // namespace

// Reads two or four comma-separated numbers, with spaces allowed around each. out is written only
// when the whole text is valid. "10, 20" yields 10, 20, 0, 0, while "10,20," fails on its empty
// last part.
bool Platform::ParseSafeArea(std::string_view text, SafeAreaInsets& out) {
    float v[4] = {0, 0, 0, 0};
    int count = 0;
    size_t pos = 0;
    while (true) {
        size_t comma = text.find(',', pos);
        std::string_view part = text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // The count test comes before the store below, so a fifth number cannot write past v.
        if (part.empty() || count == 4) return false;
        float f = 0;
        // Written as !(f >= 0) so that NaN is refused too; the upper bound also stops infinity.
        if (!ParseDecimal(part, f) || !(f >= 0) || f > 10000) return false;
        v[count++] = f;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    if (count != 2 && count != 4) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// ---------------------------------------------------------------- text input

void Platform::SetTextInputHook(std::function<void(bool)> hook) {
    std::lock_guard lock(gMutex);
    S().textInput = std::move(hook);
}

void Platform::StartTextInput() {
    std::function<void(bool)> hook;
    {
        std::lock_guard lock(gMutex);
        if (S().textInputActive) return;
        // The flag changes under the same lock as the test, so repeated or concurrent starts call
        // the hook once. It is set even when no hook is installed.
        S().textInputActive = true;
        hook = S().textInput;
    }
    if (hook) hook(true);
}

void Platform::StopTextInput() {
    std::function<void(bool)> hook;
    {
        std::lock_guard lock(gMutex);
        // Mirrors StartTextInput: the hook hears false only if input was active.
        if (!S().textInputActive) return;
        S().textInputActive = false;
        hook = S().textInput;
    }
    if (hook) hook(false);
}

bool Platform::TextInputActive() {
    std::lock_guard lock(gMutex);
    return S().textInputActive;
}

void Platform::Reset() {
    std::lock_guard lock(gMutex);
    // Restores every default at once and drops hooks, listeners and recorded addresses. Active
    // text input ends without the hook being called.
    S() = State{};
}

}  // namespace engine
