#include "sdk/crosspromo/CachedRequests.h"

#include <algorithm>

namespace Vantorin::CrossPromo {

void CachedRequests::AddRequest(const std::string& url) {
    if (Count() >= Size || Contains(url)) return;
    requests.push_back(url);
}

std::optional<std::string> CachedRequests::ConsumeRequest() {
    if (requests.empty()) return std::nullopt;
    std::string url = std::move(requests.front());
    requests.erase(requests.begin());
    return url;
}

bool CachedRequests::RemoveRequest(const std::string& url) {
    const auto found = std::find(requests.begin(), requests.end(), url);
    if (found == requests.end()) return false;
    requests.erase(found);
    return true;
}

bool CachedRequests::Contains(const std::string& url) const {
    return std::find(requests.begin(), requests.end(), url) != requests.end();
}

}  // namespace Vantorin::CrossPromo
