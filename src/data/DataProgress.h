#pragma once
// Level-mode progress: ten packs of one hundred levels, each level's state, best stars and best score,
// and the rules that open levels and packs.
//
// Progress counts leading runs: the completed levels of a pack from index 0 up to the first one that is
// not completed. A level won after a gap counts only once every level before it is won.
#include <vector>

#include "data/Define.h"
#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

struct DataGameLevel {
    int level_mode = 0;   // pack index
    int level_id = 0;     // index within the pack
    int level_state = Define::isLock;
    int level_star = 0;   // best stars
    int level_score = 0;  // best score

    DataGameLevel() = default;
    DataGameLevel(int mode, int id, int state, int star, int score)
        : level_mode(mode), level_id(id), level_state(state), level_star(star), level_score(score) {}

    static void DescribeRecord(RecordFields<DataGameLevel>& r) {
        r.Field("level_mode", &DataGameLevel::level_mode);
        r.Field("level_id", &DataGameLevel::level_id);
        r.Field("level_state", &DataGameLevel::level_state);
        r.Field("level_star", &DataGameLevel::level_star);
        r.Field("level_score", &DataGameLevel::level_score);
    }
};

struct DataGameMode {
    int mode_id = 0;
    int mode_state = Define::isLock;
    std::vector<DataGameLevel> mode_levels;

    DataGameMode() = default;
    // `count` levels of this pack, numbered from 0, locked, without stars or score.
    DataGameMode(int id, int state, int count) : mode_id(id), mode_state(state) {
        mode_levels.reserve(count);
        for (int i = 0; i < count; ++i) mode_levels.emplace_back(id, i, Define::isLock, 0, 0);
    }
    void SetState(int state) { mode_state = state; }

    static void DescribeRecord(RecordFields<DataGameMode>& r) {
        r.Field("mode_id", &DataGameMode::mode_id);
        r.Field("mode_state", &DataGameMode::mode_state);
        r.Field("mode_levels", &DataGameMode::mode_levels);
    }
};

class DataProgress : public Singleton<DataProgress> {
public:
    static constexpr const char* DataGameModesName = "DataGameModesName";
    static constexpr int PackCount = 10;
    static constexpr int LevelsPerPack = 100;

    void Awake() override;

    // Runs both pack updates, then gives the pack list.
    const std::vector<DataGameMode>& GetDataGameModes();
    // Index of the first open pack after opening packs by progress; the last index if none is open.
    int GetCurrentGameModeIndex();
    // That level's record; null (logged) for indices outside the pack list.
    const DataGameLevel* GetDataGameLevel(int modeId, int levelId) const;
    // Records a win: completed, best stars and score kept, the next level (or the pack) opened.
    void CompleteGameLevel(int modeId, int levelId, int levelStar, int levelScore);
    // Mends saved progress of the right kinds but a shape no build writes: ten packs of one hundred
    // levels numbered in order, states 0 to 2, stars 0 to 3, scores not below 0, the first level of each
    // pack and a level after a won one open, pack 0 open. True (and one log line) when something was mended.
    static bool Normalise(std::vector<DataGameMode>& modes);
    bool CanNextLevel(int modeId, int levelId) const;
    // Opens a locked level (a paid skip moves on to it); a level open or won keeps its state. Saves.
    void OpenGameLevel(int modeId, int levelId);

    int GetGameModeLevelCompleteProgress(int modeId) const;
    int GetAllGameLevelCompleteProgress() const;
    int GetStars() const;
    std::vector<int> GetGameModeStarsList() const;

    void UpdateDataGameModesByLevels();
    void UpdateGamemodeCompleted();

    std::vector<DataGameMode> mDataGameModes;

private:
    int LeadingRun(const DataGameMode& mode) const;
    int LeadingStars(const DataGameMode& mode) const;
    DataGameMode* Mode(int modeId);
    void Save();
};
