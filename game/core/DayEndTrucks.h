#pragma once

#include "platform/core/Task.h"

#include <functional>

namespace Tollmere {

// A base's scene of trucks driving out at night or in the next morning.
class ITrucksMoveSequence {
public:
    virtual ~ITrucksMoveSequence() = default;
    virtual void SetEnableSequence(bool enabled) = 0;
    virtual void PrepareTrucks(int trucksCount) = 0;
    // Ends when the scene is over.
    virtual Engine::Task<> Play() = 0;
};

// What the end of the day needs of the delivery trucks: the counts before the day change, their own
// day change and the two scenes at the base. The truck side registers its provider in `Current`;
// without one the day ends with no truck and no scene.
class IDayEndTrucks {
public:
    virtual ~IDayEndTrucks() = default;
    virtual int TruckLeaveTodayCount() = 0;
    virtual int TruckEnterNextDayCount() = 0;
    virtual void OnDayChange() = 0;
    virtual ITrucksMoveSequence* PlayerBaseLeaveTruckSequence() = 0;
    virtual ITrucksMoveSequence* PlayerBaseEnterTruckSequence() = 0;

    // Looked up at each use, so a provider that goes away simply reads as none.
    static inline std::function<IDayEndTrucks*()> Current;
    static IDayEndTrucks* Find() { return Current ? Current() : nullptr; }
};

}  // namespace Tollmere
