/*
 * Checks how records are turned into JSON text, stored under a key and read back, including texts
 * that are old, damaged or partly wrong. Small record types list their members through
 * DescribeRecord, and GameSaveData or QZPlayerPrefs saves and loads them. Tests often write raw
 * text straight into PrefStore and then load it, which reaches input that Save would not produce.
 * Three outcomes are kept apart: a clean load, a load with repaired members, and no record at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "shell/GameSaveData.h"
#include "shell/QZPlayerPrefs.h"
#include "TempDataDir.h"

namespace {

struct ProbeCell {
    int kind = 0;
    std::string tag = "x";
    // Ties each JSON name to a member. The order of the Field calls is the order of the members in
    // the text, so swapping two calls changes what is stored.
    static void DescribeRecord(RecordFields<ProbeCell>& r) {
        r.Field("kind", &ProbeCell::kind);
        r.Field("tag", &ProbeCell::tag);
    }
};

// Members deliberately not in alphabetical order.
struct ProbeRecord {
    // The defaults true, 7 and -1 differ from zero values, so a test can tell a member that kept
    // its default from one that was merely cleared.
    bool zeta = true;
    int count = 7;
    std::vector<std::vector<int>> grid;
    std::vector<ProbeCell> cells;
    int added = -1;  // a member that older builds did not write
    static void DescribeRecord(RecordFields<ProbeRecord>& r) {
        r.Field("zeta", &ProbeRecord::zeta);
        r.Field("count", &ProbeRecord::count);
        r.Field("grid", &ProbeRecord::grid);
        r.Field("cells", &ProbeRecord::cells);
        r.Field("added", &ProbeRecord::added);
    }
};

struct Consent {
    bool firstShow = true;
    bool agree = true;
    static void DescribeRecord(RecordFields<Consent>& r) {
        r.Field("firstShow", &Consent::firstShow);
        r.Field("agree", &Consent::agree);
    }
};

class SaveRecordsTest : public ::testing::Test {
protected:
    // Members are built in this order: the data directory first, then the engine, and then the
    // reference, which dereferences Instance() at once and so needs a service to exist by then.
    TempDataDir dir;
    engine::Engine eng;
    GameSaveData& save = *GameSaveData::Instance();
};

// Compares the whole stored text, so spacing, member order and escaping are all fixed by this
// test.
TEST_F(SaveRecordsTest, TextsAreCompactInDeclarationOrderAndSurviveARestart) {
    ProbeRecord r;
    r.zeta = false;
    r.count = 12;
    r.grid = {{1, 2, 3}, {}, {-4}};
    r.cells = {{5, "a\"b"}};
    ASSERT_TRUE(save.Save("Probe", r));
    const std::string expected =
        R"({"zeta":false,"count":12,"grid":[[1,2,3],[],[-4]],"cells":[{"kind":5,"tag":"a\"b"}],"added":-1})";
    EXPECT_EQ(save.GetData("Probe"), expected);

    dir.Reopen();
    auto back = save.Load<ProbeRecord>("Probe");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 12);
    EXPECT_EQ(back->grid, r.grid);
    ASSERT_EQ(back->cells.size(), 1u);
    EXPECT_EQ(back->cells[0].tag, "a\"b");
    // Writing the loaded record out again must give the same text, which covers the members not
    // compared one by one above.
    EXPECT_EQ(RecordToText(*back), expected);

    // Lists and bare ints are the JSON value alone.
    save.Save("Names", std::vector<std::string>{"LevelConfig", "LevelBrickType"});
    EXPECT_EQ(save.GetData("Names"), R"(["LevelConfig","LevelBrickType"])");
    save.Save("mCurrentLevelId", 5);
    EXPECT_EQ(save.GetData("mCurrentLevelId"), "5");
    EXPECT_EQ(save.Load<int>("mCurrentLevelId"), 5);
}

TEST_F(SaveRecordsTest, AbsentOrEmptyKeysLoadAsNone) {
    // A bare int has no separate answer for "none" and loads as 0, so the caller cannot tell a
    // missing key from a stored 0. Records and lists can report that nothing was there.
    EXPECT_EQ(save.Load<int>("mCurrentLevelId"), 0);
    EXPECT_FALSE(save.Load<ProbeRecord>("Probe"));
    EXPECT_FALSE(save.Load<std::vector<int>>("List"));
    EXPECT_FALSE(save.Exist("Probe"));
    EXPECT_EQ(save.GetData("Probe"), "");
    engine::PrefStore::Instance().SetString("Probe", "");
    EXPECT_FALSE(save.Load<ProbeRecord>("Probe"));
    // Exist tells whether the key is stored, not whether it can be loaded: here it is true while
    // Load still yields nothing.
    EXPECT_TRUE(save.Exist("Probe"));
}

TEST_F(SaveRecordsTest, MissingMembersKeepDefaultsAndUnknownMembersAreIgnored) {
    // As an older build wrote it: no "added", no "cells"; plus a member this build does not know.
    engine::PrefStore::Instance().SetString("Probe", R"({"zeta":false,"count":3,"grid":[[9]],"retired":[1,2]})");
    auto r = save.Load<ProbeRecord>("Probe");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->zeta);
    EXPECT_EQ(r->count, 3);
    EXPECT_EQ(r->grid, (std::vector<std::vector<int>>{{9}}));
    EXPECT_TRUE(r->cells.empty());
    EXPECT_EQ(r->added, -1);
    // Missing and unknown members are normal differences between builds, not damage, so no copy is
    // set aside.
    EXPECT_FALSE(save.Exist("Probe.corrupt"));
}

// Text that cannot be read as a record gives no record. The original is copied to the key with
// ".corrupt" added, and exactly one line naming the key is logged.
TEST_F(SaveRecordsTest, DamagedTextIsKeptAsideAndLoadsAsNone) {
    const std::vector<std::string> damaged = {
        R"({"zeta":false,"count":)",            // cut short
        "not json at all",
        R"([1,2,3])",                           // a list where a record belongs
        std::string(200, '{'),                  // nested deeper than any record
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        // Clearing the store each time keeps the copy set aside for the previous text from
        // satisfying the check for this one.
        engine::PrefStore::Instance().DeleteAll();
        engine::PrefStore::Instance().SetString("Probe", text);
        CapturedLog log;
        EXPECT_FALSE(save.Load<ProbeRecord>("Probe"));
        EXPECT_EQ(save.GetData("Probe.corrupt"), text);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("\"Probe\""), std::string::npos) << log.lines[0];
    }
    engine::PrefStore::Instance().SetString("mCurrentLevelId", "five");
    EXPECT_EQ(save.Load<int>("mCurrentLevelId"), 0);
    EXPECT_EQ(save.GetData("mCurrentLevelId.corrupt"), "five");
}

TEST_F(SaveRecordsTest, MembersOfTheWrongKindAreRepairedOneByOne) {
    // Holds the stored text and the members expected after loading. Where the text gives no usable
    // value, the expectation is the default from ProbeRecord, such as 7 for count.
    struct Case {
        std::string text;
        bool zeta;
        int count;
        std::vector<std::vector<int>> grid;
    };
    // A fraction such as 1.5 falls back to the default 7, but 4294967296 is clamped to 2147483647.
    // Inside the grid, entries are mended in place: [1,"2",3] becomes 1, 0, 3 and the object
    // becomes an empty row, so the positions of the others do not shift.
    const std::vector<Case> cases = {
        {R"({"zeta":"yes","count":1})", true, 1, {}},                  // member of the wrong kind
        {R"({"zeta":false,"count":1.5})", false, 7, {}},               // not an integer
        {R"({"count":4294967296})", true, 2147483647, {}},             // out of range: the nearest int
        {R"({"count":-4294967296})", true, -2147483647 - 1, {}},
        {R"({"count":3,"grid":[[1,"2",3],{},[4]]})", true, 3, {{1, 0, 3}, {}, {4}}},  // entries one by one
        {R"({"count":3,"grid":{"a":1}})", true, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::PrefStore::Instance().DeleteAll();
        engine::PrefStore::Instance().SetString("Probe", c.text);
        CapturedLog log;
        auto r = save.Load<ProbeRecord>("Probe");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->zeta, c.zeta);
        EXPECT_EQ(r->count, c.count);
        EXPECT_EQ(r->grid, c.grid);
        // The text as it was found goes to the ".corrupt" key, while the main key receives the
        // mended record.
        EXPECT_EQ(save.GetData("Probe.corrupt"), c.text);
        EXPECT_EQ(save.GetData("Probe"), RecordToText(*r).value());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("\"Probe\" repaired"), std::string::npos) << log.lines[0];
        // Written back mended: a second load has nothing to repair.
        CapturedLog again;
        EXPECT_TRUE(save.Load<ProbeRecord>("Probe"));
        EXPECT_TRUE(again.lines.empty());
    }
}

// Both classes must use the same key and the same text form, so a record written by either can be
// changed through the other. The test goes once in each direction.
TEST_F(SaveRecordsTest, BothStoresReadEachOthersConsentRecord) {
    Consent c;
    c.firstShow = false;
    ASSERT_TRUE(save.Save("GDPRConfirm", c));
    EXPECT_EQ(save.GetData("GDPRConfirm"), R"({"firstShow":false,"agree":true})");
    auto viaLibrary = QZPlayerPrefs::Load<Consent>("GDPRConfirm");
    ASSERT_TRUE(viaLibrary);
    EXPECT_FALSE(viaLibrary->firstShow);
    EXPECT_TRUE(viaLibrary->agree);

    viaLibrary->agree = false;
    ASSERT_TRUE(QZPlayerPrefs::Save("GDPRConfirm", *viaLibrary));
    EXPECT_EQ(save.GetData("GDPRConfirm"), R"({"firstShow":false,"agree":false})");
    auto viaGame = save.Load<Consent>("GDPRConfirm");
    ASSERT_TRUE(viaGame);
    EXPECT_FALSE(viaGame->agree);
    EXPECT_FALSE(QZPlayerPrefs::Load<Consent>("Nothing"));
}

TEST_F(SaveRecordsTest, ARecordWithoutTextKeepsTheOldOne) {
    ProbeRecord r;
    save.Save("Probe", r);
    const std::string before = save.GetData("Probe");
    // The byte 0xFF cannot occur in UTF-8, so no JSON text can be made from this record. The space
    // after \xfe also ends the escape; without it the letters "ba" would be read as more hex
    // digits.
    r.cells = {{1, std::string("\xff\xfe bad utf-8")}};
    {
        CapturedLog log;
        EXPECT_FALSE(QZPlayerPrefs::Save("Probe", r));
        EXPECT_EQ(log.lines, std::vector<std::string>{"Save name: Probe , ToJson error!"});
    }
    {
        CapturedLog log;
        EXPECT_FALSE(save.Save("Probe", r));
        EXPECT_TRUE(log.Contains("Save name: Probe , ToJson error!"));
    }
    // The text is made before anything is written, so a failed save leaves the earlier record in
    // place.
    EXPECT_EQ(save.GetData("Probe"), before);
}

}  // namespace
