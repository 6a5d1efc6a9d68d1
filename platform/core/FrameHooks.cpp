#include "platform/core/FrameHooks.h"

#include <algorithm>
#include <vector>

namespace Engine {
namespace {
struct Hook {
    FrameHooks::Id id;
    FramePhase phase;
    int order;
    std::function<void()> fn;
};
std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}
FrameHooks::Id nextId = 1;
}  // namespace

FrameHooks::Id FrameHooks::Add(FramePhase phase, std::function<void()> hook, int order) {
    auto& hooks = Hooks();
    Hook h{nextId++, phase, order, std::move(hook)};
    auto at = std::upper_bound(hooks.begin(), hooks.end(), h, [](const Hook& a, const Hook& b) { return a.order < b.order; });
    hooks.insert(at, std::move(h));
    return hooks.empty() ? 0 : nextId - 1;
}

void FrameHooks::Remove(Id id) {
    auto& hooks = Hooks();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; }), hooks.end());
}

void FrameHooks::Run(FramePhase phase) {
    // Snapshot ids so hooks added or removed during the run behave predictably.
    std::vector<Id> ids;
    for (auto& h : Hooks())
        if (h.phase == phase) ids.push_back(h.id);
    for (Id id : ids) {
        auto& hooks = Hooks();
        auto it = std::find_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; });
        if (it == hooks.end()) continue;
        auto fn = it->fn;  // copy: the hook may remove itself
        fn();
    }
}

}  // namespace Engine
