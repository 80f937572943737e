/*
 * Keeps one state per skin and holds to the rule that a single skin is in use. Awake loads and
 * mends the list or builds a new one with skin 0 in use; later changes pass a range check and are
 * saved.
 */
#include "data/DataTheme.h"

#include "data/StoreRecords.h"
#include "engine/Log.h"

void DataTheme::Awake() {
    if (auto loaded = LoadStoreRecord<std::vector<int>>(DataThemeName)) {
        mThemes = std::move(*loaded);
        // A list from a build with fewer skins: the new ones start locked.
        if (mThemes.size() < static_cast<size_t>(SkinCount)) mThemes.resize(SkinCount, Locked);
        // A list that was only lengthened above counts as sound, so it is neither logged nor saved
        // here.
        if (Normalise(mThemes)) Save();
    } else {
        mThemes.assign(SkinCount, Locked);
        mThemes[0] = InUse;
        Save();
    }
}

// The first skin in use wins and later ones become Owned: InUse, Owned, InUse turns into InUse,
// Owned, Owned.
bool DataTheme::Normalise(std::vector<int>& themes) {
    std::string fixed;
    auto note = [&fixed](const std::string& what) { fixed += (fixed.empty() ? "" : ", ") + what; };
    if (themes.size() != static_cast<size_t>(SkinCount)) {
        note(std::to_string(themes.size()) + " skins");
        themes.resize(SkinCount, Locked);
    }
    int inUse = -1;
    for (size_t i = 0; i < themes.size(); ++i) {
        int& s = themes[i];
        if (s < Locked || s > InUse) {
            note("skin " + std::to_string(i) + " in state " + std::to_string(s));
            // A state above the range becomes Owned rather than InUse, so it cannot compete for
            // the place in use.
            s = s < Locked ? Locked : Owned;
        }
        if (s == InUse) {
            if (inUse < 0) {
                inUse = static_cast<int>(i);
            } else {
                note("skin " + std::to_string(i) + " also in use");
                s = Owned;
            }
        }
    }
    if (inUse < 0) {
        note("no skin in use");
        themes[0] = InUse;
    }
    if (fixed.empty()) return false;
    engine::LogError("DataTheme: repaired the saved skin states (" + fixed + ")");
    return true;
}

void DataTheme::Save() { SaveStoreRecord(DataThemeName, mThemes); }

bool DataTheme::InRange(int index) const {
    if (index >= 0 && index < static_cast<int>(mThemes.size())) return true;
    engine::LogError("DataTheme: no skin " + std::to_string(index));
    return false;
}

int DataTheme::GetDataThemeState(int index) const { return InRange(index) ? mThemes[index] : Locked; }

void DataTheme::SetDataTheme(int index, int state) {
    if (!InRange(index)) return;
    // The old skin steps down before the new state is written, which also works when `index` is
    // already in use.
    if (state == InUse) {
        for (int& s : mThemes)
            if (s == InUse) s = Owned;
    }
    mThemes[index] = state;
    Save();
}

int DataTheme::GetCurrentThemeId() const {
    for (size_t i = 0; i < mThemes.size(); ++i)
        if (mThemes[i] == InUse) return static_cast<int>(i);
    return 0;
}

// Only a locked skin changes, so unlocking the one in use does not demote it to Owned.
void DataTheme::UnlockLevelTheme(int themeid) {
    if (!InRange(themeid) || mThemes[themeid] != Locked) return;
    mThemes[themeid] = Owned;
    Save();
}
