/*
 * Describes record classes field by field and supplies the codecs that write and read their
 * members as text. Register lets the caller's describe function fill a field list through
 * RecordFields, which wraps each member or getter and setter pair in two closures around the
 * FieldCodec for its type. The finished RecordClass goes to RecordRegistry, where the store finds
 * it by type or by name. Codecs nest through lists and shared records, report failure by returning
 * false, and leave the cause in the shared CodecContext.
 */
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/storage/TextFormat.h"

namespace Engine::Storage {

// Base of the structured values that the data-table store holds by reference. A record class
// registers its type name and fields once with RecordRegistry; the store writes and reads records
// through that registration.
class Record {
public:
    // Also makes the class polymorphic, which typeid and dynamic_pointer_cast need to see a
    // record's real class.
    virtual ~Record() = default;
};

using RecordPtr = std::shared_ptr<Record>;
using StringList = std::shared_ptr<std::vector<std::string>>;
using IntList = std::shared_ptr<std::vector<std::int32_t>>;

namespace Detail {

// Shared by the writers and readers of one file.
struct CodecContext {
    // Number of records currently open around the value being handled; raised and lowered by
    // DepthGuard.
    int depth = 0;
    // Empty until something fails, then the cause with the path to it put in front.
    std::string error;
    // Unknown fields are skipped, not treated as failures; the count and the first name let a
    // caller report them once.
    int unknownFields = 0;
    std::string firstUnknownField;
};

bool WriteRecordValue(const Record& record, std::string& out, CodecContext& context);
bool ReadRecordValue(Cursor& cursor, std::shared_ptr<Record>& out, CodecContext& context);

// Returns false so that callers can write "return read || Fail(...)". Only the first message is
// kept, which is the one closest to the cause. A context that has failed therefore keeps its old
// error if it is used again.
inline bool Fail(CodecContext& context, std::string message) {
    if (context.error.empty()) context.error = std::move(message);
    return false;
}

// How one kind of member is written and read. Supported: int32, float, bool, string, enums (as
// their integer), vectors and arrays of supported kinds, shared lists, and shared records.
template <class M>
struct FieldCodec;

template <>
struct FieldCodec<std::int32_t> {
    static bool Write(std::int32_t value, std::string& out, CodecContext&) {
        AppendInt(out, value);
        return true;
    }
    // Fail is evaluated only when ReadInt returns false, so a good read leaves the error text
    // untouched.
    static bool Read(std::int32_t& value, Cursor& cursor, CodecContext& context) {
        return cursor.ReadInt(value) || Fail(context, "expected a 32-bit integer");
    }
};

// AppendFloat and ReadFloat have to agree on the text form; change one only together with the
// other.
template <>
struct FieldCodec<float> {
    static bool Write(float value, std::string& out, CodecContext&) {
        AppendFloat(out, value);
        return true;
    }
    static bool Read(float& value, Cursor& cursor, CodecContext& context) {
        return cursor.ReadFloat(value) || Fail(context, "expected a float");
    }
};

template <>
struct FieldCodec<bool> {
    static bool Write(bool value, std::string& out, CodecContext&) {
        out += value ? "true" : "false";
        return true;
    }
    // Exactly these two words are accepted; 1 or True is an error and leaves value as it was.
    static bool Read(bool& value, Cursor& cursor, CodecContext& context) {
        auto word = cursor.Word();
        if (word == "true")
            value = true;
        else if (word == "false")
            value = false;
        else
            return Fail(context, "expected true or false");
        return true;
    }
};

// Text is written in quotes, so commas, brackets and braces inside it are not taken for the
// structure around it.
template <>
struct FieldCodec<std::string> {
    static bool Write(const std::string& value, std::string& out, CodecContext&) {
        AppendQuoted(out, value);
        return true;
    }
    static bool Read(std::string& value, Cursor& cursor, CodecContext& context) {
        return cursor.ReadQuoted(value) || Fail(context, "expected a quoted string");
    }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static_assert(sizeof(E) <= sizeof(std::int32_t), "enum fields are stored as 32-bit integers");
    // Files hold the number and not the enumerator's name. Renaming an enumerator keeps old files
    // readable, while renumbering changes what they mean.
    static bool Write(E value, std::string& out, CodecContext&) {
        AppendInt(out, static_cast<std::int64_t>(value));
        return true;
    }
    static bool Read(E& value, Cursor& cursor, CodecContext& context) {
        std::int32_t number = 0;
        if (!cursor.ReadInt(number)) return Fail(context, "expected a 32-bit integer");
        // The number is cast as it stands, so the field may hold a value that no enumerator names.
        value = static_cast<E>(number);
        return true;
    }
};

// Writes [1,2,3], or [] for a count of 0, in which case items is not touched and may be null.
// Elements go through their own codec, so a vector of vectors comes out as [[1,2],[3]].
template <class Element>
bool WriteList(const Element* items, std::size_t count, std::string& out, CodecContext& context) {
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        if (!FieldCodec<Element>::Write(items[i], out, context)) return false;
    }
    out += ']';
    return true;
}

// Hands each element to add, which may stop the reading by returning false and must then have set
// the error itself.
template <class Element, class Add>
bool ReadList(Cursor& cursor, CodecContext& context, Add add) {
    if (!cursor.Consume('[')) return Fail(context, "expected a list");
    // The empty list needs its own test because the loop below starts by reading an element. For
    // the same reason a trailing comma, as in [1,2,], is an error.
    if (cursor.Consume(']')) return true;
    do {
        // A fresh element for each round, so nothing carries over from the one before, which has
        // been moved from.
        Element element{};
        if (!FieldCodec<Element>::Read(element, cursor, context)) return false;
        if (!add(std::move(element))) return false;
    } while (cursor.Consume(','));
    return cursor.Consume(']') || Fail(context, "expected ',' or ']' in a list");
}

template <class T, class A>
struct FieldCodec<std::vector<T, A>> {
    // The standard library packs a vector of bool into bits, so it has no array of bool that
    // WriteList could walk.
    static_assert(!std::is_same_v<T, bool>, "use a vector of int for flags");
    static bool Write(const std::vector<T, A>& value, std::string& out, CodecContext& context) {
        return WriteList(value.data(), value.size(), out, context);
    }
    static bool Read(std::vector<T, A>& value, Cursor& cursor, CodecContext& context) {
        // Values put there by the constructor are replaced, not added to. After a failed read the
        // vector holds the elements read up to that point.
        value.clear();
        return ReadList<T>(cursor, context, [&](T&& element) {
            value.push_back(std::move(element));
            return true;
        });
    }
};

// The text must hold exactly N elements. For N = 3, [1,2,3,4] fails on the fourth element with
// count at 3, and [1,2] fails after the list with count at 2.
template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
    static bool Write(const std::array<T, N>& value, std::string& out, CodecContext& context) {
        return WriteList(value.data(), N, out, context);
    }
    static bool Read(std::array<T, N>& value, Cursor& cursor, CodecContext& context) {
        std::size_t count = 0;
        bool ok = ReadList<T>(cursor, context, [&](T&& element) {
            // Checked before the store below, which would otherwise write past the end of the
            // array.
            if (count >= N) return Fail(context, "too many elements in a fixed list");
            value[count++] = std::move(element);
            return true;
        });
        if (ok && count != N) return Fail(context, "too few elements in a fixed list");
        return ok;
    }
};

// Keeps a null list apart from an empty one: the first is written as null, the second as []. Lists
// are written by value, so two fields that shared one list hold separate copies after loading.
template <class T>
struct FieldCodec<std::shared_ptr<std::vector<T>>> {
    static bool Write(const std::shared_ptr<std::vector<T>>& value, std::string& out, CodecContext& context) {
        if (!value) {
            out += "null";
            return true;
        }
        return FieldCodec<std::vector<T>>::Write(*value, out, context);
    }
    static bool Read(std::shared_ptr<std::vector<T>>& value, Cursor& cursor, CodecContext& context) {
        if (cursor.ConsumeWord("null")) {
            value.reset();
            return true;
        }
        // Read into a new list, so value still points at its old list if the read fails.
        auto list = std::make_shared<std::vector<T>>();
        if (!FieldCodec<std::vector<T>>::Read(*list, cursor, context)) return false;
        value = std::move(list);
        return true;
    }
};

// Chosen only for classes derived from Record, which keeps it apart from the shared lists above.
// Sharing is not stored: a record reached through two fields is written twice and comes back as
// two objects.
template <class R>
requires std::derived_from<R, Record>
struct FieldCodec<std::shared_ptr<R>> {
    static bool Write(const std::shared_ptr<R>& value, std::string& out, CodecContext& context) {
        if (!value) {
            out += "null";
            return true;
        }
        return WriteRecordValue(*value, out, context);
    }
    static bool Read(std::shared_ptr<R>& value, Cursor& cursor, CodecContext& context) {
        // Has to come before ReadRecordValue, which would take the word null for a class name.
        if (cursor.ConsumeWord("null")) {
            value.reset();
            return true;
        }
        std::shared_ptr<Record> record;
        if (!ReadRecordValue(cursor, record, context)) return false;
        // The stored class may be R or any class derived from it. The record exists at this point,
        // so a null result can only mean an unrelated class.
        auto typed = std::dynamic_pointer_cast<R>(record);
        if (!typed) return Fail(context, "a record of another class where a different one belongs");
        value = std::move(typed);
        return true;
    }
};

}  // namespace Detail

// A registered record class: its stored type name, how to make a default instance and its fields
// in declared order.
class RecordClass {
public:
    struct Field {
        // The key in the file. After a rename, data stored under the old name is skipped as an
        // unknown field.
        std::string name;
        // The two functions hide the member's type, so fields of different kinds fit in one
        // vector.
        std::function<bool(const Record&, std::string&, Detail::CodecContext&)> write;
        std::function<bool(Record&, Detail::Cursor&, Detail::CodecContext&)> read;
    };

    // Takes its arguments unchecked; names, duplicates and the factory are checked by
    // RecordRegistry::Add.
    RecordClass(std::string name, std::type_index type, std::function<std::shared_ptr<Record>()> factory,
                std::vector<Field> fields)
        : name_(std::move(name)), type_(type), factory_(std::move(factory)), fields_(std::move(fields)) {}

    const std::string& Name() const { return name_; }
    std::type_index Type() const { return type_; }
    // Calling an empty std::function throws, so CanCreate must hold. Add refuses classes for which
    // it does not.
    std::shared_ptr<Record> Create() const { return factory_(); }
    bool CanCreate() const { return static_cast<bool>(factory_); }
    const std::vector<Field>& Fields() const { return fields_; }
    const Field* FindField(std::string_view fieldName) const;

private:
    std::string name_;
    std::type_index type_;
    std::function<std::shared_ptr<Record>()> factory_;
    // The order here is the order in the file. The list does not change after construction, so
    // pointers to its fields stay valid as long as the class does.
    std::vector<Field> fields_;
};

// Collects the fields of record class T during registration.
template <class T>
class RecordFields {
public:
    explicit RecordFields(std::vector<RecordClass::Field>& fields) : fields_(fields) {}

    // A data member of a supported kind.
    template <class M>
    RecordFields& Field(std::string name, M T::*member) {
        using Codec = Detail::FieldCodec<M>;
        // The closures keep only the member pointer and get the object on each call.
        fields_.push_back({std::move(name),
                           [member](const Record& record, std::string& out, Detail::CodecContext& context) {
                               // The static_cast needs no check: FindFor matches the exact type,
                               // so the functions registered for T are given a T.
                               return Codec::Write(static_cast<const T&>(record).*member, out, context);
                           },
                           [member](Record& record, Detail::Cursor& cursor, Detail::CodecContext& context) {
                               return Codec::Read(static_cast<T&>(record).*member, cursor, context);
                           }});
        // Returned so that calls can be chained in describe.
        return *this;
    }

    // A value stored through a getter and a setter, for members of other types (a vector of the
    // math library as std::array<float, 3>, for example). The stored kind is the getter's result.
    template <class Get, class Set>
    RecordFields& Property(std::string name, Get get, Set set) {
        using V = std::remove_cvref_t<std::invoke_result_t<Get&, const T&>>;
        using Codec = Detail::FieldCodec<V>;
        // get and set are copied into closures that are not mutable, so both must be callable as
        // const objects.
        fields_.push_back({std::move(name),
                           [get](const Record& record, std::string& out, Detail::CodecContext& context) {
                               return Codec::Write(get(static_cast<const T&>(record)), out, context);
                           },
                           [set](Record& record, Detail::Cursor& cursor, Detail::CodecContext& context) {
                               // Read into a local first, so the setter runs once with a complete
                               // value and not at all when the text is bad. V must be
                               // default-constructible for this.
                               V value{};
                               if (!Codec::Read(value, cursor, context)) return false;
                               set(static_cast<T&>(record), std::move(value));
                               return true;
                           }});
        return *this;
    }

private:
    // Refers to a local vector of Register, so the builder must not be kept beyond the describe
    // call.
    std::vector<RecordClass::Field>& fields_;
};

// The record classes known to the store, by C++ type and by stored name.
class RecordRegistry {
public:
    // Registers T under typeName; describe receives a RecordFields<T>&. Registering the same class
    // under the same name again is a no-op; a clash of names or classes is logged and refused.
    // Classes without a parameterless constructor pass a factory for loading.
    template <class T, class Describe>
    requires std::derived_from<T, Record>
    static bool Register(std::string typeName, Describe&& describe, std::function<std::shared_ptr<T>()> factory = {}) {
        std::vector<RecordClass::Field> fields;
        RecordFields<T> builder(fields);
        describe(builder);
        // Stays empty when T has no default constructor and no factory was given; Add then refuses
        // the class.
        std::function<std::shared_ptr<Record>()> make;
        if (factory) {
            // A given factory wins over the default constructor. It must return an object, because
            // the reader fills in the fields through that pointer.
            make = [factory] { return std::shared_ptr<Record>(factory()); };
        } else if constexpr (std::is_default_constructible_v<T>) {
            make = [] { return std::shared_ptr<Record>(std::make_shared<T>()); };
        }
        // Type and closures both come from T here, which is what the casts inside the closures
        // rely on.
        return Add(std::make_unique<RecordClass>(std::move(typeName), std::type_index(typeid(T)), std::move(make),
                                                 std::move(fields)));
    }

    static const RecordClass* Find(std::string_view typeName);
    static const RecordClass* Find(std::type_index type);
    // The class of the record's dynamic type; null when that exact class is not registered.
    static const RecordClass* FindFor(const Record& record) { return Find(std::type_index(typeid(record))); }

private:
    // Private, so a class can get in only through Register, where its type and its fields are
    // certain to match.
    static bool Add(std::unique_ptr<RecordClass> recordClass);
};

}  // namespace Engine::Storage
