#include "engine/PrefStore.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/SaveSync.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::atomic<double> gRetryInterval{2.0};

#ifdef __EMSCRIPTEN__
// The browser's data folder is memory that the page copies to IndexedDB after each commit: there is no
// shared memory for a WAL index, and a rollback journal exists only inside a transaction, so every
// copy finds whole commits in the one file.
constexpr const char* kJournalMode = "PRAGMA journal_mode=DELETE";
#else
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
#endif

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsWriteFailure(int rc) {
    rc &= 0xff;
    return rc == SQLITE_READONLY || rc == SQLITE_FULL || rc == SQLITE_IOERR || rc == SQLITE_CANTOPEN ||
           rc == SQLITE_PERM;
}

// Copies every page of one open database into another.
bool CopyDatabase(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) return false;
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE;
}

// The file opened for reading only; with `immutable` SQLite needs no side files (a read-only folder).
sqlite3* OpenForReading(const std::string& path, bool immutable) {
    sqlite3* db = nullptr;
    std::string uri = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", static_cast<unsigned char>(c));
            uri += esc;
        } else {
            uri += c;
        }
    }
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

std::mutex gInstanceMutex;
std::unique_ptr<PrefStore> gInstance;

// Runs a statement that needs no parameters, stepping through any rows it returns.
int ExecSimple(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

bool IsDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames a damaged store (and its journal files, which belong to it) out of the way. Returns the new
// name of the main file, or empty if it could not be moved.
std::string MoveAside(const std::string& path) {
    std::error_code ec;
    std::string base = path + ".corrupt-" + Timestamp();
    std::string aside = base;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
        aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) return {};
    // A log with content belongs to the damaged copy and must not meet the new store; an empty one (as our
    // own look at the file leaves) and the shared-memory index carry nothing.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string log = path + suffix;
        if (!fs::exists(log, ec)) continue;
        if (fs::file_size(log, ec) > 0 && !ec)
            fs::rename(log, aside + suffix, ec);
        else
            fs::remove(log, ec);
    }
    fs::remove(path + "-shm", ec);
    return aside;
}

}  // namespace

PrefStore& PrefStore::Instance() {
    std::lock_guard lock(gInstanceMutex);
    if (!gInstance) gInstance = std::make_unique<PrefStore>();
    if (!gInstance->IsOpen()) gInstance->Open(DataFile(kFileName));
    return *gInstance;
}

void PrefStore::Reset() {
    std::lock_guard lock(gInstanceMutex);
    gInstance.reset();
}

PrefStore::~PrefStore() { Close(); }

bool PrefStore::IsOpen() const {
    std::lock_guard lock(mMutex);
    return mDb != nullptr;
}

bool PrefStore::IsPersistent() const {
    std::lock_guard lock(mMutex);
    return mDb != nullptr && !mInMemory;
}

void PrefStore::Close() {
    std::lock_guard lock(mMutex);
    // A batch still open is given up with the connection: none of its writes land.
    ClearBatchLocked();
    CloseLocked();
    mCommits = 0;
}

void PrefStore::CloseLocked() {
    for (sqlite3_stmt** stmt : {&mGet, &mSet, &mDelete, &mDeleteAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (mDb) sqlite3_close(mDb);
    mDb = nullptr;
    mInMemory = false;
    mFallback = false;
}

bool PrefStore::PrepareLocked(std::string& problem) {
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } const statements[] = {
        {&mGet, "SELECT value FROM prefs WHERE key = ?"},
        {&mSet, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)"},
        {&mDelete, "DELETE FROM prefs WHERE key = ?"},
        {&mDeleteAll, "DELETE FROM prefs"},
    };
    if (ExecSimple(mDb,
                   "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)") !=
        SQLITE_OK) {
        problem = sqlite3_errmsg(mDb);
        return false;
    }
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(mDb, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(mDb);
            return false;
        }
    }
    return true;
}

bool PrefStore::OpenFile(const std::string& path, std::string& problem, bool& damaged) {
    damaged = false;
    int rc = sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A file we give up on is left exactly as found: no checkpoint may fold its log into it on close.
    auto abandon = [&] {
        if (mDb) sqlite3_db_config(mDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        CloseLocked();
        return false;
    };
    auto fail = [&](int code) {
        problem = mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(code);
        damaged = IsDamageCode(code);
        return abandon();
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(mDb, 2000);
    if (sqlite3_db_readonly(mDb, "main") == 1) {
        problem = "file is read-only";
        return abandon();
    }
    // WAL with synchronous=NORMAL: each commit is in the log before the call returns, which is what
    // survives a killed process; a checkpoint on close folds the log back into the one file.
    if ((rc = ExecSimple(mDb, kJournalMode)) != SQLITE_OK) return fail(rc);
    if ((rc = ExecSimple(mDb, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);

    sqlite3_stmt* check = nullptr;
    if ((rc = sqlite3_prepare_v2(mDb, "PRAGMA quick_check", -1, &check, nullptr)) != SQLITE_OK)
        return fail(rc);
    rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW && sqlite3_column_text(check, 0)
                              ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                              : std::string();
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc);
    if (verdict != "ok") {
        // The verdict lists every fault over several lines; the log keeps one line and the start of it.
        for (char& c : verdict) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        if (verdict.size() > 160) verdict = verdict.substr(0, 160) + "...";
        problem = "integrity check: " + verdict;
        damaged = true;
        return abandon();
    }
    if (!PrepareLocked(problem)) {
        // The file is a database but not one of ours (a table of another shape): treat it as damaged.
        damaged = true;
        return abandon();
    }
    SaveSync::Watch(mDb);
    return true;
}

bool PrefStore::PrepareLockedAfterCopy() {
    for (sqlite3_stmt** stmt : {&mGet, &mSet, &mDelete, &mDeleteAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    std::string problem;
    return PrepareLocked(problem);
}

bool PrefStore::OpenInMemory() {
    std::string problem;
    if (sqlite3_open(":memory:", &mDb) == SQLITE_OK && PrepareLocked(problem)) {
        mInMemory = true;
        mFallback = false;
        return true;
    }
    CloseLocked();
    return false;
}

bool PrefStore::Open(const std::string& path) {
    std::lock_guard lock(mMutex);
    ClearBatchLocked();
    CloseLocked();
    mCommits = 0;
    mPath = path;
    std::string problem;
    bool damaged = false;
    if (OpenFile(path, problem, damaged)) return true;
    if (damaged) {
        std::string aside = MoveAside(path);
        if (!aside.empty()) {
            LogWarning("PrefStore: damaged preference file " + path + " (" + problem + ") moved to " + aside +
                       "; starting a new store");
            if (OpenFile(path, problem, damaged)) return true;
        } else {
            problem += "; could not move it aside";
        }
    }
    if (FallBackToMemory(problem)) return false;
    LogError("PrefStore: cannot open preference file " + path + " (" + problem +
             "); preferences of this session will not be kept");
    OpenInMemory();
    return false;
}

void PrefStore::SetRetryInterval(double seconds) { gRetryInterval = seconds; }

bool PrefStore::FallBackToMemory(const std::string& why) {
    std::error_code ec;
    sqlite3* file = nullptr;
    if (fs::exists(mPath, ec)) {
        file = OpenForReading(mPath, false);
        if (!file) file = OpenForReading(mPath, true);
        if (!file) return false;  // not readable either
    }
    CloseLocked();
    if (!OpenInMemory()) {
        sqlite3_close(file);
        return false;
    }
    const bool copied = !file || CopyDatabase(file, mDb);
    sqlite3_close(file);
    if (!copied || !PrepareLockedAfterCopy()) {
        CloseLocked();
        return false;
    }
    mFallback = true;
    mNextRetry = NowSeconds() + gRetryInterval.load();
    LogError("PrefStore: cannot write preference file " + mPath + " (" + why +
             "); playing on with what it holds, kept in memory and saved again once the file can be written");
    return true;
}

void PrefStore::TryWriteBack() {
    if (!mFallback || NowSeconds() < mNextRetry) return;
    mNextRetry = NowSeconds() + gRetryInterval.load();
    sqlite3* file = nullptr;
    bool ok = sqlite3_open_v2(mPath.c_str(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              sqlite3_db_readonly(file, "main") == 0 &&
              sqlite3_exec(file, kJournalMode, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(file, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The whole store goes back at once: what the file held when we left it is in memory too.
    ok = ok && CopyDatabase(mDb, file);
    if (!ok) {
        if (file) sqlite3_db_config(file, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(file);
        return;
    }
    sqlite3_close(file);
    const std::string path = mPath;
    CloseLocked();
    std::string problem;
    bool damaged = false;
    if (OpenFile(path, problem, damaged)) {
        mPath = path;
        LogInfo("PrefStore: writing to preference file " + path + " again");
        return;
    }
    // Lost it again between the two opens: stay in memory from the file we just wrote.
    mPath = path;
    FallBackToMemory(problem);
}

bool PrefStore::Step(sqlite3_stmt* stmt, const char* what) {
    int rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) LogError(std::string("PrefStore: ") + what + " failed: " + sqlite3_errmsg(mDb));
    return ok;
}

namespace {
// Statements are shared; reset on every exit so no read transaction is held between calls.
struct StmtReset {
    sqlite3_stmt* stmt;
    ~StmtReset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
}  // namespace

std::optional<std::string> PrefStore::Get(std::string_view key) {
    std::lock_guard lock(mMutex);
    if (!mDb) return std::nullopt;
    StmtReset reset{mGet};
    BindText(mGet, 1, key);
    int rc = sqlite3_step(mGet);
    if (rc == SQLITE_ROW) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(mGet, 0));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(mGet, 0)));
    }
    if (rc != SQLITE_DONE)
        LogError("PrefStore: reading '" + std::string(key) + "' failed: " + sqlite3_errmsg(mDb));
    return std::nullopt;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::optional<std::string> value = Get(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) { return Get(key).has_value(); }

int PrefStore::WriteLocked(const Write& w) {
    sqlite3_stmt* stmt = w.all ? mDeleteAll : w.value ? mSet : mDelete;
    StmtReset reset{stmt};
    if (!w.all) BindText(stmt, 1, w.key);
    if (w.value) BindText(stmt, 2, *w.value);
    return sqlite3_step(stmt);
}

bool PrefStore::ApplyLocked(Write w, const char* what) {
    if (!mDb) {
        LogError(std::string("PrefStore: ") + what + " in a closed store");
        return false;
    }
    // Going back to the file waits for the end of a batch: its transaction lives where it began.
    if (mFallback && mBatchDepth == 0) TryWriteBack();
    int rc = WriteLocked(w);
    if (rc != SQLITE_DONE) {
        if (mInMemory || !IsWriteFailure(rc)) {
            LogError(std::string("PrefStore: ") + what + " failed: " + sqlite3_errmsg(mDb));
            return false;
        }
        // The file stopped taking writes (disk full, folder made read-only): on in memory, this write too.
        const std::string why = sqlite3_errmsg(mDb);
        const bool moved = mBatchDepth > 0 ? FallBackInBatch(why) : FallBackToMemory(why);
        if (!moved || (rc = WriteLocked(w)) != SQLITE_DONE) {
            LogError(std::string("PrefStore: ") + what +
                     " failed: " + (mDb ? sqlite3_errmsg(mDb) : why.c_str()));
            return false;
        }
    }
    if (mBatchDepth > 0 && mBatchTxn)
        mBatchWrites.push_back(std::move(w));
    else
        ++mCommits;
    return true;
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mMutex);
    return ApplyLocked({std::string(key), std::string(value)}, "writing a value");
}

bool PrefStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mMutex);
    return ApplyLocked({std::string(key), std::nullopt}, "deleting a key");
}

bool PrefStore::DeleteAll() {
    std::lock_guard lock(mMutex);
    return ApplyLocked({std::string(), std::nullopt, true}, "deleting all keys");
}

bool PrefStore::FallBackInBatch(const std::string& why) {
    // What the file holds is the state before the batch; the batch's writes so far go on in memory.
    if (mDb && !sqlite3_get_autocommit(mDb)) ExecSimple(mDb, "ROLLBACK");
    if (!FallBackToMemory(why)) return false;
    if (ExecSimple(mDb, "BEGIN") != SQLITE_OK) return false;
    for (const Write& w : mBatchWrites)
        if (WriteLocked(w) != SQLITE_DONE) return false;
    return true;
}

void PrefStore::ClearBatchLocked() {
    mBatchDepth = 0;
    mBatchTxn = false;
    mBatchWrites.clear();
}

bool PrefStore::BeginBatch() {
    std::lock_guard lock(mMutex);
    if (mBatchDepth++ > 0) return true;
    mBatchWrites.clear();
    mBatchTxn = false;
    if (!mDb) return false;
    if (mFallback) TryWriteBack();
    int rc = ExecSimple(mDb, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK && !mInMemory && IsWriteFailure(rc) && FallBackToMemory(sqlite3_errmsg(mDb)))
        rc = ExecSimple(mDb, "BEGIN IMMEDIATE");
    mBatchTxn = rc == SQLITE_OK;
    // Without a transaction each write of the batch still commits on its own.
    if (!mBatchTxn) LogError(std::string("PrefStore: starting a batch failed: ") + sqlite3_errmsg(mDb));
    return mBatchTxn;
}

bool PrefStore::EndBatch() {
    std::lock_guard lock(mMutex);
    if (mBatchDepth == 0) return false;
    if (--mBatchDepth > 0) return true;
    if (!mBatchTxn || !mDb) {
        ClearBatchLocked();
        return false;
    }
    int rc = ExecSimple(mDb, "COMMIT");
    if (rc != SQLITE_OK && !mInMemory && IsWriteFailure(rc)) {
        const std::string why = sqlite3_errmsg(mDb);
        if (FallBackInBatch(why)) rc = ExecSimple(mDb, "COMMIT");
    }
    const bool ok = rc == SQLITE_OK;
    if (ok) {
        ++mCommits;
    } else {
        LogError(std::string("PrefStore: committing a batch failed: ") +
                 (mDb ? sqlite3_errmsg(mDb) : "closed"));
        if (mDb && !sqlite3_get_autocommit(mDb)) ExecSimple(mDb, "ROLLBACK");
    }
    ClearBatchLocked();
    return ok;
}

bool PrefStore::InBatch() const {
    std::lock_guard lock(mMutex);
    return mBatchDepth > 0;
}

uint64_t PrefStore::Commits() const {
    std::lock_guard lock(mMutex);
    return mCommits;
}

PrefStore::Batch::Batch(PrefStore& store) : mStore(&store) { store.BeginBatch(); }

PrefStore::Batch::~Batch() { Commit(); }

bool PrefStore::Batch::Commit() {
    if (!mStore) return true;
    PrefStore* store = std::exchange(mStore, nullptr);
    return store->EndBatch();
}

bool PrefStore::Save() {
    std::lock_guard lock(mMutex);
    return mDb != nullptr && (mBatchDepth > 0 || sqlite3_get_autocommit(mDb) != 0);
}

}  // namespace engine
