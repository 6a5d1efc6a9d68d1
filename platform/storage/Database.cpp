/*
 * Keeps typed values in memory under table, entry and field names, and converts the whole set to
 * and from a line-based text with a counted, checksummed end line. Lookups go through Find, which
 * creates nothing, while adding goes through Slot, which creates the missing levels. The getters
 * accept only the exact kind held, the Set methods replace a value only by one of the same kind,
 * and the Add methods overwrite whatever is there. Loading builds a separate set of tables and
 * swaps it in at the very end, so a failed load leaves the current contents as they were.
 */
#include "platform/storage/Database.h"

#include "platform/core/Debug.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/TextFormat.h"

namespace Engine::Storage {
namespace {

constexpr std::string_view headerWord = "TollmereDB";
constexpr int formatVersion = 1;

// The position of a word is both the index of the alternative in Value and the number of its
// FieldKind, so the three orders must agree. "ints" is at 4, for example, and is read as
// FieldKind::IntList. Changing a word makes files already written with it unreadable.
constexpr std::string_view kindWords[] = {"float", "int", "string", "strings", "ints", "record"};

// Follows the order of kindWords. The index isn't checked, so it must be below 6.
std::string_view KindName(std::size_t index) {
    constexpr std::string_view names[] = {"a float", "an int", "a string", "a string list", "an int list", "a record"};
    return names[index];
}

std::string PathText(std::string_view table, std::string_view entry, std::string_view field) {
    std::string text;
    text.append(table).append("/").append(entry).append("/").append(field);
    return text;
}

}  // namespace

// An empty result has two causes, no file name or no data folder. Load and Save look at fileName_
// again to report the right one.
std::filesystem::path Database::FilePath() const {
    if (fileName_.empty()) return {};
    return PersistentData::PathFor(fileName_);
}

Status Database::Load() {
    auto path = FilePath();
    if (path.empty())
        return Status::Failure(fileName_.empty() ? "database: no file name set"
                                                 : "database: persistent data folder not set");
    return LoadFile(path);
}

Status Database::Save() const {
    auto path = FilePath();
    if (path.empty())
        return Status::Failure(fileName_.empty() ? "database: no file name set"
                                                 : "database: persistent data folder not set");
    return SaveFile(path);
}

// A read failure is passed on before any parsing. Only the last part of the path goes into parse
// messages.
Status Database::LoadFile(const std::filesystem::path& path) {
    auto text = FileSystem::ReadText(path);
    if (!text) return text.AsStatus();
    return LoadFromText(text.Value(), path.filename().string());
}

// The full text is built before the file is touched, so a value that can't be encoded leaves the
// old file in place.
Status Database::SaveFile(const std::filesystem::path& path) const {
    auto text = ToText();
    if (!text) return Status::Failure("cannot save '" + path.filename().string() + "': " + text.Error());
    return FileSystem::WriteText(path, text.Value());
}

// Writes the header, then the nested table, entry and field lines, then the end line. The first
// value that can't be written fails the whole text, and the error names it as table/entry/field.
// Tables and entries without content still get their line, so they survive a save and a load.
Result<std::string> Database::ToText() const {
    std::string out;
    // A rough guess of 64 bytes a field that only saves reallocations; longer values still fit.
    out.reserve(64 + FieldCount() * 64);
    out.append(headerWord).append(" ");
    Detail::AppendInt(out, formatVersion);
    out += '\n';
    Detail::CodecContext context;
    std::size_t count = 0;
    for (const auto& [tableName, table] : tables_) {
        out += "table ";
        Detail::AppendQuoted(out, tableName);
        out += '\n';
        for (const auto& [entryName, entry] : table) {
            out += "entry ";
            Detail::AppendQuoted(out, entryName);
            out += '\n';
            for (const auto& [fieldName, value] : entry) {
                out.append(kindWords[value.index()]);
                out += ' ';
                Detail::AppendQuoted(out, fieldName);
                out += ' ';
                bool ok = std::visit(
                    [&](const auto& held) -> bool {
                        using T = std::decay_t<decltype(held)>;
                        if constexpr (std::is_same_v<T, RecordPtr>) {
                            // AddRecord and SetRecord refuse null, but one that got in some other
                            // way must fail the save here, because the next line dereferences it.
                            if (!held) return Detail::Fail(context, "null record");
                            return Detail::WriteRecordValue(*held, out, context);
                        } else {
                            return Detail::FieldCodec<T>::Write(held, out, context);
                        }
                    },
                    value);
                if (!ok) return Status::Failure(PathText(tableName, entryName, fieldName) + ": " + context.error);
                out += '\n';
                ++count;
            }
        }
    }
    // Taken before the end line is appended, so it covers the text up to and including the last
    // line break before "end". LoadFromText has to hash exactly the same range.
    auto checksum = Detail::Checksum64(out);
    out += "end ";
    Detail::AppendInt(out, static_cast<std::int64_t>(count));
    out += ' ';
    Detail::AppendHex64(out, checksum);
    out += '\n';
    return out;
}

// Reads one line at a time, with table and entry marking the place that the next line belongs to.
// Errors carry the source name and the current line number. The tables are replaced only after the
// end marker and whatever follows it have been checked.
Status Database::LoadFromText(std::string_view text, std::string_view sourceName) {
    Detail::LineReader lines(text);
    auto failure = [&](std::string_view message) {
        return Status::Failure(std::string(sourceName) + " line " + std::to_string(lines.LineNumber()) + ": " +
                               std::string(message));
    };
    if (text.empty()) return Status::Failure(std::string(sourceName) + ": empty file");

    std::string_view line;
    lines.Next(line);
    {
        Detail::Cursor cursor(line);
        std::int32_t version = 0;
        if (cursor.Word() != headerWord || !cursor.ReadInt(version))
            return failure("not a data-table file (header missing)");
        // The match is exact: with formatVersion at 1, a file marked 2 is refused, and so is one
        // marked 0.
        if (version != formatVersion) return failure("unsupported format version " + std::to_string(version));
        cursor.SkipSpaces();
        if (!cursor.AtEnd()) return failure("unexpected text after the header");
    }

    // Filled in place of tables_, so any early return below simply discards it.
    NameMap<Table> parsed;
    Table* table = nullptr;
    Entry* entry = nullptr;
    std::size_t count = 0;
    Detail::CodecContext context;
    std::string name;
    bool ended = false;

    while (lines.Next(line)) {
        Detail::Cursor cursor(line);
        cursor.SkipSpaces();
        // Such lines don't count as fields, but they are part of the checksummed text. Adding a
        // "#" line to a written file therefore fails the load, unless its end line is cut down to
        // a plain "end".
        if (cursor.AtEnd() || cursor.Peek() == '#') continue;
        auto word = cursor.Word();
        if (word == "end") {
            // Written files end with "end <count> <checksum>"; a hand-written text may say just "end".
            std::uint64_t expectedCount = 0;
            // With a plain "end" there is no number to read, so both the count and the checksum
            // checks are skipped.
            if (cursor.ReadUInt64(expectedCount)) {
                // Compared before the checksum, so lost or added field lines get the more telling
                // message, such as a marker counting 3 fields where the file holds 2.
                if (expectedCount != count)
                    return failure("the end marker counts " + std::to_string(expectedCount) +
                                   " fields, the file holds " + std::to_string(count));
                std::uint64_t expectedChecksum = 0;
                if (!cursor.ReadHex64(expectedChecksum)) return failure("damaged checksum in the end marker");
                if (expectedChecksum != Detail::Checksum64(text.substr(0, lines.LineStart())))
                    return failure("checksum mismatch (the file was changed or damaged)");
            }
            cursor.SkipSpaces();
            if (!cursor.AtEnd()) return failure("unexpected text in the end marker");
            // Applies to a plain "end" as well: a text whose last character is the "d" of "end" is
            // refused.
            if (!lines.LineTerminated()) return failure("the end marker is not followed by a line break (cut short?)");
            ended = true;
            break;
        }
        if (word == "table" || word == "entry") {
            if (!cursor.ReadQuoted(name)) return failure("expected a quoted name");
            cursor.SkipSpaces();
            if (!cursor.AtEnd()) return failure("unexpected text after the name");
            if (word == "table") {
                auto [it, added] = parsed.try_emplace(name);
                if (!added) return failure("table \"" + name + "\" appears twice");
                table = &it->second;
                // A new table closes the open entry. Without this, a field line placed straight
                // after the table line would land in the last entry of the previous table.
                entry = nullptr;
            } else {
                if (!table) return failure("an entry outside any table");
                auto [it, added] = table->try_emplace(name);
                if (!added) return failure("entry \"" + name + "\" appears twice in its table");
                entry = &it->second;
            }
            continue;
        }
        std::size_t kind = 0;
        // Compares whole words, so "string" and "strings" stay apart. An unknown word runs the
        // index up to the array's size, which the next check catches before the index is used.
        while (kind < std::size(kindWords) && (kindWords[kind].size() != word.size() || kindWords[kind] != word))
            ++kind;
        if (kind == std::size(kindWords)) return failure("unknown line '" + std::string(word) + "'");
        if (!entry) return failure("a field outside any entry");
        if (!cursor.ReadQuoted(name)) return failure("expected a quoted field name");
        Value value;
        bool ok = false;
        // Each case reads into a local of the exact type, so the assignment to value picks the
        // alternative that the kind word named.
        switch (static_cast<FieldKind>(kind)) {
            case FieldKind::Float: {
                float v = 0;
                ok = Detail::FieldCodec<float>::Read(v, cursor, context);
                value = v;
                break;
            }
            case FieldKind::Int: {
                std::int32_t v = 0;
                ok = Detail::FieldCodec<std::int32_t>::Read(v, cursor, context);
                value = v;
                break;
            }
            case FieldKind::String: {
                std::string v;
                ok = Detail::FieldCodec<std::string>::Read(v, cursor, context);
                value = std::move(v);
                break;
            }
            case FieldKind::StringList: {
                // Loaded lists are new objects. A list that a caller obtained before the load
                // stays alive but is no longer the one in the tables.
                auto v = std::make_shared<std::vector<std::string>>();
                ok = Detail::FieldCodec<std::vector<std::string>>::Read(*v, cursor, context);
                value = std::move(v);
                break;
            }
            case FieldKind::IntList: {
                auto v = std::make_shared<std::vector<std::int32_t>>();
                ok = Detail::FieldCodec<std::vector<std::int32_t>>::Read(*v, cursor, context);
                value = std::move(v);
                break;
            }
            case FieldKind::Record: {
                RecordPtr v;
                ok = Detail::ReadRecordValue(cursor, v, context);
                value = std::move(v);
                break;
            }
        }
        // A value that was only partly read is dropped here, before it can reach the entry.
        if (!ok) return failure("field \"" + name + "\": " + context.error);
        cursor.SkipSpaces();
        if (!cursor.AtEnd()) return failure("field \"" + name + "\": unexpected text after the value");
        // Written files list fields in order, so the end is almost always the place.
        if (entry->empty() || entry->rbegin()->first < name) {
            // After fields "a" and "c", a "d" is appended here. A "b" fails the comparison and
            // goes through the ordinary insert below, which also catches a second "c".
            entry->emplace_hint(entry->end(), name, std::move(value));
        } else if (!entry->try_emplace(name, std::move(value)).second) {
            return failure("field \"" + name + "\" appears twice in its entry");
        }
        ++count;
    }
    if (!ended) return Status::Failure(std::string(sourceName) + ": the file ends before its end marker (cut short?)");
    // Only spaces, tabs and empty lines may follow the end marker. A "#" line is an error here,
    // unlike before the marker.
    while (lines.Next(line)) {
        if (line.find_first_not_of(" \t") != std::string_view::npos) return failure("text after the end marker");
    }

    // The single point where the loaded data takes effect. Pointers from Find into the old tables
    // are invalid afterwards.
    tables_ = std::move(parsed);
    // Unknown record fields don't fail the load. They are gathered into one warning with the total
    // and the first name.
    if (context.unknownFields > 0)
        Debug::LogWarning(std::string(sourceName) + ": skipped " + std::to_string(context.unknownFields) +
                          " unknown record field(s), the first " + context.firstUnknownField);
    return Status::Success();
}

// Gives null when any of the three levels is missing. The pointer leads into tables_, so it must
// not be kept across a removal or a load.
const Database::Value* Database::Find(std::string_view table, std::string_view entry, std::string_view field) const {
    auto t = tables_.find(table);
    if (t == tables_.end()) return nullptr;
    auto e = t->second.find(entry);
    if (e == t->second.end()) return nullptr;
    auto f = e->second.find(field);
    return f == e->second.end() ? nullptr : &f->second;
}

Database::Value* Database::Find(std::string_view table, std::string_view entry, std::string_view field) {
    // Casting const away is allowed because this overload runs only on a non-const Database.
    return const_cast<Value*>(std::as_const(*this).Find(table, entry, field));
}

// Finds the field or creates it along with its missing table and entry. A new field starts as
// Value{}, the first alternative, which is a float of 0, so callers assign to it at once. Names
// are copied into strings only for the levels that have to be created.
Database::Value& Database::Slot(std::string_view table, std::string_view entry, std::string_view field) {
    auto t = tables_.find(table);
    if (t == tables_.end()) t = tables_.emplace(std::string(table), Table{}).first;
    auto e = t->second.find(entry);
    if (e == t->second.end()) e = t->second.emplace(std::string(entry), Entry{}).first;
    auto f = e->second.find(field);
    if (f == e->second.end()) f = e->second.emplace(std::string(field), Value{}).first;
    return f->second;
}

// Silent when the field doesn't exist. GetOrAdd calls it after its own kind check has failed, so
// any value found here is of another kind.
void Database::WarnIfReplacing(std::string_view table, std::string_view entry, std::string_view field,
                               std::string_view wanted) const {
    if (const Value* held = Find(table, entry, field))
        Debug::LogWarning("Database: " + PathText(table, entry, field) + " held " +
                          std::string(KindName(held->index())) + " where " + std::string(wanted) +
                          " was asked for; replaced by a default");
}

bool Database::Exists(std::string_view table, std::string_view entry, std::string_view field) const {
    return Find(table, entry, field) != nullptr;
}

std::optional<FieldKind> Database::KindOf(std::string_view table, std::string_view entry,
                                          std::string_view field) const {
    const Value* held = Find(table, entry, field);
    if (!held) return std::nullopt;
    return static_cast<FieldKind>(held->index());
}

std::vector<std::string> Database::Tables() const {
    std::vector<std::string> names;
    for (const auto& [name, table] : tables_) names.push_back(name);
    return names;
}

// An unknown table gives an empty list, just as a table without entries does.
std::vector<std::string> Database::Entries(std::string_view table) const {
    std::vector<std::string> names;
    auto t = tables_.find(table);
    if (t != tables_.end())
        for (const auto& [name, entry] : t->second) names.push_back(name);
    return names;
}

std::vector<std::string> Database::Fields(std::string_view table, std::string_view entry) const {
    std::vector<std::string> names;
    auto t = tables_.find(table);
    if (t == tables_.end()) return names;
    auto e = t->second.find(entry);
    if (e != t->second.end())
        for (const auto& [name, value] : e->second) names.push_back(name);
    return names;
}

// Adds up entry sizes on each call, so the cost grows with the number of entries, not of fields.
std::size_t Database::FieldCount() const {
    std::size_t count = 0;
    for (const auto& [tableName, table] : tables_)
        for (const auto& [entryName, entry] : table) count += entry.size();
    return count;
}

namespace {
// Turns both a missing field and a field of another kind into null. The getters built on it can't
// tell the two apart; KindOf can.
template <class T, class V>
const T* Held(const V* value) {
    return value ? std::get_if<T>(value) : nullptr;
}
}  // namespace

// No conversion takes place: a field holding the int 3 gives no float.
std::optional<float> Database::GetFloat(std::string_view table, std::string_view entry, std::string_view field) const {
    if (auto v = Held<float>(Find(table, entry, field))) return *v;
    return std::nullopt;
}

std::optional<std::int32_t> Database::GetInt(std::string_view table, std::string_view entry,
                                             std::string_view field) const {
    if (auto v = Held<std::int32_t>(Find(table, entry, field))) return *v;
    return std::nullopt;
}

std::optional<std::string> Database::GetString(std::string_view table, std::string_view entry,
                                               std::string_view field) const {
    if (auto v = Held<std::string>(Find(table, entry, field))) return *v;
    return std::nullopt;
}

// Returns a share of the held list rather than a copy of its elements, or null when the field is
// missing or of another kind.
StringList Database::GetStringList(std::string_view table, std::string_view entry, std::string_view field) const {
    if (auto v = Held<StringList>(Find(table, entry, field))) return *v;
    return nullptr;
}

IntList Database::GetIntList(std::string_view table, std::string_view entry, std::string_view field) const {
    if (auto v = Held<IntList>(Find(table, entry, field))) return *v;
    return nullptr;
}

RecordPtr Database::GetRecord(std::string_view table, std::string_view entry, std::string_view field) const {
    if (auto v = Held<RecordPtr>(Find(table, entry, field))) return *v;
    return nullptr;
}

// On failure value is left untouched, so a caller can set its default beforehand.
bool Database::TryGetFloat(std::string_view table, std::string_view entry, std::string_view field, float& value) const {
    auto v = Held<float>(Find(table, entry, field));
    if (v) value = *v;
    return v != nullptr;
}

bool Database::TryGetInt(std::string_view table, std::string_view entry, std::string_view field,
                         std::int32_t& value) const {
    auto v = Held<std::int32_t>(Find(table, entry, field));
    if (v) value = *v;
    return v != nullptr;
}

bool Database::TryGetString(std::string_view table, std::string_view entry, std::string_view field,
                            std::string& value) const {
    auto v = Held<std::string>(Find(table, entry, field));
    if (v) value = *v;
    return v != nullptr;
}

bool Database::TryGetStringList(std::string_view table, std::string_view entry, std::string_view field,
                                StringList& value) const {
    auto v = Held<StringList>(Find(table, entry, field));
    if (v) value = *v;
    return v != nullptr;
}

bool Database::TryGetIntList(std::string_view table, std::string_view entry, std::string_view field,
                             IntList& value) const {
    auto v = Held<IntList>(Find(table, entry, field));
    if (v) value = *v;
    return v != nullptr;
}

// Returns the held value if it has the kind T, and otherwise stores the default and returns it. If
// a field holds the int 3 and a float is asked for with default 1.5, the int is lost, a warning is
// logged and 1.5 is both stored and returned. The warning has to come before Slot, which would
// replace the old value it describes.
template <class T>
T Database::GetOrAdd(std::string_view table, std::string_view entry, std::string_view field, T defaultValue,
                     std::string_view wanted) {
    if (auto v = Held<T>(Find(table, entry, field))) return *v;
    WarnIfReplacing(table, entry, field, wanted);
    Slot(table, entry, field) = defaultValue;
    return defaultValue;
}

float Database::GetOrAddFloat(std::string_view table, std::string_view entry, std::string_view field,
                              float defaultValue) {
    return GetOrAdd<float>(table, entry, field, defaultValue, KindName(0));
}

std::int32_t Database::GetOrAddInt(std::string_view table, std::string_view entry, std::string_view field,
                                   std::int32_t defaultValue) {
    return GetOrAdd<std::int32_t>(table, entry, field, defaultValue, KindName(1));
}

std::string Database::GetOrAddString(std::string_view table, std::string_view entry, std::string_view field,
                                     std::string defaultValue) {
    return GetOrAdd<std::string>(table, entry, field, std::move(defaultValue), KindName(2));
}

StringList Database::GetOrAddStringList(std::string_view table, std::string_view entry, std::string_view field) {
    // Checked here first so that no empty list is allocated when one is already held. After an
    // add, the caller and the table share the same new list.
    if (auto v = Held<StringList>(Find(table, entry, field))) return *v;
    return GetOrAdd<StringList>(table, entry, field, std::make_shared<std::vector<std::string>>(), KindName(3));
}

IntList Database::GetOrAddIntList(std::string_view table, std::string_view entry, std::string_view field) {
    if (auto v = Held<IntList>(Find(table, entry, field))) return *v;
    return GetOrAdd<IntList>(table, entry, field, std::make_shared<std::vector<std::int32_t>>(), KindName(4));
}

// Replaces a value only when the field exists and already holds the same kind; otherwise it
// returns false and changes nothing. The decay strips the reference that T gets from an lvalue
// argument, so float& is looked up as float.
template <class T>
bool Database::SetExisting(std::string_view table, std::string_view entry, std::string_view field, T&& value) {
    Value* held = Find(table, entry, field);
    using Kind = std::decay_t<T>;
    if (!held || !std::holds_alternative<Kind>(*held)) return false;
    *held = std::forward<T>(value);
    return true;
}

bool Database::SetFloat(std::string_view table, std::string_view entry, std::string_view field, float value) {
    return SetExisting(table, entry, field, value);
}

bool Database::SetInt(std::string_view table, std::string_view entry, std::string_view field, std::int32_t value) {
    return SetExisting(table, entry, field, value);
}

bool Database::SetString(std::string_view table, std::string_view entry, std::string_view field, std::string value) {
    return SetExisting(table, entry, field, std::move(value));
}

bool Database::SetStringList(std::string_view table, std::string_view entry, std::string_view field, StringList value) {
    // The kind check alone would let a null pointer through, since it still counts as a
    // StringList.
    if (!value) return false;
    return SetExisting(table, entry, field, std::move(value));
}

bool Database::SetIntList(std::string_view table, std::string_view entry, std::string_view field, IntList value) {
    if (!value) return false;
    return SetExisting(table, entry, field, std::move(value));
}

bool Database::SetRecord(std::string_view table, std::string_view entry, std::string_view field, RecordPtr value) {
    if (!value) return false;
    auto held = Held<RecordPtr>(Find(table, entry, field));
    // All records share the one kind RecordPtr, so the type of the record pointed to is compared
    // as well. AddRecord makes no such check and can change the type.
    if (!held || typeid(**held) != typeid(*value)) return false;
    return SetExisting(table, entry, field, std::move(value));
}

// Creates the field or overwrites it whatever kind it held, without the warning that GetOrAdd
// gives.
void Database::AddFloat(std::string_view table, std::string_view entry, std::string_view field, float value) {
    Slot(table, entry, field) = value;
}

void Database::AddInt(std::string_view table, std::string_view entry, std::string_view field, std::int32_t value) {
    Slot(table, entry, field) = value;
}

void Database::AddString(std::string_view table, std::string_view entry, std::string_view field, std::string value) {
    Slot(table, entry, field) = std::move(value);
}

bool Database::AddStringList(std::string_view table, std::string_view entry, std::string_view field, StringList value) {
    // Refused before Slot runs, so a failed add leaves no empty table or entry behind.
    if (!value) {
        Debug::LogError("Database: refused to add a null string list at " + PathText(table, entry, field));
        return false;
    }
    Slot(table, entry, field) = std::move(value);
    return true;
}

bool Database::AddIntList(std::string_view table, std::string_view entry, std::string_view field, IntList value) {
    if (!value) {
        Debug::LogError("Database: refused to add a null int list at " + PathText(table, entry, field));
        return false;
    }
    Slot(table, entry, field) = std::move(value);
    return true;
}

bool Database::AddRecord(std::string_view table, std::string_view entry, std::string_view field, RecordPtr value) {
    if (!value) {
        Debug::LogError("Database: refused to add a null record at " + PathText(table, entry, field));
        return false;
    }
    Slot(table, entry, field) = std::move(value);
    return true;
}

// The table stays even when its last entry goes, so Tables still lists it and ToText still writes
// its line.
bool Database::RemoveEntry(std::string_view table, std::string_view entry) {
    auto t = tables_.find(table);
    if (t == tables_.end()) return false;
    auto e = t->second.find(entry);
    if (e == t->second.end()) return false;
    t->second.erase(e);
    return true;
}

// Likewise leaves an entry in place once its last field is gone. False means that one of the three
// names wasn't found.
bool Database::RemoveField(std::string_view table, std::string_view entry, std::string_view field) {
    auto t = tables_.find(table);
    if (t == tables_.end()) return false;
    auto e = t->second.find(entry);
    if (e == t->second.end()) return false;
    auto f = e->second.find(field);
    if (f == e->second.end()) return false;
    e->second.erase(f);
    return true;
}

}  // namespace Engine::Storage
