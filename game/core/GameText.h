#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Tollmere {

// Where the game core takes its localized texts from. The string tables' module installs its lookup;
// without one a key reads as itself.
class GameText {
public:
    using Lookup = std::function<std::string(std::string_view key)>;

    static std::string Localize(std::string_view key);
    // Returns the lookup installed before (possibly empty), so a caller can put it back.
    static Lookup SetLookup(Lookup lookup);
};

}  // namespace Tollmere
