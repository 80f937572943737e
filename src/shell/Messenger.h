#pragma once
// The message bus: string-keyed listeners, plain and typed broadcasts, all on the main thread.
//
// Listeners are `Callback`s registered under a message name; each name holds listeners of one callback
// type. A broadcast calls every listener of its name, first registered first; a name nobody registered
// does nothing. The bus and its companion object "MessengerHelper" (kept across scene loads) are made on
// first use; disabling the companion (at application end) clears every registration.
//
// Like the services, the bus's state belongs to one engine::Engine and starts afresh under a new one.
#include <any>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Node.h"
#include "engine/Object.h"
#include "shell/Callback.h"

class MessengerHelper : public engine::Component {
public:
    void Awake() override;
    void OnDisable() override;
};

class Messenger {
    template <class C>
    struct IsCallback : std::false_type {};
    template <class... A>
    struct IsCallback<Callback<A...>> : std::true_type {};

public:
    class ListenerException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class BroadcastException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Registers `handler` under `eventType`, after the listeners already there. Throws ListenerException
    // when the name already holds listeners of another callback type.
    template <class... Args>
    static void AddListener(const std::string& eventType, Callback<Args...> handler) {
        std::any& entry = OnListenerAdding(eventType, typeid(Callback<Args...>));
        Callback<Args...> combined;
        if (entry.has_value()) combined = std::any_cast<Callback<Args...>&>(entry);
        combined += handler;
        if (combined)
            entry = std::move(combined);
        else
            entry.reset();
    }
    // Plain listeners given as any callable (lambdas, bound members).
    template <class F, class = std::enable_if_t<!IsCallback<std::decay_t<F>>::value && std::is_invocable_v<F&>>>
    static void AddListener(const std::string& eventType, F&& handler) {
        AddListener(eventType, Callback<>(std::forward<F>(handler)));
    }

    // Calls the plain listeners of `eventType`; BroadcastException if they are of another type.
    static void Broadcast(const std::string& eventType) { Dispatch(eventType); }
    // Typed broadcasts: the listeners must be Callback<T> (or Callback<T, U>).
    template <class T>
    static void Broadcast(const std::string& eventType, T arg1) {
        Dispatch<T>(eventType, std::move(arg1));
    }
    template <class T, class U>
    static void Broadcast(const std::string& eventType, T arg1, U arg2) {
        Dispatch<T, U>(eventType, std::move(arg1), std::move(arg2));
    }

    // Removes every registration whose name is not a permanent message.
    static void Cleanup();

    // Internal steps, public as on the original bus. OnListenerAdding makes the entry (holding nothing) if
    // absent, checks the type and returns the entry.
    static std::any& OnListenerAdding(const std::string& eventType, const std::type_info& listenerType);
    static void OnBroadcasting(const std::string& eventType);
    static BroadcastException CreateBroadcastSignatureException(const std::string& eventType);

    // Inspection.
    static bool HasEntry(const std::string& eventType);
    static std::size_t EntryCount();
    static MessengerHelper* Helper();
    static const std::vector<std::string>& PermanentMessages();

private:
    struct State;
    static State& CurrentState();
    // The entry under `eventType`, or null; makes the bus (and its companion) if this is its first use.
    static std::any* Find(const std::string& eventType);

    template <class... Args>
    static void Dispatch(const std::string& eventType, Args... args) {
        OnBroadcasting(eventType);
        std::any* entry = Find(eventType);
        if (!entry) return;
        auto* callback = std::any_cast<Callback<Args...>>(entry);
        if (!callback) throw CreateBroadcastSignatureException(eventType);
        Callback<Args...> listeners = *callback;  // a listener may register more while this runs
        listeners(args...);
    }
};
