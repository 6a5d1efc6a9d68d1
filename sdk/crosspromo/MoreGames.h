#pragma once

#include "platform/core/Task.h"
#include "sdk/crosspromo/CrossPromoContracts.h"

#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

// The more-games page as an ad: showing it asks the more-games controller to fetch and open the page;
// the controller raises its events from the page's reports. It carries no description and no tracking
// parameters of its own (the page tracks each game). Made with std::make_shared. Main thread.
class MoreGames : public IAd, public std::enable_shared_from_this<MoreGames> {
public:
    explicit MoreGames(std::string uid) : uid(std::move(uid)) {}

    // Warns and gives an empty description.
    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override;
    // Starts the show and returns; a destroyed ad only warns. An error of the show is logged and ends in
    // `ShowFailed`.
    void Show() override;
    void Click() override { Clicked.Raise(); }
    void Hide() override {}
    void Destroy() override { isDestroyed = true; }
    void Impress() override {}
    void AddTrackingParam(const std::string& key, const std::string& value) override;

    const std::string& Uid() const { return uid; }
    bool IsDestroyed() const { return isDestroyed; }
    // The controller holds the page's local file.
    bool IsDownloaded() const;

    void InvokeClick() { Clicked.Raise(); }
    void InvokeHidden();
    void InvokeShown();
    void InvokeShowFailed();

private:
    static ::Engine::Task<> ShowAsync(std::shared_ptr<MoreGames> self);

    const std::string uid;
    bool isDestroyed = false;
};

}  // namespace Vantorin::CrossPromo
