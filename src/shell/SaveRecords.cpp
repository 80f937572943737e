#include "shell/SaveRecords.h"

#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace save_records {

std::optional<std::string> ReadText(std::string_view key) {
    std::optional<std::string> text = engine::PrefStore::Instance().Get(key);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

bool WriteText(std::string_view key, std::string_view text) {
    engine::PrefStore& prefs = engine::PrefStore::Instance();
    return prefs.SetString(key, text) && prefs.Save();
}

void SetAsideDamaged(std::string_view key, const std::string& text, const std::string& reason) {
    const std::string backupKey = std::string(key) + std::string(kDamagedSuffix);
    const bool kept = engine::PrefStore::Instance().SetString(backupKey, text);
    engine::LogError("Saved record \"" + std::string(key) + "\" is damaged (" + reason + "); " +
                     (kept ? "kept its text under \"" + backupKey + "\"" : "could not keep a copy") +
                     " and starting from defaults");
}

}  // namespace save_records
