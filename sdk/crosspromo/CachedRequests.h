#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// A small bounded set of addresses to send again later; each is held once. Main thread only.
class CachedRequests {
public:
    static constexpr int Size = 15;

    // Ignored once Size addresses are held or when the address is held already.
    void AddRequest(const std::string& url);
    // Takes the oldest held address; none when the set is empty.
    std::optional<std::string> ConsumeRequest();
    // True when the address was held.
    bool RemoveRequest(const std::string& url);
    bool Contains(const std::string& url) const;
    int Count() const { return static_cast<int>(requests_.size()); }

private:
    std::vector<std::string> requests_;
};

}  // namespace Vantorin::CrossPromo
