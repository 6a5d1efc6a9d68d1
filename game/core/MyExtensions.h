#pragma once

#include "platform/core/Bounds.h"
#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Random.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tollmere {

// An integer range given as (min, max); the helpers below treat both ends as included.
struct IntRange {
    int min = 0;
    int max = 0;
};

// A lazily shuffled view: every enumeration draws new keys, so two passes give independent orders.
template <class T>
class RandomizedSequence {
public:
    explicit RandomizedSequence(std::vector<T> items)
        : items_(std::make_shared<const std::vector<T>>(std::move(items))) {}

    class iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(std::shared_ptr<const std::vector<T>> order, std::size_t index)
            : order_(std::move(order)), index_(index) {}
        const T& operator*() const { return (*order_)[index_]; }
        const T* operator->() const { return &(*order_)[index_]; }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        iterator operator++(int) {
            iterator copy = *this;
            ++index_;
            return copy;
        }
        bool operator==(std::default_sentinel_t) const { return !order_ || index_ >= order_->size(); }

    private:
        std::shared_ptr<const std::vector<T>> order_;
        std::size_t index_ = 0;
    };

    iterator begin() const { return iterator(Draw(), 0); }
    std::default_sentinel_t end() const { return {}; }
    // One enumeration, materialised.
    std::vector<T> ToList() const { return *Draw(); }

private:
    std::shared_ptr<const std::vector<T>> Draw() const;
    std::shared_ptr<const std::vector<T>> items_;
};

// General helpers of the game: random picks, layer masks, hierarchy searches, small maths.
struct MyExtensions {
    // Both ends included.
    static int RandomValue(IntRange range) { return Engine::Random::Range(range.min, range.max + 1); }
    // x is the minimum, y the maximum; both ends included.
    static float RandomValue(const Engine::Vector2& range) { return Engine::Random::Range(range.x, range.y); }

    // The element with the smallest fresh random key in [0, 1] (ties keep the earlier one); the
    // value type's default when the sequence is empty.
    template <class Range>
    static auto PickUpRandom(const Range& sequence) {
        using T = std::remove_cvref_t<decltype(*std::begin(sequence))>;
        T best{};
        bool any = false;
        float bestKey = 0;
        for (const auto& item : sequence) {
            const float key = Engine::Random::value();
            if (!any || key < bestKey) {
                best = item;
                bestKey = key;
                any = true;
            }
        }
        return best;
    }

    template <class Range>
    static auto Randomized(const Range& sequence) {
        using T = std::remove_cvref_t<decltype(*std::begin(sequence))>;
        return RandomizedSequence<T>(std::vector<T>(std::begin(sequence), std::end(sequence)));
    }

    template <class Range, class Predicate>
    static bool Exists(const Range& items, Predicate predicate) {
        for (const auto& item : items)
            if (predicate(item)) return true;
        return false;
    }

    // Calls action(element, index) in order.
    template <class Range, class Action>
    static void ForEach(const Range& sequence, Action action) {
        int index = 0;
        for (const auto& item : sequence) action(item, index++);
    }

    // Each component rounded to `precision` places in decimal arithmetic, halves to even.
    static Engine::Vector3 RoundToPlaces(const Engine::Vector3& value, int precision);
    static float RoundToPlaces(float value, int precision);

    static bool ContainsLayer(int mask, int layerAsBits) { return (mask & layerAsBits) != 0; }
    // The object first, then each child in order, recursively.
    static void SetLayerRecursive(Engine::SceneObject& object, int layer);

    static bool StringHasValue(std::string_view text) { return !text.empty(); }
    static bool StringHasValue(const char* text) { return text != nullptr && *text != '\0'; }
    static Engine::Vector3 AlignWithHeight(const Engine::Vector3& position, const Engine::Vector3& toAlign) {
        return {position.x, toAlign.y, position.z};
    }
    static Engine::Vector3 AlignWithHeight(const Engine::Transform& position, const Engine::Vector3& toAlign) {
        return AlignWithHeight(position.position(), toAlign);
    }
    static Engine::Vector3 AlignWithHeight(const Engine::Vector3& position, const Engine::Transform& toAlign) {
        return AlignWithHeight(position, toAlign.position());
    }
    static Engine::Vector3 AlignWithHeight(const Engine::Transform& position, const Engine::Transform& toAlign) {
        return AlignWithHeight(position.position(), toAlign.position());
    }
    static float FlatDistance(const Engine::Vector3& a, const Engine::Vector3& b) {
        const float dx = a.x - b.x, dz = a.z - b.z;
        return std::sqrt(dx * dx + dz * dz);
    }
    // The colour with its alpha clamped into [min, max].
    static Engine::Color ClampAlpha(Engine::Color color, float value, float min, float max) {
        color.a = value < min ? min : (value > max ? max : value);
        return color;
    }

    // First component of the first of the types (in order) found in the object or its children.
    template <class... Types>
    static Engine::Component* GetAnyComponentInChildren(const Engine::SceneObject& object) {
        Engine::Component* found = nullptr;
        ((found = found ? found : static_cast<Engine::Component*>(object.GetComponentInChildren<Types>())), ...);
        return found;
    }

    // The object and its parents; then, level by level upwards, the subtrees of the siblings.
    template <class T>
    static T* GetComponentInParentChildren(const Engine::SceneObject& object) {
        if (T* found = object.GetComponentInParent<T>()) return found;
        const Engine::Transform* current = &object.transform();
        while (const Engine::Transform* parent = current->parent()) {
            for (int i = 0; i < parent->childCount(); ++i) {
                const Engine::Transform* child = parent->GetChild(i);
                if (child == current) continue;
                if (T* found = child->sceneObject().GetComponentInChildren<T>()) return found;
            }
            current = parent;
        }
        return nullptr;
    }

    static std::vector<Engine::Transform*> GetChildren(const Engine::Transform& transform);
    // Each child's descendants come before the child itself.
    static std::vector<Engine::Transform*> GetAllChildren(const Engine::Transform& transform);

    static int ToMask(int layer) { return static_cast<int>(1u << (((layer % 32) + 32) % 32)); }
    static int ToLayerMask(int mask) { return mask; }
    static bool OnlyLayer(int mask, int bits) { return bits == mask; }
    static bool NoLayer(int mask, int bits) { return (bits & mask) == 0; }
    static bool AmongOtherLayers(int mask, int bits) { return (bits & mask) != 0 && bits != mask; }
    static bool OtherLayersThan(int mask, int bits) { return bits != mask; }

    // Components of type T on the object and its active children whose object carries the tag.
    template <class T>
    static std::vector<T*> FindChildrenComponentWithTag(const Engine::SceneObject& object, std::string_view tag) {
        std::vector<T*> result;
        for (T* component : object.GetComponentsInChildren<T>())
            if (component->CompareTag(tag)) result.push_back(component);
        return result;
    }

    // Components implementing T on the object plus its children, or else plus its parents.
    template <class T>
    static std::vector<T*> GetComponentsImplementing(const Engine::SceneObject& object, bool inChildrenAlso,
                                                     bool inParent) {
        if (inChildrenAlso) return object.GetComponentsInChildren<T>();
        if (inParent) return object.GetComponentsInParent<T>();
        return object.GetComponents<T>();
    }
    template <class T>
    static T* GetComponentImplementing(const Engine::SceneObject& object, bool inChildrenAlso) {
        auto all = GetComponentsImplementing<T>(object, inChildrenAlso, false);
        return all.empty() ? nullptr : all.front();
    }

    template <class Container>
    static bool InBounds(const Container* container, int index) {
        return container != nullptr && index >= 0 && static_cast<std::size_t>(index) < std::size(*container);
    }
    template <class Container>
    static bool InBounds(const Container& container, int index) {
        return InBounds(&container, index);
    }

    // Wraps both ways: -1 is the last element. The list must not be empty.
    template <class Container>
    static auto& IndexAtLooped(Container& list, int index) {
        const int count = static_cast<int>(std::size(list));
        const int wrapped = index - static_cast<int>(std::floor(static_cast<double>(index) / count)) * count;
        return list[static_cast<std::size_t>(wrapped)];
    }

    template <class T>
    static T Identity(T x) {
        return x;
    }
    template <class A, class B>
    static std::pair<A, B> TupleIdentity(A x, B y) {
        return {std::move(x), std::move(y)};
    }

    // "0." followed by `digitsFormat`, invariant culture.
    static std::string ToMyFormat(float value, std::string_view digitsFormat);

    // The box's twelve edges as the engine's debug lines, lasting `howLong` seconds: the bottom face, then
    // the top face (blue, red, yellow, magenta round from the minimum corner), then the vertical edges
    // (white, grey, green, cyan, in the same order of corners).
    static void DrawDebug(const Engine::Bounds& bounds, float howLong);
    // The same twelve edges, all yellow, for the frame they are drawn in.
    static void DrawGizmos(const Engine::Bounds& bounds);
};

template <class T>
std::shared_ptr<const std::vector<T>> RandomizedSequence<T>::Draw() const {
    std::vector<std::pair<float, std::size_t>> keys;
    keys.reserve(items_->size());
    for (std::size_t i = 0; i < items_->size(); ++i) keys.emplace_back(Engine::Random::value(), i);
    // Stable by key, as ordering by a key does.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto order = std::make_shared<std::vector<T>>();
    order->reserve(keys.size());
    for (const auto& key : keys) order->push_back((*items_)[key.second]);
    return order;
}

}  // namespace Tollmere
