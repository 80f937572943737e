#pragma once

#include <chrono>
#include <future>
#include <utility>

namespace engine {

// Work that must not hold a frame (decoding a downloaded picture). It runs on a worker thread where
// the platform has threads; the browser build has none, so there it runs when it is first waited on.
template <class F>
auto RunOffFrame(F&& work) {
#ifdef __EMSCRIPTEN__
    return std::async(std::launch::deferred, std::forward<F>(work));
#else
    return std::async(std::launch::async, std::forward<F>(work));
#endif
}

// True while the work is still running on its worker; a deferred one is never "running".
template <class T>
bool StillRunning(const std::future<T>& job) {
    return job.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
}

}  // namespace engine
