#pragma once

#include "sdk/foundation/CoreServiceContracts.h"

#include <memory>
#include <vector>

namespace Vantorin {

class Config;

// The SDK's service locator: the one way into the SDK's services. The start-up engine fills it with
// the started services in start-up order; until then every lookup answers none.
class Core {
public:
    // The first service, in start-up order, whose type is T or derives from or implements it; null
    // when none matches or the core holds no services yet.
    template <class T>
    static std::shared_ptr<T> GetService() {
        for (const auto& service : Services())
            if (auto match = std::dynamic_pointer_cast<T>(service)) return match;
        return nullptr;
    }
    template <class T>
    static std::shared_ptr<T> GetModule() {
        return GetService<T>();
    }

    // For the start-up engine: the started services, in start-up order (entries may be null for
    // services not created yet), or none at all before the first start and after deinitialisation.
    static void SetServices(std::vector<std::shared_ptr<ICoreService>> services);
    static void ClearServices();

    // The running configuration; the start-up code fills it (ConfigTools::LoadConfig makes it).
    static std::shared_ptr<Vantorin::Config> Config();
    static void SetConfig(std::shared_ptr<Vantorin::Config> config);

private:
    // A snapshot, so a lookup never sees the list change under it.
    static std::vector<std::shared_ptr<ICoreService>> Services();
};

}  // namespace Vantorin
