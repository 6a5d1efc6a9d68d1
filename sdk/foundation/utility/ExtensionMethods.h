#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/runtime/Format.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <ranges>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Vantorin {

class CyclicDependencyException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Draws a whole number from [minInclusive, maxExclusive).
using RandomRange = std::function<int(int minInclusive, int maxExclusive)>;

namespace Detail {

template <class T>
concept Hashable = requires(const T& value) {
    { std::hash<T>{}(value) } -> std::convertible_to<std::size_t>;
};

// The set of items met so far, by the items' own equality.
template <class T>
class SeenSet {
public:
    bool Contains(const T& item) const {
        if constexpr (Hashable<T>)
            return items_.count(item) > 0;
        else
            return std::find(items_.begin(), items_.end(), item) != items_.end();
    }
    void Add(const T& item) {
        if constexpr (Hashable<T>)
            items_.insert(item);
        else
            items_.push_back(item);
    }

private:
    std::conditional_t<Hashable<T>, std::unordered_set<T>, std::vector<T>> items_;
};

template <class T>
std::string ToText(const T& item) {
    if constexpr (requires { std::string(item.ToString()); })
        return std::string(item.ToString());
    else if constexpr (requires { std::string(item->ToString()); })
        return item ? std::string(item->ToString()) : std::string();
    else if constexpr (std::is_convertible_v<const T&, std::string_view>)
        return std::string(std::string_view(item));
    else if constexpr (std::is_arithmetic_v<T>)
        return ::Engine::FormatArg(item).ToString(
            {}, ::Engine::CultureInfo::CurrentCulture());  // 1.5 -> "1.5", true -> "True"
    else if constexpr (requires(std::ostream & out) { out << item; }) {
        std::ostringstream out;
        out << item;
        return out.str();
    } else
        return typeid(T).name();
}

template <class List>
void CheckIndex(const List& list, std::size_t index) {
    if (index >= std::size(list)) throw std::out_of_range("Index was out of range.");
}

}  // namespace Detail

// Generic operations on sequences, lists and arrays.
class ExtensionMethods {
public:
    // The engine's random source, used when no generator is given.
    static int DefaultRandomRange(int minInclusive, int maxExclusive);

    template <class T>
    static auto Yield(T item) {
        return std::views::single(std::move(item));
    }

    template <std::ranges::random_access_range List>
    static auto PickRandom(const List& list, const RandomRange& randomizer) {
        using T = std::ranges::range_value_t<List>;
        const auto count = std::ranges::size(list);
        if (count == 0) return T{};
        return T(list[static_cast<std::size_t>(randomizer(0, static_cast<int>(count)))]);
    }
    template <std::ranges::random_access_range List>
    static auto PickRandom(const List& list) {
        return PickRandom(list, RandomRange(&DefaultRandomRange));
    }

    // Each element whose key was not met before, in source order.
    template <std::ranges::input_range Source, class KeySelector>
    static auto DistinctBy(const Source& source, KeySelector keySelector) {
        using T = std::ranges::range_value_t<Source>;
        using Key = std::decay_t<std::invoke_result_t<KeySelector&, const T&>>;
        std::vector<T> result;
        Detail::SeenSet<Key> seen;
        for (const auto& item : source) {
            auto key = std::invoke(keySelector, item);
            if (seen.Contains(key)) continue;
            seen.Add(key);
            result.push_back(item);
        }
        return result;
    }

    template <std::ranges::random_access_range List>
    static decltype(auto) Last(List& list) {
        if (std::ranges::size(list) == 0) throw std::out_of_range("Index was out of range.");
        return list[std::ranges::size(list) - 1];
    }

    template <std::ranges::random_access_range List>
    static void Swap(List& list, std::size_t indexA, std::size_t indexB) {
        Detail::CheckIndex(list, indexA);
        Detail::CheckIndex(list, indexB);
        using std::swap;
        swap(list[indexA], list[indexB]);
    }

    // Walks down from the end, swapping each position with a uniformly drawn one at or before it;
    // fewer than two elements draw nothing.
    template <std::ranges::random_access_range List>
    static void Shuffle(List& list, const RandomRange& random) {
        for (auto n = static_cast<int>(std::ranges::size(list)); n >= 2; --n) {
            const int j = random(0, n);
            Swap(list, static_cast<std::size_t>(j), static_cast<std::size_t>(n - 1));
        }
    }
    template <std::ranges::random_access_range List>
    static void Shuffle(List& list) {
        Shuffle(list, RandomRange(&DefaultRandomRange));
    }

    // For each child of the component's object, in child order: its T when it carries one, otherwise
    // the same search below it. The component's own object is not examined.
    template <class T>
    static std::vector<T*> GetFirstComponents(const ::Engine::Component& component) {
        std::vector<T*> found;
        CollectFirstComponents(component.transform(), found);
        return found;
    }

    // Each item after all of its dependencies; otherwise source order, then the order dependencies are
    // listed in. Dependencies outside source appear too. A cycle is an error when throwOnCycle is set,
    // and is otherwise cut at the item met a second time.
    template <std::ranges::input_range Source, class Dependencies>
    static auto TopologicalSort(const Source& source, Dependencies dependencies, bool throwOnCycle) {
        using T = std::ranges::range_value_t<Source>;
        std::vector<T> sorted;
        Detail::SeenSet<T> visited;
        Detail::SeenSet<T> done;
        std::function<void(const T&)> visit = [&](const T& item) {
            if (visited.Contains(item)) {
                if (throwOnCycle && !done.Contains(item))
                    throw CyclicDependencyException("Cyclic dependency found on item '" + Detail::ToText(item) + "'");
                return;
            }
            visited.Add(item);
            for (const auto& dependency : std::invoke(dependencies, item)) visit(dependency);
            sorted.push_back(item);
            done.Add(item);
        };
        for (const auto& item : source) visit(item);
        return sorted;
    }

private:
    template <class T>
    static void CollectFirstComponents(const ::Engine::Transform& parent, std::vector<T*>& found) {
        for (int i = 0; i < parent.childCount(); ++i) {
            const ::Engine::Transform* child = parent.GetChild(i);
            if (T* component = child->sceneObject().template GetComponent<T>())
                found.push_back(component);
            else
                CollectFirstComponents(*child, found);
        }
    }
};

}  // namespace Vantorin
