#pragma once

#include <algorithm>
#include <vector>

namespace VorlGames::Common {

// An edited scene list keeps the first of each repeated entry, in order.
template <class T>
void RemoveRepeatedEntries(std::vector<T>& list) {
    std::vector<T> unique;
    for (auto& entry : list)
        if (std::find(unique.begin(), unique.end(), entry) == unique.end()) unique.push_back(entry);
    list = std::move(unique);
}

}  // namespace VorlGames::Common
