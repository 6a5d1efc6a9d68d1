/*
 * Fills the tester panel from what the bidding clients already hold. FillContent looks up the
 * service, then draws three sections in a fixed order, each for one ad unit. A section needs a
 * client with a recorded request whose first impression exists; otherwise nothing is drawn for it,
 * not even its label. The response half is added only when the client still holds a filled
 * response. The copy buttons capture request and response by shared pointer, so both stay alive
 * after the client moves on to a later auction.
 */
#include "sdk/ads/OpenRtbTesterGUIFoldout.h"

#include "platform/core/Clipboard.h"
#include "platform/runtime/Number.h"
#include "sdk/ads/OpenRtbService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"

namespace Vantorin::Advertisements::OpenRtb {

using namespace TesterGUI::ElementFactoryExtensions;

namespace {
// Changes ASCII letters alone and ignores the locale: "Rewarded" becomes "rewarded", other bytes
// pass unchanged.
std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}
}  // namespace

void OpenRtbTesterGUIFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    // Kept once found; while the member is null, the next fill looks again.
    if (!service) service = Core::GetService<OpenRtbService>();
    RenderSection(factory, "Rewarded", "bidding_rewarded");
    RenderSection(factory, "Interstitial", "bidding_interstitial");
    RenderSection(factory, "Banner", "bidding_banner");
}

void OpenRtbTesterGUIFoldout::RenderSection(TesterGUI::IElementFactory& factory, const std::string& label,
                                            const std::string& adUnit) {
    std::shared_ptr<IBiddingClient> client;
    if (!service || !service->TryGetClient(adUnit, client) || !client) return;
    const auto request = client->LastRequest();
    if (!request || !request->imp || request->imp->empty() || !request->imp->front()) return;
    const Impression& impression = *request->imp->front();

    AddLabel(factory, label);
    AddValueLabel(factory, "ID", impression.id, false);
    AddValueLabel(factory, "Bid Floor", ::Engine::Number::ToString(impression.bidfloor), false);
    if (impression.video) {
        AddValueLabel(factory, "Video width", std::to_string(impression.video->w), false);
        AddValueLabel(factory, "Video height", std::to_string(impression.video->h), false);
    }
    if (impression.banner) {
        AddValueLabel(factory, "Banner width", std::to_string(impression.banner->w), false);
        AddValueLabel(factory, "Banner height", std::to_string(impression.banner->h), false);
    }
    AddButton(factory, "Copy " + Lower(label) + " request body",
              [request] { ::Engine::Clipboard::SetText(Json::SerializeToString(*request)); });

    // May answer an earlier request than the one above, since a no-fill replaces the request but
    // not the response.
    const auto response = client->LastResponse();
    if (!response) return;
    const auto bid = BaseBiddingClient::TryGetWinningBid(response);
    if (bid) {
        AddValueLabel(factory, "Bid", ::Engine::Number::ToString(bid->price), false);
        AddValueLabel(factory, "Ad ID", bid->id, false);
        AddValueLabel(factory, "Height", std::to_string(bid->h), false);
        AddValueLabel(factory, "Width", std::to_string(bid->w), false);
    }
    // Drawn even without a winning bid, so the raw response can still be copied.
    AddButton(factory, "Copy " + Lower(label) + " response body",
              [response] { ::Engine::Clipboard::SetText(Json::SerializeToString(*response)); });
}

}  // namespace Vantorin::Advertisements::OpenRtb
