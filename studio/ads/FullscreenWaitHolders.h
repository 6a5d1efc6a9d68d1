#pragma once

#include <functional>
#include <vector>

namespace VorlGames::VorlAds::Runtime {

// Who is holding the waiting view up while a full-screen ad shows: the view is wanted from the first
// holder's arrival until the last one leaves. The game's waiting screen follows `ViewWanted`.
class FullscreenWaitHolders {
public:
    static void Show(const void* holder);
    static void Hide(const void* holder);
    static bool IsShown();
    // Called with true when the first holder arrives and false when the last leaves.
    static std::function<void(bool)>& ViewWanted();
    static void ResetForTests();

private:
    static std::vector<const void*>& Holders();
};

}  // namespace VorlGames::VorlAds::Runtime
