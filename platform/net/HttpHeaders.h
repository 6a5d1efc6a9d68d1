#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Net {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Header fields in the order they were added; names compare without regard to case.
class HttpHeaders {
public:
    using Entry = std::pair<std::string, std::string>;

    void Add(std::string name, std::string value);
    // Replaces every field of that name.
    void Set(std::string name, std::string value);
    bool Remove(std::string_view name);
    bool Contains(std::string_view name) const;
    // Several fields of one name read as one value joined by ", ".
    std::optional<std::string> Get(std::string_view name) const;

    const std::vector<Entry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace Engine::Net
