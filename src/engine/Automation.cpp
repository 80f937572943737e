/*
 * Turns text lines holding JSON commands into engine actions and writes one JSON answer for each.
 * Begin parses a command and carries it out; it either answers at once or fills a FrameWait with
 * the frames that must pass before the command counts as done. Handle runs those frames itself,
 * calling AfterFrame after each one, and then answers with the engine's time and frame count. Run
 * repeats this for a whole stream until it ends or a quit command arrives. Bad input and
 * exceptions come back as answers with "ok" false, so a failed command does not end the loop.
 */
#include "engine/Automation.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/WallClock.h"

namespace engine {
namespace {
using Json = nlohmann::json;

Json Error(const std::string& message) { return {{"ok", false}, {"error", message}}; }

// `clock`: {"set": "YYYY-MM-DDTHH:MM:SS"} or {"advance": seconds}; without either it only reads.
Json Clock(const Json& cmd) {
    // "set" wins when a command carries both keys.
    if (cmd.contains("set")) {
        int64_t t = 0;
        if (!cmd["set"].is_string() || !WallClock::ParseIso(cmd["set"].get<std::string>(), t))
            return Error("set needs a date and time like 2027-01-05T09:00:00");
        WallClock::Set(t);
    } else if (cmd.contains("advance")) {
        const Json& a = cmd["advance"];
        // The bound keeps the rounded value well inside int64_t. Negative amounts pass the check
        // too.
        if (!a.is_number() || !std::isfinite(a.get<double>()) || std::fabs(a.get<double>()) > 1e11)
            return Error("advance needs a number of seconds");
        // Whole seconds only, halves rounded away from zero: 1.5 advances by 2, 0.4 by 0.
        WallClock::Advance(int64_t(std::llround(a.get<double>())));
    }
    // Read after the change, so the answer shows the new time.
    const int64_t now = WallClock::Now();
    return {{"ok", true}, {"clock", WallClock::FormatIso(now)}, {"epoch", now}};
}

// Writes p only on success and err only on failure.
bool ReadPoint(const Json& cmd, Vec2& p, std::string& err) {
    if (!cmd.contains("x") || !cmd.contains("y") || !cmd["x"].is_number() || !cmd["y"].is_number()) {
        err = "expected numeric x and y";
        return false;
    }
    const double x = cmd["x"].get<double>(), y = cmd["y"].get<double>();
    // Screen points are small; anything beyond this is not a point on any screen.
    if (!(std::fabs(x) <= 1e6 && std::fabs(y) <= 1e6)) {
        err = "x and y must lie within -1000000 to 1000000";
        return false;
    }
    p = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Appends n and its subtree in pre-order, parents before children. A node that is inactive or
// queued for destruction hides its whole subtree.
void CollectTree(Node* n, Json& out) {
    if (!n->ActiveInHierarchy() || n->DestroyQueued()) return;
    Rect r = n->WorldRect();
    Vec2 c = r.Center();
    // "rect" starts with the centre, not a corner, so its first two numbers can be sent back as
    // the x and y of a tap.
    Json node = {{"path", n->Path()}, {"name", n->Name()}, {"rect", {c.x, c.y, r.w, r.h}}};
    Json comps = Json::array();
    for (auto& comp : n->Components()) {
        comps.push_back(comp->TypeName());
        // The first text-showing graphic supplies "text"; later ones on the same node are ignored,
        // and without one the key is absent.
        if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->ShowsText() && !node.contains("text"))
            node["text"] = g->ShownText();
    }
    node["components"] = std::move(comps);
    out.push_back(std::move(node));
    for (auto& ch : n->Children()) CollectTree(ch.get(), out);
}
}  // namespace

AutomationHooks& GameAutomationHooks() {
    static AutomationHooks hooks;
    return hooks;
}

Automation::Automation(Engine& engine) : engine_(engine) {}

Json Automation::TimeAnswer() const {
    return {{"ok", true}, {"time", engine_.UnscaledTime()}, {"frame", engine_.FrameCount()}};
}

// The scene is searched first, so a scene node hides a persistent one with the same path.
Node* Automation::FindNode(const std::string& path) const {
    if (path.empty()) return nullptr;
    if (Node* n = engine_.SceneRoot()->Find(path)) return n;
    return engine_.PersistentRoot()->Find(path);
}

// With a path the list starts at that node; if it is inactive, the answer is still ok with an
// empty list. Without a path both roots' children are walked, and the roots themselves are not
// listed.
Json Automation::Tree(const Json& cmd) {
    Json nodes = Json::array();
    if (cmd.contains("path")) {
        if (!cmd["path"].is_string()) return Error("path must be a string");
        Node* n = FindNode(cmd["path"].get<std::string>());
        if (!n) return Error("no node at path " + cmd["path"].get<std::string>());
        CollectTree(n, nodes);
    } else {
        for (Node* root : {engine_.SceneRoot(), engine_.PersistentRoot()})
            for (auto& ch : root->Children()) CollectTree(ch.get(), nodes);
    }
    return {{"ok", true}, {"nodes", std::move(nodes)}};
}

// The empty return value is no answer: the filled wait tells Handle to run the frames and answer
// afterwards.
Json Automation::Tap(const Json& cmd, FrameWait& wait) {
    Vec2 p;
    if (cmd.contains("path")) {
        if (!cmd["path"].is_string()) return Error("path must be a string");
        std::string path = cmd["path"].get<std::string>();
        Node* n = FindNode(path);
        if (!n) return Error("no node at path " + path);
        if (!n->ActiveInHierarchy()) return Error("node is not active: " + path);
        p = n->WorldRect().Center();
    } else {
        std::string err;
        if (!ReadPoint(cmd, p, err)) return Error(err);
    }
    // A finger: press in one frame, lift in the next.
    engine_.GetInput().InjectMouseButton(0, true, p);
    // The first frame sees the press, AfterFrame then injects the lift, and the second frame sees
    // it. With fewer frames the lift would go unprocessed before the answer.
    wait.frames = 2;
    // The point is copied because the callback runs after this method has returned; this object
    // must outlive the wait.
    wait.afterFirstFrame = [this, p] { engine_.GetInput().InjectMouseButton(0, false, p); };
    return {};
}

// One phase per command and one frame per phase, so a drag is sent as down, some moves, then up.
Json Automation::Pointer(const Json& cmd, FrameWait& wait) {
    if (!cmd.contains("phase") || !cmd["phase"].is_string()) return Error("expected phase down, move or up");
    std::string phase = cmd["phase"].get<std::string>();
    Vec2 p;
    std::string err;
    if (!ReadPoint(cmd, p, err)) return Error(err);
    auto& in = engine_.GetInput();
    if (phase == "down") in.InjectMouseButton(0, true, p);
    else if (phase == "up") in.InjectMouseButton(0, false, p);
    else if (phase == "move") in.InjectMouseMove(p);
    else return Error("unknown pointer phase: " + phase);
    wait.frames = 1;
    return {};
}

// The frame count always ends a wait; a quit request or a deadline can end it sooner. A negative
// untilTime means no deadline, and the small tolerance keeps rounding in the summed time from
// costing an extra frame.
bool Automation::Finished(const FrameWait& wait) const {
    if (wait.frames <= 0) return true;
    if (wait.stopOnQuit && engine_.QuitRequested()) return true;
    return wait.untilTime >= 0 && engine_.UnscaledTime() + 1e-9 >= wait.untilTime;
}

// Must be called exactly once after each frame run for the wait.
bool Automation::AfterFrame(FrameWait& wait) {
    --wait.frames;
    // Taken out and cleared before the call, so it runs after the first frame only.
    if (auto lift = std::move(wait.afterFirstFrame)) {
        wait.afterFirstFrame = nullptr;
        lift();
    }
    return Finished(wait);
}

Json Automation::Handle(const std::string& line) {
    FrameWait wait;
    Json answer = Begin(line, wait);
    if (!wait.Active()) return answer;
    try {
        while (!Finished(wait)) {
            // Each frame advances by the same fixed step, whatever real time has passed.
            engine_.RunFrame(Engine::kHeadlessFrame);
            AfterFrame(wait);
        }
    } catch (const std::exception& e) {
        return Error(std::string("command failed: ") + e.what());
    }
    return TimeAnswer();
}

// Resets wait, so nothing carries over from an earlier command. If wait is active on return, the
// returned value is only a placeholder; otherwise it is the final answer.
Json Automation::Begin(const std::string& line, FrameWait& wait) {
    wait = FrameWait{};
    // With exceptions off, malformed text yields a discarded value; this line stands outside the
    // try block.
    Json cmd = Json::parse(line, nullptr, false);
    if (cmd.is_discarded() || !cmd.is_object()) return Error("not a JSON object");
    if (!cmd.contains("cmd") || !cmd["cmd"].is_string()) return Error("missing \"cmd\"");
    const std::string name = cmd["cmd"].get<std::string>();
    try {
        if (name == "frames") {
            // Unsigned first: a huge count must not read as a small or negative one.
            const Json* n = cmd.contains("n") ? &cmd["n"] : nullptr;
            // The parser stores non-negative integers as unsigned, so -1 reaches the signed test
            // and fails there. 2.0 is a float and is refused as well.
            const bool fits = n && (n->is_number_unsigned()
                                        ? n->get<unsigned long long>() <= static_cast<unsigned long long>(kMaxFramesPerCommand)
                                        : n->is_number_integer() && n->get<long long>() >= 0);
            if (!fits)
                return Error("expected an integer n from 0 to " + std::to_string(kMaxFramesPerCommand));
            wait.frames = n->get<long long>();
            wait.stopOnQuit = true;
            if (!wait.Active()) return TimeAnswer();
            return {};
        }
        if (name == "seconds") {
            // A missing or non-numeric s becomes -1 and falls to the range check below.
            const double s = cmd.contains("s") && cmd["s"].is_number() ? cmd["s"].get<double>() : -1.0;
            if (!(s >= 0.0 && s <= kMaxSecondsPerCommand))
                return Error("expected a number s from 0 to " + std::to_string(static_cast<int>(kMaxSecondsPerCommand)));
            // An absolute deadline: 3 seconds asked for at time 12 gives 15. The frame cap adds 2
            // to the truncated quotient, so a span of 2.5 frames needs 3 and is allowed 4.
            wait.untilTime = engine_.UnscaledTime() + s;
            // Bounded by frames too, so a clock that stands still cannot hold the command for ever.
            wait.frames = static_cast<long long>(s / Engine::kHeadlessFrame) + 2;
            wait.stopOnQuit = true;
            // For s = 0 the deadline has already passed; clearing the frames makes the wait
            // inactive, so this answer is used directly.
            if (Finished(wait)) return wait.frames = 0, TimeAnswer();
            return {};
        }
        if (name == "tree") return Tree(cmd);
        if (name == "tap") return Tap(cmd, wait);
        if (name == "pointer") return Pointer(cmd, wait);
        if (name == "key") {
            if (!cmd.contains("key") || !cmd["key"].is_string()) return Error("expected a key name");
            const std::string key = cmd["key"].get<std::string>();
            // Editing keys go to the focused text field, as the window sends them.
            static const std::pair<const char*, InputField::Key> kEditKeys[] = {
                {"backspace", InputField::Key::Backspace}, {"delete", InputField::Key::Delete},
                {"left", InputField::Key::Left},           {"right", InputField::Key::Right},
                {"home", InputField::Key::Home},           {"end", InputField::Key::End},
                {"enter", InputField::Key::Enter},         {"escape", InputField::Key::Escape}};
            // "back" goes to the engine's input and needs no focused field, unlike the editing
            // keys.
            if (key != "back") {
                auto it = std::find_if(std::begin(kEditKeys), std::end(kEditKeys),
                                       [&](const auto& k) { return key == k.first; });
                if (it == std::end(kEditKeys)) return Error("unknown key: " + key);
                InputField* field = InputField::Focused();
                if (!field) return Error("no text field has the focus");
                field->ProcessKey(it->second);
            } else {
                engine_.GetInput().InjectBackKey();
            }
            // One frame runs before the answer, so the game can react to the key first.
            wait.frames = 1;
            return {};
        }
        if (name == "text") {
            // Typing into the focused text field.
            if (!cmd.contains("text") || !cmd["text"].is_string()) return Error("expected a string text");
            InputField* field = InputField::Focused();
            if (!field) return Error("no text field has the focus");
            field->SubmitText(cmd["text"].get<std::string>());
            wait.frames = 1;
            return {};
        }
        if (name == "top") {
            // "ok" is set last and replaces any the provider gave. A provider result that is
            // neither an object nor null makes that assignment throw, which ends as a failed
            // command.
            Json ans = topProvider ? topProvider() : Json{{"top", nullptr}, {"popups", Json::object()}};
            ans["ok"] = true;
            return ans;
        }
        if (name == "state") {
            Json ans = stateProvider ? stateProvider() : Json::object();
            ans["ok"] = true;
            return ans;
        }
        if (name == "pref") {
            if (!cmd.contains("key") || !cmd["key"].is_string()) return Error("expected a string key");
            auto v = PrefStore::Instance().Get(cmd["key"].get<std::string>());
            // An unset key is no error: the answer is ok with a null value.
            return {{"ok", true}, {"value", v ? Json(*v) : Json(nullptr)}};
        }
        if (name == "screenshot") {
            if (!cmd.contains("file") || !cmd["file"].is_string()) return Error("expected a file name");
            if (!screenshotHandler) return Error("no renderer");
            std::string err;
            if (!screenshotHandler(cmd["file"].get<std::string>(), err)) return Error(err);
            return {{"ok", true}, {"file", cmd["file"]}};
        }
        if (name == "clock") return Clock(cmd);
        if (name == "quit") {
            // Ends Run's loop once this answer has been written.
            done_ = true;
            engine_.RequestQuit();
            return {{"ok", true}};
        }
    } catch (const std::exception& e) {
        return Error(std::string("command failed: ") + e.what());
    }
    return Error("unknown command: " + name);
}

void Automation::Run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!done_ && std::getline(in, line)) {
        // Blank lines get no answer, so a sender must not wait for one.
        if (line.empty() || line == "\r") continue;
        // Invalid UTF-8, for instance in a node's text, is replaced instead of making dump throw
        // out of the loop.
        out << Handle(line).dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        // Flushed per answer, so a sender on a pipe can wait for it before the next command.
        out.flush();
    }
}

}  // namespace engine
