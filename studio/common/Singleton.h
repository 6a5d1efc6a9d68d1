#pragma once

#include "platform/core/SceneBehaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace VorlGames::Common {

// A scene component reachable through the static Instance of its type. Instance is set when the
// object is created (Awake) and never cleared: once the object behind it is destroyed it reads as
// none. Subclasses that override Awake call the base first.
template <class T>
class StaticInstance : public Engine::SceneBehaviour {
public:
    static T* Instance() { return instance.get(); }

protected:
    void Awake() override { instance = Engine::Ref<T>(static_cast<T*>(this)); }

    // True when another live object already holds Instance.
    static bool HasOtherInstance(const StaticInstance* self) {
        T* current = instance.get();
        return current != nullptr && static_cast<const StaticInstance*>(current) != self;
    }

private:
    static inline Engine::Ref<T> instance;
};

// One per scene: a second object carrying T destroys itself at creation and the first stays Instance.
template <class T>
class Singleton : public StaticInstance<T> {
protected:
    void Awake() override {
        if (StaticInstance<T>::HasOtherInstance(this)) {
            Engine::Object::Destroy(&this->sceneObject());
            return;
        }
        StaticInstance<T>::Awake();
    }
    // Whether this object lost the race to an earlier instance (and is being destroyed).
    bool IsDuplicate() const { return StaticInstance<T>::Instance() != static_cast<const T*>(this); }
};

// A Singleton that survives scene loads; a later scene's duplicate destroys itself.
template <class T>
class PersistentSingleton : public Singleton<T> {
protected:
    void Awake() override {
        Singleton<T>::Awake();
        Engine::Object::KeepAcrossSceneLoads(&this->sceneObject());
    }
};

}  // namespace VorlGames::Common
