#pragma once

#include "platform/core/Application.h"
#include "platform/core/Event.h"
#include "platform/core/SceneBehaviour.h"

namespace Vantorin::TesterGUI {

// The overlay's host on the persistent scene object "TesterGUI". So far it only relays the application's
// quit to the parts of the overlay that must close something then (the console's recording). Main thread.
class TesterGUIDocumentHandler : public ::Engine::SceneBehaviour {
public:
    static constexpr const char* ObjectName = "TesterGUI";

    // The remembered host, else the first one in the loaded scenes, else a new persistent "TesterGUI".
    static TesterGUIDocumentHandler& Instance();

    // Raised once when the application quits.
    ::Engine::Event<> onApplicationQuitEvent;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnQuitting();

    ::Engine::Application::HandlerId quittingHandler = 0;
};

}  // namespace Vantorin::TesterGUI
