#pragma once

#include "platform/core/Color.h"

#include <string>
#include <vector>

namespace Vantorin::TesterGUI {

// One entry of the console's colour filters. `enabled` is runtime state, shared with the
// colour section's option toggle.
struct ColorFilterConfiguration {
    std::string filterString = "QmsdkSelector";
    ::Engine::Color color{0, 1, 0, 1};
    bool enabled = true;
};

// The console's shipped colour filters, all off until their option is switched on.
std::vector<ColorFilterConfiguration> DefaultColorFilters();
// The console's shipped predefined text filters.
std::vector<std::string> DefaultPredefinedFilters();

// The text matcher the console applies to every message.
class ConsoleMessageFilter {
public:
    std::vector<std::string> filterStrings;
    bool ignoreCase = false;
    bool invert = false;

    void SetFilters(const std::vector<std::string>& newFilters, bool invertFilter);
    bool ShouldDisplayMessage(const std::string& message) const;
};

// The colour of a line under colour filtering: the first enabled filter whose text occurs in the
// message, else the dim colour.
::Engine::Color ColorForLine(const std::string& message, const std::vector<ColorFilterConfiguration>& colorFilters,
                             bool ignoreCase);

}  // namespace Vantorin::TesterGUI
