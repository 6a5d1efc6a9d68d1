#pragma once

#include "platform/ui/VisualElement.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::UI {

// Style values by class name, applied to every element below the element that holds the sheet. Rules
// apply in the order they were added, so a later rule for a class wins over an earlier one; an element's
// inline values win over all of them.
class StyleSheet {
public:
    std::string name;

    // The rule for a class, made when missing.
    StyleRecord& Rule(std::string_view className);
    const StyleRecord* Find(std::string_view className) const;
    const std::vector<std::pair<std::string, StyleRecord>>& rules() const { return rules_; }

private:
    std::vector<std::pair<std::string, StyleRecord>> rules_;
};

}  // namespace Engine::UI
