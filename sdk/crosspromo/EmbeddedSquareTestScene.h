#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/PixelTexture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

class CrossPromoService;
class EmbeddedSquareAdPlayer;

// A screen for trying the embedded square player by hand: it starts the SDK, lists the queues, keeps a
// copy of an inactive player template on screen for the chosen queue, shows the SDK's and the player's
// state, and has buttons that enable, disable, deactivate and destroy the player so that its clean-up can
// be watched. Drawn in the immediate-mode GUI pass, in a 900 x 1200 layout scaled to fit and centred.
// Placed by hand in a test scene. Main thread.
class EmbeddedSquareTestScene : public ::Engine::SceneBehaviour {
public:
    static constexpr float ReferenceWidth = 900;
    static constexpr float ReferenceHeight = 1200;

    // An inactive player in the scene; each player is a copy of it.
    ::Engine::Ref<EmbeddedSquareAdPlayer> playerTemplate;

    const std::vector<std::string>& QueueNames() const { return queueNames; }
    // None while the list is empty.
    std::optional<std::string> SelectedQueue() const;
    int SelectedQueueIndex() const { return selectedQueueIndex; }
    // Takes another queue of the list and makes a player for it; an index outside the list is refused.
    void SelectQueue(int index);
    EmbeddedSquareAdPlayer* Player() const { return player.get(); }
    const std::string& Status() const { return status; }
    const std::string& LastAction() const { return lastAction; }

protected:
    void Start() override;
    void Update() override;
    void OnImmediateGui() override;
    void OnDestroy() override;

private:
    ::Engine::Routine Run();
    void RequestSdkStart();
    void OnSdkInitialized();
    void OnSdkInitializationFailed();
    void OnSdkDeinitialized();
    void FillQueueChoices();
    void RefreshStatus();
    void CreatePlayer();
    void DestroyPlayer();
    void StepQueue(int step);
    void EnsureEventSystem();
    std::string PlayerLines() const;
    void DrawControls(float x, float y, float width);

    std::vector<std::string> queueNames;
    ::Engine::Ref<EmbeddedSquareAdPlayer> player;
    std::shared_ptr<CrossPromoService> service;
    bool queuesPrepared = false;
    bool initializationFailed = false;
    double nextStatusRefresh = 0;
    int selectedQueueIndex = 0;
    std::string status = "Starting Core...";
    std::string lastAction = "Waiting for initialization.";
    std::optional<::Engine::UI::GuiStyle> headingStyle, textStyle, buttonStyle;
    std::unique_ptr<::Engine::UI::PixelTexture> white_;
};

}  // namespace Vantorin::CrossPromo
