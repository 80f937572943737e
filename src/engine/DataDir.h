#pragma once
// The per-user data directory: preferences, the writable level database, caches and local logs.
#include <string>
#include <string_view>

namespace engine {

// Makes `path` the data directory (created if missing; stored as an absolute path so a later change of the
// working directory does not move it). Returns false, logs and keeps the previous directory if it cannot
// be created.
bool SetDataDir(std::string_view path);

// The data directory without a trailing separator. Until SetDataDir is called this is the platform's
// per-user folder (SDL_GetPrefPath("Pelloria", "Pelloria")), or a folder under the system temp directory
// when the platform gives none.
std::string DataDirPath();

// `name` inside the data directory.
std::string DataFile(std::string_view name);

}  // namespace engine
