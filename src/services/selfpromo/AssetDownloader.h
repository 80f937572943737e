#pragma once
// Downloads for the self-promotion campaigns: one request at a time, in the order asked, with a file
// cache in the data folder. Files are named by the MD5 of their address, so nothing downloaded chooses a
// path; a picture is kept only when it arrived whole and decodes as a picture.
//
//     AssetDownloader::Instance()->DownloadContent(listUrl, 0, 3, [](const std::string& text) { ... });
//     AssetDownloader::Instance()->DownloadFile(picUrl, 2.5f, 1, [](const std::string& path) { ... });
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "shell/Singleton.h"

class AssetDownloader : public Singleton<AssetDownloader> {
public:
    using Done = std::function<void(const std::string&)>;

    // The cache folder inside the data folder.
    static constexpr const char* kCacheFolder = "adcache";
    // Answers longer than these are refused (a campaign list is a few kilobytes, a picture well under this).
    static constexpr std::size_t kMaxContentBytes = 256 * 1024;
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
    // Time allowed for one request.
    double timeoutSeconds = 20;

    struct DownloadTask {
        std::string url;
        bool isContent = false;
        float delay = 0;
        int retry = 0;
        std::string hashKey;
        bool disableCache = false;
    };

    std::deque<std::shared_ptr<DownloadTask>> taskList;
    std::map<std::string, std::vector<Done>> taskDict;
    bool isRunning = false;
    std::shared_ptr<DownloadTask> currentTask;

    void Download(bool isContent, const std::string& url, float delay, int retry, bool disableCache, Done callback);
    void DownloadContent(const std::string& url, float delay, int retry, Done callback) {
        Download(true, url, delay, retry, false, std::move(callback));
    }
    void DownloadFile(const std::string& url, float delay, int retry, Done callback) {
        Download(false, url, delay, retry, false, std::move(callback));
    }
    void DownloadFileDisableCache(const std::string& url, float delay, int retry, Done callback) {
        Download(false, url, delay, retry, true, std::move(callback));
    }

    bool IsAssetCached(const std::string& url) const;
    // The cache file of the address, or empty text when it is not cached.
    std::string GetCachedAssetFilePath(const std::string& url) const;
    bool IsTaskExisted(const std::string& hashKey) const { return taskDict.count(hashKey) > 0; }

    // 32 lowercase hexadecimal digits of the MD5 of the address's bytes.
    static std::string HashKey(const std::string& url);
    static std::string CacheFilePath(const std::string& url);
    // True when the bytes decode as a picture (PNG, JPEG, ...). Decodes: call it off the main thread,
    // after PictureCheck::Acceptable.
    static bool DecodesAsPicture(const std::string& bytes);

private:
    void StartRunner();
    engine::Task Runner();
    void Finish(const std::shared_ptr<DownloadTask>& task, const std::string* result);
};
