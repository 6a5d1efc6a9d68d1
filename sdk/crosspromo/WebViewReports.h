#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the house-ad web views put in their reports' data, and how this side reads it. The field names
// are the JSON keys the pages write.
namespace Vantorin::CrossPromo {

// One promoted app of a split creative: its tracking URLs and its id.
struct WebEventData {
    std::vector<std::string> links;
    std::string platformId;
};

// The apps of a split creative that were seen.
struct WebAppImpressEvent {
    std::vector<std::shared_ptr<WebEventData>> data;
};

// The game tapped on the more-games page.
struct MoreGamesClickCallbackData {
    std::string type;
    std::string platformId;
};

// The games seen on the more-games page.
struct MoreGamesImpressionCallbackData {
    std::string type;
    std::vector<std::string> platformIds;
};

class WebViewReports {
public:
    // "true" or "false" in any letter case, blanks around allowed; none for anything else.
    static std::optional<bool> ReadBoolean(std::string_view data);
    // ReadBoolean, with anything but a true text counting as false.
    static bool ReadsAsTrue(std::string_view data) { return ReadBoolean(data).value_or(false); }

    // The data as T when it is one whole JSON object of that shape; none otherwise (the caller logs it).
    template <class T>
    static std::shared_ptr<T> Read(std::string_view data);
};

}  // namespace Vantorin::CrossPromo
