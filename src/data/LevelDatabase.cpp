#include "data/LevelDatabase.h"

#include <SDL.h>

#include <system_error>

#include "data/DataLevel.h"
#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace level_database {
namespace {

fs::path ExecutableDir() {
    if (char* base = SDL_GetBasePath()) {
        fs::path dir = base;
        SDL_free(base);
        return dir;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

std::vector<fs::path> PackagedCandidates() {
    std::vector<fs::path> out;
    out.push_back(engine::Res().Root() / kPackagedRelativePath);
    fs::path exeDir = ExecutableDir();
    if (!exeDir.empty()) out.push_back(exeDir / kPackagedRelativePath);
    return out;
}

std::optional<fs::path> FindPackaged() {
    for (const fs::path& p : PackagedCandidates()) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::int32_t ReadVersion(engine::Sql& db) {
    std::vector<engine::SqlRow> rows = db.QueryRows("PRAGMA user_version");
    if (rows.empty() || rows[0].empty()) return 0;
    return static_cast<std::int32_t>(rows[0].begin()->second.AsInt64());
}

bool WriteVersion(engine::Sql& db, std::int32_t version) {
    // PRAGMA takes no parameters; the value is a number we made.
    return db.Execute("PRAGMA user_version = " + std::to_string(version)) >= 0;
}

std::int32_t CatalogueVersion(engine::Sql& db) {
    std::uint32_t hash = 2166136261u;  // FNV-1a over every level row
    auto mix = [&hash](const std::string& s) {
        for (unsigned char c : s) hash = (hash ^ c) * 16777619u;
        hash = (hash ^ 0xffu) * 16777619u;
    };
    for (const DataLevel& l : db.Query<DataLevel>("SELECT * FROM DataLevel ORDER BY level_id ASC")) {
        for (int v : {l.level_id, l.level_colorful, l.level_maxvalue, l.ball_count, l.target_score})
            mix(std::to_string(v));
        mix(l.brick_type);
        mix(l.brick_value);
        mix(l.brick_colorhex);
    }
    std::int32_t version = static_cast<std::int32_t>(hash & 0x7fffffffu);
    return version == 0 ? 1 : version;
}

}  // namespace level_database

namespace {

bool CopyFileAtomically(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::path tmp = to;
    tmp += ".part";
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, to, ec);
    if (ec) {
        engine::LogError("Level database: cannot copy " + from.string() + " to " + to.string() + ": " +
                         ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// Replaces the copy's levels with the packaged ones; the achievement rows stay.
bool RefreshLevels(engine::Sql& db, const fs::path& packaged, std::int32_t version) {
    if (db.Execute("ATTACH DATABASE ? AS packaged", {packaged.string()}) < 0) return false;
    const std::string columns =
        "level_id, level_colorful, level_maxvalue, ball_count, target_score, brick_type, brick_value, "
        "brick_colorhex";
    bool ok = db.Execute("BEGIN") >= 0;
    ok = ok && db.Execute("DELETE FROM DataLevel") >= 0;
    ok = ok && db.Execute("INSERT INTO DataLevel (" + columns + ") SELECT " + columns +
                          " FROM packaged.DataLevel ORDER BY level_id") >= 0;
    ok = ok && level_database::WriteVersion(db, version);
    db.Execute(ok ? "COMMIT" : "ROLLBACK");
    db.Execute("DETACH DATABASE packaged");
    return ok;
}

}  // namespace

bool OpenPlayerLevelDatabase(engine::Sql& db, const std::string& playerPath) {
    std::error_code ec;
    const std::optional<fs::path> packaged = level_database::FindPackaged();
    if (!packaged) engine::LogError("Level database: no packaged level database found; the catalogue is empty");

    if (!fs::exists(playerPath, ec) && packaged) CopyFileAtomically(*packaged, playerPath);
    if (!db.Open(playerPath, engine::SqlOpenMode::ReadWriteCreate)) {
        // Not a database (damaged): keep it aside and start again from the packaged one.
        fs::path aside = playerPath + ".corrupt";
        fs::rename(playerPath, aside, ec);
        engine::LogError("Level database: " + playerPath + " is damaged; " +
                         (ec ? "could not move it aside" : "kept as " + aside.string()));
        if (packaged) CopyFileAtomically(*packaged, playerPath);
        if (!db.Open(playerPath, engine::SqlOpenMode::ReadWriteCreate)) return false;
    }
    if (!packaged) return true;

    engine::Sql source;
    if (!source.Open(packaged->string(), engine::SqlOpenMode::ReadOnly)) return true;
    const std::int32_t packagedVersion = level_database::ReadVersion(source);
    source.Close();
    if (packagedVersion != 0 && packagedVersion != level_database::ReadVersion(db)) {
        db.CreateTable<DataLevel>();
        if (RefreshLevels(db, *packaged, packagedVersion))
            engine::LogInfo("Level database: levels refreshed from " + packaged->string());
    }
    return true;
}

bool OpenPlayerLevelDatabase(engine::Sql& db) {
    return OpenPlayerLevelDatabase(db, engine::DataFile(level_database::kPlayerFileName));
}

bool LevelDatabaseConnection::Open() { return OpenPlayerLevelDatabase(mSql, engine::DataFile(fileName)); }

bool LevelDatabaseConnection::OpenFile(const std::string& path, engine::SqlOpenMode mode) {
    return mSql.Open(path, mode);
}

PELLORIA_COMPONENT(LevelDatabaseConnection);
