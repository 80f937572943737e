#pragma once
// The state of every ball skin: 0 locked, 1 owned, 2 in use (exactly one).
#include <string>
#include <vector>

#include "shell/Singleton.h"

class DataTheme : public Singleton<DataTheme> {
public:
    static constexpr const char* DataThemeName = "DataThemeName";
    static constexpr int SkinCount = 39;
    enum State : int { Locked = 0, Owned = 1, InUse = 2 };

    void Awake() override;

    // State of skin `index`; 0 for an index outside the list.
    int GetDataThemeState(int index) const;
    const std::vector<int>& GetDataThemes() const { return mThemes; }
    // Sets skin `index` to `state`; putting one in use makes the one in use before owned.
    void SetDataTheme(int index, int state);
    // Index of the skin in use (the first entry that is 2), or 0 if none is.
    int GetCurrentThemeId() const;
    // A locked skin becomes owned (and is saved); an owned skin or the one in use keeps its state.
    void UnlockLevelTheme(int themeid);

    // Mends a saved list no build writes: 39 entries, states 0 to 2, exactly one skin in use (the first
    // one found; skin 0 when none is). True (and one log line) when something was mended.
    static bool Normalise(std::vector<int>& themes);

private:
    bool InRange(int index) const;
    void Save();
    std::vector<int> mThemes;
};
