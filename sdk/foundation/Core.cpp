/*
 * Keeps the service list and the running configuration in one process-wide object behind one
 * mutex. The getters return copies made under the lock, so a lookup casts and compares without
 * holding it.
 */
#include "sdk/foundation/Core.h"

#include <mutex>

namespace Vantorin {
namespace {

struct ServiceList {
    std::mutex mutex;
    std::vector<std::shared_ptr<ICoreService>> services;
    std::shared_ptr<Vantorin::Config> config;
};

// Built on first use, so it is ready even for a call made during another file's static
// initialisation.
ServiceList& List() {
    static ServiceList list;
    return list;
}

}  // namespace

void Core::SetServices(std::vector<std::shared_ptr<ICoreService>> services) {
    auto& list = List();
    std::lock_guard lock(list.mutex);
    list.services = std::move(services);
}

void Core::ClearServices() { SetServices({}); }

std::vector<std::shared_ptr<ICoreService>> Core::Services() {
    auto& list = List();
    std::lock_guard lock(list.mutex);
    return list.services;
}

std::shared_ptr<Config> Core::Config() {
    auto& list = List();
    std::lock_guard lock(list.mutex);
    return list.config;
}

void Core::SetConfig(std::shared_ptr<Vantorin::Config> config) {
    auto& list = List();
    std::lock_guard lock(list.mutex);
    list.config = std::move(config);
}

}  // namespace Vantorin
