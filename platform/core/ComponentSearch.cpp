/*
 * Finds matching components by walking the active hierarchy from its roots, with two layers of
 * memory. An unchanged hierarchy version returns the last result, and an unchanged component stamp
 * spares the casts for one object.
 */
#include "platform/core/ComponentSearch.h"

#include "platform/core/ObjectRuntime.h"
#include "platform/core/Transform.h"

namespace Engine {

const CachedComponentSearch::Entry& CachedComponentSearch::EntryOf(const SceneObject& go) {
    auto it = byObject_.find(&go);
    if (it != byObject_.end() && it->second.stamp == go.componentStamp()) return it->second;
    // With 100 objects visited by the last walk, the map is emptied when a new object arrives and
    // it already holds 456 entries.
    if (it == byObject_.end()) {
        // The entries of objects long gone are dropped all at once rather than tracked.
        if (byObject_.size() >= 2 * visited_ + 256) byObject_.clear();
        it = byObject_.emplace(&go, Entry{}).first;
    }
    Entry& entry = it->second;
    entry.stamp = go.componentStamp();
    entry.found.clear();
    for (int i = 0, n = go.componentCount(); i < n; ++i)
        if (void* p = cast_(go.GetComponentAt(i))) entry.found.push_back(p);
    return entry;
}

void CachedComponentSearch::FindAll(std::vector<void*>& out) {
    const std::uint64_t version = detail::Runtime::Get().HierarchyVersion();
    if (version != version_) {
        last_.clear();
        Walk(last_);
        // Stored after the walk, so a walk that throws is done again next time.
        version_ = version;
    }
    // Appends, leaving what the caller already had in place.
    out.insert(out.end(), last_.begin(), last_.end());
}

void CachedComponentSearch::Walk(std::vector<void*>& out) {
    std::size_t visited = 0;
    // Children of an inactive object are inactive too, so its subtree is skipped whole.
    auto visit = [&](auto& self, Transform& t) -> void {
        SceneObject& go = t.sceneObject();
        if (!go.activeInHierarchy()) return;
        ++visited;
        // An object being destroyed adds nothing itself, but its children are still visited.
        if (!go.IsBeingDestroyed()) {
            const Entry& entry = EntryOf(go);
            // Copied before moving on, because EntryOf for a later object may clear the map and
            // leave this reference dangling.
            out.insert(out.end(), entry.found.begin(), entry.found.end());
        }
        for (Transform* c : t.children()) self(self, *c);
    };
    detail::Runtime::Get().ForEachRoot([&](Transform& root) { visit(visit, root); });
    visited_ = visited;
}

}  // namespace Engine
