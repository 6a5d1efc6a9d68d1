/*
 * Keeps the process-wide table of record classes and turns records into text and back with it. Add
 * checks a class and enters it under its C++ type and its stored name; writing looks a record up
 * by type, reading looks it up by the name found in the text. Both directions walk the class's
 * fields and call their codecs, which come back here for nested records, with the depth and the
 * error text carried in the CodecContext.
 */
#include "platform/storage/Record.h"

#include <mutex>
#include <unordered_map>

#include "platform/core/Debug.h"

namespace Engine::Storage {
namespace {

// The outermost record opens at depth 0, so 32 levels pass and the 33rd is refused.
constexpr int maxRecordDepth = 32;

// The vector owns the classes and the maps only point at them. Each class sits in its own
// allocation and none is removed, so pointers given out by Find stay valid while the vector grows.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<RecordClass>> classes;
    std::unordered_map<std::type_index, const RecordClass*> byType;
    std::unordered_map<std::string, const RecordClass*> byName;
};

// Built on first use, so registrations made by static initialisers in other source files find it
// ready.
Registry& Classes() {
    static Registry registry;
    return registry;
}

// A stored name must not look like a number or a literal: "Item_2" passes, "2Item" and "my-item"
// do not. A class called "null" would be read back as a null pointer.
bool IsValidTypeName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    // These read as values in the file.
    return name != "null" && name != "true" && name != "false" && name != "nan" && name != "inf" && name != "infinity";
}

// Lowers the depth on every way out, early error returns included.
struct DepthGuard {
    explicit DepthGuard(Detail::CodecContext& context) : context(context) { ++context.depth; }
    ~DepthGuard() { --context.depth; }
    Detail::CodecContext& context;
};

}  // namespace

// The result points into fields_, which lets ReadRecordValue work out the field's index by
// subtraction.
const RecordClass::Field* RecordClass::FindField(std::string_view fieldName) const {
    for (const auto& field : fields_)
        if (field.name == fieldName) return &field;
    return nullptr;
}

// The lock is held from the lookups to the inserts, so two threads cannot both register the same
// name. A refused class is destroyed on return and leaves the registry as it was.
bool RecordRegistry::Add(std::unique_ptr<RecordClass> recordClass) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    const auto& name = recordClass->Name();
    auto sameType = registry.byType.find(recordClass->Type());
    auto sameName = registry.byName.find(name);
    // Both lookups must reach the same entry. The new description is then dropped and the fields
    // registered first stay in force.
    if (sameType != registry.byType.end() && sameName != registry.byName.end() && sameType->second == sameName->second)
        return true;
    std::string problem;
    if (!IsValidTypeName(name))
        problem = "the name must be letters, digits and underscores";
    else if (sameType != registry.byType.end())
        problem = "the class is already registered as '" + sameType->second->Name() + "'";
    else if (sameName != registry.byName.end())
        problem = "another class is registered under that name";
    else if (!recordClass->CanCreate())
        problem = "it has no parameterless constructor and no factory was given";
    // Compares each pair once and stops after the first field that repeats: three fields give the
    // pairs (1,0), (2,0) and (2,1).
    for (std::size_t i = 0; problem.empty() && i < recordClass->Fields().size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (recordClass->Fields()[i].name == recordClass->Fields()[j].name)
                problem = "field '" + recordClass->Fields()[i].name + "' is listed twice";
    if (!problem.empty()) {
        Debug::LogError("Record class '" + name + "' not registered: " + problem);
        return false;
    }
    // Taken before the move, which leaves recordClass null.
    const RecordClass* added = recordClass.get();
    registry.classes.push_back(std::move(recordClass));
    registry.byType.emplace(added->Type(), added);
    registry.byName.emplace(added->Name(), added);
    return true;
}

const RecordClass* RecordRegistry::Find(std::string_view typeName) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    auto it = registry.byName.find(std::string(typeName));
    return it == registry.byName.end() ? nullptr : it->second;
}

const RecordClass* RecordRegistry::Find(std::type_index type) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    auto it = registry.byType.find(type);
    return it == registry.byType.end() ? nullptr : it->second;
}

namespace Detail {

// Appends text such as Item{"count":3,"name":"a"}. On failure, out keeps what was written so far,
// so the caller has to discard it.
bool WriteRecordValue(const Record& record, std::string& out, CodecContext& context) {
    const RecordClass* recordClass = RecordRegistry::FindFor(record);
    if (!recordClass) return Fail(context, std::string("record class ") + typeid(record).name() + " is not registered");
    if (context.depth >= maxRecordDepth) return Fail(context, "records nested too deeply (a record inside itself?)");
    DepthGuard guard(context);
    out += recordClass->Name();
    out += '{';
    bool first = true;
    for (const auto& field : recordClass->Fields()) {
        if (!first) out += ',';
        first = false;
        AppendQuoted(out, field.name);
        out += ':';
        if (!field.write(record, out, context)) {
            // Each level adds its own place on the way out, giving "Outer.child: Inner.x: cause".
            context.error = recordClass->Name() + "." + field.name + ": " + context.error;
            return false;
        }
    }
    out += '}';
    return true;
}

bool ReadRecordValue(Cursor& cursor, std::shared_ptr<Record>& out, CodecContext& context) {
    auto typeName = cursor.Word();
    if (typeName.empty()) return Fail(context, "expected a record");
    const RecordClass* recordClass = RecordRegistry::Find(typeName);
    if (!recordClass) return Fail(context, "unknown record class '" + std::string(typeName) + "'");
    if (context.depth >= maxRecordDepth) return Fail(context, "records nested too deeply");
    DepthGuard guard(context);
    if (!cursor.Consume('{')) return Fail(context, "expected '{' after " + recordClass->Name());
    // Starts from a default instance, so fields absent from the text keep their default values.
    auto record = recordClass->Create();
    if (!cursor.Consume('}')) {
        std::string fieldName;
        const auto& fields = recordClass->Fields();
        std::size_t expected = 0;
        do {
            if (!cursor.ReadQuoted(fieldName) || !cursor.Consume(':'))
                return Fail(context, recordClass->Name() + ": expected a quoted field name and ':'");
            // Fields usually come in declared order; look further only when they do not.
            const RecordClass::Field* field = nullptr;
            // With fields a, b, c and the text a, c: a matches at 0 and expected becomes 1; c is
            // not b, so FindField finds it at 2 and expected becomes 3.
            if (expected < fields.size() && fields[expected].name == fieldName)
                field = &fields[expected];
            else
                field = recordClass->FindField(fieldName);
            if (field) expected = static_cast<std::size_t>(field - fields.data()) + 1;
            if (!field) {
                // A field this version no longer knows: keep loading the rest.
                if (!cursor.SkipValue())
                    return Fail(context, recordClass->Name() + "." + fieldName + ": damaged value");
                // The continue below jumps to the loop's Consume(','), so the separator after a
                // skipped value is still read.
                if (context.unknownFields++ == 0) context.firstUnknownField = recordClass->Name() + "." + fieldName;
                continue;
            }
            if (!field->read(*record, cursor, context)) {
                context.error = recordClass->Name() + "." + fieldName + ": " + context.error;
                return false;
            }
        } while (cursor.Consume(','));
        if (!cursor.Consume('}')) return Fail(context, recordClass->Name() + ": expected ',' or '}'");
    }
    // Set only once the closing brace has been read; a failed read leaves the caller's pointer
    // alone.
    out = std::move(record);
    return true;
}

}  // namespace Detail
}  // namespace Engine::Storage
