#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vantorin::CrossPromo {

// The texts a house-ad page has replaced on the Android side: each key is a text of the creative's
// HTML page, each value what goes in its place. Kept in the order added, which is the order the
// JSON object lists them in.
class PageValues {
public:
    void Add(std::string key, std::string value) { entries_.emplace_back(std::move(key), std::move(value)); }
    // A JSON object with one string member per entry.
    std::string ToJson() const;

    // "file://" and the path with every segment percent-escaped, as a URI builder makes a file URL
    // (a blank becomes "%20", the slashes stay).
    static std::string FileUri(std::string_view path);

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace Vantorin::CrossPromo
