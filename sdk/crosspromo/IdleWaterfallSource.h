#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "sdk/crosspromo/CrossPromoContracts.h"

#include <memory>
#include <optional>
#include <string>

// A queue source that asks for nothing and answers nothing, for tests that hand the controllers their
// entries themselves. A type is registered once, so every test names it as IdleWaterfallSource::TypeName
// after RegisterType.
namespace Vantorin::CrossPromo::Testing {

class IdleWaterfallSource : public IWaterfallsSource {
public:
    static constexpr const char* TypeName = "Tests.CrossPromo.IdleWaterfallSource";
    // Later calls do nothing.
    static void RegisterType() {
        ::Engine::TypeRegistry::Instance().RegisterAssembly(TypeName, [](::Engine::TypeRegistry::Unit& unit) {
            unit.Class<IdleWaterfallSource>(TypeName).Implements<IWaterfallsSource>();
        });
    }

    bool IsInitialized() const override { return false; }
    void Initialize(ControllerLookup) override {}
    void PrepareQueueByName(const std::string&, bool) override {}
    void Deinitialize() override {}
    ::Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(std::string, AdUnit,
                                                                               std::uint16_t) override {
        return ::Engine::Tasks::FromResult(std::shared_ptr<IAdSignature>());
    }
    ::Engine::Task<std::shared_ptr<SelectorData>> GetPatternSelectorDataAsync(AdUnit, std::string,
                                                                              ::Engine::CancellationToken,
                                                                              std::optional<double>) override {
        return ::Engine::Tasks::FromResult(std::shared_ptr<SelectorData>());
    }
};

}  // namespace Vantorin::CrossPromo::Testing
