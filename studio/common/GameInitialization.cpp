/*
 * Keeps two separate lists of start-up objects, one per interface, and runs each as an ordered
 * pass. Registration goes through Add, which rejects bad items with a logged error; a pass takes a
 * pruned, sorted snapshot from Ordered and calls each item in it. The lists are not emptied by a
 * pass, so running one again calls every surviving object again.
 */
#include "studio/common/GameInitialization.h"

#include "platform/core/Debug.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/TaskCombinators.h"
#include "platform/runtime/Format.h"

#include <algorithm>
#include <vector>

namespace VorlGames::VorlMisc::Initialization {
namespace {

// Each interface type gets its own static list, built on first use, so registering does not depend
// on static initialisation order.
template <class I>
std::vector<Engine::Ref<I>>& Registry() {
    static std::vector<Engine::Ref<I>> registry;
    return registry;
}

// Duplicates are not filtered: an object added twice is called twice per pass.
template <class I>
void Add(I* item) {
    if (!item) {
        Engine::Debug::LogError("GameInitialization: refused to register a null initializable");
        return;
    }
    Engine::Ref<I> handle(item);
    if (!handle) {
        Engine::Debug::LogError("GameInitialization: only live scene components can be registered");
        return;
    }
    Registry<I>().push_back(std::move(handle));
}

// Drops destroyed objects, then the live ones by ascending order (stable).
template <class I>
std::vector<I*> Ordered() {
    // Taken by reference so that the pruning below lasts beyond this call.
    auto& registry = Registry<I>();
    std::erase_if(registry, [](const Engine::Ref<I>& r) { return !r; });
    std::vector<I*> ordered;
    ordered.reserve(registry.size());
    for (const auto& r : registry) ordered.push_back(r.get());
    // Registered as A(5), B(0), C(5), the result is B, A, C.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const I* a, const I* b) { return a->InitializeOrder() < b->InitializeOrder(); });
    return ordered;
}

}  // namespace

void GameInitialization::RegisterInitializables(std::span<IInitializable* const> initializables) {
    for (auto* item : initializables) Add(item);
}
void GameInitialization::RegisterInitializable(IInitializable* initializable) { Add(initializable); }
void GameInitialization::RegisterAsyncInitializables(std::span<IInitializableAsync* const> initializables) {
    for (auto* item : initializables) Add(item);
}
void GameInitialization::RegisterAsyncInitializable(IInitializableAsync* initializable) { Add(initializable); }

void GameInitialization::InitializeSync() {
    // This is a snapshot, so an object registered by an Initialize during the pass waits for the
    // next one.
    auto ordered = Ordered<IInitializable>();
    // A manager may destroy another in its Initialize: re-check each handle before calling it.
    std::vector<Engine::Ref<IInitializable>> handles(ordered.begin(), ordered.end());
    for (auto& handle : handles)
        if (IInitializable* item = handle.get()) item->Initialize();
    // Counts the objects alive when the pass began, including one destroyed before its turn.
    Engine::Debug::Log(Engine::Format("Initialized {0} initializable objects!", static_cast<int>(ordered.size())));
}

Engine::Task<> GameInitialization::InitializeAsync() {
    auto ordered = Ordered<IInitializableAsync>();
    std::vector<Engine::Task<>> tasks;
    tasks.reserve(ordered.size());
    // Every Init is called before the first await, so ordering governs when they are called, not
    // when they finish.
    for (auto* item : ordered) tasks.push_back(item->Init());
    if (!tasks.empty()) co_await Engine::Tasks::WhenAll(tasks);
    Engine::Debug::Log(
        Engine::Format("Initialized {0} async initializable objects!", static_cast<int>(ordered.size())));
}

// Counts without pruning: with three registered and one destroyed it returns 2, while the list
// still holds 3 entries.
int GameInitialization::InitializableCount() {
    auto& registry = Registry<IInitializable>();
    return static_cast<int>(std::count_if(registry.begin(), registry.end(), [](const auto& r) { return bool(r); }));
}

int GameInitialization::AsyncInitializableCount() {
    auto& registry = Registry<IInitializableAsync>();
    return static_cast<int>(std::count_if(registry.begin(), registry.end(), [](const auto& r) { return bool(r); }));
}

}  // namespace VorlGames::VorlMisc::Initialization
