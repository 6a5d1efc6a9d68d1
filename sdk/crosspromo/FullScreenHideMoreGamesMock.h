#pragma once

#include "platform/core/Event.h"
#include "platform/core/SceneBehaviour.h"

namespace Vantorin::CrossPromo {

// Stands in for the full-screen button that closes the more-games page, for trying the page by hand: it
// sits on an object with a document component, survives scene loads, and a click on the first button
// of its document raises Clicked and then destroys the object. Main thread.
class FullScreenHideMoreGamesMock : public ::Engine::SceneBehaviour {
public:
    ::Engine::Event<> Clicked;

protected:
    void Awake() override;
    void Start() override;

private:
    void OnClick();
};

}  // namespace Vantorin::CrossPromo
