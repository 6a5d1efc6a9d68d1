/*
 * Keeps one process-wide list of distinct holder addresses and tells a single replaceable callback
 * only when that list goes from empty to held or back.
 */
#include "studio/ads/FullscreenWaitHolders.h"

#include <algorithm>

namespace VorlGames::VorlAds::Runtime {

std::vector<const void*>& FullscreenWaitHolders::Holders() {
    static std::vector<const void*> holders;
    return holders;
}

std::function<void(bool)>& FullscreenWaitHolders::ViewWanted() {
    static std::function<void(bool)> sink;
    return sink;
}

void FullscreenWaitHolders::Show(const void* holder) {
    auto& holders = Holders();
    if (std::find(holders.begin(), holders.end(), holder) != holders.end()) return;
    holders.push_back(holder);
    // The holder is listed before the callback runs, so IsShown is already true inside it; a
    // second holder makes the size 2 and sends nothing.
    if (holders.size() == 1 && ViewWanted()) ViewWanted()(true);
}

void FullscreenWaitHolders::Hide(const void* holder) {
    auto& holders = Holders();
    auto it = std::find(holders.begin(), holders.end(), holder);
    if (it == holders.end()) return;
    holders.erase(it);
    if (holders.empty() && ViewWanted()) ViewWanted()(false);
}

bool FullscreenWaitHolders::IsShown() { return !Holders().empty(); }

void FullscreenWaitHolders::ResetForTests() {
    Holders().clear();
    ViewWanted() = nullptr;
}

}  // namespace VorlGames::VorlAds::Runtime
