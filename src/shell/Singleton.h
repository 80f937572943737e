#pragma once
// The single-instance base of every service and store: `T::Instance()` finds the one T in the loaded
// scenes or creates it on an object "(singleton) <T>" kept across scene loads, and gives none once that
// instance has been destroyed (the application is quitting).
//
// The class-wide state (the instance, the quitting flag) belongs to one engine::Engine. A process may run
// several engines one after another (each test case makes its own); when Instance() sees a different
// engine than the one its state was made under, it starts afresh, as a new application run would. The
// lock is one per T for the whole process.
#include <cstdint>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Object.h"

namespace singleton_detail {

// Counts the engines seen so far: changes whenever Engine::Current() is another engine than the one seen
// before (also when a new engine happens to sit at the old one's address).
std::uint64_t EngineGeneration();
// Full name of a type as written in code ("DataUser", "shop::Item").
std::string FullTypeName(const std::type_info& type);
// The same without namespaces.
std::string ShortTypeName(const std::type_info& type);

}  // namespace singleton_detail

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        State& s = CurrentState();
        if (s.applicationIsQuitting) {
            engine::LogWarning("[Singleton] Instance '" + singleton_detail::ShortTypeName(typeid(T)) +
                               "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        if (!s.instance) {
            engine::Engine* eng = engine::Engine::Current();
            if (!eng || !eng->SceneRoot()) {
                engine::LogError("[Singleton] No engine is running to hold " +
                                 singleton_detail::FullTypeName(typeid(T)) + " - returning null.");
                return nullptr;
            }
            s.instance = eng->template FindFirstComponentOfType<T>();
            if (eng->template FindComponentsOfType<T>().size() > 1) {
                engine::LogError(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopening the scene might fix it.");
                return s.instance.get();
            }
            if (!s.instance) {
                const std::string typeName = singleton_detail::FullTypeName(typeid(T));
                engine::Node* obj = eng->SceneRoot()->CreateChild("(singleton) " + typeName);
                eng->DontDestroyOnLoad(obj);
                s.instance = obj->AddComponent<T>();
                engine::LogInfo("[Singleton] An instance of " + typeName + " is needed in the scene, so '" +
                                obj->Name() + "' was created and kept to survive scene loads.");
            } else {
                engine::LogInfo("[Singleton] Using instance already created: " + s.instance->node()->Name());
            }
        }
        return s.instance.get();
    }

    // True once the instance of this engine's run has been destroyed.
    static bool ApplicationIsQuitting() {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        return CurrentState().applicationIsQuitting;
    }

    // Subclasses that override this call the base after their own clean-up.
    void OnDestroy() override {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        CurrentState().applicationIsQuitting = true;
    }

private:
    struct State {
        engine::Ref<T> instance;
        bool applicationIsQuitting = false;
        std::uint64_t generation = 0;
    };

    static std::recursive_mutex& Lock() {
        static std::recursive_mutex lock;
        return lock;
    }
    static State& CurrentState() {
        static State state;
        const std::uint64_t generation = singleton_detail::EngineGeneration();
        if (state.generation != generation) state = State{engine::Ref<T>(), false, generation};
        return state;
    }
};
