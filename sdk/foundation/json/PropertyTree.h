#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/json/DocumentArena.h"
#include "sdk/foundation/config/SmartProperty.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <span>
#include <tuple>
#include <type_traits>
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
// Entries live in the memory resource given (a parsed document's arena) or on the heap; a copy or a
// moved-to map lives on the heap, so no map outlives the arena its entries came from. Four words in
// all: a document has one pair of maps per object.
template <class V>
class InsertionOrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    InsertionOrderedMap() noexcept = default;
    explicit InsertionOrderedMap(std::pmr::memory_resource* memory) noexcept : memory_(memory) {}
    InsertionOrderedMap(const InsertionOrderedMap& other) { *this = other; }
    InsertionOrderedMap(InsertionOrderedMap&& other) { *this = std::move(other); }
    ~InsertionOrderedMap() { Release(); }
    InsertionOrderedMap& operator=(const InsertionOrderedMap& other) {
        if (this == &other) return *this;
        Clear();
        Reserve(other.size_);
        for (const Entry& entry : other) Append(entry);
        Reindexed();
        return *this;
    }
    // Takes the other's storage when both live in the same place, else moves the entries one by one.
    InsertionOrderedMap& operator=(InsertionOrderedMap&& other) {
        if (this == &other) return *this;
        if (memory_ == other.memory_) {
            Release();
            entries_ = std::exchange(other.entries_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
            index_ = std::exchange(other.index_, nullptr);
            return *this;
        }
        Clear();
        Reserve(other.size_);
        for (Entry& entry : other.Entries()) Append(std::move(entry));
        Reindexed();
        other.Clear();
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Entry* begin() const { return entries_; }
    const Entry* end() const { return entries_ + size_; }

    const V* Find(std::string_view key) const {
        const std::size_t at = IndexOf(key);
        return at == npos ? nullptr : &entries_[at].second;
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
        if (size_ == capacity_) Reserve(capacity_ ? std::size_t(capacity_) * 2 : 4);
        Append(std::move(key), std::move(value));
        if (size_ < IndexedFrom) return;
        if (!index_ || Slots() < std::size_t(size_) * 2)
            Reindex();
        else
            Insert(size_ - 1);
    }
    // Entries whose keys the caller has checked are distinct and absent, moved in with one allocation:
    // a reader handing over an object it has read whole. A key given as a view is made here, once.
    template <class Iterator>
    void AddDistinct(Iterator first, Iterator last) {
        Reserve(size_ + static_cast<std::size_t>(last - first));
        for (; first != last; ++first) {
            if constexpr (std::is_convertible_v<decltype(first->first), std::string_view> &&
                          !std::is_same_v<std::remove_cvref_t<decltype(first->first)>, std::string>)
                Append(std::piecewise_construct, std::forward_as_tuple(std::string_view(first->first)),
                       std::forward_as_tuple(std::move(first->second)));
            else
                Append(std::move(first->first), std::move(first->second));
        }
        Reindexed();
    }
    bool Remove(std::string_view key) {
        const std::size_t at = IndexOf(key);
        if (at == npos) return false;
        std::move(entries_ + at + 1, entries_ + size_, entries_ + at);
        entries_[--size_].~Entry();
        Reindexed();
        return true;
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t IndexedFrom = 12;

    static std::size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    std::span<Entry> Entries() { return {entries_, size_}; }
    // Into reserved room.
    template <class... A>
    void Append(A&&... entry) {
        new (entries_ + size_) Entry(std::forward<A>(entry)...);
        ++size_;
    }
    void* Allocate(std::size_t bytes, std::size_t alignment) {
        return memory_ ? memory_->allocate(bytes, alignment) : ::operator new(bytes, std::align_val_t(alignment));
    }
    void Deallocate(void* pointer, std::size_t bytes, std::size_t alignment) {
        if (memory_)
            memory_->deallocate(pointer, bytes, alignment);
        else
            ::operator delete(pointer, std::align_val_t(alignment));  // unsized: clang leaves sized deallocation off
    }
    void Free(Entry* entries, std::size_t capacity) {
        if (entries) Deallocate(entries, capacity * sizeof(Entry), alignof(Entry));
    }
    void Reserve(std::size_t capacity) {
        if (capacity <= capacity_) return;
        auto* grown = static_cast<Entry*>(Allocate(capacity * sizeof(Entry), alignof(Entry)));
        for (std::uint32_t i = 0; i < size_; ++i) {
            new (grown + i) Entry(std::move(entries_[i]));
            entries_[i].~Entry();
        }
        Free(entries_, capacity_);
        entries_ = grown;
        capacity_ = static_cast<std::uint32_t>(capacity);
    }
    void Clear() noexcept {
        // The values are mostly handles on cells and trees elsewhere in memory: fetched ahead of their
        // release, so that freeing a document does not wait on each of them in turn.
        for (std::uint32_t i = 0; i < size_; ++i) {
            if constexpr (IsHandle<V>::value)
                if (i + 4 < size_) Prefetch(entries_[i + 4].second.get());
            entries_[i].~Entry();
        }
        size_ = 0;
        FreeIndex();
    }
    void Release() noexcept {
        Clear();
        Free(entries_, capacity_);
        entries_ = nullptr;
        capacity_ = 0;
    }
    // The object and, just before it, the counts of its shared handle.
    static void Prefetch(const void* object) {
        const auto address = reinterpret_cast<std::uintptr_t>(object);
        __builtin_prefetch(reinterpret_cast<const void*>(address - 16));
        __builtin_prefetch(object);
    }

    // The index: its slot count, then open-addressed slots at most half full, each an entry's position
    // plus one, 0 when free.
    std::size_t Slots() const { return index_[0]; }
    void FreeIndex() {
        if (index_) Deallocate(index_, (Slots() + 1) * sizeof(std::uint32_t), alignof(std::uint32_t));
        index_ = nullptr;
    }
    std::size_t IndexOf(std::string_view key) const {
        if (!index_) {
            for (std::size_t i = 0; i < size_; ++i)
                if (entries_[i].first == key) return i;
            return npos;
        }
        const std::size_t mask = Slots() - 1;
        const std::uint32_t* slots = index_ + 1;
        for (std::size_t slot = HashOf(key) & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
            const std::size_t at = slots[slot] - 1;
            if (entries_[at].first == key) return at;
        }
        return npos;
    }
    void Insert(std::size_t at) {
        const std::size_t mask = Slots() - 1;
        std::uint32_t* slots = index_ + 1;
        std::size_t slot = HashOf(entries_[at].first) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = static_cast<std::uint32_t>(at + 1);
    }
    void Reindex() {
        std::size_t slots = 32;
        while (slots < std::size_t(size_) * 4) slots *= 2;
        FreeIndex();
        index_ = static_cast<std::uint32_t*>(Allocate((slots + 1) * sizeof(std::uint32_t), alignof(std::uint32_t)));
        index_[0] = static_cast<std::uint32_t>(slots);
        std::fill(index_ + 1, index_ + 1 + slots, 0u);
        for (std::size_t i = 0; i < size_; ++i) Insert(i);
    }
    // After a change of many entries: an index exactly when the map is large.
    void Reindexed() {
        if (size_ >= IndexedFrom)
            Reindex();
        else
            FreeIndex();
    }

    template <class T>
    struct IsHandle : std::false_type {};
    template <class T>
    struct IsHandle<std::shared_ptr<T>> : std::true_type {};

    Entry* entries_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::pmr::memory_resource* memory_ = nullptr;  // none: the heap
    std::uint32_t* index_ = nullptr;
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
    bool HasSequentialLayout() const { return hasSequentialLayout_; }
    void SetHasSequentialLayout(bool value) { hasSequentialLayout_ = value; }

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

private:
    std::shared_ptr<PropertyMap> properties;
    std::shared_ptr<TreeMap> propertyTrees;

protected:
    void RaiseObjectChanged();
    // Beside the flag below, in one word: a document has a tree per object.
    bool disableEvents = false;

private:
    bool hasSequentialLayout_ = false;
};

}  // namespace Vantorin
