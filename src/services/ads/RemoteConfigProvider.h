#pragma once
// Where the ad configuration's table comes from: the remote-settings service over HTTP(S), or the
// table packaged as "Text/default".
//
//   auto cloud = std::make_unique<CloudRemoteConfig>("https://cfg.example.org/pelloria/table.json");
//   cloud->Init();                       // the fetch starts on the HTTP worker; Init returns at once
//   if (cloud->Ready()) cloud->GetValue("ad_opts");   // asked once a second by AdConfig's loading task
//
// The remote table is a JSON object of entry name -> option string. A body that is not such an object
// (or is empty) gives no keys at all; an entry whose value is not text takes the packaged default's
// value. Every problem is logged once, when the table arrives.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Http.h"

class RemoteConfigProvider {
public:
    virtual ~RemoteConfigProvider() = default;
    virtual void Init() {}
    virtual std::string GetValue(const std::string& key) { return {}; }
    virtual bool Ready() { return false; }
    // True when this source will never become ready (no address, the fetch failed, a bad table), so
    // the caller need not wait out the fallback time.
    virtual bool Failed() const { return false; }
};

// The packaged table: "Text/default", a header line and then one entry per line as
// name,(ignored),value. Split at line feeds and commas only, so a value cannot hold a comma.
class DefaultConfig : public RemoteConfigProvider {
public:
    static constexpr const char* kResource = "Text/default";

    std::map<std::string, std::string> defaultParams;
    bool ready = false;

    void Init() override;
    std::string GetValue(const std::string& key) override;
    bool Ready() override { return ready; }
    bool Failed() const override { return triedInit_ && !ready; }

    // The table of a resource text (the header line skipped; lines of fewer than three fields skipped).
    static std::map<std::string, std::string> ParseTable(const std::string& text, bool logLines = true);

private:
    bool triedInit_ = false;
};

class CloudRemoteConfig : public RemoteConfigProvider {
public:
    // An answer larger than this is not a settings table.
    static constexpr size_t kMaxBytes = 256 * 1024;

    explicit CloudRemoteConfig(std::string url, double timeoutSeconds = 10);
    ~CloudRemoteConfig() override;

    bool inited = false;
    bool ready = false;

    void Init() override;
    std::string GetValue(const std::string& key) override;
    bool Ready() override;
    bool Failed() const override { return failed_; }

    // Number of keys the service holds (0 until a good table has arrived).
    size_t KeyCount() const { return table_.size(); }

    // The table of an answer body. False (with the reason) when the body is not a non-empty JSON
    // object; entries with a value that is not text are replaced by `fallback`'s value for that name,
    // or left out when it has none. `problems` gets one line per problem found.
    static bool ParseTable(const std::string& body, const std::map<std::string, std::string>& fallback,
                           std::map<std::string, std::string>& out, std::vector<std::string>& problems);

private:
    // Takes the answer over once it is in (main thread).
    void Collect();

    std::string url_;
    double timeoutSeconds_;
    engine::HttpCallPtr call_;
    std::map<std::string, std::string> table_;
    bool failed_ = false;
};
