/*
 * Keeps one style record per class name, in the order added, and finds it by a linear search.
 */
#include "platform/ui/StyleSheet.h"

namespace Engine::UI {

StyleRecord& StyleSheet::Rule(std::string_view className) {
    for (auto& [cls, record] : rules_)
        if (cls == className) return record;
    // Adding a rule can move the stored records, so references and pointers obtained earlier may
    // no longer be valid.
    return rules_.emplace_back(std::string(className), StyleRecord{}).second;
}

const StyleRecord* StyleSheet::Find(std::string_view className) const {
    for (const auto& [cls, record] : rules_)
        if (cls == className) return &record;
    return nullptr;
}

}  // namespace Engine::UI
