#include "game/ui/TutorialView.h"

#include "game/world/TutorialObjective.h"

namespace Tollmere {

void TutorialView::SetTutorialObjective(TutorialObjective* objective) {
    tutorialObjective = Engine::Ref<TutorialObjective>(objective);
    Render();
}

void TutorialView::Render() {
    TutorialObjective* objective = tutorialObjective.get();
    label = objective ? objective->GetDescription() : std::string();
}

void TutorialView::OnNewTutorialObjective() {
    ++punches;
    PlayTutorialSound();
}

}  // namespace Tollmere
