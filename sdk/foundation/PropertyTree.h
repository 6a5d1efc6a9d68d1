#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/DocumentArena.h"
#include "sdk/foundation/SmartProperty.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <memory_resource>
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
// maps, most of a document's, are searched in place; larger ones get a flat hash index of positions.
// Entries live in the memory resource given (a parsed document's arena, or the heap); a copy or a
// moved-to map lives on the heap, so no map outlives the arena its entries came from.
template <class V>
class InsertionOrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    InsertionOrderedMap() : InsertionOrderedMap(std::pmr::new_delete_resource()) {}
    explicit InsertionOrderedMap(std::pmr::memory_resource* memory) : entries(memory), index(memory) {}
    InsertionOrderedMap(const InsertionOrderedMap& other) : InsertionOrderedMap() { *this = other; }
    InsertionOrderedMap(InsertionOrderedMap&& other) : InsertionOrderedMap() { *this = std::move(other); }
    InsertionOrderedMap& operator=(const InsertionOrderedMap& other) {
        if (this == &other) return *this;
        entries.assign(other.entries.begin(), other.entries.end());
        index.assign(other.index.begin(), other.index.end());
        return *this;
    }
    // Moves the entries one by one when the two maps live in different resources.
    InsertionOrderedMap& operator=(InsertionOrderedMap&& other) {
        if (this == &other) return *this;
        entries = std::move(other.entries);
        index = std::move(other.index);
        other.entries.clear();
        other.index.clear();
        return *this;
    }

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
        AddAbsent(std::move(key), std::move(value));
        return true;
    }
    // For a key the caller has just found absent: a reader filling a fresh map.
    void AddAbsent(std::string key, V value) {
        // Most maps of a document hold a few entries: one allocation instead of growing 1, 2, 4.
        if (entries.capacity() == 0) entries.reserve(4);
        entries.emplace_back(std::move(key), std::move(value));
        if (entries.size() >= IndexedFrom) {
            if (index.size() < entries.size() * 2) Reindex();
            else Insert(entries.size() - 1);
        }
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

    static std::size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    std::size_t IndexOf(std::string_view key) const {
        if (index.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == key) return i;
            return npos;
        }
        const std::size_t mask = index.size() - 1;
        for (std::size_t slot = HashOf(key) & mask; index[slot] != 0; slot = (slot + 1) & mask) {
            const std::size_t at = index[slot] - 1;
            if (entries[at].first == key) return at;
        }
        return npos;
    }
    // Open addressing, at most half full; a slot holds an entry's position plus one, 0 when free.
    void Insert(std::size_t at) {
        const std::size_t mask = index.size() - 1;
        std::size_t slot = HashOf(entries[at].first) & mask;
        while (index[slot] != 0) slot = (slot + 1) & mask;
        index[slot] = at + 1;
    }
    void Reindex() {
        std::size_t slots = 32;
        while (slots < entries.size() * 4) slots *= 2;
        index.assign(slots, 0);
        for (std::size_t i = 0; i < entries.size(); ++i) Insert(i);
    }

    std::pmr::vector<Entry> entries;
    std::pmr::vector<std::size_t> index;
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
    // A tree whose maps are placed in a parsed document's arena (see DocumentArena).
    explicit PropertyTree(DocumentArena& arena);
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
