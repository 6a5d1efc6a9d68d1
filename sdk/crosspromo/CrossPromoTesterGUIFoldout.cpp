/*
 * Fills a debug section whose buttons drive the cross-promotion service by hand and echo the
 * results as labels and log lines. FillContent has to run first: it fetches the service, makes the
 * label factory and resets the placement, all of which the button handlers read later. Showing an
 * ad subscribes to its events and then shows it, while a banner is also kept in a member so that a
 * later press can hide it.
 */
#include "sdk/crosspromo/CrossPromoTesterGUIFoldout.h"

#include "sdk/crosspromo/Banner.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <vector>

namespace Vantorin::CrossPromo {

using namespace TesterGUI::ElementFactoryExtensions;

namespace {

// A label in the panel and the same text as an info line; the panel's factory may be gone.
void LogInfo(const std::weak_ptr<TesterGUI::IElementFactory>& panel, const std::string& message) {
    if (const auto factory = panel.lock()) AddLabel(*factory, message);
    Log::Info(message);
}

// Every event of the ad as a labelled line, for as long as the ad lives.
void ReportEvents(IAd& ad, const std::weak_ptr<TesterGUI::IElementFactory>& panel, const std::string& name) {
    // Built once and copied into the handlers, which can run long after this call has returned. A
    // rewarded ad that opens gives "[CrossPromoTesterGUI] Rewarded Shown".
    const std::string prefix = std::string(CrossPromoTesterGUIFoldout::Tag) + " " + name;
    ad.Shown.Add([panel, prefix] { LogInfo(panel, prefix + " Shown"); });
    ad.ShowFailed.Add([panel, prefix] { LogInfo(panel, prefix + " ShowFailed"); });
    ad.Hidden.Add([panel, prefix] { LogInfo(panel, prefix + " Hidden"); });
    ad.Clicked.Add([panel, prefix] { LogInfo(panel, prefix + " Clicked"); });
}

}  // namespace

std::string CrossPromoTesterGUIFoldout::GetAdUnitName(AdUnit adUnit) {
    switch (adUnit) {
        case AdUnit::Banner: return "Banner";
        case AdUnit::Interstitial: return "Interstitial";
        case AdUnit::Rewarded: return "Rewarded";
        case AdUnit::MoreGames: return "More Games";
        // EmbeddedSquare and InteractiveIcon land here; the panel has no button for either.
        default: return "Unknown";
    }
}

void CrossPromoTesterGUIFoldout::FillContent(TesterGUI::IElementFactory& source) {
    service = Core::GetService<CrossPromoService>();
    // A factory of our own over the section: the overlay may drop the one it handed us.
    factory_ = source.GetFactory(source.Content());
    placement = "default";

    // "default" stays first because the dropdown starts at index 0, which has to agree with the
    // placement set above. Queues from the config follow these two with no check for duplicates;
    // without a config or its node the list keeps just the two.
    std::vector<std::string> queues{"default", "offline"};
    const auto config = Core::Config();
    if (const auto node =
            config ? config->GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigKey())
                   : nullptr)
        queues.insert(queues.end(), node->additionalQueues.begin(), node->additionalQueues.end());
    AddLabel(*factory_, "Placement");
    AddDropdownField(
        *factory_, "", [this](const std::string& chosen) { placement = chosen; }, queues, 0);

    AddLabel(*factory_, "Show ads");
    AddButton(*factory_, "Show " + GetAdUnitName(AdUnit::Rewarded), [this] { ShowAd(AdUnit::Rewarded); });
    AddButton(*factory_, "Show " + GetAdUnitName(AdUnit::Interstitial), [this] { ShowAd(AdUnit::Interstitial); });
    AddButton(*factory_, "Show Banner", [this] { ShowBanner(); });
    AddButton(*factory_, "Hide Banner", [this] { HideBanner(); });
    AddButton(*factory_, "Show " + GetAdUnitName(AdUnit::MoreGames), [this] { ShowAd(AdUnit::MoreGames); });

    AddLabel(*factory_, "Check availability");
    for (const AdUnit unit : {AdUnit::Rewarded, AdUnit::Interstitial, AdUnit::Banner, AdUnit::MoreGames})
        AddButton(*factory_, "Check " + GetAdUnitName(unit) + " Availability",
                  [this, unit] { CheckAvailability(unit); });
}

void CrossPromoTesterGUIFoldout::ShowAd(AdUnit adUnit) {
    const std::string name = GetAdUnitName(adUnit);
    // Without the service there is no ad, as when none is available.
    const auto ad = service ? service->GetAd(adUnit, placement) : nullptr;
    if (!ad) {
        LogInfo(factory_, name + ": no ad");
        return;
    }
    // Subscribed before Show, so an event raised during that call is reported too.
    ReportEvents(*ad, factory_, name);
    ad->Show();
}

void CrossPromoTesterGUIFoldout::ShowBanner() {
    const auto ad = service ? service->GetAd(AdUnit::Banner) : nullptr;
    // Assigned ahead of the null check: a request that yields no ad also lets go of the earlier
    // banner, and Hide Banner then answers "No Banner".
    banner = std::dynamic_pointer_cast<Banner>(ad);
    if (!ad) {
        LogInfo(factory_, "No banner");
        return;
    }
    ReportEvents(*ad, factory_, "Banner");
    if (banner) banner->Show();
}

void CrossPromoTesterGUIFoldout::HideBanner() {
    if (!banner) {
        LogInfo(factory_, "No Banner");
        return;
    }
    banner->Hide();
}

void CrossPromoTesterGUIFoldout::CheckAvailability(AdUnit adUnit) {
    // Looked up on each press instead of using the member set in FillContent, so the answer
    // follows the core's present state. No service counts as not available: "[CrossPromo] Banner
    // available? False".
    const auto current = Core::GetService<CrossPromoService>();
    const bool available = current && current->IsAdAvailable(adUnit, placement);
    LogInfo(factory_, "[CrossPromo] " + GetAdUnitName(adUnit) + " available? " + (available ? "True" : "False"));
}

}  // namespace Vantorin::CrossPromo
