#pragma once

#include "sdk/contracts/IGameServicesService.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/privacy/GameServicesConfigNode.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::GameServices {

// The tester panel "Game Services": sign-in state, the configured achievements with buttons to set
// them, and the leaderboards. The login section follows every sign-in result; the others are rebuilt
// on fill and by their own buttons. Buttons hold the sections weakly, so a section left behind by a
// later fill does nothing.
class GameServicesFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    ~GameServicesFoldout() override;

    std::string Name() const override { return "Game Services"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

private:
    void OnLogInChanged();
    void Unsubscribe();
    static void BuildLogin(TesterGUI::IElementFactory& login, const std::shared_ptr<IGameServicesService>& service);
    static void BuildAchievements(const std::shared_ptr<TesterGUI::IElementFactory>& section,
                                  const std::weak_ptr<IGameServicesService>& service,
                                  const std::vector<GameServicesDataContainer>& entries);

    std::weak_ptr<IGameServicesService> subscribedService_;
    std::shared_ptr<TesterGUI::IElementFactory> loginSection_;
    std::shared_ptr<TesterGUI::IElementFactory> achievementsSection_;
    std::shared_ptr<TesterGUI::IElementFactory> rankingsSection_;
};

}  // namespace Vantorin::GameServices
