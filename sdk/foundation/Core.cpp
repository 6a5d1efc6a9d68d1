#include "sdk/foundation/Core.h"

#include <mutex>

namespace Vantorin {
namespace {

struct ServiceList {
    std::mutex mutex;
    std::vector<std::shared_ptr<ICoreService>> services;
};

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

}  // namespace Vantorin
