#pragma once

namespace Vantorin::Advertisements::OpenRtb {

// Registers the bidding service, its client and web display, the three bidding providers, the
// configuration node and the wire records (after the ads service's types); later calls do nothing.
// Kept apart from RegisterAdvertisementsTypes: once registered, the providers join every unit's
// provider discovery.
void RegisterOpenRtbTypes();

}  // namespace Vantorin::Advertisements::OpenRtb
