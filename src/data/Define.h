#pragma once
// Shared state codes of levels and packs (kept as int in the saved records).
namespace Define {
enum LevelState : int { isLock = 0, unLock = 1, isFinish = 2 };
}  // namespace Define
