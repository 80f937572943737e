#pragma once
// An ad network's client library as the adapters see it: ad objects per format that load, say
// whether they are loaded, show and report what happens. On the phone each network ships its own
// library; here the test network (TestAdNetwork) stands in for all of them.
//
//   std::unique_ptr<AdNetworkAd> video = client->CreateAd(AdFormat::RewardedVideo, "unit-7", canvas);
//   video->onEvent = [](const AdNetworkEvent& e) { if (e.kind == AdNetworkEvent::Kind::Rewarded) ... };
//   video->Load();                      // Loaded or FailedToLoad on a later frame
//   if (video->IsLoaded()) video->Show();   // Opened ... (Rewarded) ... Closed
//
// Events come on the main thread, never inside the call that caused them. Destroying an ad object
// drops whatever it still had on screen or in flight; no event follows.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Node.h"

enum class AdFormat { Banner, Interstitial, RewardedVideo, Rectangle };
const char* AdFormatName(AdFormat f);

// Where a banner or rectangle view sits: at the top or bottom edge, centred, or at a point.
enum class AdViewPosition { Top, Bottom, Center, Custom };

struct AdNetworkEvent {
    enum class Kind {
        Loaded,
        FailedToLoad,  // message: the network's reason
        Opened,        // a full-screen ad took the screen
        Impression,
        Clicked,
        Rewarded,      // a rewarded video was watched to its end
        Closed,        // the full-screen ad gave the screen back
    };
    Kind kind;
    std::string message;
};

class AdNetworkAd {
public:
    virtual ~AdNetworkAd() = default;
    virtual AdFormat Format() const = 0;
    virtual const std::string& UnitId() const = 0;
    // Starts loading (again); a shown ad must be loaded anew before it can show again.
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    // Full-screen formats take the screen until closed; views appear at their position. False (and
    // nothing happens) when not loaded.
    virtual bool Show() = 0;
    // Views only: hidden, still loaded.
    virtual void Hide() {}
    // Views only: where the view sits; `point` in canvas units for Custom.
    virtual void SetPosition(AdViewPosition position, engine::Vec2 point = {}) {}

    std::function<void(const AdNetworkEvent&)> onEvent;
};

class AdNetworkClient {
public:
    virtual ~AdNetworkClient() = default;
    virtual std::string Name() const = 0;
    // Once per run; later calls do nothing. True when the client can serve ads.
    virtual bool Initialize(const std::string& appKey) = 0;
    virtual bool IsInitialized() const = 0;
    // A new ad object for the unit; its views and full-screen ads are drawn under `parent`.
    virtual std::unique_ptr<AdNetworkAd> CreateAd(AdFormat format, const std::string& unitId, engine::Node* parent) = 0;
    // Ads play without sound from now on.
    virtual void SetMuted(bool muted) = 0;
    virtual void AddTestDevice(const std::string& deviceId) = 0;
    // A metadata category with its entries (the consent category "gdpr", for one), given before
    // Initialize; a later call for the same category replaces it. Clients without metadata ignore it.
    virtual void SetMetadata(const std::string& category, const std::map<std::string, std::string>& values) {}
};
