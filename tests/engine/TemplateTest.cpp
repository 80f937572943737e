/*
 * Checks how node trees with components are built from JSON templates. Small component types
 * describe their fields and handlers and are registered, so that templates can name them; tests
 * then instantiate a fixture template or inline JSON under a live Engine and inspect the result.
 * Fields, references and event handlers must be bound before Awake runs, and an error anywhere
 * must leave the scene untouched and produce one log line. Global counters record Awake calls and
 * clicks, which lets tests prove that something did not happen even when no component is left to
 * ask.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"

using namespace engine;

namespace {

// Raised by the Awake of the target, probe and clicker types. Being global, it still counts when a
// failed build has left no instance to look at.
int gAwakes = 0;
// Counts clicks over all targets, so it can be read after the clicked target was destroyed.
int gClicks = 0;

// Receives events. Its handlers cover no argument, int, bool and string, and each leaves a trace
// in a member.
struct TtTarget : Component {
    // picked starts at -1 so that a Pick with a small index cannot be mistaken for no call.
    int clicks = 0, picked = -1;
    bool toggled = false;
    std::string named;
    void Awake() override { ++gAwakes; }
    void Click() {
        ++clicks;
        ++gClicks;
    }
    void Pick(int i) { picked = i; }
    void Toggle(bool on) { toggled = on; }
    void Named(const std::string& s) { named = s; }
    // A template so that a derived component can pass its own ComponentType and reuse the list;
    // the pointers to TtTarget members convert to the derived class.
    template <class T>
    static void Describe(ComponentType<T>& t) {
        t.Handler("Click", &TtTarget::Click);
        // An event without arguments has no int to give, so a binding to this handler must carry
        // the number itself, in the form Pick:N.
        t.Handler("Pick", &TtTarget::Pick);
        t.Handler("Toggle", &TtTarget::Toggle);
        t.Handler("Named", &TtTarget::Named);
    }
};
PELLORIA_COMPONENT(TtTarget);

// Adds nothing but a second registered type, so the registry test can check that an object is
// reported under its most derived type.
struct TtTargetDerived : TtTarget {
    static void Describe(ComponentType<TtTargetDerived>& t) { TtTarget::Describe(t); }
};
PELLORIA_COMPONENT(TtTargetDerived);

// Has a field for each kind of value the tests bind: plain values, references to nodes and
// components, lists of them, sprites and a clip.
struct TtProbe : Component {
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 offset;
    Color tint;
    bool flag = false;
    Ref<Node> target;
    Ref<TtTarget> other;
    std::vector<Ref<Node>> items;
    std::vector<Ref<TtTarget>> slots;
    SpritePtr icon;
    std::vector<SpritePtr> icons;
    AudioClipPtr clip;
    int pings = 0;
    // What Awake saw.
    bool awakeSawTarget = false;
    // Differs from the default 0 of count, so -1 would mean that Awake did not run and 0 that it
    // ran too early.
    int awakeCount = -1;
    size_t awakeItems = 0;

    // Copies what is bound at this moment. Looking at the fields after Instantiate returns could
    // not show whether binding came before or after Awake.
    void Awake() override {
        ++gAwakes;
        awakeSawTarget = bool(target);
        awakeCount = count;
        awakeItems = items.size();
    }
    void Ping() { ++pings; }
    static void Describe(ComponentType<TtProbe>& t) {
        t.Field("count", &TtProbe::count);
        t.Field("speed", &TtProbe::speed);
        t.Field("label", &TtProbe::label);
        t.Field("offset", &TtProbe::offset);
        t.Field("tint", &TtProbe::tint);
        t.Field("flag", &TtProbe::flag);
        t.Field("target", &TtProbe::target);
        // A component reference is written as a node path, and the node found there must carry a
        // TtTarget; an error case below points it at a node without one.
        t.Field("other", &TtProbe::other);
        t.Field("items", &TtProbe::items);
        t.Field("slots", &TtProbe::slots);
        t.Field("icon", &TtProbe::icon);
        t.Field("icons", &TtProbe::icons);
        t.Field("clip", &TtProbe::clip);
        t.Handler("Ping", &TtProbe::Ping);
    }
};
PELLORIA_COMPONENT(TtProbe);

// Sends events. Its events are described as fields like any other, and a template fills them with
// text such as "TtTarget.Click".
struct TtClicker : Component {
    Event<> onClick, onPick;
    Event<bool> onToggle;
    Event<float> onValue;
    Event<const std::string&> onText;
    size_t listenersAtAwake = 0;
    void Awake() override {
        ++gAwakes;
        // Taken inside Awake to show that handlers are attached by then, not only by the first
        // click.
        listenersAtAwake = onClick.ListenerCount();
    }
    static void Describe(ComponentType<TtClicker>& t) {
        t.Field("onClick", &TtClicker::onClick);
        t.Field("onPick", &TtClicker::onPick);
        t.Field("onToggle", &TtClicker::onToggle);
        t.Field("onValue", &TtClicker::onValue);
        t.Field("onText", &TtClicker::onText);
    }
};
PELLORIA_COMPONENT(TtClicker);

// Has no Awake of its own, so it does not add to gAwakes.
struct TtLabel : Component {
    std::string text;
    static void Describe(ComponentType<TtLabel>& t) { t.Field("text", &TtLabel::text); }
};
PELLORIA_COMPONENT(TtLabel);

class TemplateTest : public ::testing::Test {
protected:
    // The counters are globals that keep their values between tests in one process, so they start
    // from zero here.
    void SetUp() override {
        ASSERT_TRUE(Res().SetRoot(PELLORIA_TEST_DIR "/fixtures/res"));
        SetLogSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errorLines.push_back(line);
        });
        gAwakes = 0;
        gClicks = 0;
    }
    void TearDown() override {
        SetLogSink(nullptr);
        Res().SetRoot(Resources::DefaultRoot());
    }
    std::vector<std::string> errorLines;
};

TEST_F(TemplateTest, FieldsAreBoundBeforeAwakeAndForwardReferencesResolve) {
    // The engine has to exist first: with a null parent the dialog goes under its scene root, as
    // checked below.
    Engine eng;
    std::string error;
    Node* dlg = Instantiate("Prefabs/TtDialog", nullptr, &error);
    ASSERT_NE(dlg, nullptr) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(errorLines.empty());
    EXPECT_EQ(dlg->Parent(), eng.SceneRoot());
    EXPECT_EQ(dlg->Name(), "TtDialog");

    auto* probe = dlg->GetComponent<TtProbe>();
    ASSERT_NE(probe, nullptr);
    Node* box = dlg->Find("Box");
    Node* late = dlg->Find("Box/Late");
    Node* ok = dlg->Find("Box/Ok");
    // Stops before the pointers are used, since Find may come back empty if the fixture changes.
    ASSERT_TRUE(box && late && ok);
    // "target" names a node declared after the component: bound before Awake all the same.
    EXPECT_TRUE(probe->awakeSawTarget);
    EXPECT_EQ(probe->awakeCount, 7);
    EXPECT_EQ(probe->awakeItems, 3u);
    EXPECT_EQ(probe->target.get(), late);
    EXPECT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->label, "hello");
    EXPECT_EQ(probe->offset, Vec2(3, -4));
    EXPECT_EQ(probe->tint.A8(), 128);
    EXPECT_EQ(probe->tint.R8(), 255);
    EXPECT_TRUE(probe->flag);
    ASSERT_EQ(probe->items.size(), 3u);
    EXPECT_EQ(probe->items[0].get(), box);
    // An empty entry keeps its place in the list and is no error: three items stay three, with the
    // box on both sides. The slots and icons lists below follow the same rule.
    EXPECT_FALSE(probe->items[1]);
    EXPECT_EQ(probe->items[2].get(), box);
    ASSERT_EQ(probe->slots.size(), 2u);
    EXPECT_FALSE(probe->slots[0]);
    EXPECT_EQ(probe->slots[1].get(), ok->GetComponent<TtTarget>());
    EXPECT_EQ(probe->other.get(), ok->GetComponent<TtTarget>());
    ASSERT_TRUE(probe->icon);
    EXPECT_EQ(probe->icon->size, Vec2(120, 80));
    ASSERT_EQ(probe->icons.size(), 2u);
    ASSERT_TRUE(probe->icons[0]);
    EXPECT_EQ(probe->icons[0]->path, "Textures/Skin/skin_2");
    EXPECT_FALSE(probe->icons[1]);
    ASSERT_TRUE(probe->clip);
    EXPECT_NEAR(probe->clip->LengthSeconds(), 0.5f, 1e-4f);

    // Rects and layers.
    EXPECT_EQ(dlg->Rect().anchorMin, Vec2(0, 0));
    EXPECT_EQ(dlg->Rect().anchorMax, Vec2(1, 1));
    EXPECT_EQ(box->Rect().sizeDelta, Vec2(560, 420));
    EXPECT_EQ(box->Rect().anchoredPosition, Vec2(0, 40));
    EXPECT_EQ(box->LocalScale(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->LocalRotation(), 15.f);
    EXPECT_EQ(box->LocalZ(), -2.f);
    EXPECT_EQ(box->Layer(), 5);
    EXPECT_EQ(late->Layer(), 9);
    // The path lookup above found this node although it is switched off.
    EXPECT_FALSE(late->ActiveSelf());
    EXPECT_EQ(ok->Layer(), 5);
    // The instance keeps the inner template's anchors, pivot and size; its own keys override.
    EXPECT_EQ(ok->Rect().anchorMin, Vec2(0.5f, 0));
    EXPECT_EQ(ok->Rect().pivot, Vec2(0.5f, 0));
    EXPECT_EQ(ok->Rect().sizeDelta, Vec2(200, 80));
    EXPECT_EQ(ok->Rect().anchoredPosition, Vec2(10, 20));
    // Overrides apply after the inner template's own bindings.
    auto* label = ok->Find("Label") ? ok->Find("Label")->GetComponent<TtLabel>() : nullptr;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Play");
    auto* clicker = ok->GetComponent<TtClicker>();
    ASSERT_NE(clicker, nullptr);
    // The one listener was already attached when Awake ran.
    EXPECT_EQ(clicker->listenersAtAwake, 1u);
}

TEST_F(TemplateTest, HandlersReachTheNearestTargetAndStopWhenItIsDestroyed) {
    Engine eng;
    Node* dlg = Instantiate("Prefabs/TtDialog", nullptr);
    ASSERT_NE(dlg, nullptr);
    Node* ok = dlg->Find("Box/Ok");
    auto* clicker = ok->GetComponent<TtClicker>();
    // The button and the dialog root both carry a TtTarget. The clicker sits on the button, so the
    // button's own target is nearest and the one at the root must stay untouched.
    auto* nearTarget = ok->GetComponent<TtTarget>();
    auto* rootTarget = dlg->GetComponent<TtTarget>();
    auto* probe = dlg->GetComponent<TtProbe>();

    clicker->onClick.Invoke();
    // The event carries no value; the 3 checked below comes from the binding in the template.
    clicker->onPick.Invoke();
    clicker->onToggle.Invoke(true);
    clicker->onValue.Invoke(0.25f);  // plain handler on an ancestor, value ignored
    clicker->onText.Invoke("go");
    EXPECT_EQ(nearTarget->clicks, 1);
    EXPECT_EQ(rootTarget->clicks, 0);
    EXPECT_EQ(nearTarget->picked, 3);
    EXPECT_TRUE(nearTarget->toggled);
    EXPECT_EQ(nearTarget->named, "go");
    // The probe sits on the dialog root, so the search does climb to ancestors when nearer nodes
    // have no such component.
    EXPECT_EQ(probe->pings, 1);

    Node::Destroy(nearTarget);
    // Runs a frame so that the destruction has taken effect before the checks.
    eng.RunFrames(1);
    EXPECT_EQ(ok->GetComponent<TtTarget>(), nullptr);
    // With the target gone the event must do nothing. It must not fall back to the root's target
    // either, and gClicks shows this without reading the destroyed object: still 1 from the first
    // click.
    clicker->onClick.Invoke();
    clicker->onPick.Invoke();
    EXPECT_EQ(gClicks, 1);
    EXPECT_EQ(rootTarget->clicks, 0);
}

// One faulty template and the pieces of text that its report must contain. Exactly one of path and
// json is set.
struct ErrorCase {
    const char* name;
    const char* path;  // a fixture template, or null to use json
    const char* json;
    std::vector<std::string> mentions;  // file, node path, field...
};

TEST_F(TemplateTest, AnyErrorCreatesNothingAndLogsOneLine) {
    // A child without a name is reported as Node, hence 'R/Node' in the nested template case. In
    // the unknown type case a valid TtProbe stands before the bad entry, so a build that woke
    // components as it went would be caught by the Awake count.
    const ErrorCase cases[] = {
        {"syntax", "Prefabs/TtBadSyntax", nullptr, {"Prefabs/TtBadSyntax", "line 3"}},
        {"cycle", "Prefabs/TtCycleA", nullptr, {"Prefabs/TtCycleB", "A/B/Node", "cycle"}},
        {"missing template file", "Prefabs/TtNone", nullptr, {"Prefabs/TtNone", "not found"}},
        {"unknown type", nullptr,
         R"({"name":"R","children":[{"name":"A","components":[{"type":"TtProbe"},{"type":"NoSuchThing"}]}]})",
         {"inline/case", "'R/A'", "NoSuchThing"}},
        {"unknown field", nullptr, R"({"name":"R","components":[{"type":"TtProbe","bogus":1}]})",
         {"inline/case", "'R'", "TtProbe.bogus", "unknown field"}},
        {"unresolved path", nullptr,
         R"({"name":"R","children":[{"name":"A","components":[{"type":"TtProbe","fields":{"target":"B/Missing"}}]},
             {"name":"B"}]})",
         {"inline/case", "'R/A'", "TtProbe.target", "B/Missing"}},
        {"component of wrong type", nullptr,
         R"({"name":"R","components":[{"type":"TtProbe","other":"."}]})", {"'R'", "TtProbe.other"}},
        {"handler target absent", nullptr, R"({"name":"R","components":[{"type":"TtClicker","onClick":"TtTarget.Click"}]})",
         {"'R'", "TtClicker.onClick", "no TtTarget"}},
        {"handler method absent", nullptr,
         R"({"name":"R","components":[{"type":"TtTarget"},{"type":"TtClicker","onClick":"TtTarget.Nope"}]})",
         {"'R'", "TtClicker.onClick", "Nope"}},
        {"int handler without argument", nullptr,
         R"({"name":"R","components":[{"type":"TtTarget"},{"type":"TtClicker","onClick":"TtTarget.Pick"}]})",
         {"TtClicker.onClick", "Pick:N"}},
        {"bad value", nullptr, R"({"name":"R","components":[{"type":"TtProbe","count":"seven"}]})",
         {"'R'", "TtProbe.count", "expected a number"}},
        {"missing sprite", nullptr, R"({"name":"R","components":[{"type":"TtProbe","icon":"Textures/UI/none"}]})",
         {"'R'", "TtProbe.icon", "Textures/UI/none"}},
        {"bad anchor", nullptr, R"({"name":"R","children":[{"name":"A","rect":{"anchor":"middle"}}]})",
         {"'R/A'", "anchor", "middle"}},
        {"unknown node key", nullptr, R"({"name":"R","children":[{"name":"A","colour":"red"}]})", {"'R/A'", "colour"}},
        {"missing nested template", nullptr, R"({"name":"R","children":[{"template":"Prefabs/TtNone"}]})",
         {"inline/case", "'R/Node'", "Prefabs/TtNone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case gives an empty scene root, so leftovers of one case cannot
        // hide in the next.
        Engine eng;
        errorLines.clear();
        gAwakes = 0;
        std::string error;
        // Inline JSON has no file, so "inline/case" is passed as the source name that error texts
        // show.
        Node* n = c.path ? Instantiate(c.path, eng.SceneRoot(), &error)
                         : InstantiateJson(Json::parse(c.json), eng.SceneRoot(), "inline/case", &error);
        EXPECT_EQ(n, nullptr);
        // Checks the scene as well as the returned null: a half-built tree must not stay attached.
        EXPECT_EQ(eng.SceneRoot()->ChildCount(), 0u);
        EXPECT_EQ(gAwakes, 0);
        ASSERT_EQ(errorLines.size(), 1u) << (errorLines.empty() ? "" : errorLines[0] + " ...");
        for (auto& m : c.mentions) {
            // The log line and the text handed to the caller must both name the place of the
            // fault.
            EXPECT_NE(errorLines[0].find(m), std::string::npos) << errorLines[0] << "\n  lacks: " << m;
            EXPECT_NE(error.find(m), std::string::npos) << error << "\n  lacks: " << m;
        }
    }
}

TEST_F(TemplateTest, EveryErrorIsListedInOneLogLine) {
    Engine eng;
    std::string error;
    // Three faults in one component: two paths that lead nowhere and a boolean where a number
    // belongs. Binding must go on after the first one.
    auto json = Json::parse(R"({"name":"R","components":[{"type":"TtProbe","target":"X","other":"Y","count":true}]})");
    EXPECT_EQ(InstantiateJson(json, eng.SceneRoot(), "inline/many", &error), nullptr);
    ASSERT_EQ(errorLines.size(), 1u);
    // Three messages joined by line breaks give two breaks; the log still receives them in a
    // single call.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 2) << error;
    for (const char* m : {"TtProbe.target", "TtProbe.other", "TtProbe.count"}) {
        EXPECT_NE(errorLines[0].find(m), std::string::npos) << errorLines[0];
        EXPECT_NE(error.find(m), std::string::npos) << error;
    }
}

TEST_F(TemplateTest, BuildLeavesTheTreeDetachedAndRegistryKnowsMostDerivedType) {
    Engine eng;
    auto tree = Templates::Build("Prefabs/TtDialog");
    ASSERT_TRUE(tree);
    EXPECT_EQ(gAwakes, 0);  // no life cycle while detached
    EXPECT_FALSE(tree->InWorld());
    // Ownership moves to the scene root, and joining the world is what starts the life cycle. The
    // returned plain pointer is for looking only.
    Node* n = eng.SceneRoot()->AddChild(std::move(tree));
    EXPECT_GT(gAwakes, 0);
    // References were resolved while the tree was detached and survive the move.
    EXPECT_TRUE(n->GetComponent<TtProbe>()->awakeSawTarget);

    auto& reg = ComponentRegistry::Instance();
    // Deliberately not registered: TypeOf has to climb to the closest registered base,
    // TtTargetDerived.
    struct Unregistered : TtTargetDerived {};
    TtTarget base;
    TtTargetDerived derived;
    Unregistered deeper;
    // Without this check the next comparison could pass with null on both sides.
    ASSERT_NE(reg.Find("TtTarget"), nullptr);
    EXPECT_EQ(reg.TypeOf(&base), reg.Find("TtTarget"));
    EXPECT_EQ(reg.TypeOf(&derived), reg.Find("TtTargetDerived"));
    EXPECT_EQ(reg.TypeOf(&deeper), reg.Find("TtTargetDerived"));
    auto names = reg.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "TtProbe"), names.end());
    ASSERT_NE(reg.IntHandlers("TtTarget"), nullptr);
    // Pick is the handler of TtTarget that takes an int, so it must be in the set the registry
    // keeps for such handlers.
    EXPECT_EQ(reg.IntHandlers("TtTarget")->count("Pick"), 1u);
}

}  // namespace
