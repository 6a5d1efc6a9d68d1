/*
 * Decides which console messages are shown and in what colour. Both matchers look for plain
 * substrings and stop at the first hit; when case is ignored, they lower the message by the
 * current culture's rules before searching.
 */
#include "sdk/tester/overlay/ConsoleMessageFilter.h"

#include "platform/runtime/CultureInfo.h"
#include "sdk/tester/overlay/UIStyles.h"

namespace Vantorin::TesterGUI {

namespace {
std::string LowerInCurrentCulture(const std::string& text) {
    return ::Engine::CultureInfo::CurrentCulture().TextInfo().ToLower(text);
}
}  // namespace

std::vector<ColorFilterConfiguration> DefaultColorFilters() {
    // Order counts, as ColorForLine takes the first enabled match: "the" comes last and so gives
    // way to the others.
    return {
        {"QmsdkSelector", {0.2f, 0.7f, 0.2f, 1}, false}, {"Advertisements", {0.6f, 0.4f, 0.8f, 1}, false},
        {"Engine", {0.8f, 0.2f, 0.7f, 1}, false},        {"CrossPromotion", {0.6f, 0.4f, 0.4f, 1}, false},
        {"the", {0.6f, 0.7f, 0.4f, 1}, false},
    };
}

std::vector<std::string> DefaultPredefinedFilters() {
    return {"QmsdkSelector", "Advertisements", "CrossPromotion", "Engine", "error"};
}

void ConsoleMessageFilter::SetFilters(const std::vector<std::string>& newFilters, bool invertFilter) {
    filterStrings = newFilters;
    invert = invertFilter;
}

bool ConsoleMessageFilter::ShouldDisplayMessage(const std::string& message) const {
    // Just the message is lowered here, so with ignoreCase set the entries must already be in
    // lower case: an entry "ERROR" would not match the text "error".
    const std::string text = ignoreCase ? LowerInCurrentCulture(message) : message;
    for (const std::string& entry : filterStrings) {
        // An empty entry would match every text; it stands for "nothing typed yet".
        if (entry.empty()) continue;
        if (text.find(entry) != std::string::npos) return !invert;
    }
    // No match, and also a list without usable entries, gives false normally and true when
    // inverted.
    return invert;
}

::Engine::Color ColorForLine(const std::string& message, const std::vector<ColorFilterConfiguration>& colorFilters,
                             bool ignoreCase) {
    const std::string text = ignoreCase ? LowerInCurrentCulture(message) : message;
    for (const ColorFilterConfiguration& filter : colorFilters) {
        if (!filter.enabled) continue;
        const std::string needle = ignoreCase ? LowerInCurrentCulture(filter.filterString) : filter.filterString;
        if (text.find(needle) != std::string::npos) return filter.color;
    }
    return Styles::UIStyles::dimColor;
}

}  // namespace Vantorin::TesterGUI
