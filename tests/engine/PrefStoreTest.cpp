/*
 * Runs PrefStore, a string key-value store kept in a file, against real files in a temporary
 * directory made anew for each test. The usual pattern is to write through one store, close it or
 * lose it, then open another on the same path and read the values back. The fixture collects log
 * lines of Warning level and above, so a test can demand silence on a normal path or exactly one
 * line when the store gives up on a file. Two tests fork: the child does the writing and reports
 * by pipe or exit code, because assertions failing there would not reach the parent's results.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace fs = std::filesystem;
using engine::PrefStore;

namespace {

// Reads in binary so contents can be compared byte for byte. A file that can't be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The framework builds a new fixture object for each test, so logged starts empty and dir is never
// shared between tests.
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelloria-prefs-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer. After the call pattern holds the name of the real directory.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "prefs.sqlite").string();
        engine::SetLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) logged.push_back(line);
        });
    }
    void TearDown() override {
        // The sink captures this, so it must be removed before the fixture is destroyed.
        engine::SetLogSink(nullptr);
        // The shared instance outlives a single test. Dropping it here keeps the next test from
        // picking up a store whose directory is about to be deleted.
        PrefStore::Reset();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the teardown.
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::string path;
    std::vector<std::string> logged;
};

TEST_F(PrefStoreTest, TrickyStringsRoundTripAcrossReopen) {
    std::string big;
    // Each row is 10 characters plus the digits of i, so the 5000 rows make 50000 + 18890 = 68890
    // bytes, full of quotes and newlines.
    for (int i = 0; i < 5000; ++i) big += "row " + std::to_string(i) + ";\"q\",\n";
    // The values are views, so big has to outlive this list. The "cut" view covers "abc" with 'd'
    // right behind it and no terminator: a store that ignored the view's length would save
    // "abcdef".
    const std::vector<std::pair<std::string, std::string_view>> cases = {
        {"empty", ""},
        {"json", R"({"sound":true,"music":true,"dragForward":true})"},
        {"quotes", "it's \"quoted\" `back`; DROP TABLE prefs; --"},
        {"lines", "first\nsecond\r\nthird\n"},
        {"unicode",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\x88"},
        {"control", "\x01\x02\x7f\t\x1b[0m"},
        {"not utf8", "\xff\xfe\xc3"},
        {"key with 'quote' and \"double\"", "v"},
        {"", "empty key"},
        {"cut", std::string_view("abcdef").substr(0, 3)},
        {"big", big},
    };
    {
        // The inner block destroys this store before the next one opens, so the reads below come
        // from the file and not from this object's state.
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_TRUE(store.IsPersistent());
        for (const auto& [key, value] : cases) ASSERT_TRUE(store.SetString(key, value)) << key;
        ASSERT_TRUE(store.SetString("json", R"({"sound":false})"));  // overwrite
        EXPECT_TRUE(store.Save());
    }
    PrefStore store;
    ASSERT_TRUE(store.Open(path));
    for (const auto& [key, value] : cases) {
        // The "json" key was overwritten after the loop, so it is the one case whose expected
        // value differs from the table.
        std::string expected(key == "json" ? std::string_view(R"({"sound":false})") : value);
        EXPECT_EQ(store.Get(key), std::optional<std::string>(expected)) << key;
    }
    // An empty text is a present key, distinct from an absent one.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.Get("missing"), std::nullopt);
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(store.GetString("lines", "fallback"), "first\nsecond\r\nthird\n");

    EXPECT_TRUE(store.DeleteKey("quotes"));
    EXPECT_FALSE(store.HasKey("quotes"));
    EXPECT_TRUE(store.HasKey("lines"));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("lines"));
    EXPECT_FALSE(store.HasKey("big"));
    EXPECT_TRUE(logged.empty());
}

TEST_F(PrefStoreTest, ChangesSurviveSigkillRightAfterTheCallReturns) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child never returns to the test framework: it reports with its exit code or is killed.
        close(ready[0]);
        PrefStore store;
        // The sequence covers an insert, an overwrite of "a" and a delete of "b", so recovery must
        // replay the calls in order and not merely find some rows.
        bool ok = store.Open(path) && store.SetString("a", "first") && store.SetString("b", "doomed") &&
                  store.SetString("a", "second \"value\"\n") && store.DeleteKey("b") &&
                  store.SetString("c", "last");
        if (!ok) _exit(3);
        char byte = 1;
        // The byte is sent only after every call above has returned, which is the moment from
        // which the changes must survive.
        if (write(ready[1], &byte, 1) != 1) _exit(4);
        // Waiting here keeps the store object alive, so no destructor gets to close the file
        // before the kill.
        for (;;) pause();
    }
    // The parent has to drop its own copy of the write end. Otherwise a child that exits early
    // would leave the read below blocked, with no end of file.
    close(ready[1]);
    char byte = 0;
    ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    // The kill and the wait come before the check of got, so a failed run leaves no paused child
    // behind.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "child exited with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The child never closed the store, so its log was not folded back: recovery has to find the commits.
    EXPECT_TRUE(fs::exists(path + "-wal"));

    PrefStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.Get("a"), std::optional<std::string>("second \"value\"\n"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.Get("c"), std::optional<std::string>("last"));
    EXPECT_TRUE(logged.empty());
}

TEST_F(PrefStoreTest, DamagedFileIsMovedAsideAndANewStoreStarts) {
    // A store with enough rows to span several pages, so damaging one page leaves the header valid.
    auto makeStore = [&] {
        // 200 values of 100 bytes are 20000 bytes before keys and overhead, more than four blocks
        // of 4096. The store closes when the lambda returns, so the damage is done to a file
        // nobody holds open.
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(store.SetString("key" + std::to_string(i), std::string(100, 'x')));
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"not a database",
         [&] { std::ofstream(path, std::ios::binary) << "{\"UserData\":\"this is not a database\"}\n"; }},
        {"garbled page",
         [&] {
             makeStore();
             std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
             // The junk covers bytes 4112 to 6159, inside the second 4096-byte block, and leaves
             // the first block untouched.
             f.seekp(4096 + 16);
             std::string junk(2048, '\x5a');
             f.write(junk.data(), junk.size());
         }},
        {"truncated",
         [&] {
             makeStore();
             fs::resize_file(path, fs::file_size(path) / 2);
         }},
        {"damaged with the log of a killed run beside it",
         [&] {
             makeStore();
             // Snapshot the files while a later write is only in the log, as a killed process leaves them.
             PrefStore store;
             ASSERT_TRUE(store.Open(path));
             ASSERT_TRUE(store.SetString("late", "v"));
             fs::copy_file(path, path + ".snap");
             fs::copy_file(path + "-wal", path + ".snap-wal");
             // The live store closes over its own files first. The snapshots are then renamed over
             // the path, restoring the state in which "late" was only in the log.
             store.Close();
             fs::rename(path + ".snap", path);
             fs::rename(path + ".snap-wal", path + "-wal");
             std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
             // Overwrites bytes 8192 to 20479, three whole blocks starting at the third.
             f.seekp(2 * 4096);
             std::string junk(3 * 4096, '\x5a');
             f.write(junk.data(), junk.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, so the count of files moved aside below can be
        // exactly one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        logged.clear();
        c.damage();
        // Preparing the damage must log nothing, so the single line checked at the end can only
        // come from the opening and use that follow.
        ASSERT_FALSE(logged.size()) << logged.front();
        // Taken before Open, which moves the file away from this path.
        const std::string damaged = ReadFile(path);
        const bool hadLog = fs::exists(path + "-wal");

        PrefStore store;
        EXPECT_TRUE(store.Open(path));
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_FALSE(store.HasKey("key1"));
        ASSERT_TRUE(store.SetString("UserData", "{\"coins\":5}"));
        store.Close();
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(store.Get("UserData"), std::optional<std::string>("{\"coins\":5}"));

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            // rfind with position 0 tests for a prefix. The log moved along with the file is
            // skipped here so that it doesn't count as a second store.
            if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && !name.ends_with("-wal"))
                aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadFile(aside[0]) ==
                    damaged);  // the bad file is kept as it was, with its log if it had one
        EXPECT_EQ(fs::exists(aside[0].string() + "-wal"), hadLog);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].find('\n'), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find(path), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find(aside[0].string()), std::string::npos) << logged[0];
    }
}

TEST_F(PrefStoreTest, EmptyFileIsANewStoreNotADamagedOne) {
    std::ofstream(path, std::ios::binary).close();
    PrefStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_TRUE(store.SetString("k", "v"));
    EXPECT_EQ(store.GetString("k"), "v");
    EXPECT_TRUE(logged.empty());
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
}

TEST_F(PrefStoreTest, UnopenableFileFallsBackToMemoryAndSaysSo) {
    fs::create_directories(path);  // a directory where the file should be
    PrefStore store;
    // False means the file could not be used, yet the store is open and takes writes in memory.
    EXPECT_FALSE(store.Open(path));
    EXPECT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.SetString("k", "v"));
    EXPECT_EQ(store.GetString("k"), "v");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(path), std::string::npos);
    EXPECT_TRUE(fs::is_directory(path));  // not a damaged store: nothing moved
}

TEST_F(PrefStoreTest, ABatchLandsInOneCommitSeenOnlyOnceItEnds) {
    PrefStore store, other;
    ASSERT_TRUE(store.Open(path));
    ASSERT_TRUE(store.SetString("coins", "100"));
    ASSERT_TRUE(other.Open(path));
    // The counter is compared with this starting value, so the earlier write of "coins" doesn't
    // matter.
    const uint64_t before = store.Commits();
    {
        PrefStore::Batch outer(store);
        EXPECT_TRUE(store.SetString("coins", "50"));
        {
            PrefStore::Batch inner(store);  // joins the outer batch
            EXPECT_TRUE(store.SetString("skin", "owned"));
            // Deleting a key that was never set counts as success.
            EXPECT_TRUE(store.DeleteKey("gone"));
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(store.InBatch());
        // Save inside a batch succeeds without ending it: the commit count below is still
        // unchanged.
        EXPECT_TRUE(store.Save());
        // The writer reads its own writes; another connection sees the state before the batch.
        EXPECT_EQ(store.GetString("coins"), "50");
        EXPECT_EQ(other.GetString("coins"), "100");
        EXPECT_FALSE(other.HasKey("skin"));
        EXPECT_EQ(store.Commits(), before);
    }
    EXPECT_FALSE(store.InBatch());
    // The outer batch had no explicit Commit, so leaving its scope committed it: two writes and a
    // delete add one commit, not three.
    EXPECT_EQ(store.Commits(), before + 1);
    EXPECT_EQ(other.GetString("coins"), "50");
    EXPECT_EQ(other.GetString("skin"), "owned");

    // A batch the store is closed under never lands.
    {
        // The batch object outlives the open store here, so its destructor runs on a closed store
        // and must not bring the write back.
        PrefStore::Batch dropped(store);
        store.SetString("coins", "0");
        store.Close();
    }
    EXPECT_EQ(other.GetString("coins"), "50");
}

TEST_F(PrefStoreTest, ABatchTheFileStopsTakingGoesOnWholeInMemory) {
    {
        PrefStore seed;
        ASSERT_TRUE(seed.Open(path));
        ASSERT_TRUE(seed.SetString("coins", "100"));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No file may grow from the second write of the batch on, as on a disk that fills up.
        signal(SIGXFSZ, SIG_IGN);
        engine::SetLogSink(nullptr);
        PrefStore store;
        if (!store.Open(path)) _exit(10);
        // Later checks overwrite earlier codes, so the exit status names the last one that failed.
        int code = 0;
        {
            PrefStore::Batch batch(store);
            if (!store.SetString("coins", "40")) code = 11;
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit drops, to one byte. With SIGXFSZ ignored, a write beyond it
            // fails with an error instead of killing the process.
            limit.rlim_cur = 1;
            setrlimit(RLIMIT_FSIZE, &limit);
            // The 1 MiB value can't reach the file, but the call must still return true, with the
            // store moving to memory and taking the earlier "coins" write along.
            if (!store.SetString("skin", std::string(1 << 20, 'x'))) code = 12;
            if (!batch.Commit()) code = 13;
        }
        if (store.IsPersistent()) code = 14;
        if (store.GetString("coins") != "40" || store.GetString("skin").size() != size_t(1) << 20) code = 15;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10 open, 11-13 a write or the commit refused, 14 still on the file, "
           "15 the batch not whole in memory";
    // The file keeps the state before the batch: none of it landed there.
    PrefStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetString("coins"), "100");
    EXPECT_FALSE(store.HasKey("skin"));
}

TEST_F(PrefStoreTest, InstanceOpensInTheDataDirectory) {
    const fs::path data = dir / "nested" / "data";
    ASSERT_TRUE(engine::SetDataDir(data.string()));
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(fs::path(engine::DataDirPath()), data);
    EXPECT_EQ(fs::path(engine::DataFile("x.txt")), data / "x.txt");

    ASSERT_TRUE(PrefStore::Instance().SetString("DataSettingSave", "{\"sound\":true}"));
    EXPECT_EQ(fs::path(PrefStore::Instance().Path()), data / PrefStore::kFileName);
    // Dropping the instance forces the next call to build a new one, so the value read back must
    // come from the file.
    PrefStore::Reset();
    EXPECT_EQ(PrefStore::Instance().GetString("DataSettingSave"), "{\"sound\":true}");
    PrefStore::Instance().Close();  // the shared store reopens on next use
    EXPECT_TRUE(PrefStore::Instance().HasKey("DataSettingSave"));
}

}  // namespace
