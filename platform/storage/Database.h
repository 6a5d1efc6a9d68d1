#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/storage/Record.h"
#include "platform/storage/Result.h"

namespace Engine::Storage {

enum class FieldKind { Float, Int, String, StringList, IntList, Record };

// The data-table store: named tables of named entries of named fields, each field holding one value
// of a FieldKind. Lists and records are held by reference: a returned list or record is the held
// object, so changing it changes the database without a set.
//
// The file form is text: a header line, one line per table, entry and field, and an end line with
// the field count and a checksum, so a cut or damaged file fails to load. Loading parses into a new
// database and replaces the current content only when the whole file was good.
//
// Main thread only.
class Database {
public:
    Database() = default;
    explicit Database(std::string fileName) : fileName_(std::move(fileName)) {}
    Database(Database&&) noexcept = default;
    Database& operator=(Database&&) noexcept = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The file that Load and Save use: this name in the persistent data folder.
    void SetFileName(std::string name) { fileName_ = std::move(name); }
    const std::string& FileName() const { return fileName_; }
    // Empty while the name or the persistent data folder is not set.
    std::filesystem::path FilePath() const;

    Status Load();
    Status Save() const;
    Status LoadFile(const std::filesystem::path& path);
    // Whole and atomic: the old file stays intact when the write fails.
    Status SaveFile(const std::filesystem::path& path) const;
    // The same form as the files (the shipped template save is such a text). sourceName names it in errors.
    Status LoadFromText(std::string_view text, std::string_view sourceName = "text");
    // Fails only when a held record's class is not registered.
    Result<std::string> ToText() const;
    void Clear() { tables_.clear(); }

    bool Exists(std::string_view table, std::string_view entry, std::string_view field) const;
    std::optional<FieldKind> KindOf(std::string_view table, std::string_view entry, std::string_view field) const;
    std::vector<std::string> Tables() const;
    std::vector<std::string> Entries(std::string_view table) const;
    std::vector<std::string> Fields(std::string_view table, std::string_view entry) const;
    std::size_t FieldCount() const;

    // Get: the held value, or nothing when the table, entry, field or kind is missing.
    std::optional<float> GetFloat(std::string_view table, std::string_view entry, std::string_view field) const;
    std::optional<std::int32_t> GetInt(std::string_view table, std::string_view entry, std::string_view field) const;
    std::optional<std::string> GetString(std::string_view table, std::string_view entry, std::string_view field) const;
    StringList GetStringList(std::string_view table, std::string_view entry, std::string_view field) const;
    IntList GetIntList(std::string_view table, std::string_view entry, std::string_view field) const;
    RecordPtr GetRecord(std::string_view table, std::string_view entry, std::string_view field) const;
    // Null also when the held record is not an R.
    template <class R>
    std::shared_ptr<R> GetRecord(std::string_view table, std::string_view entry, std::string_view field) const {
        return std::dynamic_pointer_cast<R>(GetRecord(table, entry, field));
    }

    // Try get: whether the value exists, and the value.
    bool TryGetFloat(std::string_view table, std::string_view entry, std::string_view field, float& value) const;
    bool TryGetInt(std::string_view table, std::string_view entry, std::string_view field, std::int32_t& value) const;
    bool TryGetString(std::string_view table, std::string_view entry, std::string_view field, std::string& value) const;
    bool TryGetStringList(std::string_view table, std::string_view entry, std::string_view field,
                          StringList& value) const;
    bool TryGetIntList(std::string_view table, std::string_view entry, std::string_view field, IntList& value) const;
    template <class R>
    bool TryGetRecord(std::string_view table, std::string_view entry, std::string_view field,
                      std::shared_ptr<R>& value) const {
        auto record = GetRecord<R>(table, entry, field);
        if (!record) return false;
        value = std::move(record);
        return true;
    }

    // Get, adding: as get, but a missing value is first added with the default (0, empty, a new
    // empty list, a default-constructed record). A field holding another kind is replaced, with a
    // warning.
    float GetOrAddFloat(std::string_view table, std::string_view entry, std::string_view field,
                        float defaultValue = 0.0f);
    std::int32_t GetOrAddInt(std::string_view table, std::string_view entry, std::string_view field,
                             std::int32_t defaultValue = 0);
    std::string GetOrAddString(std::string_view table, std::string_view entry, std::string_view field,
                               std::string defaultValue = {});
    StringList GetOrAddStringList(std::string_view table, std::string_view entry, std::string_view field);
    IntList GetOrAddIntList(std::string_view table, std::string_view entry, std::string_view field);
    template <class R>
    requires std::derived_from<R, Record> && std::is_default_constructible_v<R> std::shared_ptr<R> GetOrAddRecord(
        std::string_view table, std::string_view entry, std::string_view field) {
        if (auto record = GetRecord<R>(table, entry, field)) return record;
        WarnIfReplacing(table, entry, field, "a record");
        auto record = std::make_shared<R>();
        Slot(table, entry, field) = RecordPtr(record);
        return record;
    }

    // Set: replaces a held value of the same kind (for records: of the same class) and answers
    // true; answers false and changes nothing when the table, entry, field or kind is missing.
    bool SetFloat(std::string_view table, std::string_view entry, std::string_view field, float value);
    bool SetInt(std::string_view table, std::string_view entry, std::string_view field, std::int32_t value);
    bool SetString(std::string_view table, std::string_view entry, std::string_view field, std::string value);
    bool SetStringList(std::string_view table, std::string_view entry, std::string_view field, StringList value);
    bool SetIntList(std::string_view table, std::string_view entry, std::string_view field, IntList value);
    bool SetRecord(std::string_view table, std::string_view entry, std::string_view field, RecordPtr value);

    // Add: creates the table, entry and field as needed and stores the value, replacing whatever the
    // field held. Null lists and records are refused (false, with an error line).
    void AddFloat(std::string_view table, std::string_view entry, std::string_view field, float value);
    void AddInt(std::string_view table, std::string_view entry, std::string_view field, std::int32_t value);
    void AddString(std::string_view table, std::string_view entry, std::string_view field, std::string value);
    bool AddStringList(std::string_view table, std::string_view entry, std::string_view field, StringList value);
    bool AddIntList(std::string_view table, std::string_view entry, std::string_view field, IntList value);
    bool AddRecord(std::string_view table, std::string_view entry, std::string_view field, RecordPtr value);

    // Removes the entry with all its fields; false when it was not there. The table stays.
    bool RemoveEntry(std::string_view table, std::string_view entry);
    // Removes one field; false when it was not there. The entry stays.
    bool RemoveField(std::string_view table, std::string_view entry, std::string_view field);

private:
    using Value = std::variant<float, std::int32_t, std::string, StringList, IntList, RecordPtr>;
    template <class V>
    using NameMap = std::map<std::string, V, std::less<>>;
    using Entry = NameMap<Value>;
    using Table = NameMap<Entry>;

    const Value* Find(std::string_view table, std::string_view entry, std::string_view field) const;
    Value* Find(std::string_view table, std::string_view entry, std::string_view field);
    Value& Slot(std::string_view table, std::string_view entry, std::string_view field);
    void WarnIfReplacing(std::string_view table, std::string_view entry, std::string_view field,
                         std::string_view wanted) const;
    template <class T>
    bool SetExisting(std::string_view table, std::string_view entry, std::string_view field, T&& value);
    template <class T>
    T GetOrAdd(std::string_view table, std::string_view entry, std::string_view field, T defaultValue,
               std::string_view wanted);

    std::string fileName_;
    NameMap<Table> tables_;
};

}  // namespace Engine::Storage
