#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/foundation/CoreService.h"

#include <memory>
#include <optional>
#include <string>

namespace Vantorin::CrossPromo {

// The cross-promotion core service, found through Core under its own class. This holds the
// configuration, the queue source, the cached advertising id and the selector-data lookup; the unit
// controllers, targets and queue preparation join it as they are built. Main thread only.
class CrossPromoService : public CoreService {
public:
    static constexpr const char* ZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

    CrossPromoService();

    // The queue source; set at start from the configuration, or by whoever drives the service.
    std::shared_ptr<IWaterfallsSource> WaterfallsSource;
    // The zero id until a valid advertising id is known.
    std::string CachedAdvertisingId = ZeroAdvertisingId;

    // The unit's settings; none while the service holds no configuration. ArgumentOutOfRangeException
    // for a value outside the enumeration.
    std::shared_ptr<AdUnitConfiguration> GetAdUnitConfiguration(AdUnit adUnit) const;

    // The selector parameters delivered with the unit's default queue, or with the named queue; none
    // without a source or when the source has none. Errors of the source, cancellation included, end
    // the task with that error.
    ::Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(AdUnit adUnit, ::Engine::CancellationToken cancellationToken,
                                                                              std::optional<double> timeoutSeconds = std::nullopt);
    ::Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(AdUnit adUnit, std::string queueName,
                                                                              ::Engine::CancellationToken cancellationToken,
                                                                              std::optional<double> timeoutSeconds = std::nullopt);

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    // Holds the source, not the service, across the wait.
    static ::Engine::Task<std::shared_ptr<SelectorData>> AwaitSelectorData(std::shared_ptr<IWaterfallsSource> source, AdUnit adUnit,
                                                                           std::string queueName, ::Engine::CancellationToken token,
                                                                           std::optional<double> timeoutSeconds);

    std::shared_ptr<CrossPromoConfigNode> configNode;
};

}  // namespace Vantorin::CrossPromo
