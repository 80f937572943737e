#pragma once
// Saves that must outlive the page: in the browser the data folder is a memory file system that the
// page copies to IndexedDB. Every committed transaction of a watched SQLite connection (the preference
// store, the level database) asks for a copy; copies are coalesced: one starts when none is running,
// and a commit made while one runs asks for exactly one more after it, so the last commit is always
// in a copy that starts after it. The desktop installs no starter and nothing here does anything.
//
//   SaveSync::Shared().SetStarter([] { StartCopy(); }, [] { CallPumpSoon(); });
//   ...the copy ends: SaveSync::Shared().Finished(ok);
#include <functional>

struct sqlite3;

namespace engine {

class SaveSync {
public:
    static SaveSync& Shared();

    // `start` begins one copy (Finished is called when it ends); `schedule` asks for Pump() to be
    // called soon, outside the current call (a commit hook must not start a copy of a file that is
    // still being written). Empty functions switch the syncing off.
    void SetStarter(std::function<void()> start, std::function<void()> schedule);
    bool Enabled() const { return bool(start_); }

    // A commit happened: a copy is due.
    void NoteCommit();
    // Starts the due copy unless one is running; true when it started one.
    bool Pump();
    // The running copy ended. When it failed (ok false) its changes stay due: up to kRetries new
    // copies are scheduled at once, after that the next commit tries again.
    void Finished(bool ok);

    // A committed change may not be stored yet: a copy is running or due.
    bool Pending() const { return running_ || due_; }
    bool Running() const { return running_; }
    int CopiesStarted() const { return started_; }
    // Called whenever the last copy has ended with nothing more due.
    std::function<void()> onIdle;

    // Asks for a copy after every commit of `db` (nothing while syncing is off).
    static void Watch(sqlite3* db);

    // Back to the initial state (tests).
    void Reset();

private:
    std::function<void()> start_, schedule_;
    bool running_ = false, due_ = false, scheduled_ = false;
    int started_ = 0, failures_ = 0;

public:
    static constexpr int kRetries = 3;
};

}  // namespace engine
