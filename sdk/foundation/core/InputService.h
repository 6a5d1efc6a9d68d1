#pragma once

#include "platform/core/Ref.h"
#include "platform/input/EventSystem.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/CoreService.h"

namespace Vantorin::Input {

// The "inputConfig" section.
class InputConfig : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "inputConfig";
    bool createEventSystem = true;
    std::string Key() const override { return ConfigKey; }
};

class IInputService : public virtual ICoreService {
public:
    // The UI event dispatch the service created; none when it created none (or it was destroyed).
    virtual ::Engine::Ref<::Engine::Input::EventSystem> UiEventDispatcher() const = 0;
};

// Keeps one UI event dispatch with its input module alive for the whole run, unless the
// configuration turns it off.
class InputService : public CoreService, public virtual IInputService {
public:
    static constexpr const char* EventSystemObjectName = "Event System";

    ::Engine::Ref<::Engine::Input::EventSystem> UiEventDispatcher() const override { return uiEventDispatcher_; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    ::Engine::Ref<::Engine::Input::EventSystem> uiEventDispatcher_;
};

// Earlier names, kept for code written against them.
using DefaultInputModule [[deprecated("Use InputService")]] = InputService;
using IInputModule [[deprecated("Use IInputService")]] = IInputService;

}  // namespace Vantorin::Input
