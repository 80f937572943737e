#pragma once
// Templates instantiated from the shipped resources (not the installed copy) under an engine of the
// test's own, for checks of the layout as shipped.
//
//   class Looks : public testing_support::ShippedTemplates {};
//   TEST_F(Looks, X) { engine::Node* home = Make("Prefabs/UIHome"); ... }
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Template.h"

namespace testing_support {

class ShippedTemplates : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES)); }
    void TearDown() override { engine::Res().SetRoot(engine::Resources::DefaultRoot()); }
    // The template at `path` under the scene root; a failure (with the loader's reason) when it does not load.
    engine::Node* Make(const std::string& path) {
        std::string error;
        engine::Node* n = engine::Instantiate(path, eng.SceneRoot(), &error);
        EXPECT_NE(n, nullptr) << error;
        return n;
    }

    engine::Engine eng;
};

}  // namespace testing_support
