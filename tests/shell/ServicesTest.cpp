/*
 * Checks the shared services of the shell: on-demand singletons, layer numbers, callbacks with
 * several targets and messages sent by name. Singletons and messages depend on a live engine, so
 * those tests create their own and check that nothing survives into the next one. Callbacks need
 * no engine and are tested alone; Messenger builds on them, storing listeners by name and
 * comparing their parameter types before it calls any. Log lines and exception texts are compared
 * word for word in several places, so rewording a message breaks tests here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/Callback.h"
#include "shell/LayerManager.h"
#include "shell/Messenger.h"
#include "shell/Singleton.h"

// Declared outside the unnamed namespace; the expected node names and log lines contain the plain
// type name.
class ShellProbeService : public Singleton<ShellProbeService> {
public:
    void Awake() override { ++awakeCount; }
    // Static, so it keeps counting across engines and tests in the same process. A test that reads
    // it must set it to 0 first.
    static inline int awakeCount = 0;
};

// A second service type, used to show that the destroyed state belongs to one service type and is
// not shared by all.
class ShellOtherService : public Singleton<ShellOtherService> {};

namespace {

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so it must
// stay where it was built, and the destructor removes the sink before the lines vanish.
class LogCapture {
public:
    LogCapture() {
        engine::SetLogSink([this](engine::LogLevel level, const std::string& line) { lines.push_back({level, line}); });
    }
    ~LogCapture() { engine::SetLogSink(nullptr); }
    // Drops the levels, for tests that compare only the wording.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (auto& l : lines) out.push_back(l.second);
        return out;
    }
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
};

// The first Instance() call creates a node under the persistent root and logs one line; later
// calls return the same object without logging.
TEST(SingletonTest, FirstReadCreatesKeptObjectAndLaterReadsReuseItQuietly) {
    engine::Engine eng;
    LogCapture log;
    ShellProbeService::awakeCount = 0;

    ShellProbeService* first = ShellProbeService::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->node()->Name(), "(singleton) ShellProbeService");
    EXPECT_EQ(first->node()->Parent(), eng.PersistentRoot());
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this tests the prefix.
    EXPECT_EQ(log.lines[0].second.rfind("[Singleton] An instance of ", 0), 0u) << log.lines[0].second;
    EXPECT_NE(log.lines[0].second.find("ShellProbeService"), std::string::npos);
    EXPECT_NE(log.lines[0].second.find("'(singleton) ShellProbeService'"), std::string::npos);

    log.lines.clear();
    EXPECT_EQ(ShellProbeService::Instance(), first);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(ShellProbeService::awakeCount, 1);

    // Loading another scene keeps it.
    eng.UnloadScene();
    // A frame is run after the unload so that any destruction still waiting would have happened
    // before the instance is asked for again.
    eng.RunFrames(1);
    EXPECT_EQ(ShellProbeService::Instance(), first);
}

// Instance() looks for a component already placed in the scene before it creates one. With two of
// them it still returns the first, but logs an error.
TEST(SingletonTest, PlacedInstanceIsUsedAndTwoPlacedOnesReportAnError) {
    {
        engine::Engine eng;
        LogCapture log;
        auto* placed = eng.SceneRoot()->CreateChild("Services")->AddComponent<ShellProbeService>();
        EXPECT_EQ(ShellProbeService::Instance(), placed);
        EXPECT_EQ(log.Texts(), std::vector<std::string>{"[Singleton] Using instance already created: Services"});
    }
    {
        engine::Engine eng;
        LogCapture log;
        auto* a = eng.SceneRoot()->CreateChild("A")->AddComponent<ShellProbeService>();
        eng.SceneRoot()->CreateChild("B")->AddComponent<ShellProbeService>();
        EXPECT_EQ(ShellProbeService::Instance(), a);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, engine::LogLevel::Error);
        EXPECT_EQ(log.lines[0].second,
                  "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                  "Reopening the scene might fix it.");
    }
}

TEST(SingletonTest, AfterDestructionNoneIsReturnedAndNothingIsCreated) {
    engine::Engine eng;
    ShellProbeService* s = ShellProbeService::Instance();
    ASSERT_NE(s, nullptr);
    engine::Node::Destroy(s->node());
    // Destruction is finished by the frame, so the singleton learns of it only after this line.
    eng.RunFrames(1);

    // Capturing starts here so that the line logged when the service was created is not among
    // those compared.
    LogCapture log;
    EXPECT_EQ(ShellProbeService::Instance(), nullptr);
    // The flag is set by the destruction of the instance alone, although the engine is still
    // running. It blocks re-creation, which would otherwise leave a new node under the persistent
    // root.
    EXPECT_TRUE(ShellProbeService::ApplicationIsQuitting());
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"[Singleton] Instance 'ShellProbeService' already destroyed on "
                                                    "application quit. Won't create again - returning null."});
    EXPECT_EQ(eng.PersistentRoot()->ChildCount(), 0u);
    // Another service is not affected.
    EXPECT_NE(ShellOtherService::Instance(), nullptr);
}

// The mark left by a destroyed instance must be tied to one engine. If it carried over, the second
// round would get null instead of a new service.
TEST(SingletonTest, StateDoesNotCarryOverToTheNextEngine) {
    for (int run = 0; run < 3; ++run) {
        engine::Engine eng;
        ShellProbeService* s = ShellProbeService::Instance();
        ASSERT_NE(s, nullptr) << "run " << run;
        EXPECT_EQ(s->node()->Parent(), eng.PersistentRoot());
        // Each engine's teardown destroys the instance and marks its run as quitting.
    }
    EXPECT_EQ(ShellProbeService::Instance(), nullptr);  // no engine at all
}

// Pins the layer numbers as literals, so renumbering a layer in LayerManager shows up here.
TEST(LayerManagerTest, LayerNumbers) {
    engine::Engine eng;
    LayerManager* l = LayerManager::Instance();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->LayerUI, 5);
    EXPECT_EQ(l->LayerBall, 8);
    EXPECT_EQ(l->LayerBrick, 9);
    EXPECT_EQ(l->LayerProperty, 10);
    EXPECT_EQ(l->LayerFallingBall, 12);
}

TEST(CallbackTest, CombinesInOrderAndCopiesAreIndependent) {
    std::vector<std::string> calls;
    Callback<> none;
    EXPECT_FALSE(none);
    // Calling a callback without targets is allowed and does nothing, so callers need no check
    // first.
    none();  // nothing to call

    Callback<> cb = [&] { calls.push_back("a"); };
    cb += [&] { calls.push_back("b"); };
    // The copy is taken while the callback holds a and b. Adding c afterwards changes the original
    // only, which is why the copy later yields two calls.
    Callback<> copy = cb;
    cb += [&] { calls.push_back("c"); };
    cb += Callback<>();                // adds nothing
    cb += std::function<void()>();     // nor does an empty function
    EXPECT_EQ(cb.Count(), 3u);
    cb();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

    calls.clear();
    copy();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    calls.clear();
    Callback<int, std::string> typed = [&](int n, std::string s) { calls.push_back(s + std::to_string(n)); };
    // The + operator keeps the left targets first and hands every target the same arguments: 21
    // and "x" give "x21" from the first and 42 from the second.
    typed = typed + Callback<int, std::string>([&](int n, std::string) { calls.push_back(std::to_string(n * 2)); });
    typed(21, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"x21", "42"}));

    typed.Clear();
    EXPECT_FALSE(typed);
    typed(1, "y");
    // Still the two entries from before Clear, so the last call reached nothing.
    EXPECT_EQ(calls.size(), 2u);
}

// A call runs the targets that were present when it began, so a target may safely add to the
// callback that is calling it.
TEST(CallbackTest, TargetAddedWhileRunningWaitsForTheNextCall) {
    int later = 0;
    Callback<> cb;
    cb += [&] { cb += [&] { ++later; }; };
    cb();
    EXPECT_EQ(later, 0);
    // The first call added one counting target, and this one runs it, giving 1. It also adds
    // another, which again has to wait.
    cb();
    EXPECT_EQ(later, 1);
}

TEST(MessengerTest, ListenersRunInOrderAndUnknownNamesDoNothing) {
    engine::Engine eng;
    std::vector<int> calls;
    Messenger::AddListener("MESSAGE_REWARDED_VIDEO_COMPLETE", [&] { calls.push_back(1); });
    // A plain lambda and a ready-made Callback can be registered under the same name, as long as
    // the parameter types agree.
    Messenger::AddListener("MESSAGE_REWARDED_VIDEO_COMPLETE", Callback<>([&] { calls.push_back(2); }));
    Messenger::AddListener("OTHER", [&] { calls.push_back(9); });

    MessengerHelper* helper = Messenger::Helper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->node()->Name(), "MessengerHelper");
    EXPECT_EQ(helper->node()->Parent(), eng.PersistentRoot());

    Messenger::Broadcast("MESSAGE_REWARDED_VIDEO_COMPLETE");
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // Sending a name that nobody registered is not an error, with or without arguments.
    EXPECT_NO_THROW(Messenger::Broadcast("MESSAGE_REWARDED_DOWNLOAD_COMPLETE"));
    EXPECT_NO_THROW(Messenger::Broadcast<int>("NOBODY", 3));
    EXPECT_EQ(calls.size(), 2u);
}

// The parameter types of a broadcast must match those of the listeners exactly. The check comes
// before any call, so a mismatch leaves both the counter and the list untouched.
TEST(MessengerTest, MismatchedSignaturesThrowAndCallNoListener) {
    engine::Engine eng;
    int plainCalls = 0;
    std::vector<int> typedValues;
    Messenger::AddListener("MESSAGE_ADSDK_EVENT", [&] { ++plainCalls; });
    Messenger::AddListener("TYPED", Callback<int, int>([&](int a, int b) { typedValues.push_back(a + b); }));

    try {
        Messenger::Broadcast<int, int>("MESSAGE_ADSDK_EVENT", 1, 2);
        FAIL() << "no exception";
    } catch (const Messenger::BroadcastException& e) {
        EXPECT_STREQ(e.what(),
                     "Broadcasting message \"MESSAGE_ADSDK_EVENT\" but listeners have a different signature than "
                     "the broadcaster.");
    }
    // "TYPED" takes two ints, so sending none and sending one are both refused.
    EXPECT_THROW(Messenger::Broadcast("TYPED"), Messenger::BroadcastException);
    EXPECT_THROW(Messenger::Broadcast<int>("TYPED", 1), Messenger::BroadcastException);
    EXPECT_EQ(plainCalls, 0);
    EXPECT_TRUE(typedValues.empty());

    Messenger::Broadcast<int, int>("TYPED", 3, 4);
    EXPECT_EQ(typedValues, std::vector<int>{7});

    try {
        // The first listener under a name fixes its parameter types; adding one of another type
        // throws and leaves the registered one working.
        Messenger::AddListener("TYPED", [] {});
        FAIL() << "no exception";
    } catch (const Messenger::ListenerException& e) {
        EXPECT_STREQ(e.what(),
                     "Attempting to add listener with inconsistent signature for event type TYPED. Current "
                     "listeners have type Callback<int, int> and listener being added has type Callback");
    }
    // The earlier listener is untouched.
    Messenger::Broadcast<int, int>("TYPED", 1, 1);
    // The sums are 3 + 4 = 7 from the earlier broadcast and 1 + 1 = 2 from this one.
    EXPECT_EQ(typedValues, (std::vector<int>{7, 2}));

    // An entry that holds nothing (only an empty listener was added) is a mismatch too.
    Messenger::AddListener("EMPTY", Callback<>());
    // Adding an empty listener still creates the entry. A broadcast to it throws, unlike one to a
    // name that was never registered.
    EXPECT_TRUE(Messenger::HasEntry("EMPTY"));
    EXPECT_THROW(Messenger::Broadcast("EMPTY"), Messenger::BroadcastException);
}

TEST(MessengerTest, CleanupRemovesEverythingAndDisablingTheHelperRunsIt) {
    engine::Engine eng;
    int calls = 0;
    Messenger::AddListener("A", [&] { ++calls; });
    Messenger::AddListener("B", [&] { ++calls; });
    // The list of permanent messages is empty, so nothing is exempt from the cleanup that follows.
    EXPECT_TRUE(Messenger::PermanentMessages().empty());
    Messenger::Cleanup();
    EXPECT_EQ(Messenger::EntryCount(), 0u);
    Messenger::Broadcast("A");
    EXPECT_EQ(calls, 0);

    Messenger::AddListener("A", [&] { ++calls; });
    // Disabling the helper component triggers the same cleanup, so the entry is gone without a
    // call to Cleanup.
    Messenger::Helper()->SetEnabled(false);
    EXPECT_FALSE(Messenger::HasEntry("A"));
    Messenger::Broadcast("A");
    EXPECT_EQ(calls, 0);
}

TEST(MessengerTest, RegistrationsDoNotCarryOverToTheNextEngine) {
    int calls = 0;
    {
        engine::Engine eng;
        // This listener takes an int on purpose of the check below: if its entry outlived the
        // engine, adding a plain listener under "A" would throw.
        Messenger::AddListener("A", Callback<int>([&](int) { ++calls; }));
    }
    engine::Engine eng;
    EXPECT_EQ(Messenger::EntryCount(), 0u);
    Messenger::AddListener("A", [&] { ++calls; });  // a plain listener now fits
    Messenger::Broadcast("A");
    // Only the plain listener ran, since the counter would be 2 if the earlier one had been called
    // too.
    EXPECT_EQ(calls, 1);
    EXPECT_NE(Messenger::Helper(), nullptr);
}

}  // namespace
