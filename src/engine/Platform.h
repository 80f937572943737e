#pragma once
// Platform services: app identity, the phone-only behaviours' profile, the URL opener, sending the
// app to the background, the installed-package list, the screen's safe area and the text-input
// switch. On the desktop the window installs the hooks; headless, every call is safe and logs what a
// phone would have done.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class PlatformProfile { Android, Ios, Desktop };

// Safe-area insets in reference canvas units (720 x 1280): top and bottom scale with the screen
// height, left and right with its width.
struct SafeAreaInsets {
    float top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

class Platform {
public:
    // ---- identity
    static std::string AppVersion();         // "1.0.0"
    static std::string PackageIdentifier();  // "com.pelloria.game"

    // ---- profile (--platform android|ios|desktop); the portrait desktop build emulates the phone.
    static void SetProfile(PlatformProfile p);
    static PlatformProfile Profile();
    static bool IsAndroid() { return Profile() == PlatformProfile::Android; }
    static bool IsIos() { return Profile() == PlatformProfile::Ios; }
    static bool IsDesktop() { return Profile() == PlatformProfile::Desktop; }
    // "android", "ios", "desktop" (any case). False for anything else.
    static bool ParseProfile(std::string_view text, PlatformProfile& out);
    // Whether the phone's store app can be opened on the game's page (not from a browser, which plays
    // the phone profile otherwise); true unless set.
    static void SetStoreAppAvailable(bool available);
    static bool StoreAppAvailable();
    static const char* ProfileName(PlatformProfile p);

    // ---- installed packages: empty off the phone (emulation may set a list).
    static std::vector<std::string> InstalledPackages();
    static void SetInstalledPackages(std::vector<std::string> packages);

    // ---- send to background: the window minimises; without one, a log line.
    static void SendToBackground();
    static void SetSendToBackgroundHook(std::function<void()> hook);

    // ---- the app going to and coming back from the background (the window minimised or restored; on
    // the phone, the system's own notice). Listeners run on the main thread, in the order added.
    static void AddApplicationPauseListener(std::function<void(bool paused)> listener);
    static void NotifyApplicationPause(bool paused);

    // ---- URL opener. Accepts http, https, mailto and market addresses only (scheme in any case);
    // http/https need a host; no control characters. Rejections are logged and return false.
    static bool OpenURL(std::string_view url);
    // The check alone; `reason` says why an address is refused.
    static bool IsAllowedURL(std::string_view url, std::string* reason = nullptr);
    enum class UrlMode {
        Record,  // remember the address only (headless, tests): the default
        System,  // hand it to the desktop's opener as well
    };
    static void SetUrlMode(UrlMode mode);
    static UrlMode GetUrlMode();
    // Every accepted address, in order.
    static std::vector<std::string> OpenedURLs();
    static void ClearOpenedURLs();

    // ---- screen and safe area, in screen pixels with the origin at the bottom-left.
    static void SetScreenSize(Vec2 pixels);  // the window reports its size; headless: the canvas
    static Vec2 ScreenSize();
    static void SetSafeAreaInsets(SafeAreaInsets insets);
    static void SetSafeArea(SafeAreaInsets insets) { SetSafeAreaInsets(insets); }  // --safe-area
    static SafeAreaInsets GetSafeAreaInsets();
    // The safe area as a rect of the screen (the whole screen unless insets are set).
    static Rect SafeArea();
    // "top,bottom" or "top,bottom,left,right" (numbers >= 0). False on anything else.
    static bool ParseSafeArea(std::string_view text, SafeAreaInsets& out);

    // ---- on-screen keyboard / text input (the window starts and stops SDL text input).
    static void SetTextInputHook(std::function<void(bool active)> hook);
    static void StartTextInput();
    static void StopTextInput();
    static bool TextInputActive();

    // Back to the defaults (profile Android, record mode, no hooks, no insets, 720 x 1280 screen).
    static void Reset();
};

}  // namespace engine
