/*
 * Serializes the cached records into a byte stream and parses such a stream back, both in one
 * strict layout. Writer appends little-endian primitives, and Reader takes them back through a
 * bounds-checked cursor. The two directions share the id constants and the AssetMembers table, and
 * must change together, step for step, because Read compares nearly every structural byte with
 * what Write emits. Objects are numbered in the order they appear, with byte arrays placed after
 * all the records. A mismatch throws inside Read and comes back as an outcome rather than an
 * exception.
 */
#include "studio/fennet/ContentAssetListFile.h"

#include <array>
#include <cstring>
#include <map>
#include <stdexcept>

namespace Fennet {
namespace {

// Record kinds and type codes of the format, as far as this file uses them.
enum Record : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ArraySinglePrimitive = 15,
};
// Unscoped with a one-byte underlying type, so the values go straight into U8 and the Member
// fields without casts.
enum BinaryType : std::uint8_t { Primitive = 0, String = 1, Class = 4, PrimitiveArray = 7 };
enum PrimitiveType : std::uint8_t { Byte = 2, Int32 = 8, Int64 = 9 };

// Ids are unique across the whole stream: the list is 1, the library 2, the item array 3, and the
// records take 4 upwards in list order. Strings and byte arrays are numbered from FirstAssetId +
// count.
constexpr std::int32_t RootId = 1;
constexpr std::int32_t LibraryId = 2;
constexpr std::int32_t ArrayId = 3;
constexpr std::int32_t FirstAssetId = 4;

// One row of the layout table that drives both directions. Renaming, adding or reordering rows
// changes what is written and also makes files with the former layout come back as Unreadable.
struct Member {
    const char* name;
    std::uint8_t binaryType;
    std::uint8_t primitive;  // for Primitive and PrimitiveArray
};
// ContentAsset's members in their order; Type is stored as its number.
constexpr std::array<Member, 9> AssetMembers{{
    {"Id", String, 0},
    {"Type", Primitive, Int32},
    {"FilePath", String, 0},
    {"Bytes", PrimitiveArray, Byte},
    {"FileTimestamp", Primitive, Int64},
    {"MetaTimestamp", Primitive, Int64},
    {"TargetUrl", String, 0},
    {"ShowLimit", Primitive, Int32},
    {"ValidTo", Primitive, Int64},
}};

// Grows one buffer from front to back and never patches earlier bytes, so each id or length has to
// be known when it is written.
class Writer {
public:
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void I32(std::int32_t v) { Fixed(v); }
    void I64(std::int64_t v) { Fixed(v); }
    // The length goes first, seven bits a byte with the lowest group first, and the high bit says
    // that another byte follows. A length of 300 becomes AC 02: 300 & 7F is 2C, marked to AC, and
    // 300 >> 7 is 2. The loop tests at its end so that an empty string still writes its single
    // zero byte.
    void Text(const std::string& s) {
        auto length = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t b = length & 0x7F;
            length >>= 7;
            if (length) b |= 0x80;
            U8(b);
        } while (length);
        bytes.insert(bytes.end(), s.begin(), s.end());
    }

private:
    template <class T>
    void Fixed(T v) {
        // Shifting the unsigned form keeps negative numbers well defined: -1 becomes FF FF FF FF,
        // and 0x01020304 is written as 04 03 02 01.
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) U8(static_cast<std::uint8_t>(u >> (8 * i)));
    }
};

// Thrown by the reading helpers and caught in Read, which copies its text into the result. The
// enumerator of the same name is always reached through Outcome, so the two don't clash.
struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A forward-only cursor over bytes it does not own; the caller's buffer must outlive it. at_ never
// passes the end, because each read calls Need before it touches the data.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : bytes_(b) {}

    std::size_t Left() const { return bytes_.size() - at_; }
    std::uint8_t U8() {
        Need(1);
        return bytes_[at_++];
    }
    std::int32_t I32() { return static_cast<std::int32_t>(Fixed<std::uint32_t>()); }
    std::int64_t I64() { return static_cast<std::int64_t>(Fixed<std::uint64_t>()); }
    std::string Text() {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            // Shifts 0, 7, 14, 21 and 28 allow five length bytes, enough for 32 bits; a sixth
            // would shift beyond the width of the integer.
            if (shift > 28) throw Unreadable("a string length is malformed");
            const std::uint8_t b = U8();
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // Checked before the string is built, so a huge length in a damaged file throws instead of
        // allocating.
        Need(length);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return s;
    }
    std::vector<std::uint8_t> Raw(std::size_t length) {
        Need(length);
        std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                      bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
        at_ += length;
        return out;
    }
    // The argument's type picks the overload and with it the number of bytes consumed: a
    // std::uint8_t reads one byte, while a plain literal such as 1 reads four. That is why callers
    // cast record kinds and type codes.
    void Expect(std::uint8_t value, const char* what) {
        if (U8() != value) throw Unreadable(std::string("unexpected ") + what);
    }
    void Expect(std::int32_t value, const char* what) {
        if (I32() != value) throw Unreadable(std::string("unexpected ") + what);
    }
    void ExpectText(const std::string& value, const char* what) {
        if (Text() != value) throw Unreadable(std::string("unexpected ") + what);
    }

private:
    void Need(std::size_t n) const {
        // Compares with what is left instead of adding n to at_, a sum that could wrap around for
        // a large n.
        if (n > Left()) throw Unreadable("the file ends inside a record");
    }
    template <class T>
    T Fixed() {
        // T is unsigned here, so the shifts cannot touch a sign bit; I32 and I64 convert the
        // finished value.
        Need(sizeof(T));
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(bytes_[at_ + i]) << (8 * i);
        at_ += sizeof(T);
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The layout goes out column by column, not member by member: nine names, nine type bytes, then
// extra codes for the six members that are not strings. The library id closes it.
void WriteAssetMembers(Writer& w) {
    w.I32(static_cast<std::int32_t>(AssetMembers.size()));
    for (const Member& m : AssetMembers) w.Text(m.name);
    for (const Member& m : AssetMembers) w.U8(m.binaryType);
    for (const Member& m : AssetMembers)
        if (m.binaryType == Primitive || m.binaryType == PrimitiveArray) w.U8(m.primitive);
    w.I32(LibraryId);
}

// Consumes the same columns as WriteAssetMembers and throws at the first difference, so the record
// loop can rely on the member order without looking at names again.
void ReadAssetMembers(Reader& r) {
    r.Expect(static_cast<std::int32_t>(AssetMembers.size()), "member count of a record");
    for (const Member& m : AssetMembers) r.ExpectText(m.name, "member name of a record");
    for (const Member& m : AssetMembers) r.Expect(m.binaryType, "member type of a record");
    for (const Member& m : AssetMembers)
        if (m.binaryType == Primitive || m.binaryType == PrimitiveArray)
            r.Expect(m.primitive, "member type of a record");
    r.Expect(LibraryId, "library of a record");
}

}  // namespace

// The item type's full name, library included, sits inside the double brackets. Read uses this
// exact text to tell a list of records from another root object.
std::string ContentAssetListFile::ListTypeName() {
    return std::string("System.Collections.Generic.List`1[[") + AssetTypeName + ", " + LibraryName + "]]";
}

// An empty list still gives a complete stream: the array has length 0, no record layout is
// written, and the end marker follows directly.
std::vector<std::uint8_t> ContentAssetListFile::Write(const std::vector<ContentAsset>& assets) {
    Writer w;
    const auto count = static_cast<std::int32_t>(assets.size());
    w.U8(SerializedStreamHeader);
    w.I32(RootId);
    // These three numbers are fixed parts of the header, and Read insists on the same -1, 1 and 0.
    w.I32(-1);
    w.I32(1);
    w.I32(0);
    w.U8(BinaryLibrary);
    w.I32(LibraryId);
    w.Text(LibraryName);

    // The list: its item array, size and version.
    w.U8(SystemClassWithMembersAndTypes);
    w.I32(RootId);
    w.Text(ListTypeName());
    w.I32(3);
    w.Text("_items");
    w.Text("_size");
    w.Text("_version");
    w.U8(Class);
    w.U8(Primitive);
    w.U8(Primitive);
    w.Text(std::string(AssetTypeName) + "[]");
    w.I32(LibraryId);
    w.U8(Int32);
    w.U8(Int32);
    // The list holds only a reference to its items; the array with that id follows as the next
    // record.
    w.U8(MemberReference);
    w.I32(ArrayId);
    w.I32(count);
    w.I32(0);

    w.U8(BinaryArray);
    w.I32(ArrayId);
    w.U8(0);  // single-dimensional
    w.I32(1);
    w.I32(count);
    w.U8(Class);
    w.Text(AssetTypeName);
    w.I32(LibraryId);

    // Records inline; strings numbered after them, byte arrays referenced and written after the array.
    std::int32_t nextId = FirstAssetId + count;
    // Points into the caller's records, which stay untouched during the call, so large contents
    // are not copied twice.
    std::vector<std::pair<std::int32_t, const std::vector<std::uint8_t>*>> byteArrays;
    auto text = [&](const std::string& s) {
        w.U8(BinaryObjectString);
        w.I32(nextId++);
        w.Text(s);
    };
    for (std::int32_t i = 0; i < count; ++i) {
        const ContentAsset& a = assets[static_cast<std::size_t>(i)];
        // Only the first record spells out the type and its members. Later ones name the first
        // record's id as their layout.
        if (i == 0) {
            w.U8(ClassWithMembersAndTypes);
            w.I32(FirstAssetId);
            w.Text(AssetTypeName);
            WriteAssetMembers(w);
        } else {
            w.U8(ClassWithId);
            w.I32(FirstAssetId + i);
            w.I32(FirstAssetId);
        }
        text(a.Id);
        w.I32(static_cast<std::int32_t>(a.Type));
        text(a.FilePath);
        if (a.Bytes) {
            w.U8(MemberReference);
            w.I32(nextId);
            // The id is taken at this point, between FilePath and TargetUrl, although the array
            // itself is written later; Read counts in the same way.
            byteArrays.emplace_back(nextId++, &*a.Bytes);
        } else {
            w.U8(ObjectNull);
        }
        w.I64(a.FileTimestamp);
        w.I64(a.MetaTimestamp);
        text(a.TargetUrl);
        w.I32(a.ShowLimit);
        w.I64(a.ValidTo);
    }
    for (const auto& [id, data] : byteArrays) {
        w.U8(ArraySinglePrimitive);
        w.I32(id);
        w.I32(static_cast<std::int32_t>(data->size()));
        w.U8(Byte);
        w.bytes.insert(w.bytes.end(), data->begin(), data->end());
    }
    w.U8(MessageEnd);
    // A member of a local object is not moved implicitly on return, so without the move the whole
    // buffer would be copied.
    return std::move(w.bytes);
}

// Walks the stream in exactly the order of Write. Exceptions other than Unreadable, such as a
// failed allocation, pass through to the caller.
ContentAssetListFile::ReadResult ContentAssetListFile::Read(std::span<const std::uint8_t> bytes) {
    ReadResult result;
    try {
        Reader r(bytes);
        r.Expect(static_cast<std::uint8_t>(SerializedStreamHeader), "start of the file");
        r.Expect(RootId, "root object");
        r.Expect(-1, "header");
        r.Expect(1, "format version");
        r.Expect(0, "format version");
        r.Expect(static_cast<std::uint8_t>(BinaryLibrary), "record kind");
        r.Expect(LibraryId, "library id");
        r.ExpectText(LibraryName, "library");

        r.Expect(static_cast<std::uint8_t>(SystemClassWithMembersAndTypes), "record kind");
        r.Expect(RootId, "root object");
        // Tested apart from the other fields because a different root type is reported as
        // OtherGraph, with no error text, instead of as damage.
        if (r.Text() != ListTypeName()) {
            result.outcome = Outcome::OtherGraph;
            return result;
        }
        r.Expect(3, "member count of the list");
        r.ExpectText("_items", "member of the list");
        r.ExpectText("_size", "member of the list");
        r.ExpectText("_version", "member of the list");
        r.Expect(static_cast<std::uint8_t>(Class), "member type of the list");
        r.Expect(static_cast<std::uint8_t>(Primitive), "member type of the list");
        r.Expect(static_cast<std::uint8_t>(Primitive), "member type of the list");
        r.ExpectText(std::string(AssetTypeName) + "[]", "item type of the list");
        r.Expect(LibraryId, "library of the list");
        r.Expect(static_cast<std::uint8_t>(Int32), "member type of the list");
        r.Expect(static_cast<std::uint8_t>(Int32), "member type of the list");
        r.Expect(static_cast<std::uint8_t>(MemberReference), "list items");
        r.Expect(ArrayId, "list items");
        const std::int32_t count = r.I32();
        if (count < 0) throw Unreadable("a negative list size");
        // Read only to move past it; any value is accepted.
        r.I32();  // version

        r.Expect(static_cast<std::uint8_t>(BinaryArray), "record kind");
        r.Expect(ArrayId, "array id");
        r.Expect(static_cast<std::uint8_t>(0), "array kind");
        r.Expect(1, "array rank");
        // The list's size and its array's length must agree, so an array with spare capacity is
        // refused.
        r.Expect(count, "array length");
        r.Expect(static_cast<std::uint8_t>(Class), "array item type");
        r.ExpectText(AssetTypeName, "array item type");
        r.Expect(LibraryId, "library of the array");
        // Every record takes at least this many bytes, so a count the file cannot hold is refused
        // before anything is reserved for it.
        constexpr std::size_t SmallestRecord = 1 + 8 + 6 * 3 + 4 + 1 + 8 + 8 + 4 + 8;
        if (static_cast<std::size_t>(count) > r.Left() / SmallestRecord)
            throw Unreadable("the list is longer than the file");

        // Computed after the count check, which also keeps this sum from overflowing.
        std::int32_t nextId = FirstAssetId + count;
        std::map<std::int32_t, std::size_t> pendingBytes;  // byte array id -> record index
        auto text = [&]() {
            r.Expect(static_cast<std::uint8_t>(BinaryObjectString), "string record");
            r.Expect(nextId++, "string id");
            return r.Text();
        };
        result.assets.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            if (i == 0) {
                r.Expect(static_cast<std::uint8_t>(ClassWithMembersAndTypes), "record kind");
                r.Expect(FirstAssetId, "record id");
                r.ExpectText(AssetTypeName, "record type");
                ReadAssetMembers(r);
            } else {
                r.Expect(static_cast<std::uint8_t>(ClassWithId), "record kind");
                r.Expect(FirstAssetId + i, "record id");
                r.Expect(FirstAssetId, "record layout");
            }
            ContentAsset& a = result.assets.emplace_back();
            a.Id = text();
            const std::int32_t type = r.I32();
            // Takes Unknown and Video as the lowest and highest types; a type added outside them
            // is refused until this range is widened.
            if (type < static_cast<std::int32_t>(ContentType::Unknown) ||
                type > static_cast<std::int32_t>(ContentType::Video))
                throw Unreadable("an unknown content type");
            a.Type = static_cast<ContentType>(type);
            a.FilePath = text();
            const std::uint8_t bytesKind = r.U8();
            if (bytesKind == MemberReference) {
                r.Expect(nextId, "byte array id");
                // Remembers where the bytes belong, since they arrive only after the last record.
                pendingBytes[nextId++] = static_cast<std::size_t>(i);
            } else if (bytesKind != ObjectNull) {
                throw Unreadable("unexpected record bytes");
            }
            a.FileTimestamp = r.I64();
            a.MetaTimestamp = r.I64();
            a.TargetUrl = text();
            a.ShowLimit = r.I32();
            a.ValidTo = r.I64();
        }
        // The map iterates by ascending id, which is also the order in which Write emits the
        // arrays.
        for (const auto& [id, index] : pendingBytes) {
            r.Expect(static_cast<std::uint8_t>(ArraySinglePrimitive), "record kind");
            r.Expect(id, "byte array id");
            const std::int32_t length = r.I32();
            if (length < 0) throw Unreadable("a negative byte count");
            r.Expect(static_cast<std::uint8_t>(Byte), "byte array type");
            // A length of 0 leaves an empty vector here, which stays distinct from a record with
            // no bytes.
            result.assets[index].Bytes = r.Raw(static_cast<std::size_t>(length));
        }
        r.Expect(static_cast<std::uint8_t>(MessageEnd), "end of the file");
        if (r.Left() != 0) throw Unreadable("data after the end of the file");
        result.outcome = Outcome::Read;
    } catch (const Unreadable& e) {
        // Drops records parsed before the failure, so a caller never gets part of a list.
        result.assets.clear();
        result.outcome = Outcome::Unreadable;
        result.error = e.what();
    }
    return result;
}

}  // namespace Fennet
