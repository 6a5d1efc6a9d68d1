#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tollmere {

// A dictionary that scene and asset data can store: only the two parallel lists are written, and the
// dictionary is rebuilt from them after a load. Enumerates in insertion order.
template <class TKey, class TValue>
class EngineSerializedDictionary {
public:
    std::vector<TKey> keyData;
    std::vector<TValue> valueData;

    // Before the owner is stored: the lists take the pairs in enumeration order.
    void OnBeforeSerialize() {
        keyData.clear();
        valueData.clear();
        for (const auto& [key, value] : entries_) {
            keyData.push_back(key);
            valueData.push_back(value);
        }
    }
    // After the owner was loaded: pairs up to the shorter list; a repeated key keeps the later value.
    void OnAfterDeserialize() {
        Clear();
        for (std::size_t i = 0; i < keyData.size() && i < valueData.size(); ++i) Set(keyData[i], valueData[i]);
    }

    void Set(const TKey& key, TValue value) {
        auto found = index_.find(key);
        if (found != index_.end()) {
            entries_[found->second].second = std::move(value);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
    }
    TValue& operator[](const TKey& key) {
        auto found = index_.find(key);
        if (found == index_.end()) {
            Set(key, TValue{});
            return entries_.back().second;
        }
        return entries_[found->second].second;
    }
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto found = index_.find(key);
        if (found == index_.end()) return false;
        value = entries_[found->second].second;
        return true;
    }
    const TValue* Find(const TKey& key) const {
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : &entries_[found->second].second;
    }
    bool ContainsKey(const TKey& key) const { return index_.count(key) != 0; }
    bool Remove(const TKey& key) {
        auto found = index_.find(key);
        if (found == index_.end()) return false;
        const std::size_t at = found->second;
        index_.erase(found);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, i] : index_)
            if (i > at) --i;
        return true;
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    std::size_t Count() const { return entries_.size(); }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<TKey, TValue>> entries_;
    std::unordered_map<TKey, std::size_t> index_;
};

}  // namespace Tollmere
