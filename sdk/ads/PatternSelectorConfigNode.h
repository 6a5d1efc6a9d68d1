#pragma once

#include "sdk/crosspromo/SelectorData.h"
#include "sdk/foundation/config/ConfigNode.h"

#include <memory>
#include <string>

namespace Vantorin::Advertisements::Selectors::Patterns {

// Makes the pattern selector's default parameters: pattern "m", eCPM off at 0.01, 45 s, OpenRTB in no-fill.
struct SelectorDataCreator {
    static constexpr std::int32_t DefaultTimeout = 45000;
    static std::shared_ptr<CrossPromo::SelectorData> CreateDefaultSelector();
};

// The pattern selector's local configuration, section "PatternSelectorConfigNode"; one record serves
// every ad unit that loads while remote loading is off.
class PatternSelectorConfigNode : public ::Vantorin::ConfigNode {
public:
    static constexpr const char* ConfigKey = "PatternSelectorConfigNode";

    std::shared_ptr<CrossPromo::SelectorData> selectorConfigManual = SelectorDataCreator::CreateDefaultSelector();
    // Take the parameters from the cross-promotion service rather than selectorConfigManual.
    bool loadRemoteSelectorConfiguration = true;

    std::string Key() const override { return ConfigKey; }
};

}  // namespace Vantorin::Advertisements::Selectors::Patterns
