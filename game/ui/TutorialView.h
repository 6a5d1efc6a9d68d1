#pragma once

#include "game/ui/framework/UIView.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

namespace VorlGames::VorlAudio::Runtime::Scripts {
class Sound;
}

namespace Tollmere {

class TutorialObjective;

// The tutorial's banner: the current objective's text, a punch of the label and a sound when a new
// objective comes. Until its screen is laid out it keeps what it would show and counts its feedback.
// While it shows, the text follows the selected language.
class TutorialView : public VorlGames::VorlUI::Runtime::Scripts::Components::UIView {
public:
    // Scene settings. The container's x moves to the platform's position on Android and iPhone.
    Engine::Ref<Engine::UI::Text> label;
    Engine::Vector3 punchLabelForce{0.2f, 0.2f, 0.2f};
    float punchLabelDuration = 0.5f;
    int punchLabelVibrato = 10;
    Engine::Ref<Engine::UI::RectTransform> container;
    float containerAndroidXPosition = 0.0f;
    float containerIosXPosition = 0.0f;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> onNewObjectiveSound;

    // Stores the objective (none clears the label) and renders it at once.
    void SetTutorialObjective(TutorialObjective* objective);
    void Render();
    // The label's punch and the new-objective sound.
    void OnNewTutorialObjective();
    // On the default effects channel.
    void PlayTutorialSound();

    TutorialObjective* Objective() const { return tutorialObjective.get(); }
    const std::string& LabelText() const { return labelText; }
    int NewObjectivePunches() const { return punches_; }
    int SoundsPlayed() const { return soundsPlayed_; }

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;

private:
    Engine::Ref<TutorialObjective> tutorialObjective;
    std::string labelText;
    int punches_ = 0;
    int soundsPlayed_ = 0;
};

}  // namespace Tollmere
