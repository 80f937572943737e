#include "data/DataProgress.h"

#include "data/StoreRecords.h"
#include "engine/Log.h"

void DataProgress::Awake() {
    auto loaded = LoadStoreRecord<std::vector<DataGameMode>>(DataGameModesName);
    if (loaded) {
        mDataGameModes = std::move(*loaded);
    } else {
        mDataGameModes.clear();
        for (int i = 0; i < PackCount; ++i) {
            DataGameMode mode(i, Define::isLock, LevelsPerPack);
            mode.mode_levels[0].level_state = Define::unLock;
            mDataGameModes.push_back(std::move(mode));
        }
        mDataGameModes[0].SetState(Define::unLock);
    }
    Save();
}

void DataProgress::Save() { SaveStoreRecord(DataGameModesName, mDataGameModes); }

DataGameMode* DataProgress::Mode(int modeId) {
    if (modeId < 0 || modeId >= static_cast<int>(mDataGameModes.size())) return nullptr;
    return &mDataGameModes[modeId];
}

int DataProgress::LeadingRun(const DataGameMode& mode) const {
    int n = 0;
    for (const DataGameLevel& l : mode.mode_levels) {
        if (l.level_state != Define::isFinish) break;
        ++n;
    }
    return n;
}

int DataProgress::LeadingStars(const DataGameMode& mode) const {
    int stars = 0;
    for (const DataGameLevel& l : mode.mode_levels) {
        if (l.level_state != Define::isFinish) break;
        stars += l.level_star;
    }
    return stars;
}

const std::vector<DataGameMode>& DataProgress::GetDataGameModes() {
    UpdateDataGameModesByLevels();
    UpdateGamemodeCompleted();
    return mDataGameModes;
}

int DataProgress::GetCurrentGameModeIndex() {
    UpdateDataGameModesByLevels();
    for (size_t i = 0; i < mDataGameModes.size(); ++i)
        if (mDataGameModes[i].mode_state == Define::unLock) return static_cast<int>(i);
    return static_cast<int>(mDataGameModes.size()) - 1;
}

const DataGameLevel* DataProgress::GetDataGameLevel(int modeId, int levelId) const {
    if (modeId >= 0 && modeId < static_cast<int>(mDataGameModes.size())) {
        const auto& levels = mDataGameModes[modeId].mode_levels;
        if (levelId >= 0 && levelId < static_cast<int>(levels.size())) return &levels[levelId];
    }
    engine::LogError("DataProgress: no level " + std::to_string(levelId) + " in pack " + std::to_string(modeId));
    return nullptr;
}

void DataProgress::CompleteGameLevel(int modeId, int levelId, int levelStar, int levelScore) {
    DataGameMode* mode = Mode(modeId);
    if (!mode || levelId < 0 || levelId >= static_cast<int>(mode->mode_levels.size())) {
        engine::LogError("DataProgress: cannot complete level " + std::to_string(levelId) + " of pack " +
                         std::to_string(modeId));
        return;
    }
    DataGameLevel& level = mode->mode_levels[levelId];
    level.level_state = Define::isFinish;
    if (levelStar > level.level_star) level.level_star = levelStar;
    if (levelScore > level.level_score) level.level_score = levelScore;
    if (levelId + 1 < static_cast<int>(mode->mode_levels.size())) {
        DataGameLevel& next = mode->mode_levels[levelId + 1];
        if (next.level_state == Define::isLock) next.level_state = Define::unLock;
    } else if (mode->mode_state == Define::unLock) {
        mode->SetState(Define::isFinish);
    }
    Save();
}

bool DataProgress::CanNextLevel(int modeId, int levelId) const {
    if (modeId < 0 || modeId >= static_cast<int>(mDataGameModes.size())) return false;
    return levelId + 1 < static_cast<int>(mDataGameModes[modeId].mode_levels.size());
}

int DataProgress::GetGameModeLevelCompleteProgress(int modeId) const {
    if (modeId < 0 || modeId >= static_cast<int>(mDataGameModes.size())) return 0;
    return LeadingRun(mDataGameModes[modeId]);
}

int DataProgress::GetAllGameLevelCompleteProgress() const {
    int total = 0;
    for (const DataGameMode& m : mDataGameModes) total += LeadingRun(m);
    return total;
}

int DataProgress::GetStars() const {
    int total = 0;
    for (const DataGameMode& m : mDataGameModes) total += LeadingStars(m);
    return total;
}

std::vector<int> DataProgress::GetGameModeStarsList() const {
    std::vector<int> stars;
    for (const DataGameMode& m : mDataGameModes) stars.push_back(LeadingStars(m));
    return stars;
}

void DataProgress::UpdateDataGameModesByLevels() {
    const int completed = GetAllGameLevelCompleteProgress();
    const int count = static_cast<int>(mDataGameModes.size());
    for (int idx = 0; idx < count && completed >= LevelsPerPack * idx; ++idx) {
        if (mDataGameModes[idx].mode_state == Define::isLock) {
            mDataGameModes[idx].SetState(Define::unLock);
            if (idx > 0 && mDataGameModes[idx - 1].mode_state == Define::unLock)
                mDataGameModes[idx - 1].SetState(Define::isFinish);
        }
    }
    if (count > 0 && completed == count * LevelsPerPack && mDataGameModes[count - 1].mode_state == Define::unLock)
        mDataGameModes[count - 1].SetState(Define::isFinish);
    Save();
}

void DataProgress::UpdateGamemodeCompleted() {
    for (DataGameMode& m : mDataGameModes) {
        if (LeadingRun(m) == LevelsPerPack && m.mode_state == Define::unLock) m.SetState(Define::isFinish);
    }
    Save();
}
