#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"

using namespace engine;
namespace fs = std::filesystem;

// Every shipped template must instantiate with all of its bindings resolved. The game's components
// are linked in whole, so every type a template names is registered.
TEST(AllTemplates, EveryShippedTemplateInstantiates) {
    const fs::path root = PELLORIA_SOURCE_RESOURCES;
    ASSERT_TRUE(Res().SetRoot(root));
    std::vector<std::string> paths;
    for (const char* folder : {"Prefabs", "Scenes"}) {
        std::error_code ec;
        if (!fs::is_directory(root / folder, ec)) continue;
        for (auto& e : fs::recursive_directory_iterator(root / folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".json" &&
                e.path().filename().string().find(".meta.") == std::string::npos)
                paths.push_back(fs::relative(e.path(), root).replace_extension().generic_string());
    }
    std::sort(paths.begin(), paths.end());

    std::string failures;
    for (auto& path : paths) {
        Engine eng;
        std::string error;
        Node* n = Templates::Instantiate(path, eng.SceneRoot(), &error);
        if (!n) failures += "\n" + path + ":\n  " + error;
    }
    EXPECT_TRUE(failures.empty()) << paths.size() << " templates, failures:" << failures;
    Res().SetRoot(Resources::DefaultRoot());
}
