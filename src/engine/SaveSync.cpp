#include "engine/SaveSync.h"

#include <sqlite3.h>

#include "engine/Log.h"

namespace engine {

SaveSync& SaveSync::Shared() {
    static SaveSync sync;
    return sync;
}

void SaveSync::SetStarter(std::function<void()> start, std::function<void()> schedule) {
    start_ = std::move(start);
    schedule_ = std::move(schedule);
}

void SaveSync::NoteCommit() {
    if (!start_) return;
    due_ = true;
    if (running_ || scheduled_) return;  // the end of the running copy, or the scheduled pump, starts it
    if (schedule_) {
        scheduled_ = true;
        schedule_();
    }
}

bool SaveSync::Pump() {
    scheduled_ = false;
    if (!start_ || running_ || !due_) return false;
    due_ = false;
    running_ = true;
    ++started_;
    start_();
    return true;
}

void SaveSync::Finished(bool ok) {
    if (!running_) return;
    running_ = false;
    if (!ok) {
        // What the copy held stays due. A file that came or went while it ran fails a copy, so a few
        // tries follow at once; a storage that keeps refusing is tried again at the next commit.
        due_ = true;
        if (++failures_ <= kRetries && schedule_ && !scheduled_) {
            scheduled_ = true;
            schedule_();
        } else if (failures_ == kRetries + 1) {
            LogWarning("SaveSync: the browser's storage does not take the saves; trying again after the next change");
        }
        return;
    }
    failures_ = 0;
    // A commit made while the copy ran is not in it for sure: one more copy goes now.
    if (due_) {
        Pump();
        return;
    }
    if (onIdle) onIdle();
}

void SaveSync::Watch(sqlite3* db) {
    if (!db || !Shared().Enabled()) return;
    sqlite3_commit_hook(
        db,
        [](void*) {
            Shared().NoteCommit();
            return 0;  // never vetoes the commit
        },
        nullptr);
}

void SaveSync::Reset() {
    *this = SaveSync();
}

}  // namespace engine
