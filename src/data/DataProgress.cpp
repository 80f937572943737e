/*
 * Tracks which levels and packs are locked, open or won, and keeps them in one saved record. Awake
 * has to run first, as it loads or builds the pack list the progress queries read. A win or a skip
 * changes level states at once, while the next pack opens only when UpdateDataGameModesByLevels
 * compares the summed leading runs with the pack size. Progress and star totals are worked out
 * from the levels on each request, so there is no separate counter to keep in step.
 */
#include "data/DataProgress.h"

#include "data/Saturating.h"
#include "data/StoreRecords.h"
#include "engine/Log.h"

void DataProgress::Awake() {
    auto loaded = LoadStoreRecord<std::vector<DataGameMode>>(DataGameModesName);
    if (loaded) {
        mDataGameModes = std::move(*loaded);
        Normalise(mDataGameModes);
    } else {
        mDataGameModes.clear();
        for (int i = 0; i < PackCount; ++i) {
            DataGameMode mode(i, Define::isLock, LevelsPerPack);
            mode.mode_levels[0].level_state = Define::unLock;
            mDataGameModes.push_back(std::move(mode));
        }
        // Each pack has its first level open, but only pack 0 is open itself; the others wait for
        // UpdateDataGameModesByLevels.
        mDataGameModes[0].SetState(Define::unLock);
    }
    // Saved on both paths, so a mended or newly built list is also what the next start loads.
    Save();
}

namespace {

int ClampTo(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

}  // namespace

// Works in place and from low to high, counting each repair in `mended` and describing the first
// six in `fixed`. Pack states are only brought into range here, apart from pack 0; they are not
// worked out from the levels.
bool DataProgress::Normalise(std::vector<DataGameMode>& modes) {
    std::vector<std::string> fixed;
    auto note = [&fixed](const std::string& what) {
        if (fixed.size() < 6) fixed.push_back(what);
    };
    int mended = 0;
    if (modes.size() != static_cast<size_t>(PackCount)) {
        note(std::to_string(modes.size()) + " packs");
        ++mended;
    }
    // An added pack is numbered 0 and has no levels, so the loop below numbers and fills it like a
    // damaged one. An empty saved list thus gives 21 repairs: the pack count, nine pack numbers,
    // ten level counts and the locked pack 0. Six are named and the log line ends in "15 more".
    modes.resize(PackCount);
    for (int p = 0; p < PackCount; ++p) {
        DataGameMode& mode = modes[p];
        const std::string pack = "pack " + std::to_string(p);
        if (mode.mode_id != p) {
            note(pack + " numbered " + std::to_string(mode.mode_id));
            mode.mode_id = p;
            ++mended;
        }
        if (mode.mode_state != ClampTo(mode.mode_state, Define::isLock, Define::isFinish)) {
            note(pack + " in state " + std::to_string(mode.mode_state));
            mode.mode_state = ClampTo(mode.mode_state, Define::isLock, Define::isFinish);
            ++mended;
        }
        if (mode.mode_levels.size() != static_cast<size_t>(LevelsPerPack)) {
            note(pack + " with " + std::to_string(mode.mode_levels.size()) + " levels");
            ++mended;
        }
        // Taken before the resize, so that slots it adds can be told from saved levels. With 98
        // saved levels, 98 and 99 are built anew as locked levels.
        const size_t kept = mode.mode_levels.size();
        mode.mode_levels.resize(LevelsPerPack);
        for (int i = 0; i < LevelsPerPack; ++i) {
            DataGameLevel& l = mode.mode_levels[i];
            const std::string level = pack + " level " + std::to_string(i);
            if (static_cast<size_t>(i) >= kept) {
                l = DataGameLevel(p, i, Define::isLock, 0, 0);
            } else if (l.level_mode != p || l.level_id != i) {
                note(level + " numbered " + std::to_string(l.level_mode) + "/" + std::to_string(l.level_id));
                l.level_mode = p;
                l.level_id = i;
                ++mended;
            }
            const int state = ClampTo(l.level_state, Define::isLock, Define::isFinish);
            const int star = ClampTo(l.level_star, 0, 3);
            const int score = l.level_score < 0 ? 0 : l.level_score;
            if (state != l.level_state || star != l.level_star || score != l.level_score) {
                note(level + " with state " + std::to_string(l.level_state) + ", " + std::to_string(l.level_star) +
                     " stars, score " + std::to_string(l.level_score));
                l.level_state = state;
                l.level_star = star;
                l.level_score = score;
                ++mended;
            }
            // The first level of a pack, and a level after a won one, are open.
            const bool opened = i == 0 || mode.mode_levels[i - 1].level_state == Define::isFinish;
            // Level i - 1 has already been mended when level i is looked at, so its state can be
            // relied on. Opening does not spread: with level 4 won and 5 and 6 locked, 5 opens and
            // 6 stays locked.
            if (opened && l.level_state == Define::isLock) {
                // An added slot was already counted with the pack's wrong level count, so opening
                // it is not noted again.
                if (static_cast<size_t>(i) < kept && i > 0) {
                    note(level + " locked after a won level");
                    ++mended;
                }
                l.level_state = Define::unLock;
            }
        }
    }
    if (modes[0].mode_state == Define::isLock) {
        note("pack 0 locked");
        modes[0].SetState(Define::unLock);
        ++mended;
    }
    if (mended == 0) return false;
    std::string text;
    for (const std::string& f : fixed) text += (text.empty() ? "" : "; ") + f;
    if (mended > static_cast<int>(fixed.size())) text += "; " + std::to_string(mended - static_cast<int>(fixed.size())) + " more";
    engine::LogError("DataProgress: repaired the saved progress (" + text + ")");
    return true;
}

void DataProgress::Save() { SaveStoreRecord(DataGameModesName, mDataGameModes); }

DataGameMode* DataProgress::Mode(int modeId) {
    if (modeId < 0 || modeId >= static_cast<int>(mDataGameModes.size())) return nullptr;
    return &mDataGameModes[modeId];
}

// Stops at the first level not won: with levels 0 to 2 won, 3 open and 4 won, the run is 3.
int DataProgress::LeadingRun(const DataGameMode& mode) const {
    int n = 0;
    for (const DataGameLevel& l : mode.mode_levels) {
        if (l.level_state != Define::isFinish) break;
        ++n;
    }
    return n;
}

// Same stopping rule as LeadingRun, so stars won beyond a gap are left out until the gap is
// closed.
int DataProgress::LeadingStars(const DataGameMode& mode) const {
    int stars = 0;
    for (const DataGameLevel& l : mode.mode_levels) {
        if (l.level_state != Define::isFinish) break;
        stars = SaturatingAdd(stars, l.level_star);
    }
    return stars;
}

// Not a plain getter: both updates may change pack states, and each one saves.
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

// The pointer leads into the live list, so a later win shows through it; do not keep it across a
// reload of the list.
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
    // Stars and score are raised separately, so the kept pair may come from two different wins,
    // and a poorer replay lowers neither.
    if (levelStar > level.level_star) level.level_star = levelStar;
    if (levelScore > level.level_score) level.level_score = levelScore;
    if (levelId + 1 < static_cast<int>(mode->mode_levels.size())) {
        DataGameLevel& next = mode->mode_levels[levelId + 1];
        if (next.level_state == Define::isLock) next.level_state = Define::unLock;
    } else if (mode->mode_state == Define::unLock) {
        // Reached only for the last level of an open pack. The following pack is not touched here;
        // it opens in UpdateDataGameModesByLevels.
        mode->SetState(Define::isFinish);
    }
    Save();
}

// An opened level is not a won one, so a skip adds nothing to the leading run or the stars.
void DataProgress::OpenGameLevel(int modeId, int levelId) {
    DataGameMode* mode = Mode(modeId);
    if (!mode || levelId < 0 || levelId >= static_cast<int>(mode->mode_levels.size())) return;
    DataGameLevel& level = mode->mode_levels[levelId];
    if (level.level_state != Define::isLock) return;
    level.level_state = Define::unLock;
    Save();
}

// Asks only whether the pack has a further level, not whether it is open: 98 gives true, 99 gives
// false.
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
    for (const DataGameMode& m : mDataGameModes) total = SaturatingAdd(total, LeadingRun(m));
    return total;
}

int DataProgress::GetStars() const {
    int total = 0;
    for (const DataGameMode& m : mDataGameModes) total = SaturatingAdd(total, LeadingStars(m));
    return total;
}

std::vector<int> DataProgress::GetGameModeStarsList() const {
    std::vector<int> stars;
    for (const DataGameMode& m : mDataGameModes) stars.push_back(LeadingStars(m));
    return stars;
}

// Pack idx opens once the runs of all packs add up to 100 * idx. With 250 levels completed, packs
// 0, 1 and 2 pass (0, 100, 200) and the loop stops at pack 3 (300). When pack 2 opens, pack 1 is
// marked finished if it was still open.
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
    // The last pack has no successor whose opening would finish it, so it is closed here once all
    // 1000 levels count.
    if (count > 0 && completed == count * LevelsPerPack && mDataGameModes[count - 1].mode_state == Define::unLock)
        mDataGameModes[count - 1].SetState(Define::isFinish);
    Save();
}

// Judges each pack by its own run instead of the total. A locked pack is left alone even when its
// run is full.
void DataProgress::UpdateGamemodeCompleted() {
    for (DataGameMode& m : mDataGameModes) {
        if (LeadingRun(m) == LevelsPerPack && m.mode_state == Define::unLock) m.SetState(Define::isFinish);
    }
    Save();
}
