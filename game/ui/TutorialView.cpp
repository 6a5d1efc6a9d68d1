#include "game/ui/TutorialView.h"

#include "game/core/GameText.h"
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

void TutorialView::OnShowEnumeratorStart() {
    UIView::OnShowEnumeratorStart();
    GameText::LanguageChanged.Remove(this, &TutorialView::Render);
    GameText::LanguageChanged.Add(this, &TutorialView::Render);
}

void TutorialView::OnHideEnumeratorStart() {
    UIView::OnHideEnumeratorStart();
    GameText::LanguageChanged.Remove(this, &TutorialView::Render);
}

}  // namespace Tollmere
