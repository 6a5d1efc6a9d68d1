#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Engine {

class SceneObject;

// For a search run every frame (a renderer's, a raycaster's): what Object::FindAllComponents gives
// for the objects active in the hierarchy, in the same order. While the hierarchy's version has not
// moved since the last search (no parent, order, activity or component changed, nothing went), the
// last answer is given again without a walk. Otherwise each object's matches are remembered against
// its component stamp, so a walk casts only the components of objects that gained or lost one, and
// inactive objects are passed over with everything below them. The search holds no object: an
// entry of an object gone is never read again (a new object never has an old stamp) and is dropped
// when the cache outgrows the scene; the last answer is dropped with the version that saw it.
// Main thread only.
class CachedComponentSearch {
public:
    // Turns a component into the wanted pointer, or nullptr when it is not one.
    using Cast = void* (*)(Component*);
    explicit CachedComponentSearch(Cast cast) : cast_(cast) {}

    void FindAll(std::vector<void*>& out);

private:
    struct Entry {
        std::uint64_t stamp = 0;
        std::vector<void*> found;
    };
    const Entry& EntryOf(const SceneObject& go);
    void Walk(std::vector<void*>& out);

    Cast cast_;
    std::unordered_map<const SceneObject*, Entry> byObject_;
    std::size_t visited_ = 0;
    std::uint64_t version_ = 0;  // of the hierarchy that `last_` was found in; 0 for none
    std::vector<void*> last_;
};

template <class T>
class ComponentSearch {
public:
    std::vector<T*> FindAll() {
        found_.clear();
        search_.FindAll(found_);
        std::vector<T*> result;
        result.reserve(found_.size());
        for (void* p : found_) result.push_back(static_cast<T*>(p));
        return result;
    }

private:
    static void* CastTo(Component* c) { return dynamic_cast<T*>(c); }

    CachedComponentSearch search_{&CastTo};
    std::vector<void*> found_;
};

}  // namespace Engine
