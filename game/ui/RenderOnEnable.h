#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Task.h"

namespace Tollmere {

// An element that can draw itself again from the current game state.
class IRender {
public:
    virtual ~IRender() = default;
    virtual void Render() = 0;
};

// Runs CustomOnEnable each time it is enabled; the base form waits until the game has started.
class OnEnableAfterGameManagerInitialization : public Engine::SceneBehaviour {
protected:
    void OnEnable() override;
    virtual Engine::Task<> CustomOnEnable();
};

// Redraws the IRender of its own object each time it is enabled, once the game has started.
class RenderOnEnable final : public OnEnableAfterGameManagerInitialization {
public:
    // The component found on the first run; held by reference, so one destroyed later is not drawn.
    Engine::Ref<Engine::Component> iRender;
    bool done = false;

    // Enablings whose redraw ran (for checks).
    int RenderCount() const { return renders_; }

protected:
    Engine::Task<> CustomOnEnable() override;

private:
    int renders_ = 0;
};

}  // namespace Tollmere
