#pragma once
// Headless automation protocol: one JSON command per line in, one JSON answer per line out.
// Time advances only when a command asks for it.
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Engine;
class Node;

// What the game tells the automation runner: `top` ({"top":..., "popups":{...}}) and `state` fields.
// The game controller fills these in when it starts; the app hands them to the runner.
struct AutomationHooks {
    std::function<nlohmann::json()> top;
    std::function<nlohmann::json()> state;
};
AutomationHooks& GameAutomationHooks();

class Automation {
public:
    using Json = nlohmann::json;
    explicit Automation(Engine& engine);

    // One command runs at most this much game time, so every command answers in bounded time.
    static constexpr long long kMaxFramesPerCommand = 36000;  // ten minutes at 60 frames a second
    static constexpr double kMaxSecondsPerCommand = 600.0;

    // Hooks the game and the app install.
    // `top`: returns {"top": NAME, "popups": {VIEW: [POPUP, ...]}}.
    std::function<Json()> topProvider;
    // `state`: returns the fields of the state answer ("gameMode", "pack", "level", "coins", "play").
    std::function<Json()> stateProvider;
    // `screenshot`: renders the current frame to a PNG file; false with a message on failure.
    std::function<bool(const std::string& file, std::string& error)> screenshotHandler;

    // Handles one command line; returns the answer object. Sets Done() after "quit".
    Json Handle(const std::string& line);

    // The frames a command still needs before it answers with the time. Handle runs them at once
    // (headless frames); the browser's runner lets its real frames count them down instead.
    struct FrameWait {
        long long frames = 0;        // frames still to run; done at 0
        double untilTime = -1;       // when not negative, also done once the unscaled time reaches it
        bool stopOnQuit = false;     // done as soon as the game asks to quit
        std::function<void()> afterFirstFrame;  // runs once, after the first frame (a tap's lift)
        bool Active() const { return frames > 0; }
    };
    // Starts one command: the answer when it needs no frames, else `wait` is made active and the
    // answer comes from TimeAnswer() once Finished(wait).
    Json Begin(const std::string& line, FrameWait& wait);
    // After each frame run for `wait`; true once the command has had all its frames.
    bool AfterFrame(FrameWait& wait);
    bool Finished(const FrameWait& wait) const;
    Json TimeAnswer() const;
    // Reads commands until "quit" or end of input, answering each on `out`.
    void Run(std::istream& in, std::ostream& out);
    bool Done() const { return done_; }

    // Node by path from the scene root, then among persistent objects.
    Node* FindNode(const std::string& path) const;

private:
    Json Tree(const Json& cmd);
    Json Tap(const Json& cmd, FrameWait& wait);
    Json Pointer(const Json& cmd, FrameWait& wait);
    Engine& engine_;
    bool done_ = false;
};

}  // namespace engine
