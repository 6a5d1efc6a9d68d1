/*
 * Fills the panel from what the current MAX configuration, the attribution service and the adapter
 * list return at the moment of the call. The adapter rows come last because an empty adapter list
 * ends the fill early.
 */
#include "sdk/ads/ApplovinMaxFoldout.h"

#include "platform/core/Clipboard.h"
#include "platform/core/Debug.h"
#include "platform/services/MaxSdk.h"
#include "sdk/ads/AlMaxAdapterVersionInfo.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/privacy/IAttributionService.h"

namespace Vantorin::Advertisements::AppLovinMAX {

using namespace TesterGUI::ElementFactoryExtensions;

void ApplovinMaxFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    const auto node = CurrentAlmaxConfig();
    // The row gets only the masked text, so copying it gives the masked key too.
    AddCopiableValue(factory, "Applovin ID", MaskedSdkKey(node->appLovinId));
    AddCopiableValue(factory, "Banner ID", node->bannerId);
    AddCopiableValue(factory, "Video ID", node->videoId);
    AddCopiableValue(factory, "Interstitial ID", node->interstitialId);
    AddCopiableValue(factory, "App Open ID", node->appOpenAdId);
    AddCopiableValue(factory, "AdMob ID", node->adMobAppId);
    AddButton(factory, "MAX Debugger", [] { ::Engine::Services::MaxSdk::ShowMediationDebugger(); });

    if (const auto attribution = Core::GetService<Attribution::IAttributionService>())
        AddCopiableValue(factory, "UserJourney Attribution Id (UniqueDeviceId)", attribution->UniqueDeviceId());
    else
        AddLabel(factory, "(No User Journey Attribution Id (UniqueDeviceId)).");

    const auto adapters = AlMaxAdapterVersionInfo::AdapterList();
    if (adapters.empty()) {
        AddLabel(factory, "Adapter info not available.\nThis is normal when running in editor.");
        return;
    }
    // The list is captured by value: the button can be pressed after this method has returned and
    // its local `adapters` is gone. An adapter "A" of version "1.2" adds the line "A: 1.2".
    AddButton(factory, "Copy adapter versions:", [adapters] {
        std::string text = "Android adapters:\n";
        for (const auto& adapter : adapters) text += adapter.name + ": " + adapter.version + "\n";
        ::Engine::Clipboard::SetText(text);
        ::Engine::Debug::Log("Copied adapter info");
    });
    // The label is empty, so name and version are copied together as one value.
    for (const auto& adapter : adapters) AddCopiableValue(factory, "", adapter.name + " " + adapter.version);
}

}  // namespace Vantorin::Advertisements::AppLovinMAX
