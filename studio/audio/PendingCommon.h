/*
 * Keeps one reachable instance per component type through a chain of Awake calls. The base records
 * the object, the middle layer makes a later duplicate destroy itself instead, and the last layer
 * keeps the object across scene loads. A derived class that overrides Awake must call its base, or
 * Instance() is never set.
 */
#pragma once
// Temporary stand-in for the studio common runtime until it is merged in.

#include "platform/core/Debug.h"
#include "platform/core/MonoBehaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

#include <string_view>

namespace VorlGames::Common {

template <class T>
class StaticInstance : public Engine::MonoBehaviour {
public:
    static T* Instance() { return instance_.get(); }

protected:
    void Awake() override { instance_ = Engine::Ref<T>(static_cast<T*>(this)); }

private:
    static inline Engine::Ref<T> instance_;
};

template <class T>
class Singleton : public StaticInstance<T> {
protected:
    void Awake() override {
        // Comparing with this lets the recorded instance wake again without destroying itself. The
        // early return leaves the first instance recorded.
        if (StaticInstance<T>::Instance() && StaticInstance<T>::Instance() != this) {
            Engine::Object::Destroy(this->gameObject());
            return;
        }
        StaticInstance<T>::Awake();
    }
};

template <class T>
class PersistentSingleton : public Singleton<T> {
protected:
    void Awake() override {
        Singleton<T>::Awake();
        Engine::Object::DontDestroyOnLoad(this->gameObject());
    }
};

struct Logger {
    static void Log(std::string_view value) { Engine::Debug::Log(value); }
    static void LogWarning(std::string_view value) { Engine::Debug::LogWarning(value); }
    static void LogError(std::string_view value) { Engine::Debug::LogError(value); }
};

}  // namespace VorlGames::Common
