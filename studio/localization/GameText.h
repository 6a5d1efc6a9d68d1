#pragma once

#include "platform/core/Event.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tollmere {

// Where the game core takes its localized texts from. The string tables' module installs its lookup;
// without one a key reads as itself.
class GameText {
public:
    using Lookup = std::function<std::string(std::string_view key)>;

    // Raised by the string tables' module after the language changed.
    static inline Engine::Event<> LanguageChanged;

    // False while the string tables' module is still choosing the language: a text looked up then
    // would only read as its key. The module raises LanguageChanged once it is ready.
    static bool IsReady() { return ready; }
    static void SetReady(bool value) { ready = value; }

    static std::string Localize(std::string_view key);
    // The text of `key` with "{0}", "{1}", ... replaced by the arguments in order.
    static std::string LocalizeParams(std::string_view key, const std::vector<std::string>& args);
    static std::string FillParams(std::string text, const std::vector<std::string>& args);
    // Returns the lookup installed before (possibly empty), so a caller can put it back.
    static Lookup SetLookup(Lookup lookup);

private:
    static inline bool ready = true;
};

}  // namespace Tollmere
