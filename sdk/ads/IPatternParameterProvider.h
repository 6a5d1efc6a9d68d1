/*
 * A pure interface between pattern selection and the source of its settings: values are read
 * through const getters, ParametersChanged lets a reader hear of new ones, and EnsureConfigLoaded
 * can be awaited with a token. It also carries one piece of changeable state, the current player,
 * beside the default one.
 */
#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "sdk/ads/MissedImpressionReport.h"
#include "sdk/ads/PatternEntryPlayer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vantorin::Advertisements::Selectors::Patterns {

// The pattern selector's parameters for one ad unit. Main thread.
class IPatternParameterProvider {
public:
    using Player = std::shared_ptr<IPatternPlayer<PatternEntry>>;

    virtual ~IPatternParameterProvider() = default;
    virtual ::Engine::Event<>& ParametersChanged() = 0;
    virtual bool EcpmOn() const = 0;
    virtual std::string DefaultPatternString() const = 0;
    virtual double EcpmThreshold() const = 0;
    virtual std::string AdUnit() const = 0;
    virtual bool PersistData() const = 0;
    virtual bool UseOpenRtbInNoFill() const = 0;
    virtual float OpenRtbBidFloor() const = 0;
    virtual Player DefaultPatternPlayer() const = 0;
    // Players are shared pointers, so a caller holding the returned one keeps it alive even after
    // SetCurrentPlayer puts another in its place.
    virtual Player CurrentPlayer() const = 0;
    virtual void SetCurrentPlayer(Player player) = 0;
    virtual std::int32_t TimeoutMs() const = 0;
    virtual void OnSuccessfulImpression() = 0;
    virtual ::Engine::Task<> EnsureConfigLoaded(::Engine::CancellationToken token) = 0;
    virtual void ReportSelectedProvider(const MissedImpressionReport& report) = 0;
};

}  // namespace Vantorin::Advertisements::Selectors::Patterns
