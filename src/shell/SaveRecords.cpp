/*
 * Moves record texts in and out of the preference store and keeps copies of those that read badly.
 * The templates in the header do the parsing: they call the depth scan first, then report damage
 * or repairs here.
 */
#include "shell/SaveRecords.h"

#include "engine/Log.h"
#include "engine/PrefStore.h"

// Counts open brackets without parsing; with limit 2, [[1]] passes and [[[ fails at the third.
// Whether brackets match is left to the parser.
bool RecordTextDepthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

RecordBatch::RecordBatch() : mBatch(engine::PrefStore::Instance()) {}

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

namespace {

std::string DamagedKey(std::string_view key, int slot) {
    std::string k = std::string(key) + std::string(kDamagedSuffix);
    // Slot 1 has the bare suffix; slot 3 gives key.corrupt.3.
    return slot <= 1 ? k : k + "." + std::to_string(slot);
}

}  // namespace

std::string KeepDamagedText(std::string_view key, const std::string& text) {
    engine::PrefStore& prefs = engine::PrefStore::Instance();
    int freeSlot = 0;
    for (int slot = 1; slot <= kKeptDamaged; ++slot) {
        std::optional<std::string> kept = prefs.Get(DamagedKey(key, slot));
        if (!kept) {
            freeSlot = slot;
            break;
        }
        if (*kept == text) return DamagedKey(key, slot);
    }
    // With five kept, 3 moves to 2, 4 to 3 and 5 to 4, then the new text takes 5. The copy must go
    // upwards, or a text would be overwritten before it moved.
    if (freeSlot == 0) {
        // Every slot is taken: the first damage stays, the oldest of the later ones makes room.
        for (int slot = 2; slot < kKeptDamaged; ++slot)
            prefs.SetString(DamagedKey(key, slot), prefs.GetString(DamagedKey(key, slot + 1)));
        freeSlot = kKeptDamaged;
    }
    const std::string backupKey = DamagedKey(key, freeSlot);
    return prefs.SetString(backupKey, text) ? backupKey : std::string();
}

// Leaves the damaged text under its own key, so loading again before a save comes back here; the
// duplicate check then reuses the same slot.
void SetAsideDamaged(std::string_view key, const std::string& text, const std::string& reason) {
    const std::string backupKey = KeepDamagedText(key, text);
    engine::LogError("Saved record \"" + std::string(key) + "\" is damaged (" + reason + "); " +
                     (!backupKey.empty() ? "kept its text under \"" + backupKey + "\"" : "could not keep a copy") +
                     " and starting from defaults");
}

void NoteRepaired(std::string_view key, const std::string& text, const std::string& mended,
                  const RecordRepairs& repairs) {
    // The original is copied before the mended text overwrites it. An empty mended text means it
    // could not be written out, so the key keeps the original.
    const std::string backupKey = KeepDamagedText(key, text);
    if (!mended.empty()) WriteText(key, mended);
    engine::LogError("Saved record \"" + std::string(key) + "\" repaired (" + repairs.Joined() + "); " +
                     (!backupKey.empty() ? "the original is kept under \"" + backupKey + "\""
                                         : "could not keep the original"));
}

}  // namespace save_records
