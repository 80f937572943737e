// The pieces the browser build shares with the desktop: save-copy coalescing, the MD5 of cache file
// names and the HTTP rules both clients follow. They run here, natively, where the logic is the same.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/HttpRules.h"
#include "engine/Md5.h"
#include "engine/SaveSync.h"
#include "engine/Sql.h"

using namespace engine;

namespace {

// A fake page: copies start when asked and end when the test says; scheduled pumps run when flushed.
struct FakePage {
    int copiesRunning = 0, copiesStarted = 0, idles = 0;
    std::vector<int> scheduled;  // pumps asked for and not yet run
    SaveSync sync;
    FakePage() {
        sync.SetStarter([this] { ++copiesRunning, ++copiesStarted; }, [this] { scheduled.push_back(1); });
        sync.onIdle = [this] { ++idles; };
    }
    void RunScheduled() {
        auto now = std::move(scheduled);
        scheduled.clear();
        for (size_t i = 0; i < now.size(); ++i) sync.Pump();
    }
    void EndCopy(bool ok = true) {
        ASSERT_EQ(copiesRunning, 1);
        --copiesRunning;
        sync.Finished(ok);
    }
};

}  // namespace

// Commits coalesce: one copy at a time, one more after it for whatever was committed meanwhile, and
// the page hears "all stored" only once the last commit's copy has ended.
TEST(SaveSync, CommitsCoalesceIntoOneCopyAtATimeAndOneMoreAfterIt) {
    FakePage page;
    page.sync.NoteCommit();
    page.sync.NoteCommit();
    EXPECT_EQ(page.copiesStarted, 0) << "a commit never starts a copy from inside the commit";
    EXPECT_EQ(page.scheduled.size(), 1u) << "one pump asked for, however many commits";
    EXPECT_TRUE(page.sync.Pending());
    page.RunScheduled();
    EXPECT_EQ(page.copiesStarted, 1);

    // Three commits while the first copy runs: exactly one more copy, right after it.
    for (int i = 0; i < 3; ++i) page.sync.NoteCommit();
    EXPECT_TRUE(page.scheduled.empty()) << "the running copy's end starts the next one";
    page.EndCopy();
    EXPECT_EQ(page.copiesStarted, 2);
    EXPECT_EQ(page.idles, 0);
    EXPECT_TRUE(page.sync.Pending());
    page.EndCopy();
    EXPECT_EQ(page.copiesStarted, 2);
    EXPECT_EQ(page.idles, 1);
    EXPECT_FALSE(page.sync.Pending());

    // Nothing due: a pump starts nothing.
    EXPECT_FALSE(page.sync.Pump());
}

// A failed copy keeps its changes due: a few immediate retries, then the next commit tries again; a
// success afterwards clears everything.
TEST(SaveSync, FailedCopiesStayDueAndAreRetried) {
    FakePage page;
    page.sync.NoteCommit();
    page.RunScheduled();
    for (int i = 0; i < SaveSync::kRetries; ++i) {
        page.EndCopy(false);
        EXPECT_TRUE(page.sync.Pending());
        ASSERT_EQ(page.scheduled.size(), 1u) << "retry " << i;
        page.RunScheduled();
    }
    page.EndCopy(false);
    EXPECT_TRUE(page.scheduled.empty()) << "a storage that keeps refusing is not hammered";
    EXPECT_TRUE(page.sync.Pending()) << "the commits are still not stored";
    EXPECT_EQ(page.idles, 0);
    page.sync.NoteCommit();
    page.RunScheduled();
    page.EndCopy(true);
    EXPECT_FALSE(page.sync.Pending());
    EXPECT_EQ(page.idles, 1);
    EXPECT_EQ(page.copiesStarted, SaveSync::kRetries + 2);
}

// Without a starter (the desktop) nothing is ever due.
TEST(SaveSync, OffWithoutAStarter) {
    SaveSync sync;
    sync.NoteCommit();
    EXPECT_FALSE(sync.Pending());
    EXPECT_FALSE(sync.Pump());
}

// A watched SQLite connection asks for a copy on every commit, autocommit or explicit, and not on
// reads or a rolled-back transaction.
TEST(SaveSync, WatchedDatabaseCommitsAskForCopies) {
    SaveSync& shared = SaveSync::Shared();
    int scheduled = 0;
    shared.Reset();
    shared.SetStarter([] {}, [&scheduled] { ++scheduled; });
    const std::string path = (std::filesystem::temp_directory_path() / "pelloria-savesync-test.db").string();
    std::filesystem::remove(path);
    {
        Sql db;
        ASSERT_TRUE(db.Open(path, SqlOpenMode::ReadWriteCreate));
        ASSERT_GE(db.Execute("CREATE TABLE t(v)"), 0);
        EXPECT_EQ(scheduled, 1);
        shared.Pump();
        shared.Finished(true);
        db.QueryRows("SELECT * FROM t");
        EXPECT_FALSE(shared.Pending()) << "a read commits nothing";
        ASSERT_GE(db.Execute("BEGIN"), 0);
        db.Execute("INSERT INTO t VALUES (1)");
        db.Execute("ROLLBACK");
        EXPECT_FALSE(shared.Pending()) << "a rolled-back transaction is not a commit";
        db.Execute("INSERT INTO t VALUES (2)");
        EXPECT_TRUE(shared.Pending());
        EXPECT_EQ(scheduled, 2);
    }
    shared.Reset();
    std::filesystem::remove(path);
}

// Cache file names: the digest of known texts, and the two libraries agree on every length around
// MD5's 64-byte blocks (libmd is the browser's; the desktop checks it wherever libmd is installed).
TEST(Md5, KnownDigestsAndBothLibrariesAgree) {
    const std::pair<std::string, std::string> known[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"https://cdn.example.org/promo/banner.png?v=2", ""},
    };
    for (const auto& [text, digest] : known) {
        const std::string got = Md5Hex(text);
        EXPECT_EQ(got.size(), 32u);
        if (!digest.empty()) EXPECT_EQ(got, digest) << text;
    }
    const std::string viaOpenSsl = Md5HexOpenSsl("abc"), viaLibmd = Md5HexLibmd("abc");
    if (viaOpenSsl.empty() || viaLibmd.empty()) GTEST_SKIP() << "only one MD5 library in this build";
    std::string text;
    for (int n = 0; n <= 200; ++n) {
        EXPECT_EQ(Md5HexLibmd(text), Md5HexOpenSsl(text)) << "length " << n;
        text += char('a' + n % 26) ;
        if (n % 7 == 0) text.back() = char(0xC3);  // bytes above 127 too
    }
}

TEST(HttpRules, OnlyHttpAndHttpsWithAHost) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/conf", true},   {"http://example.org", true},
        {"HTTPS://Example.org/x?y=1", true},  {"https://user:pw@host:8443/p", true},
        {"ftp://example.org/file", false},    {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},       {"market://details?id=x", false},
        {"https://", false},                  {"https:///path", false},
        {"https://:443/", false},             {"//example.org/x", false},
        {"", false},                          {"example.org", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(http_rules::SchemeAllowed(url), allowed) << url;
}

TEST(HttpRules, CapsHeadersAndContentType) {
    EXPECT_FALSE(http_rules::OverCap(4096, 4096));
    EXPECT_TRUE(http_rules::OverCap(4097, 4096));
    EXPECT_TRUE(http_rules::OverCap(uint64_t(1) << 40, 4u << 20));
    EXPECT_EQ(http_rules::TooLargeError(3000), "answer larger than 3000 bytes");

    std::string name, value;
    ASSERT_TRUE(http_rules::SplitHeader("Content-Type:  application/json ", name, value));
    EXPECT_EQ(name, "Content-Type");
    EXPECT_EQ(value, "application/json");
    ASSERT_TRUE(http_rules::SplitHeader("X-Key: a:b", name, value));
    EXPECT_EQ(value, "a:b");
    EXPECT_FALSE(http_rules::SplitHeader("no colon", name, value));
    EXPECT_FALSE(http_rules::SplitHeader(": value", name, value));

    EXPECT_EQ(http_rules::ContentTypeOf("date: x\r\ncontent-type: image/png\r\nserver: y\r\n"), "image/png");
    EXPECT_EQ(http_rules::ContentTypeOf("Content-Type: text/plain"), "text/plain");
    EXPECT_EQ(http_rules::ContentTypeOf("date: x\r\n"), "");
}
