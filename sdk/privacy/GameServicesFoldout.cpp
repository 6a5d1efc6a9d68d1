/*
 * Builds a tester panel for the game services: a login section, the configured achievements and
 * one button per leaderboard. FillContent takes the names from the config node, creates the
 * sections and subscribes to both login results. Such a result rebuilds the login section alone,
 * while the buttons that report or reset achievements rebuild their own section afterwards. Button
 * callbacks hold the service weakly and do nothing once it is gone.
 */
#include "sdk/privacy/GameServicesFoldout.h"

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"

namespace Vantorin::GameServices {

using namespace TesterGUI::ElementFactoryExtensions;
using TesterGUI::IElementFactory;

namespace {

std::shared_ptr<IElementFactory> AddSection(IElementFactory& factory, const std::string& name) {
    return factory.GetFactory(AddSubFoldout(factory, name));
}

}  // namespace

// The service's events refer to this object by plain pointer, so the handlers must be removed
// before it goes away.
GameServicesFoldout::~GameServicesFoldout() { Unsubscribe(); }

// Can be called at any time: without a subscription, or after the service has been destroyed,
// there is nothing to remove.
void GameServicesFoldout::Unsubscribe() {
    if (const auto service = subscribedService_.lock()) {
        service->LogInSuccessful().Remove(this, &GameServicesFoldout::OnLogInChanged);
        service->LogInFailed().Remove(this, &GameServicesFoldout::OnLogInChanged);
    }
    subscribedService_.reset();
}

void GameServicesFoldout::FillContent(IElementFactory& factory) {
    const auto config = Core::Config();
    // Without a config a default node stands in. Its lists are empty, so the sections appear
    // without configured entries.
    const auto node = config ? config->GetConfigNode<GameServicesConfigNode>(GameServicesConfigNode::ConfigKey)
                             : std::make_shared<GameServicesConfigNode>();
    const auto service = Core::GetService<IGameServicesService>();
    if (!service) {
        factory.LogResult("Game services are not available.");
        return;
    }

    loginSection_ = AddSection(factory, "Login");
    BuildLogin(*loginSection_, service);
    // Removes the handlers of an earlier fill first. Otherwise each fill would add another pair,
    // and one login result would rebuild the section several times.
    Unsubscribe();
    service->LogInSuccessful().Add(this, &GameServicesFoldout::OnLogInChanged);
    service->LogInFailed().Add(this, &GameServicesFoldout::OnLogInChanged);
    subscribedService_ = service;

    achievementsSection_ = AddSection(factory, "Achievements");
    BuildAchievements(achievementsSection_, service, node->androidAchievements);

    rankingsSection_ = AddSection(factory, "Rankings");
    const std::weak_ptr<IGameServicesService> weakService = service;
    // The name is copied into the callback, because the button can be pressed long after this loop
    // and its entry are gone.
    for (const auto& entry : node->androidLeaderboards)
        AddButton(*rankingsSection_, "Open " + entry.Name, [weakService, name = entry.Name] {
            if (const auto held = weakService.lock()) held->GetWorldRank(name);
        });
}

// Serves success and failure alike, since BuildLogin reads the current state from the service
// itself.
void GameServicesFoldout::OnLogInChanged() {
    const auto service = subscribedService_.lock();
    if (service && loginSection_) BuildLogin(*loginSection_, service);
}

void GameServicesFoldout::BuildLogin(IElementFactory& login, const std::shared_ptr<IGameServicesService>& service) {
    login.Clear();
    if (!service->IsLoggedIn()) {
        const std::weak_ptr<IGameServicesService> weakService = service;
        AddButton(login, "Login", [weakService] {
            if (const auto held = weakService.lock()) held->LogIn();
        });
        AddLabel(login, "Logged out");
        return;
    }
    AddLabel(login, "Logged in");
    AddLabel(login, "Name: " + service->DisplayName());
    AddLabel(login, "PlayerID: " + service->PlayerID());
    service->GetAchievements();
}

// Static, so a button callback can rebuild the section without keeping a pointer to the panel.
void GameServicesFoldout::BuildAchievements(const std::shared_ptr<IElementFactory>& section,
                                            const std::weak_ptr<IGameServicesService>& service,
                                            const std::vector<GameServicesDataContainer>& entries) {
    const auto held = service.lock();
    if (!held) return;
    if (!held->IsLoggedIn()) {
        AddButton(*section, "Achievements", [service] {
            if (const auto current = service.lock()) current->ShowAchievements();
        });
        return;
    }
    section->Clear();
    // The section's buttons own the callbacks, so a strong pointer back to the section could keep
    // both alive forever.
    const std::weak_ptr<IElementFactory> weakSection = section;
    // Reports, then shows the section anew, while the section still exists.
    const auto reportAndRebuild = [weakSection, service, entries](std::function<void(IGameServicesService&)> action) {
        return [weakSection, service, entries, action = std::move(action)] {
            const auto current = service.lock();
            // With the service gone, neither the action nor the rebuild runs.
            if (!current) return;
            action(*current);
            if (const auto sectionNow = weakSection.lock()) BuildAchievements(sectionNow, service, entries);
        };
    };
    for (const auto& entry : entries) {
        // A reached entry named "First" reads "First Reached: True".
        AddLabel(*section,
                 entry.Name.empty()
                     ? std::string("Null key.")
                     : entry.Name + " Reached: " + (held->IsAchievementReached(entry.Name) ? "True" : "False"));
        auto row = AddRow(*section);
        const std::string name = entry.Name;
        AddButton(*row, "Set 0",
                  reportAndRebuild([name](IGameServicesService& s) { s.ReportAchievement(name, 0.0f); }));
        AddButton(*row, "Set 100",
                  reportAndRebuild([name](IGameServicesService& s) { s.ReportAchievement(name, 100.0f); }));
    }
    AddButton(*section, "ShowAchievements", [service] {
        if (const auto current = service.lock()) current->ShowAchievements();
    });
    AddButton(*section, "Reset", reportAndRebuild([](IGameServicesService& s) { s.ResetAchievements(); }));
}

}  // namespace Vantorin::GameServices
