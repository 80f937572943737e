// The editor screen: painting, the tally, saving the three lines, and what it does with bad input.
#include <filesystem>
#include <fstream>

#include "EditorFixture.h"

namespace fs = std::filesystem;

// One row, a plain brick of 5 in the first column, level 7 with 50 balls: the three lines as written.
TEST_F(EditorTest, OneRowGridWithOneBrickSavesTheThreeLines) {
    Open(7);
    NewGrid(1);
    EXPECT_EQ(Text(edit->mCurrentLevelIdText), "7");
    PaintWith(1, 5, 0);
    EXPECT_EQ(Text(Cell(0)->mText), "5");
    EXPECT_EQ(Cell(0)->mImage->sprite, edit->GetDefaultSprite());
    Save();
    EXPECT_EQ(edit->Message(), "");
    EXPECT_TRUE(Saved());
    EXPECT_EQ(File("LevelBrickType111.csv"), kEmpty3 + "1;0;0;0;0;0;0;0;0\n");
    EXPECT_EQ(File("LevelBrickValue111.csv"), kEmpty3 + "5;0;0;0;0;0;0;0;0\n");
    EXPECT_EQ(File("LevelConfig111.csv"), "7,50,20\n");
    EXPECT_EQ(Pref("mCurrentLevelId"), "8");
    // The next grid shows the next id; its level is appended after the first.
    NewGrid(2);
    EXPECT_EQ(Text(edit->mCurrentLevelIdText), "8");
    EXPECT_FALSE(Saved());
    PaintWith(-2, 3, 17);  // the last cell of the second row
    Save();
    EXPECT_EQ(File("LevelBrickType111.csv"),
              kEmpty3 + "1;0;0;0;0;0;0;0;0\n" + kEmpty3 + "0;0;0;0;0;0;0;0;0,0;0;0;0;0;0;0;0;-2\n");
    EXPECT_EQ(File("LevelConfig111.csv"), "7,50,20\n8,50,20\n");
}

TEST_F(EditorTest, FirstSaveOfAFreshInstallWritesLevelOneAndStoresTwo) {
    Open();
    EXPECT_EQ(Pref("mCurrentLevelId"), "1");  // stored as soon as the screen exists
    EXPECT_EQ(Text(edit->mCurrentLevelIdText), "1");
    NewGrid(1);
    PaintWith(1, 3, 4);
    Type(edit->mBallCountInput, "12");
    Save();
    EXPECT_EQ(File("LevelConfig111.csv"), "1,12,20\n");
    EXPECT_EQ(File("LevelBrickType111.csv"), kEmpty3 + "0;0;0;0;1;0;0;0;0\n");
    EXPECT_EQ(Pref("mCurrentLevelId"), "2");
}

// A grid without a brick (no rows, nothing painted, or items only) has a highest score of 0, which the
// level catalogue refuses: it is not saved, nothing is written and the level id stays.
TEST_F(EditorTest, AGridWithoutABrickIsNotSaved) {
    Open();
    for (int rows : {0, 1}) {
        SCOPED_TRACE(rows);
        NewGrid(rows);
        Tool(1);                           // saving needs a selected tool
        if (rows > 0) PaintWith(3, 0, 4);  // an item, no brick
        Save();
        EXPECT_NE(edit->Message().find("An empty grid cannot be saved as a level"), std::string::npos)
            << edit->Message();
        EXPECT_FALSE(Saved());
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(Pref("mCurrentLevelId"), "1");
    }
    // One brick makes it a level.
    PaintWith(1, 2, 0);
    Save();
    EXPECT_EQ(edit->Message(), "");
    EXPECT_EQ(File("LevelConfig111.csv"), "1,50,20\n");
}

TEST_F(EditorTest, ItemToolResetsTheRankButATypedNumberStillPaints) {
    Open();
    NewGrid(1);
    Type(edit->mBrickRankInput, "7");
    Tool(-3);  // a brick keeps the number
    EXPECT_EQ(edit->mBrickRankInput->GetText(), "7");
    Tool(2);  // an item does not
    EXPECT_EQ(edit->mBrickRankInput->GetText(), "0");
    Paint(0);
    EXPECT_EQ(Cell(0)->mValue, 0);
    EXPECT_EQ(Text(Cell(0)->mText), "");
    Type(edit->mBrickRankInput, "3");
    Paint(1);
    EXPECT_EQ(Cell(1)->mValue, 3);
    EXPECT_EQ(Text(edit->mBrickCountText), "0");  // items are no bricks
    PaintWith(1, 4, 2);                           // a level needs a brick to be saved
    Save();
    EXPECT_EQ(File("LevelBrickValue111.csv"), kEmpty3 + "0;3;4;0;0;0;0;0;0\n");
}

// Every brick code adds 20 to the highest score once; repainting one empty takes its 20 off again.
TEST_F(EditorTest, BrickTallyFollowsThePainting) {
    Open();
    NewGrid(2);
    struct Step {
        int code, cell, bricks;
    } steps[] = {{1, 0, 1}, {-4, 1, 2}, {-1, 2, 3}, {1, 0, 3} /* again: counted once */, {-2, 0, 3},
                 {0, 1, 2} /* repainted empty */, {8, 2, 1} /* an item over a brick */, {0, 5, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE("code " + std::to_string(s.code) + " on cell " + std::to_string(s.cell));
        PaintWith(s.code, 4, s.cell);
        EXPECT_EQ(Text(edit->mBrickCountText), std::to_string(s.bricks));
        EXPECT_EQ(Text(edit->mCurrentHighestScoreText), std::to_string(s.bricks * 20));
        EXPECT_EQ(Cell(s.cell)->mType, s.code);
        EXPECT_EQ(Cell(s.cell)->mImage->sprite, edit->SpriteForCode(s.code));
    }
}

TEST_F(EditorTest, CodeElevenCountsAsABrickAndIsWrittenAsFifteen) {
    Open();
    NewGrid(1);
    Cell(3)->SetTypeAndValue(11, 6);
    edit->UpdateBrickTally(Cell(3));
    EXPECT_EQ(edit->HighestScore(), 20);
    Tool(1);
    Save();
    EXPECT_EQ(File("LevelBrickType111.csv"), kEmpty3 + "0;0;0;15;0;0;0;0;0\n");
    EXPECT_EQ(File("LevelBrickValue111.csv"), kEmpty3 + "0;0;0;6;0;0;0;0;0\n");
    EXPECT_EQ(File("LevelConfig111.csv"), "1,50,20\n");
    EXPECT_EQ(Cell(3)->mType, 15);
}

TEST_F(EditorTest, NewGridResetsTheInputsAndTheSelection) {
    Open();
    NewGrid(3);
    PaintWith(1, 9, 0);
    Type(edit->mBallCountInput, "80");
    Type(edit->mThreeStarsScoreInput, "500");
    NewGrid(2);
    EXPECT_EQ(edit->mBrickElementItems.size(), 18u);
    EXPECT_EQ(Cell(0)->mType, 0);
    EXPECT_EQ(edit->mElementType, UIEdit::kNoTool);
    for (auto& tool : edit->mToolElementItems) EXPECT_FALSE(tool->Selected()) << tool->mType;
    EXPECT_EQ(edit->mBrickRankInput->GetText(), "0");
    EXPECT_EQ(edit->mBallCountInput->GetText(), "50");
    EXPECT_EQ(edit->mThreeStarsScoreInput->GetText(), "0");
    EXPECT_EQ(Text(edit->mBrickCountText), "0");
    EXPECT_EQ(Text(edit->mCurrentHighestScoreText), "0");
    // With no tool a tap paints nothing.
    Paint(4);
    EXPECT_EQ(Cell(4)->mType, 0);
}

// Sprite i of the editor's folder is the picture of code i - 4; a tool shows its code and is
// highlighted exactly while selected.
TEST_F(EditorTest, PaletteHoldsCodesMinusFourToTenInSpriteOrder) {
    Open();
    ASSERT_EQ(edit->mAllSprites.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const std::string stem = fs::path(edit->mAllSprites[i]->file).stem().string();
        EXPECT_EQ(stem.rfind("tool_" + std::to_string(i) + "_", 0), 0u) << stem;
        UIEditToolElementItem* tool = edit->mToolElementItems[i].get();
        EXPECT_EQ(tool->mType, i - 4);
        EXPECT_EQ(tool->mImage->sprite, edit->mAllSprites[i]);
        EXPECT_EQ(Text(tool->mText), std::to_string(i - 4));
    }
    EXPECT_EQ(fs::path(edit->GetEmptySprite()->file).stem(), "tool_4_empty");
    EXPECT_EQ(fs::path(edit->GetDefaultSprite()->file).stem(), "tool_5_brick_square");
    for (int code : {6, -4, 0}) {
        Tool(code);
        EXPECT_EQ(edit->mElementType, code);
        for (auto& tool : edit->mToolElementItems) EXPECT_EQ(tool->Selected(), tool->mType == code) << tool->mType;
    }
}

TEST_F(EditorTest, ShowAndHideEmptyChangeOnlyEmptyCells) {
    Open();
    NewGrid(1);
    PaintWith(7, 0, 1);
    PaintWith(-1, 2, 2);
    edit->ShowEmptyBricks();
    EXPECT_EQ(Cell(0)->mImage->sprite, edit->GetDefaultSprite());
    EXPECT_EQ(Cell(1)->mImage->sprite, edit->SpriteForCode(7));
    EXPECT_EQ(Cell(2)->mImage->sprite, edit->SpriteForCode(-1));
    EXPECT_EQ(Text(Cell(2)->mText), "2");
    edit->HideEmptyBricks();
    EXPECT_EQ(Cell(0)->mImage->sprite, edit->GetEmptySprite());
    EXPECT_EQ(Cell(0)->mType, 0);
    EXPECT_EQ(Text(Cell(2)->mText), "2");
}

// Row counts and numbers that are not whole numbers from 0 to their limit are told on the screen and
// change nothing.
TEST_F(EditorTest, BadRowCountOrNumberChangesNothing) {
    Open();
    NewGrid(2);
    PaintWith(1, 5, 3);
    const char* bad[] = {"abc", "-1", "2.5", "201", "", "1e3", "9999999999"};
    for (const char* text : bad) {
        SCOPED_TRACE(std::string("rows \"") + text + "\"");
        Type(edit->mRowCountInput, text);
        ClickButton("Inputs/Create");
        EXPECT_NE(edit->Message().find("Rows must be a whole number from 0 to 200"), std::string::npos)
            << edit->Message();
        EXPECT_EQ(edit->mBrickElementItems.size(), 18u);
        EXPECT_EQ(Cell(3)->mValue, 5);
    }
    for (const char* text : {"x", "-3", "10000", "4.0", ""}) {
        SCOPED_TRACE(std::string("number \"") + text + "\"");
        Tool(-4);
        Type(edit->mBrickRankInput, text);
        Paint(3);
        Paint(4);
        EXPECT_NE(edit->Message().find("The number must be a whole number"), std::string::npos) << edit->Message();
        EXPECT_EQ(Cell(3)->mType, 1);
        EXPECT_EQ(Cell(3)->mValue, 5);
        EXPECT_EQ(Cell(4)->mType, 0);
        EXPECT_EQ(edit->HighestScore(), 20);
    }
    // Good input clears the message; 200 rows is the limit and is taken.
    NewGrid(200);
    EXPECT_EQ(edit->Message(), "");
    EXPECT_EQ(edit->mBrickElementItems.size(), 1800u);
}

TEST_F(EditorTest, BadBallCountOrNothingToSaveWritesNothing) {
    Open();
    NewGrid(1);
    Save();  // no tool yet
    EXPECT_NE(edit->Message().find("Pick a tool"), std::string::npos);
    PaintWith(1, 2, 0);
    for (const char* balls : {"0", "-5", "lots", "10000"}) {
        SCOPED_TRACE(balls);
        Type(edit->mBallCountInput, balls);
        Save();
        EXPECT_NE(edit->Message().find("Balls must be a whole number from 1 to 9999"), std::string::npos);
        EXPECT_FALSE(Saved());
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Pref("mCurrentLevelId"), "1");
    Type(edit->mBallCountInput, " 30 ");
    Save();
    EXPECT_EQ(File("LevelConfig111.csv"), "1,30,20\n");
    // Saved once: a second save waits for a new grid.
    Save();
    EXPECT_NE(edit->Message().find("saved already"), std::string::npos);
    EXPECT_EQ(File("LevelConfig111.csv"), "1,30,20\n");
    EXPECT_EQ(Pref("mCurrentLevelId"), "2");
}

// A folder that cannot be written shows the failure instead of the saved notice, leaves the files as
// they were and keeps the level id; the same grid saves once the folder is usable.
TEST_F(EditorTest, UnwritableFolderShowsTheFailureAndKeepsTheLevelId) {
    Open(4);
    NewGrid(1);
    PaintWith(1, 1, 0);
    {
        std::ofstream blocker(dir.path / "blocker");
        blocker << "a file where a folder should be";
    }
    UIEdit::SetOutputFolder((dir.path / "blocker" / "Level").string());
    Save();
    EXPECT_FALSE(Saved());
    EXPECT_NE(edit->Message().find("Level 4 was not saved"), std::string::npos) << edit->Message();
    EXPECT_EQ(Pref("mCurrentLevelId"), "4");

    // Two files take the line, the third cannot: the first two are put back.
    fs::create_directories(out);
    {
        std::ofstream(out / "LevelBrickType111.csv") << "earlier\n";
    }
    // A link into a folder that does not exist: it looks absent until the write fails on it.
    fs::create_symlink(dir.path / "nowhere" / "LevelConfig111.csv", out / "LevelConfig111.csv");
    UIEdit::SetOutputFolder(out.string());
    Save();
    EXPECT_FALSE(Saved());
    EXPECT_NE(edit->Message().find("was not saved"), std::string::npos);
    EXPECT_EQ(File("LevelBrickType111.csv"), "earlier\n");
    EXPECT_FALSE(fs::exists(out / "LevelBrickValue111.csv"));
    EXPECT_EQ(Pref("mCurrentLevelId"), "4");

    EXPECT_TRUE(fs::is_symlink(out / "LevelConfig111.csv"));
    fs::remove(out / "LevelConfig111.csv");
    Save();
    EXPECT_TRUE(Saved());
    EXPECT_EQ(edit->Message(), "");
    EXPECT_EQ(File("LevelBrickType111.csv"), "earlier\n" + kEmpty3 + "1;0;0;0;0;0;0;0;0\n");
    EXPECT_EQ(File("LevelConfig111.csv"), "4,50,20\n");
    EXPECT_EQ(Pref("mCurrentLevelId"), "5");
}
