#pragma once

#include "sdk/ads/EventHistory.h"

#include <string>
#include <utility>

namespace Vantorin::BusinessLogic {

// A tracker's log of what it sent, for the "Business Logic" tester panel, titled with the tracker's
// name spaced out ("Ad Impression Tracking Event Log").
class EventHistory : public Advertisements::Selectors::Patterns::EventHistory {
public:
    explicit EventHistory(std::string name)
        : Advertisements::Selectors::Patterns::EventHistory(std::move(name), Title::Spaced) {}
};

}  // namespace Vantorin::BusinessLogic
