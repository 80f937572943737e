/*
 * Takes the GDPR dialog through refusal and then, in a second instance, agreement, reading each
 * answer back from DataGDPRConfirm, with the data directory, preference store and engine set up
 * anew for the test.
 */
#include <gtest/gtest.h>

#include "../common/GameProcess.h"
#include "data/DataGDPRConfirm.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/PrefStore.h"
#include "menus/UIGDPRConfirmDialog.h"

namespace {

class GdprDialog : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        engine::SetDataDir(testing_support::MakeTempDir("pelloria-gdpr"));
        engine::PrefStore::Reset();
        eng = std::make_unique<engine::Engine>();
        canvas = eng->SceneRoot()->CreateChild("Canvas");
        canvas->SetAnchors({0, 0}, {1, 1});
    }
    void TearDown() override {
        eng.reset();
        engine::PrefStore::Reset();
    }
    std::unique_ptr<engine::Engine> eng;
    // Not owned here: it hangs under the engine's scene root, so it must not be used once eng is
    // reset.
    engine::Node* canvas = nullptr;
};

}  // namespace

TEST_F(GdprDialog, ShownOnceThenAnswered) {
    auto* d = UIDialog::Create<UIGDPRConfirmDialog>(canvas, "UIGDPRConfirmDialog");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->mScrollView);
    EXPECT_FALSE(d->mScrollView->Enabled());  // still while it appears
    d->Show(true);
    eng->RunFrames(40);
    EXPECT_TRUE(d->mScrollView->Enabled());
    EXPECT_FALSE(DataGDPRConfirm::Instance()->GetGDPRFirstShow());

    // The back key leaves it open.
    eng->GetInput().InjectBackKey();
    eng->RunFrames(2);
    // The Ref turns false once the dialog is destroyed, so it can be tested after closing, when
    // the raw d would dangle.
    engine::Ref<UIGDPRConfirmDialog> ref = d;
    ASSERT_TRUE(ref);

    d->mDisagreeBtn->Click();
    eng->RunFrames(40);
    EXPECT_FALSE(ref);  // closed and destroyed
    EXPECT_FALSE(DataGDPRConfirm::Instance()->GetGDPRAgreeState());
    // Compares the stored text exactly, so different key order or spacing fails even with the
    // right values.
    EXPECT_EQ(engine::PrefStore::Instance().GetString("GDPRConfirm"), R"({"firstShow":false,"agree":false})");

    // A stored refusal is not final: agreeing in a new dialog turns the state from false to true.
    auto* again = UIDialog::Create<UIGDPRConfirmDialog>(canvas, "UIGDPRConfirmDialog");
    again->Show(false);
    eng->RunFrames(2);
    again->Agree();
    eng->RunFrames(40);
    EXPECT_TRUE(DataGDPRConfirm::Instance()->GetGDPRAgreeState());
}
