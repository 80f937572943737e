#pragma once
// The preference store: UTF-8 strings under string keys, kept in one SQLite file in the data directory.
// Every SetString/DeleteKey/DeleteAll is its own committed transaction, so a value written survives the
// process being killed right after the call returns. Writes made while a Batch is alive land together in
// one transaction when the outermost batch ends: after a kill the file holds all of them or none. A damaged
// file is moved aside and a new store begun. A file that can be read but not written (a read-only folder, a
// full disk) is copied into memory: the game plays on with what it holds, and the store writes the whole of
// it back once writing works again.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefStore {
public:
    // File name of the shared store inside the data directory.
    static constexpr const char* kFileName = "prefs.sqlite";

    // The shared store; opened on first use on DataFile(kFileName).
    static PrefStore& Instance();
    // Closes and forgets the shared store; the next Instance() opens afresh on the current data dir.
    static void Reset();

    PrefStore() = default;
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (or creates) the store at `path`, closing any open one. A file that is not a database or fails
    // its integrity check is renamed to "<path>.corrupt-<timestamp>" and a new store is started. If the file
    // cannot be written, the store runs in memory from a copy of what the file holds (one log line) and
    // returns false; later writes try the file again (at most once per RetryInterval()) and, once it takes
    // them, write everything back and go on with the file.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;
    // True when writes reach the file (false when closed or running in memory after a failed open).
    bool IsPersistent() const;
    const std::string& Path() const { return mPath; }

    std::optional<std::string> Get(std::string_view key);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    bool HasKey(std::string_view key);
    // Each returns true once the change is committed.
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Outside a batch writes are committed as they happen, so there is nothing pending; true while the
    // store is usable.
    bool Save();

    // Several writes as one change. Batches nest: an inner one joins the outermost, which commits when
    // it ends (or at Commit()). Writes of a batch are seen by reads at once.
    class Batch {
    public:
        explicit Batch(PrefStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now; true once its writes are committed (an inner batch: once it has joined).
        bool Commit();

    private:
        PrefStore* mStore;
    };
    bool InBatch() const;
    // Transactions committed since the store opened (a batch counts once); tests read it.
    uint64_t Commits() const;

    // Seconds between attempts to write to the file again while running in memory (default 2).
    static void SetRetryInterval(double seconds);

private:
    // Copies the file at mPath (read-only) into a new in-memory store; logs one line with `why`.
    bool FallBackToMemory(const std::string& why);
    // While in memory: writes everything to the file and goes on with it, if the file takes writes now.
    void TryWriteBack();
    bool OpenFile(const std::string& path, std::string& problem, bool& damaged);
    bool OpenInMemory();
    bool PrepareLocked(std::string& problem);
    bool PrepareLockedAfterCopy();
    void CloseLocked();
    bool Step(sqlite3_stmt* stmt, const char* what);
    bool BeginBatch();
    bool EndBatch();
    // One write: a value, a deletion when `value` is none, or every key when `all`.
    struct Write {
        std::string key;
        std::optional<std::string> value;
        bool all = false;
    };
    int WriteLocked(const Write& w);
    // Applies a write, moving to memory should the file stop taking writes.
    bool ApplyLocked(Write w, const char* what);
    // Moves to memory when the file stops taking writes in a batch, carrying what the batch wrote so far.
    bool FallBackInBatch(const std::string& why);
    void ClearBatchLocked();

    mutable std::mutex mMutex;
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mGet = nullptr;
    sqlite3_stmt* mSet = nullptr;
    sqlite3_stmt* mDelete = nullptr;
    sqlite3_stmt* mDeleteAll = nullptr;
    std::string mPath;
    bool mInMemory = false;
    bool mFallback = false;  // in memory because the file could not be written
    double mNextRetry = 0;
    int mBatchDepth = 0;
    // The writes of the open batch, kept to carry them over should the store move to memory meanwhile.
    std::vector<Write> mBatchWrites;
    bool mBatchTxn = false;  // the batch holds an open transaction
    uint64_t mCommits = 0;
};

}  // namespace engine
