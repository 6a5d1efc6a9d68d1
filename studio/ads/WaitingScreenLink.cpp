/*
 * Forwards each holder address through one of two plain function pointers, which Bind replaces
 * together and which are checked for null before the call.
 */
#include "studio/ads/WaitingScreenLink.h"

namespace VorlGames::VorlAds::Runtime {

void WaitingScreenLink::Bind(HolderCall show, HolderCall hide) {
    showCall = show;
    hideCall = hide;
}

void WaitingScreenLink::Show(const void* holder) {
    if (showCall) showCall(holder);
}

void WaitingScreenLink::Hide(const void* holder) {
    if (hideCall) hideCall(holder);
}

}  // namespace VorlGames::VorlAds::Runtime
