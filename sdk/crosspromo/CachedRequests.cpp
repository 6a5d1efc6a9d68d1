/*
 * Keeps the addresses in order of arrival in a vector: new ones join at the back and the oldest
 * leaves from the front.
 */
#include "sdk/crosspromo/CachedRequests.h"

#include <algorithm>

namespace Vantorin::CrossPromo {

void CachedRequests::AddRequest(const std::string& url) {
    // When full, the newcomer is dropped and not the oldest: with 15 held, a sixteenth is ignored.
    if (Count() >= Size || Contains(url)) return;
    requests_.push_back(url);
}

std::optional<std::string> CachedRequests::ConsumeRequest() {
    if (requests_.empty()) return std::nullopt;
    std::string url = std::move(requests_.front());
    requests_.erase(requests_.begin());
    return url;
}

bool CachedRequests::RemoveRequest(const std::string& url) {
    const auto found = std::find(requests_.begin(), requests_.end(), url);
    if (found == requests_.end()) return false;
    requests_.erase(found);
    return true;
}

bool CachedRequests::Contains(const std::string& url) const {
    return std::find(requests_.begin(), requests_.end(), url) != requests_.end();
}

}  // namespace Vantorin::CrossPromo
