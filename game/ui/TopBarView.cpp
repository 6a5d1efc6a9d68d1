/*
 * Draws the player's level and experience and hands redraws, showing, hiding and button clicks on
 * to the strip's elements or to UIManager. Showing runs the base step, draws everything once and
 * then subscribes the elements to changes; hiding takes the subscriptions off again. Scene
 * references and managers that are null are skipped, so a partly wired strip still works.
 */
#include "game/ui/TopBarView.h"

#include "game/core/LevelManager.h"
#include "game/ui/UIManager.h"

#include <string>

namespace Tollmere {

void LevelElementUI::Render() {
    auto* levels = LevelManager::Instance();
    if (!levels) return;
    const int level = levels->GetLevel();
    // The manager counts levels from 0, so level 0 reads "1".
    if (auto* label = levelLabel.get()) label->text = std::to_string(level + 1);
    if (auto* image = expFilledImage.get()) {
        const int needed = levels->GetExpForNextLevel(level);
        // A level needing no experience reads as full rather than dividing by zero.
        image->SetFillAmount(needed > 0 ? static_cast<float>(levels->GetExp()) / static_cast<float>(needed) : 1.0f);
    }
}

// The argument is not needed, since Render reads the level from the manager again.
void LevelElementUI::OnLevelUp(int level) {
    (void)level;
    Render();
}

void LevelElementUI::SubscribeToLevelChange() {
    // Removing first keeps one subscription per handler when the strip is shown twice without a
    // hide between.
    UnSubscribeToTrackedCurrencyChanged();
    LevelManager::OnLevelUp.Add(this, &LevelElementUI::OnLevelUp);
    LevelManager::OnExpChanged.Add(this, &LevelElementUI::Render);
}

void LevelElementUI::UnSubscribeToTrackedCurrencyChanged() {
    LevelManager::OnLevelUp.Remove(this, &LevelElementUI::OnLevelUp);
    LevelManager::OnExpChanged.Remove(this, &LevelElementUI::Render);
}

void TopBarView::Render() {
    for (const auto& element : currencyElements)
        if (auto* currency = element.get()) currency->Render();
    if (auto* level = levelElementUI.get()) level->Render();
}

void TopBarView::OnSettingClick() {
    if (auto* ui = UIManager::Instance()) ui->ShowSettings();
}

void TopBarView::OnMenuClick() {
    if (auto* ui = UIManager::Instance()) ui->ShowMenuWithTab();
}

void TopBarView::OnMapClick() {
    if (auto* ui = UIManager::Instance()) ui->ShowMenuNavigation();
}

void TopBarView::OnShowEnumeratorStart() {
    UIView::OnShowEnumeratorStart();
    // This draw catches up with what changed before the subscriptions below exist.
    Render();
    for (const auto& element : currencyElements)
        if (auto* currency = element.get()) currency->SubscribeToTrackedCurrencyChanged();
    if (auto* level = levelElementUI.get()) level->SubscribeToLevelChange();
}

void TopBarView::OnHideEnumeratorStart() {
    UIView::OnHideEnumeratorStart();
    for (const auto& element : currencyElements)
        if (auto* currency = element.get()) currency->UnSubscribeToTrackedCurrencyChanged();
    if (auto* level = levelElementUI.get()) level->UnSubscribeToTrackedCurrencyChanged();
}

}  // namespace Tollmere
