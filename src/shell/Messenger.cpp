/*
 * Keeps a table from message name to a std::any that holds the combined callback of that name.
 * Adding a listener and broadcasting both go through Find, which makes the companion object on
 * first use. When the companion is disabled, it empties the table through Cleanup. The table and
 * the companion reference sit in one static state that follows the engine generation.
 */
#include "shell/Messenger.h"

#include <cstdint>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/Singleton.h"

void MessengerHelper::Awake() {
    if (auto* eng = engine::Engine::Current()) eng->DontDestroyOnLoad(node());
}

void MessengerHelper::OnDisable() { Messenger::Cleanup(); }

struct Messenger::State {
    engine::Ref<MessengerHelper> messengerHelper;
    std::map<std::string, std::any> eventTable;
    std::vector<std::string> permanentMessages;  // nothing adds to it
    std::uint64_t generation = 0;
    bool initialised = false;
};

Messenger::State& Messenger::CurrentState() {
    static State state;
    const std::uint64_t generation = singleton_detail::EngineGeneration();
    // A changed generation replaces the whole state, the initialised flag included, so entries
    // obtained earlier must not be kept and the next Find tries to make a new companion.
    if (state.generation != generation) {
        state = State{};
        state.generation = generation;
    }
    return state;
}

namespace {

std::string CallbackTypeName(const std::type_info& type) {
    std::string name = singleton_detail::FullTypeName(type);
    if (name == "Callback<>") return "Callback";
    return name;
}

}  // namespace

std::any* Messenger::Find(const std::string& eventType) {
    State& s = CurrentState();
    if (!s.initialised) {
        // Set whether or not a scene root exists, so making the companion is tried once per engine
        // generation.
        s.initialised = true;
        engine::Engine* eng = engine::Engine::Current();
        if (eng && eng->SceneRoot()) {
            engine::Node* obj = eng->SceneRoot()->CreateChild("MessengerHelper");
            s.messengerHelper = obj->AddComponent<MessengerHelper>();
        }
    }
    auto it = s.eventTable.find(eventType);
    return it == s.eventTable.end() ? nullptr : &it->second;
}

std::any& Messenger::OnListenerAdding(const std::string& eventType, const std::type_info& listenerType) {
    if (!Find(eventType)) CurrentState().eventTable.emplace(eventType, std::any{});
    std::any& entry = CurrentState().eventTable[eventType];
    // An entry holding nothing takes any type. Once it holds a Callback<int>, adding a Callback<>
    // throws and the listeners already there remain.
    if (entry.has_value() && entry.type() != listenerType) {
        throw ListenerException("Attempting to add listener with inconsistent signature for event type " +
                                eventType + ". Current listeners have type " + CallbackTypeName(entry.type()) +
                                " and listener being added has type " + CallbackTypeName(listenerType));
    }
    return entry;
}

void Messenger::OnBroadcasting(const std::string&) {}

Messenger::BroadcastException Messenger::CreateBroadcastSignatureException(const std::string& eventType) {
    return BroadcastException("Broadcasting message \"" + eventType +
                              "\" but listeners have a different signature than the broadcaster.");
}

void Messenger::Cleanup() {
    State& s = CurrentState();
    // Names are gathered first because erasing an entry inside the loop would invalidate the
    // iterator the loop stands on.
    std::vector<std::string> toRemove;
    for (const auto& [name, entry] : s.eventTable) {
        bool permanent = false;
        for (const std::string& keep : s.permanentMessages)
            if (name == keep) permanent = true;
        if (!permanent) toRemove.push_back(name);
    }
    for (const std::string& name : toRemove) s.eventTable.erase(name);
}

bool Messenger::HasEntry(const std::string& eventType) {
    return CurrentState().eventTable.count(eventType) != 0;
}

std::size_t Messenger::EntryCount() { return CurrentState().eventTable.size(); }

// Does not make the bus: the result is null until the first Find, and stays null if that call
// found no scene root.
MessengerHelper* Messenger::Helper() { return CurrentState().messengerHelper.get(); }

const std::vector<std::string>& Messenger::PermanentMessages() { return CurrentState().permanentMessages; }
