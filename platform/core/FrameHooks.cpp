#include "platform/core/FrameHooks.h"

#include "platform/core/Debug.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace Engine {
namespace {
struct Hook {
    FrameHooks::Id id;
    FramePhase phase;
    int order;
    std::shared_ptr<std::function<void()>> fn;  // shared so a run can hold it without copying the callable
};
std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}
FrameHooks::Id nextId = 1;
}  // namespace

FrameHooks::Id FrameHooks::Add(FramePhase phase, std::function<void()> hook, int order) {
    auto& hooks = Hooks();
    Hook h{nextId++, phase, order, std::make_shared<std::function<void()>>(std::move(hook))};
    auto at =
        std::upper_bound(hooks.begin(), hooks.end(), h, [](const Hook& a, const Hook& b) { return a.order < b.order; });
    hooks.insert(at, std::move(h));
    return hooks.empty() ? 0 : nextId - 1;
}

void FrameHooks::Remove(Id id) {
    auto& hooks = Hooks();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; }), hooks.end());
}

void FrameHooks::Run(FramePhase phase) {
    // Snapshot ids so hooks added or removed during the run behave predictably. One reusable buffer
    // per nesting level keeps the steady state free of allocations.
    static std::vector<std::vector<Id>> buffers;
    static std::size_t depth = 0;
    if (buffers.size() <= depth) buffers.resize(depth + 1);
    std::vector<Id> ids = std::move(buffers[depth]);
    ids.clear();
    for (auto& h : Hooks())
        if (h.phase == phase) ids.push_back(h.id);
    ++depth;
    for (Id id : ids) {
        auto& hooks = Hooks();
        auto it = std::find_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; });
        if (it == hooks.end()) continue;
        auto fn = it->fn;  // held: the hook may remove itself
        try {
            (*fn)();
        } catch (const std::exception& e) {
            Debug::LogException(e);  // one failing system must not stop the others' frame
        }
    }
    --depth;
    buffers[depth] = std::move(ids);
}

}  // namespace Engine
