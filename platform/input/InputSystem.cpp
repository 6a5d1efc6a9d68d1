#include "platform/input/InputSystem.h"

#include "platform/core/Behaviour.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputControls.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/PointerEvents.h"
#include "platform/input/TouchQueue.h"

#include <algorithm>
#include <vector>

namespace Engine::Input {
namespace {
std::vector<InputAction*>& Actions() {
    static std::vector<InputAction*> actions;
    return actions;
}
FrameHooks::Id hook = 0;
Ref<SceneObject> host;

// Lives in the surviving scene; the engine destroys it on every reset, and input state goes with it.
class InputHost final : public Behaviour {
public:
    ~InputHost() override { InputSystem::Clear(); }
};
}  // namespace

void InputSystem::EnsureRunning() {
    if (!hook)
        hook = FrameHooks::Add(
            FramePhase::BeginFrame, [] { InputSystem::Update(); }, -100);
    if (!host) {
        SceneObject& go = SceneObject::Create("[Input]");
        go.AddComponent<InputHost>();
        Object::KeepAcrossSceneLoads(go);
        host = Ref<SceneObject>(go);
    }
}

void InputSystem::Update() {
    Keyboard::Sample();
    Mouse::Sample();
    detail::SampleTouches();
    // Without any event system the pointer events still flow (scenes without UI, tests); a current
    // one without an input module takes none, as a UI event system does.
    if (EventSystem* es = EventSystem::current()) {
        if (InputModule* module = es->inputModule()) module->Process();
    } else {
        PointerEvents::Process();
    }
    // Copied: a callback may enable or disable actions.
    std::vector<InputAction*> actions = Actions();
    const auto frame = Time::frameCount();
    for (InputAction* a : actions)
        if (std::find(Actions().begin(), Actions().end(), a) != Actions().end()) a->Evaluate(frame);
}

void InputSystem::Clear() {
    Keyboard::Clear();
    Mouse::Clear();
    detail::ClearTouches();
    InputControls::Clear();
    PointerEvents::Clear();
}

void InputSystem::Register(InputAction* action) {
    EnsureRunning();
    auto& actions = Actions();
    if (std::find(actions.begin(), actions.end(), action) == actions.end()) actions.push_back(action);
}

void InputSystem::Unregister(InputAction* action) {
    auto& actions = Actions();
    actions.erase(std::remove(actions.begin(), actions.end(), action), actions.end());
}

}  // namespace Engine::Input
