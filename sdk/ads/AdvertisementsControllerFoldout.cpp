/*
 * Holds the text helpers and the foldout link that the panel templates share, so that code which
 * does not depend on the ad kind is compiled once.
 */
#include "sdk/ads/AdvertisementsControllerFoldout.h"

#include "platform/core/Time.h"
#include "platform/runtime/Number.h"

namespace Vantorin::Advertisements::TesterPanels {

std::string TimeText() {
    return "(t=" + ::Engine::Number::ToString(::Engine::Time::realtimeSinceStartup(), "F2") + "s)";
}

std::string RemoveAll(std::string text, std::string_view part) {
    // find with an empty part matches at once and erases nothing, so the loop would never end.
    if (part.empty()) return text;
    // The search resumes at the cut, so text that a removal joins together is kept: removing "Ad"
    // from "AAdd" leaves "Ad".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

std::string AdUnitNameOf(const std::string& resultTypeName) {
    std::string name = RemoveAll(RemoveAll(resultTypeName, "Result"), "Ad");
    if (!name.empty() && name.front() == 'I') name.erase(0, 1);
    return name;
}

std::string TrueFalse(bool value) { return value ? "True" : "False"; }

void TieToFoldout(const Foldout& foldout, const std::shared_ptr<bool>& update) {
    if (!foldout) return;
    foldout->valueChanged.Add([weak = std::weak_ptr<bool>(update)](const ::Engine::UI::ValueChange<bool>& change) {
        if (const auto flag = weak.lock()) *flag = change.newValue;
    });
}

std::string ResultText(const IAdResult& result) {
    if (const auto* record = dynamic_cast<const AdResultBase*>(&result)) return record->ToString();
    return {};
}

}  // namespace Vantorin::Advertisements::TesterPanels
