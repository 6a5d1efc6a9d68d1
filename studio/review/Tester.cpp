/*
 * Draws two buttons that look up the review manager on each press and do nothing when it is null.
 */
#include "studio/review/Tester.h"

#include "platform/ui/ImmediateGui.h"
#include "studio/review/ReviewManager.h"

namespace VorlGames::VorlReview::Sample {

using Engine::UI::ImmediateGui;
using Runtime::ReviewManager;

void Tester::OnImmediateGui() {
    if (ImmediateGui::Button({200, 200, 300, 75}, "Init review"))
        if (auto* manager = ReviewManager::Instance()) manager->Init();
    // Does not call Init first; the order is left to the user.
    if (ImmediateGui::Button({200, 300, 300, 75}, "Show review"))
        if (auto* manager = ReviewManager::Instance()) manager->ShowReview();
}

}  // namespace VorlGames::VorlReview::Sample
