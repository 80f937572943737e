// The message pop-up: its buttons, their order, colours and spacing, and one answer per pop-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/TempDataDir.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Platform.h"
#include "engine/Text.h"
#include "services/QZCommonMsgDialog.h"

namespace {

// The engine, the canvas and the data directory are built anew for each test, so no pop-up is
// carried over from one test to the next. `canvas` is created under the scene root and is not
// deleted here.
class MsgDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        canvas = eng.SceneRoot()->CreateChild("Canvas");
        canvas->SetAnchors({0, 0}, {1, 1});
    }
    // Reads the first Text under each button in the order of `buttons`, so comparing the result
    // checks captions and order together. A button without a Text would crash here instead of
    // failing an expectation.
    std::vector<std::string> Labels(QZCommonMsgDialog* d) {
        std::vector<std::string> out;
        for (auto& b : d->buttons) out.push_back(b->GetComponentInChildren<engine::Text>()->text);
        return out;
    }
    // Declared before `eng`, so the directory exists when the engine is built and is removed only
    // after the engine is gone.
    TempDataDir dir;
    engine::Engine eng;
    engine::Node* canvas = nullptr;
};

TEST_F(MsgDialogTest, ButtonsFollowTheirRecordsAndTheRowSpacingTheirNumber) {
    auto* one = QZCommonMsgDialog::Show("Title", "Text", [] {}, canvas);
    ASSERT_TRUE(one);
    EXPECT_EQ(Labels(one), (std::vector<std::string>{"Ok"}));
    EXPECT_EQ(one->uiTitle->text, "Title");
    EXPECT_EQ(one->uiContent->text, "Text");
    EXPECT_EQ(one->btnLayoutGroup->spacing, 50);
    EXPECT_EQ(one->buttons[0]->GetComponent<engine::Image>()->color, ColorWithHtmlStr("#51C5C1"));
    one->Close(false);

    // The callbacks are passed Ok first, but the buttons stand Cancel first: buttons[1] answers
    // with the first callback.
    auto* two = QZCommonMsgDialog::Show("T", "C", [] {}, [] {}, canvas);
    ASSERT_TRUE(two);
    EXPECT_EQ(Labels(two), (std::vector<std::string>{"Cancel", "Ok"}));
    EXPECT_EQ(two->btnLayoutGroup->spacing, 50);
    EXPECT_EQ(two->buttons[0]->GetComponent<engine::Image>()->color, ColorWithHtmlStr("#A9A9A9"));
    two->Close(false);

    std::vector<MsgBtnData> three(3);
    // The ids start at 7 so that they differ from the positions. The third record has id 9, text
    // "B2" and size 22, and its button's node must be named "9", after the id and not the index.
    for (int i = 0; i < 3; ++i) {
        three[i].id = i + 7;
        three[i].text = "B" + std::to_string(i);
        three[i].textSize = 20 + i;
    }
    auto* many = QZCommonMsgDialog::Show("T", "C", three, canvas);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->btnLayoutGroup->spacing, 10);
    ASSERT_EQ(many->buttons.size(), 3u);
    EXPECT_EQ(many->buttons[2]->Name(), "9");
    EXPECT_EQ(many->buttons[2]->GetComponentInChildren<engine::Text>()->fontSize, 22);
    // Setting it again replaces the earlier buttons.
    many->Set("T", "C", {three[0]});
    // A frame passes before counting, so the old nodes need not be gone the moment Set returns.
    eng.RunFrames(1);
    EXPECT_EQ(many->buttons.size(), 1u);
    EXPECT_EQ(many->btnLayoutGroup->node()->ChildCount(), 1u);
}

TEST_F(MsgDialogTest, NoButtonsShowNothing) {
    CapturedLog log;
    // The spelled-out vector type selects the overload that takes records.
    EXPECT_EQ(QZCommonMsgDialog::Show("T", "C", std::vector<MsgBtnData>{}, canvas), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Msg dialog btnDatas is null"), std::string::npos);
}

TEST_F(MsgDialogTest, AClickRunsItsCallbackOnceAndCloses) {
    int ok = 0, cancel = 0;
    // Held in a Ref because the last check asks whether the dialog is gone; a raw pointer would
    // stay non-null after that.
    engine::Ref<QZCommonMsgDialog> d = QZCommonMsgDialog::Show("T", "C", [&] { ++ok; }, [&] { ++cancel; }, canvas);
    ASSERT_TRUE(d);
    auto* okButton = d->buttons[1]->GetComponent<engine::Button>();
    okButton->Click();
    // No frame runs between these clicks, so the dialog is still there for all three. It must
    // refuse the second and third answers itself and cannot rely on having been destroyed.
    okButton->Click();
    d->buttons[0]->GetComponent<engine::Button>()->Click();
    eng.RunFrames(30);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);
    EXPECT_FALSE(d);
}

}  // namespace
