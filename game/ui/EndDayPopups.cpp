/*
 * Carries out the buttons of the end-of-day question and of the prolong offer. Accepting the
 * question ends the day unless priority parcels are held; then the offer opens and the question
 * stays open, so a failed ad can fall back to it. Declining the offer, or completing its ad,
 * closes both popups before the day ends.
 */
#include "game/ui/EndDayPopups.h"

#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/world/parcels/PackagesManager.h"

namespace Tollmere {

namespace {

void HideProlong() {
    if (auto* ui = UIManager::Instance()) ui->HidePackagesProlongPriority();
}

// Both popups go and the end-of-day sequence starts.
void CloseBothAndEndDay() {
    if (auto* ui = UIManager::Instance()) {
        ui->HidePackagesProlongPriority();
        ui->HideEndDay();
    }
    if (auto* game = GameManager::Instance()) game->EndDay();
}

}  // namespace

void EndDayPopup::OnAcceptClick() {
    UIManager* ui = UIManager::Instance();
    if (auto* packages = PackagesManager::Instance(); packages && packages->DoHavePackagesWithPriority()) {
        if (ui) ui->ShowPackagesProlongPriority();
        return;
    }
    if (auto* game = GameManager::Instance()) game->EndDay();
    if (ui) ui->HideEndDay();
}

void EndDayPopup::OnCloseClick() {
    if (auto* ui = UIManager::Instance()) ui->HideEndDay();
}

void PackagesProlongPriorityPopup::OnAcceptClick() {
    auto* game = GameManager::Instance();
    auto rewarded = [] {
        // Prolonging must come before the day ends, so that EndDay finds the parcels already
        // extended.
        if (auto* packages = PackagesManager::Instance()) packages->ProlongPriorityPackages();
        CloseBothAndEndDay();
    };
    // Without a rewarded unit no answer ever comes: that counts as a failed ad.
    if (!game || !game->ShowRewardedAd(GameManager::RewardedSource::PROLONG_PRIORITY_PACKAGES, rewarded, HideProlong))
        HideProlong();
}

void PackagesProlongPriorityPopup::OnCloseClick() { CloseBothAndEndDay(); }

}  // namespace Tollmere
