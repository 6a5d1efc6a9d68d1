#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/SmartProperty.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vantorin {

// Raised by forms of an operation that are kept only so that old callers fail clearly.
class NotSupportedException : public std::logic_error {
public:
    explicit NotSupportedException(const std::string& message = "Specified method is not supported.")
        : std::logic_error(message) {}
};

// A map from text keys (compared ordinally) that enumerates in the order entries were added. Small
// maps, most of a document's, are searched in place; larger ones get a hash index.
template <class V>
class InsertionOrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

    const V* Find(std::string_view key) const {
        const std::size_t at = IndexOf(key);
        return at == npos ? nullptr : &entries[at].second;
    }
    bool Contains(std::string_view key) const { return IndexOf(key) != npos; }
    // False when the key is already present.
    bool Add(std::string key, V value) {
        if (Contains(key)) return false;
        // Most maps of a document hold a few entries: one allocation instead of growing 1, 2, 4.
        if (entries.capacity() == 0) entries.reserve(4);
        if (!index.empty() || entries.size() >= IndexedFrom) {
            if (index.empty()) Reindex();
            index.emplace(key, entries.size());
        }
        entries.emplace_back(std::move(key), std::move(value));
        return true;
    }
    bool Remove(std::string_view key) {
        const std::size_t at = IndexOf(key);
        if (at == npos) return false;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
        index.clear();
        if (entries.size() >= IndexedFrom) Reindex();
        return true;
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t IndexedFrom = 12;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::size_t IndexOf(std::string_view key) const {
        if (index.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == key) return i;
            return npos;
        }
        const auto found = index.find(key);
        return found == index.end() ? npos : found->second;
    }
    void Reindex() {
        index.clear();
        for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].first, i);
    }

    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index;
};

using StringProperty = SmartProperty<std::string>;

// A tree of named text values (properties) and named child trees, the form in which the SDK holds
// JSON documents and its configuration. Keys with "/" address nested trees in the lookups.
class PropertyTree {
public:
    using PropertyMap = InsertionOrderedMap<std::shared_ptr<StringProperty>>;
    using TreeMap = InsertionOrderedMap<std::shared_ptr<PropertyTree>>;

    static constexpr const char* ConfigTreeSeparatorChar = "/";

    PropertyTree();
    virtual ~PropertyTree();
    PropertyTree(const PropertyTree&) = delete;
    PropertyTree& operator=(const PropertyTree&) = delete;

    // The dictionaries themselves; a tree given new ones shares them with whoever else holds them.
    const std::shared_ptr<PropertyMap>& Properties() const { return properties; }
    const std::shared_ptr<TreeMap>& PropertyTrees() const { return propertyTrees; }
    void SetProperties(std::shared_ptr<PropertyMap> value) { properties = std::move(value); }
    void SetPropertyTrees(std::shared_ptr<TreeMap> value) { propertyTrees = std::move(value); }

    // Stands for a JSON array: keys are the indices "0", "1", ...
    bool HasSequentialLayout() const { return hasSequentialLayout; }
    void SetHasSequentialLayout(bool value) { hasSequentialLayout = value; }

    OnDemandEvent<> ObjectChanged;

    bool ContainsKey(std::string_view key) const;
    bool ContainsPropertyKey(std::string_view key) const;
    bool ContainsPropertyTreeKey(std::string_view key) const;
    std::shared_ptr<PropertyTree> GetPropertyTree(std::string_view key) const;
    std::shared_ptr<StringProperty> GetProperty(std::string_view key) const;
    // Get or create: missing trees along the path and the property itself are added.
    std::shared_ptr<StringProperty> GetProperty(std::string_view key, const std::string& defaultValue);
    // Under exactly the key given; null (after the exception routine) when the key is taken.
    std::shared_ptr<StringProperty> AddProperty(const std::string& key, const std::string& value);
    std::shared_ptr<StringProperty> AddProperty(const std::string& key, std::shared_ptr<StringProperty> cell);
    std::shared_ptr<StringProperty> AddOrUpdateProperty(const std::string& key, const std::string& value);
    bool RemoveProperty(std::string_view key);
    void AddPropertyTree(const std::string& key, std::shared_ptr<PropertyTree> tree);
    bool RemovePropertyTree(std::string_view key);

    // Merges the patch in: the patch wins, keys it lacks stay; cell notifications follow the merge.
    virtual void Update(const PropertyTree& patch);
    virtual void OnObjectChanged();

    // The older container forms; each raises NotSupportedException.
    [[noreturn]] void Containers() const;
    [[noreturn]] void ContainsContainerKey(std::string_view key) const;
    [[noreturn]] void AddContainer(const std::string& key) const;
    [[noreturn]] void RemoveContainer(std::string_view key) const;
    [[noreturn]] void GetContainer(std::string_view key) const;

protected:
    void RaiseObjectChanged();
    bool disableEvents = false;

private:
    std::shared_ptr<PropertyMap> properties;
    std::shared_ptr<TreeMap> propertyTrees;
    bool hasSequentialLayout = false;
};

}  // namespace Vantorin
