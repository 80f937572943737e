/*
 * Fetches campaign texts and pictures through one queue and keeps the pictures as cache files.
 * Download puts a task at the end of taskList and its callback in taskDict under the hash of the
 * address, then starts Runner unless it is already going. Runner works on the front task until it
 * succeeds or its retries run out, and Finish removes the task and calls its waiting callbacks. A
 * text reaches them as the body, a picture as the path of its file. After a final failure the
 * callbacks are dropped without a call.
 */
#include "services/selfpromo/AssetDownloader.h"

#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <system_error>

#include "engine/DataDir.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Md5.h"
#include "engine/OffFrame.h"
#include "services/selfpromo/PictureCheck.h"

namespace fs = std::filesystem;

// The hash is both the key of taskDict and the cache file name, so a change here makes existing
// cache files unfindable.
std::string AssetDownloader::HashKey(const std::string& url) { return engine::Md5Hex(url); }

std::string AssetDownloader::CacheFilePath(const std::string& url) {
    return engine::DataFile(std::string(kCacheFolder) + "/" + HashKey(url));
}

bool AssetDownloader::DecodesAsPicture(const std::string& bytes) {
    if (bytes.empty()) return false;
    // The memory is not copied, so bytes must outlive the decode. IMG_Load_RW is given 1 and
    // closes rw itself, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return false;
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    const bool ok = s && s->w > 0 && s->h > 0;
    if (s) SDL_FreeSurface(s);
    return ok;
}

bool AssetDownloader::IsAssetCached(const std::string& url) const {
    std::error_code ec;
    // The error_code overload turns a file system error into "not cached" instead of an exception.
    return fs::is_regular_file(CacheFilePath(url), ec);
}

std::string AssetDownloader::GetCachedAssetFilePath(const std::string& url) const {
    return IsAssetCached(url) ? CacheFilePath(url) : std::string();
}

void AssetDownloader::Download(bool isContent, const std::string& url, float delay, int retry, bool disableCache,
                               Done callback) {
    const std::string key = HashKey(url);
    if (auto it = taskDict.find(key); it != taskDict.end()) {
        // A second request for a queued address only adds its callback; the isContent and retry of
        // the first one stay in force.
        it->second.push_back(std::move(callback));
        engine::LogDebug("AssetDownloader Task already existed, url: " + engine::HttpClient::LoggableUrl(url));
        return;
    }
    auto task = std::make_shared<DownloadTask>();
    task->url = url;
    task->isContent = isContent;
    task->delay = delay;
    task->retry = std::max(0, retry);
    task->hashKey = key;
    task->disableCache = disableCache;
    taskList.push_back(task);
    taskDict[key].push_back(std::move(callback));
    StartRunner();
}

void AssetDownloader::StartRunner() {
    if (isRunning || taskList.empty()) return;
    StartTask(Runner());
}

void AssetDownloader::Finish(const std::shared_ptr<DownloadTask>& task, const std::string* result) {
    std::vector<Done> callbacks;
    if (auto it = taskDict.find(task->hashKey); it != taskDict.end()) {
        // The entry and the task are gone before any callback runs, so a callback may ask for the
        // same address again and gets a new task, which the running loop picks up.
        callbacks = std::move(it->second);
        taskDict.erase(it);
    }
    if (!taskList.empty() && taskList.front() == task) taskList.pop_front();
    if (result)
        for (auto& cb : callbacks)
            if (cb) cb(*result);
}

engine::Task AssetDownloader::Runner() {
    if (isRunning) co_return;
    isRunning = true;
    while (!taskList.empty()) {
        auto task = taskList.front();
        currentTask = task;
        engine::HttpRequest req;
        req.url = task->url;
        req.timeoutSeconds = timeoutSeconds;
        req.maxBytes = task->isContent ? kMaxContentBytes : kMaxFileBytes;
        auto call = engine::Http().Send(req);
        co_await engine::WaitHttp(call);
        const engine::HttpResponse& r = call->Response();
        std::string failure;
        if (!r.error.empty()) failure = r.error;
        else if (!r.ok()) failure = "HTTP status " + std::to_string(r.status);

        std::string result;
        if (failure.empty()) {
            if (task->isContent) {
                result = r.body;
            } else if (std::string why; !PictureCheck::Acceptable(r.body, &why)) {
                // Measured by its header, before anything decodes it; the same bytes would come again.
                failure = "the picture is refused: " + why;
                task->retry = 0;
            } else {
                // Decoded once on a worker thread (never in a frame) to make sure it is a picture.
                std::future<bool> decodes = engine::RunOffFrame([&body = r.body] { return DecodesAsPicture(body); });
                while (engine::StillRunning(decodes)) co_await engine::NextFrame();
                // The worker reads r.body by reference; waiting for it here keeps the call and its
                // response alive until it has finished.
                if (!decodes.get()) failure = "the answer is not a picture";
            }
            if (failure.empty() && !task->isContent) {
                // Written beside and renamed: a half-written file never looks cached.
                const std::string path = CacheFilePath(task->url);
                std::error_code ec;
                fs::create_directories(fs::path(path).parent_path(), ec);
                const std::string tmp = path + ".part";
                {
                    // The inner scope closes the stream, which flushes it, before the rename. A
                    // folder that could not be created shows up here as a failed write.
                    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
                    out.write(r.body.data(), std::streamsize(r.body.size()));
                    if (!out) failure = "cannot write the cache file";
                }
                if (failure.empty()) {
                    fs::rename(tmp, path, ec);
                    if (ec) failure = "cannot keep the cache file: " + ec.message();
                }
                if (!failure.empty()) fs::remove(tmp, ec);
                result = path;
            }
        }
        if (failure.empty()) {
            Finish(task, &result);
        } else {
            engine::LogWarning("AssetDownloader: " + failure + " (" + engine::HttpClient::LoggableUrl(task->url) + ")");
            if (task->retry > 0) {
                // The task stays at the front, so later ones wait; a retry of 3 allows four
                // requests in all.
                --task->retry;
                continue;  // the same task again, at once
            }
            Finish(task, nullptr);
        }
    }
    currentTask.reset();
    isRunning = false;
}
