#include "engine/DataDir.h"

#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace {

std::mutex gDirMutex;
std::string gDataDir;  // empty until first asked for or set

std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

std::string DefaultDataDir() {
    // SDL_GetPrefPath needs no SDL_Init and creates the folder itself.
    if (char* pref = SDL_GetPrefPath("Pelloria", "Pelloria")) {
        std::string path = WithoutTrailingSeparator(pref);
        SDL_free(pref);
        return path;
    }
    // No per-user folder: a private folder of this run (mode 0700, unpredictable name), never a shared
    // path that another user could prepare or read.
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "pelloria-data-XXXXXX").string();
    if (ec) pattern = "/tmp/pelloria-data-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    const std::string fallback = made ? std::string(made) : std::string(".");
    LogWarning(std::string("DataDir: no per-user folder (") + SDL_GetError() + "), using " + fallback +
               " for this run; nothing saved there is kept for the next start");
    return fallback;
}

}  // namespace

bool SetDataDir(std::string_view path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = fs::absolute(fs::path(path), ec);
    if (ec || path.empty()) {
        LogError("DataDir: cannot use data directory '" + std::string(path) + "'");
        return false;
    }
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        LogError("DataDir: cannot create data directory " + dir.string() +
                 (ec ? " (" + ec.message() + ")" : std::string()));
        return false;
    }
    std::lock_guard lock(gDirMutex);
    gDataDir = WithoutTrailingSeparator(dir.lexically_normal().string());
    return true;
}

std::string DataDirPath() {
    std::lock_guard lock(gDirMutex);
    if (gDataDir.empty()) gDataDir = DefaultDataDir();
    return gDataDir;
}

std::string DataFile(std::string_view name) {
    return (std::filesystem::path(DataDirPath()) / std::filesystem::path(name)).string();
}

}  // namespace engine
