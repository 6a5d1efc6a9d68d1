// The save database: every kind round-tripped through a file, damaged files, quoted text, the record registry.
#include "platform/storage/Database.h"

#include <gtest/gtest.h>

#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <limits>

#include "platform/core/Debug.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/TextFormat.h"

namespace {

using namespace Engine::Storage;

// Neither value is 0 and Large is not its ordinal, so a Size that came back zeroed or as a
// position in the list would not compare equal to Large.
enum class Shape { Small = 1, Large = 7 };

struct StackRecord : Record {
    std::vector<std::string> PackagesInside;
};

// One member for each single-value type a record field is tested with: a fixed float array, text,
// an int, a float, a bool and an enum.
struct ParcelRecord : Record {
    std::array<float, 3> WorldPosition{};
    std::string Letter;
    std::int32_t Number = 0;
    float BaseReward = 0;
    bool Scanned = false;
    Shape Size = Shape::Small;
};

// The nesting cases: a list of records, a single record that may be null, a list held by reference
// (Shared) and lists held by value (Counts, Weights).
struct TruckRecord : Record {
    std::vector<std::shared_ptr<StackRecord>> PackagesStacks;
    std::shared_ptr<StackRecord> Spare;
    StringList Shared;
    std::vector<std::int32_t> Counts;
    std::vector<float> Weights;
    bool Shipped = false;
};

// A member type the store does not know, stored through accessors.
struct Point {
    float x = 0, y = 0;
};
// At is a plain struct, so the registration reaches it through a getter and a setter instead of a
// member pointer.
struct MarkerRecord : Record {
    Point At;
};

// Must never be registered successfully: the save failure test needs a record whose class has no
// registration, and the registry test checks that looking it up gives null.
struct UnregisteredRecord : Record {};

// No parameterless constructor: loading needs a factory.
struct ListOnlyRecord : Record {
    explicit ListOnlyRecord(std::vector<std::string> ids) : Ids(std::move(ids)) {}
    std::vector<std::string> Ids;
};

// Has to run before any test record is saved or loaded. The registry is shared by the whole
// process and this runs again for each fixture test, which works because registering the same
// class under the same name again is accepted.
void RegisterTestRecords() {
    RecordRegistry::Register<StackRecord>("StackRecord",
                                          [](auto& r) { r.Field("PackagesInside", &StackRecord::PackagesInside); });
    // The quoted names are the keys in the saved text and are matched when reading, so renaming
    // one here makes older text treat that field as unknown. The member names themselves do not
    // reach the file.
    RecordRegistry::Register<ParcelRecord>("ParcelRecord", [](auto& r) {
        r.Field("WorldPosition", &ParcelRecord::WorldPosition)
            .Field("Letter", &ParcelRecord::Letter)
            .Field("Number", &ParcelRecord::Number)
            .Field("BaseReward", &ParcelRecord::BaseReward)
            .Field("Scanned", &ParcelRecord::Scanned)
            .Field("Size", &ParcelRecord::Size);
    });
    RecordRegistry::Register<TruckRecord>("TruckRecord", [](auto& r) {
        r.Field("PackagesStacks", &TruckRecord::PackagesStacks)
            .Field("Spare", &TruckRecord::Spare)
            .Field("Shared", &TruckRecord::Shared)
            .Field("Counts", &TruckRecord::Counts)
            .Field("Weights", &TruckRecord::Weights)
            .Field("Shipped", &TruckRecord::Shipped);
    });
    RecordRegistry::Register<MarkerRecord>("MarkerRecord", [](auto& r) {
        // Stores the point as two floats under the key At. The getter and the setter must agree on
        // the order: {1.5, -2.25} is written with x first, and v[0] goes back into x.
        r.Property(
            "At",
            [](const MarkerRecord& m) {
                return std::array<float, 2>{m.At.x, m.At.y};
            },
            [](MarkerRecord& m, std::array<float, 2> v) {
                m.At = {v[0], v[1]};
            });
    });
}

using Engine::Testing::LogCapture;

class DatabaseTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test saves into a folder that was
    // not set.
    void SetUp() override {
        RegisterTestRecords();
        ASSERT_TRUE(PersistentData::SetPath(folder_));
    }

    // Must stay declared before folder_: members are initialised in declaration order and folder_
    // reads its path from this one. gtest builds a new fixture object for each test.
    Engine::Testing::TempFolder temp_{"tollmere-db"};
    std::filesystem::path folder_ = temp_.path();
};

// Values that a careless text form would lose: numbers with no exact decimal or binary form, both
// zeros, the largest and smallest magnitudes, a subnormal and the infinities. 16777217 is 2^24 +
// 1, which a float cannot hold, so the literal is already 16777216 before it is stored.
const std::vector<float> trickyFloats = {0.1f,
                                         1e-30f,
                                         -0.0f,
                                         0.0f,
                                         1.0f / 3.0f,
                                         16777217.0f,
                                         3.4028235e38f,
                                         -3.4028235e38f,
                                         std::numeric_limits<float>::denorm_min(),
                                         std::numeric_limits<float>::min(),
                                         123456.789f,
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity()};

// Text that could break a line-based file: line ends, quotes, backslashes, control characters,
// multi-byte UTF-8, and strings that look like an end line or like table and entry lines. The
// string with the nul inside needs its length of 10 given, because building it from the pointer
// alone would stop after three characters.
const std::vector<std::string> trickyStrings = {"",
                                                "line one\nline two",
                                                "quote \" and backslash \\",
                                                "tab\tcr\r\nlf",
                                                std::string("nul\0inside", 10),
                                                "\x01\x1f\x7f",
                                                "Grüße – 東京 🚚",
                                                "end 3 0000000000000000",
                                                "table \"x\"\nentry \"y\""};

// One database holding every kind, with awkward names.
void Fill(Database& db) {
    // The index becomes the field name, f0 to f12, and the tests rebuild the same names to look
    // each value up. Reordering the list is harmless as long as both sides use it.
    for (std::size_t i = 0; i < trickyFloats.size(); ++i)
        db.AddFloat("Floats", "All", "f" + std::to_string(i), trickyFloats[i]);
    // NaN is kept out of the list because it is checked with isnan alone; its payload bits need
    // not survive.
    db.AddFloat("Floats", "All", "nan", std::numeric_limits<float>::quiet_NaN());
    for (std::size_t i = 0; i < trickyStrings.size(); ++i)
        db.AddString("Strings", "All", "s" + std::to_string(i), trickyStrings[i]);
    db.AddString("Strings", "Names", "field with \"quotes\"\nand a newline", "v");
    db.AddInt("Main", "Player", "Min", std::numeric_limits<std::int32_t>::min());
    db.AddInt("Main", "Player", "Max", std::numeric_limits<std::int32_t>::max());
    // The list is a copy, so a test that pushes into the held list leaves trickyStrings as it was
    // for the comparisons.
    db.AddStringList("Main", "Player", "Targets", std::make_shared<std::vector<std::string>>(trickyStrings));
    db.AddStringList("Main", "Player", "Empty", std::make_shared<std::vector<std::string>>());
    db.AddIntList("Main", "Player", "Times",
                  std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{-5, 0, 2147483647}));

    auto parcel = std::make_shared<ParcelRecord>();
    parcel->WorldPosition = {0.1f, -0.0f, 1e-30f};
    parcel->Letter = "Ä";
    parcel->Number = -42;
    parcel->BaseReward = 12.75f;
    parcel->Scanned = true;
    parcel->Size = Shape::Large;
    db.AddRecord("Packages", "Packages", "Package_a\"b", parcel);

    auto truck = std::make_shared<TruckRecord>();
    auto stack = std::make_shared<StackRecord>();
    stack->PackagesInside = {"p1", "p\n2"};
    // Three states that must stay apart after loading: a filled record, a record with no content,
    // and no record at all. Spare is left null to cover the same case outside a list.
    truck->PackagesStacks = {stack, std::make_shared<StackRecord>(), nullptr};
    truck->Shared = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"x"});
    truck->Counts = {1, -2};
    truck->Weights = {0.1f, -0.0f};
    truck->Shipped = true;
    db.AddRecord("Environment", "Delivery", "DeliveryTruck_1", truck);

    auto marker = std::make_shared<MarkerRecord>();
    marker->At = {1.5f, -2.25f};
    db.AddRecord("Environment", "Markers", "m", marker);
    // An entry comes into being with its first field, so a field is added here just to have an
    // entry to remove.
    db.AddInt("EmptyEntryLeft", "Entry", "x", 1);
    db.RemoveEntry("EmptyEntryLeft", "Entry");  // leaves an empty table behind
}

// Compares bit patterns because == calls 0.0 and -0.0 equal, although their bits are 0x00000000
// and 0x80000000. NaN is handled first, since its bits may differ between two NaNs; any NaN
// matches any other.
bool SameBits(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Saves from one database and loads into a second one, so whatever the second holds can have come
// only from the file. Both use the name slot and therefore the same path.
TEST_F(DatabaseTest, EveryKindRoundTripsExactlyThroughAFile) {
    Database original("slot");
    Fill(original);
    ASSERT_TRUE(original.Save());

    Database loaded("slot");
    auto status = loaded.Load();
    ASSERT_TRUE(status) << status.Error();

    for (std::size_t i = 0; i < trickyFloats.size(); ++i) {
        auto value = loaded.GetFloat("Floats", "All", "f" + std::to_string(i));
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(SameBits(*value, trickyFloats[i])) << i << ": " << *value;
    }
    EXPECT_TRUE(std::isnan(*loaded.GetFloat("Floats", "All", "nan")));
    for (std::size_t i = 0; i < trickyStrings.size(); ++i)
        EXPECT_EQ(loaded.GetString("Strings", "All", "s" + std::to_string(i)), trickyStrings[i]) << i;
    EXPECT_EQ(loaded.GetString("Strings", "Names", "field with \"quotes\"\nand a newline"), "v");
    EXPECT_EQ(loaded.GetInt("Main", "Player", "Min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(loaded.GetInt("Main", "Player", "Max"), std::numeric_limits<std::int32_t>::max());
    // The held list is dereferenced without a check: a missing list would be a null pointer and
    // end the run instead of failing one expectation.
    EXPECT_EQ(*loaded.GetStringList("Main", "Player", "Targets"), trickyStrings);
    EXPECT_TRUE(loaded.GetStringList("Main", "Player", "Empty")->empty());
    EXPECT_EQ(*loaded.GetIntList("Main", "Player", "Times"), (std::vector<std::int32_t>{-5, 0, 2147483647}));

    auto parcel = loaded.GetRecord<ParcelRecord>("Packages", "Packages", "Package_a\"b");
    ASSERT_TRUE(parcel);
    EXPECT_TRUE(SameBits(parcel->WorldPosition[0], 0.1f));
    EXPECT_TRUE(SameBits(parcel->WorldPosition[1], -0.0f));
    EXPECT_TRUE(SameBits(parcel->WorldPosition[2], 1e-30f));
    EXPECT_EQ(parcel->Letter, "Ä");
    EXPECT_EQ(parcel->Number, -42);
    EXPECT_EQ(parcel->BaseReward, 12.75f);
    EXPECT_TRUE(parcel->Scanned);
    EXPECT_EQ(parcel->Size, Shape::Large);

    auto truck = loaded.GetRecord<TruckRecord>("Environment", "Delivery", "DeliveryTruck_1");
    ASSERT_TRUE(truck);
    // Fatal on purpose, because the lines below index up to element 2.
    ASSERT_EQ(truck->PackagesStacks.size(), 3u);
    EXPECT_EQ(truck->PackagesStacks[0]->PackagesInside, (std::vector<std::string>{"p1", "p\n2"}));
    EXPECT_TRUE(truck->PackagesStacks[1]->PackagesInside.empty());
    EXPECT_FALSE(truck->PackagesStacks[2]);
    EXPECT_FALSE(truck->Spare);
    EXPECT_EQ(*truck->Shared, std::vector<std::string>{"x"});
    EXPECT_EQ(truck->Counts, (std::vector<std::int32_t>{1, -2}));
    EXPECT_TRUE(SameBits(truck->Weights[1], -0.0f));
    EXPECT_TRUE(truck->Shipped);

    auto marker = loaded.GetRecord<MarkerRecord>("Environment", "Markers", "m");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->At.x, 1.5f);
    EXPECT_EQ(marker->At.y, -2.25f);

    // Covers the table that has no entries: it must come back as a table even though it adds
    // nothing to the field count.
    EXPECT_EQ(loaded.Tables(), original.Tables());
    EXPECT_TRUE(loaded.Entries("EmptyEntryLeft").empty());
    EXPECT_EQ(loaded.FieldCount(), original.FieldCount());
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(loaded.ToText().Value(), original.ToText().Value());
}

// Checks holding by reference. Each change is made through a pointer the database handed out and
// no Set follows, so the new values reach the file only if the pointer is the held object. The two
// GetOrAdd calls prove the same for objects created by the call.
TEST_F(DatabaseTest, ChangesThroughReturnedRecordsAndListsAreSavedWithoutASet) {
    Database db("slot");
    Fill(db);
    db.GetRecord<ParcelRecord>("Packages", "Packages", "Package_a\"b")->Number = 7;
    db.GetOrAddRecord<StackRecord>("Environment", "PlayerBase_Racks", "Rack_12")->PackagesInside.push_back("r");
    db.GetStringList("Main", "Player", "Targets")->push_back("new");
    db.GetOrAddIntList("Packages", "RandomPackagesPickups", "Times")->push_back(30);
    ASSERT_TRUE(db.Save());

    Database loaded("slot");
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetRecord<ParcelRecord>("Packages", "Packages", "Package_a\"b")->Number, 7);
    EXPECT_EQ(loaded.GetRecord<StackRecord>("Environment", "PlayerBase_Racks", "Rack_12")->PackagesInside,
              std::vector<std::string>{"r"});
    EXPECT_EQ(loaded.GetStringList("Main", "Player", "Targets")->back(), "new");
    EXPECT_EQ(*loaded.GetIntList("Packages", "RandomPackagesPickups", "Times"), std::vector<std::int32_t>{30});
}

TEST_F(DatabaseTest, DamagedFilesFailAndLeaveThePreviousDatabaseUntouched) {
    // Needs no file name, since ToText only builds the text.
    Database source;
    Fill(source);
    const std::string good = source.ToText().Value();

    Database db;
    ASSERT_TRUE(db.LoadFromText(good));
    // Marker is not in the good text, so it would vanish if a failed load replaced the content.
    db.AddInt("Main", "Player", "Marker", 99);
    auto heldParcel = db.GetRecord<ParcelRecord>("Packages", "Packages", "Package_a\"b");
    const std::string before = db.ToText().Value();
    // The record is compared by pointer, not by value. A load that rebuilt the same parcel would
    // give an equal but different object, and code still holding the old pointer would be cut off
    // from the database.
    auto unchanged = [&](const std::string& label) {
        EXPECT_EQ(db.GetInt("Main", "Player", "Marker"), 99) << label;
        EXPECT_EQ(db.GetRecord<ParcelRecord>("Packages", "Packages", "Package_a\"b"), heldParcel) << label;
    };
    // Goes through a real file to cover LoadFile as well as the parser. The ASSERT leaves only
    // this lambda, not the test, and a rejection must also carry a message.
    auto expectRejected = [&](const std::string& content, const std::string& label) {
        ASSERT_TRUE(FileSystem::WriteText(folder_ / "bad", content));
        auto status = db.LoadFile(folder_ / "bad");
        EXPECT_FALSE(status) << label;
        EXPECT_FALSE(status.Error().empty()) << label;
        unchanged(label);
    };

    // Tries every shorter prefix, from empty text to the text missing just its last character. It
    // stops at the first failure, because a broken end check would otherwise report once for each
    // length.
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(db.LoadFromText(good.substr(0, length))) << "cut at " << length;
        if (HasFailure()) return;
    }
    unchanged("cuts");
    expectRejected(good.substr(0, good.size() / 2), "file cut in the middle");
    expectRejected("", "empty");
    std::string binary;
    // Repeatable noise: the product is unsigned, so it wraps without undefined behaviour, and the
    // cast keeps the low eight bits after the shift. The first byte is a nul.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 2654435761u) >> 13);
    expectRejected(binary, "binary");
    std::string flipped = good;
    // Turns 12.75 into 92.75, which is still a well-formed float in a text of the same length and
    // field count, leaving the checksum to notice. It relies on the writer spelling the parcel's
    // reward as 12.75.
    flipped[flipped.find("12.75")] = '9';
    expectRejected(flipped, "changed value");
    expectRejected(good + "int \"late\" 1\n", "text after the end");
    EXPECT_FALSE(db.LoadFile(folder_ / "missing"));
    EXPECT_EQ(db.ToText().Value(), before);
}

TEST_F(DatabaseTest, HandWrittenTextLoads) {
    // The shipped template is written by hand: comments, blank lines, CRLF and a bare end marker.
    const std::string text =
        "TollmereDB 1\r\n"
        "# start values\r\n"
        "table \"Main\"\r\n"
        "entry \"Player\"\r\n"
        "  int \"Level\" 1\r\n"
        "\r\n"
        "  float \"Currency_Money\" 250.5\r\n"
        "  strings \"MinimapRouteTargets\" [ ]\r\n"
        "  record \"Rack\" StackRecord{ \"PackagesInside\" : [\"a\", \"b\"], \"Retired\": [1, OldRecord{\"x\": 2}] "
        "}\r\n"
        "end\r\n";
    // Has to exist before the load so that the warning given during parsing is counted.
    LogCapture log;
    Database db;
    auto status = db.LoadFromText(text, "InitialSave");
    ASSERT_TRUE(status) << status.Error();
    EXPECT_EQ(db.GetInt("Main", "Player", "Level"), 1);
    EXPECT_EQ(db.GetFloat("Main", "Player", "Currency_Money"), 250.5f);
    // Retired holds a list with a number and a record of an unregistered class. Skipping an
    // unknown field must step over the whole nested value, and the unknown class inside it is not
    // an error there, unlike the class of a record that is to be kept.
    EXPECT_EQ(db.GetRecord<StackRecord>("Main", "Player", "Rack")->PackagesInside,
              (std::vector<std::string>{"a", "b"}));
    // The field this version does not know is skipped with one warning.
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 1);

    // Each text breaks the one rule its label names. All but the last close with a bare end, so no
    // count or checksum can be the cause of the failure; the last states two fields where there is
    // one. 99999999999 is above the int limit of 2147483647, and a tab inside quotes has to be
    // written as an escape.
    const std::pair<const char*, const char*> bad[] = {
        {"TollmereDB 2\nend\n", "version"},
        {"TollmereDB 1\nint \"x\" 1\nend\n", "field outside an entry"},
        {"TollmereDB 1\ntable \"T\"\nentry \"E\"\nint \"x\" 1.5\nend\n", "float where an int belongs"},
        {"TollmereDB 1\ntable \"T\"\nentry \"E\"\nint \"x\" 99999999999\nend\n", "int out of range"},
        {"TollmereDB 1\ntable \"T\"\nentry \"E\"\nint \"x\" 1\nint \"x\" 2\nend\n", "duplicate field"},
        {"TollmereDB 1\ntable \"T\"\nentry \"E\"\nrecord \"r\" NoSuchRecord{}\nend\n", "unknown record class"},
        {"TollmereDB 1\ntable \"T\"\nentry \"E\"\nrecord \"r\" StackRecord{\"PackagesInside\":[1]}\nend\n",
         "wrong kind in a record"},
        {"TollmereDB 1\ntable \"T\"\nentry \"E\"\nrecord \"r\" TruckRecord{\"Spare\":ParcelRecord{}}\nend\n",
         "wrong nested class"},
        {"TollmereDB 1\ntable \"T\"\nentry \"E\"\nstring \"s\" \"raw\ttab\"\nend\n", "raw control character"},
        {"TollmereDB 1\ntable \"T\"\nentry \"E\"\nint \"x\" 1\nend 2\n", "wrong count"},
    };
    for (auto [content, label] : bad) EXPECT_FALSE(db.LoadFromText(content)) << label;
    // Still the value from the good text, so none of the failed loads touched the content.
    EXPECT_EQ(db.GetInt("Main", "Player", "Level"), 1);
}

TEST_F(DatabaseTest, AccessPatterns) {
    LogCapture log;
    Database db;
    // Set only: nothing is created, another kind is not replaced.
    EXPECT_FALSE(db.SetInt("Main", "Player", "Level", 3));
    EXPECT_FALSE(db.Exists("Main", "Player", "Level"));
    db.AddInt("Main", "Player", "Level", 1);
    EXPECT_FALSE(db.SetFloat("Main", "Player", "Level", 2.0f));
    EXPECT_FALSE(db.SetString("Main", "Player", "Level", "2"));
    EXPECT_TRUE(db.SetInt("Main", "Player", "Level", 3));
    EXPECT_EQ(db.GetInt("Main", "Player", "Level"), 3);
    // Reads do not convert between kinds: the field holds the int 3, yet asking for a float gives
    // nothing.
    EXPECT_FALSE(db.GetFloat("Main", "Player", "Level"));
    EXPECT_EQ(db.KindOf("Main", "Player", "Level"), FieldKind::Int);

    // Try get.
    std::int32_t level = 0;
    float money = -1;
    EXPECT_TRUE(db.TryGetInt("Main", "Player", "Level", level));
    EXPECT_EQ(level, 3);
    EXPECT_FALSE(db.TryGetFloat("Main", "Player", "Money", money));
    // A failed try leaves the caller's variable alone, so a default put there beforehand survives.
    EXPECT_EQ(money, -1);

    // Get, adding.
    EXPECT_EQ(db.GetOrAddInt("Main", "Player", "Runs"), 0);
    EXPECT_TRUE(db.Exists("Main", "Player", "Runs"));
    // The default of 50 is ignored because the field already holds an int.
    EXPECT_EQ(db.GetOrAddInt("Main", "Player", "Level", 50), 3);
    auto rack = db.GetOrAddRecord<StackRecord>("Environment", "PlayerBase_Racks", "Rack_12");
    EXPECT_EQ(db.GetRecord<StackRecord>("Environment", "PlayerBase_Racks", "Rack_12"), rack);
    // Returns the held pointer on the second call; a fresh record here would drop whatever was
    // stored in the first.
    EXPECT_EQ(db.GetOrAddRecord<StackRecord>("Environment", "PlayerBase_Racks", "Rack_12"), rack);
    auto targets = db.GetOrAddStringList("Main", "Player", "Targets");
    EXPECT_EQ(db.GetStringList("Main", "Player", "Targets"), targets);
    // Adding a missing value is silent. Only replacing a value of another kind warns, as the next
    // call does.
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0);
    EXPECT_EQ(db.GetOrAddFloat("Main", "Player", "Level", 4.5f), 4.5f);  // held an int: replaced, with a warning
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 1);

    // Records: typed reads and sets keep to the class.
    EXPECT_FALSE(db.GetRecord<ParcelRecord>("Environment", "PlayerBase_Racks", "Rack_12"));
    // The held class is StackRecord, so a ParcelRecord is refused even though both are records.
    // AddRecord is the call that replaces regardless of class.
    EXPECT_FALSE(db.SetRecord("Environment", "PlayerBase_Racks", "Rack_12", std::make_shared<ParcelRecord>()));
    auto replacement = std::make_shared<StackRecord>();
    EXPECT_TRUE(db.SetRecord("Environment", "PlayerBase_Racks", "Rack_12", replacement));
    EXPECT_EQ(db.GetRecord("Environment", "PlayerBase_Racks", "Rack_12"), replacement);
    EXPECT_FALSE(db.AddRecord("Environment", "PlayerBase_Racks", "Rack_13", nullptr));
    // A refused null must not leave an empty field behind.
    EXPECT_FALSE(db.Exists("Environment", "PlayerBase_Racks", "Rack_13"));

    // Add replaces any kind; remove entry takes all its fields and leaves the table.
    db.AddString("Main", "Player", "Level", "text");
    EXPECT_EQ(db.GetString("Main", "Player", "Level"), "text");
    db.AddInt("Main", "GasStation", "FuelPrice", 2);
    db.AddInt("Main", "GasStation", "Discount", 1);
    EXPECT_TRUE(db.RemoveField("Main", "GasStation", "Discount"));
    EXPECT_FALSE(db.RemoveField("Main", "GasStation", "Discount"));
    // A missing entry is answered like a missing field, with false.
    EXPECT_FALSE(db.RemoveField("Main", "Nowhere", "FuelPrice"));
    EXPECT_TRUE(db.RemoveEntry("Main", "Player"));
    EXPECT_FALSE(db.RemoveEntry("Main", "Player"));
    EXPECT_FALSE(db.Exists("Main", "Player", "Runs"));
    EXPECT_EQ(db.Entries("Main"), std::vector<std::string>{"GasStation"});
    // Names come back sorted, not in the order of creation: Main was made first but follows
    // Environment.
    EXPECT_EQ(db.Tables(), (std::vector<std::string>{"Environment", "Main"}));
    EXPECT_EQ(db.Fields("Main", "GasStation"), std::vector<std::string>{"FuelPrice"});
}

TEST_F(DatabaseTest, SaveFailuresReachTheCallerAndKeepTheOldFile) {
    Database db("slot");
    db.AddInt("Main", "Player", "Level", 1);
    ASSERT_TRUE(db.Save());
    auto old = FileSystem::ReadText(db.FilePath()).Value();

    // Adding does not check the registration, so the problem shows up only when the record is
    // turned into text at save time.
    db.AddRecord("Main", "Player", "Odd", std::make_shared<UnregisteredRecord>());
    auto status = db.Save();
    EXPECT_FALSE(status);
    // The message has to name table, entry and field, since the save fails as a whole and the
    // caller could not tell which record caused it.
    EXPECT_NE(status.Error().find("Main/Player/Odd"), std::string::npos) << status.Error();
    EXPECT_EQ(FileSystem::ReadText(db.FilePath()).Value(), old);

    // With no file name there is no path, so both directions must report failure.
    Database unnamed;
    EXPECT_FALSE(unnamed.Save());
    EXPECT_FALSE(unnamed.Load());
}

// Uses no fixture and no files, so it registers the test records itself.
TEST(RecordRegistry, RefusesClashesAndKeepsTheFirstRegistration) {
    RegisterTestRecords();
    LogCapture log;
    // The same class under the same name is accepted and logs nothing, which the error count below
    // confirms.
    EXPECT_TRUE(RecordRegistry::Register<StackRecord>(
        "StackRecord", [](auto& r) { r.Field("PackagesInside", &StackRecord::PackagesInside); }));
    // Four refusals with one error line each: a second name for a class, a taken name for another
    // class, the name null, and a class without a default constructor or a factory.
    EXPECT_FALSE(RecordRegistry::Register<StackRecord>("OtherName", [](auto&) {}));
    EXPECT_FALSE(RecordRegistry::Register<UnregisteredRecord>("StackRecord", [](auto&) {}));
    EXPECT_FALSE(RecordRegistry::Register<UnregisteredRecord>("null", [](auto&) {}));
    EXPECT_FALSE(RecordRegistry::Register<ListOnlyRecord>("ListOnlyRecord",
                                                          [](auto& r) { r.Field("Ids", &ListOnlyRecord::Ids); }));
    EXPECT_EQ(log.Count(Engine::LogType::Error), 4);
    // Succeeds because the refused attempt left nothing registered. The factory supplies an empty
    // list, and the load then fills Ids from the text.
    EXPECT_TRUE(RecordRegistry::Register<ListOnlyRecord>(
        "ListOnlyRecord", [](auto& r) { r.Field("Ids", &ListOnlyRecord::Ids); },
        [] { return std::make_shared<ListOnlyRecord>(std::vector<std::string>{}); }));
    Database db;
    ASSERT_TRUE(
        db.LoadFromText("TollmereDB 1\ntable \"T\"\nentry \"E\"\nrecord \"r\" ListOnlyRecord{\"Ids\":[\"a\"]}\nend\n"));
    EXPECT_EQ(db.GetRecord<ListOnlyRecord>("T", "E", "r")->Ids, std::vector<std::string>{"a"});
    EXPECT_EQ(RecordRegistry::Find("StackRecord")->Type(), std::type_index(typeid(StackRecord)));
    // Both attempts to register this class were refused, so neither may have left a trace.
    EXPECT_EQ(RecordRegistry::Find(std::type_index(typeid(UnregisteredRecord))), nullptr);
}

TEST(QuotedText, UnicodeEscapesReadAsUtf8AndSurrogateHalvesAreDamage) {
    struct Case {
        const char* text;
        bool ok;
        const char* value;
    };
    // Covers hex digits in both cases and the edges of the UTF-8 lengths: U+07FF is the last
    // two-byte code and U+0800 the first three-byte one. The failing rows are surrogate halves,
    // too few digits and a digit that is not hex; their value is not compared.
    const Case cases[] = {
        {R"("\u0041")", true, "A"},       {R"("\u00e9\u00C9")", true, "\u00E9\u00C9"},
        {R"("\u07FF")", true, "\u07FF"},  {R"("\u0800")", true, "\u0800"},
        {R"("\u20ac")", true, "\u20AC"},  {R"("\uFFFF")", true, "\xEF\xBF\xBF"},
        {R"("\uD83D\uDE00")", false, ""},  // pairs are not joined: the writer never escapes above U+007F
        {R"("\uDC00")", false, ""},       {R"("\u12")", false, ""},
        {R"("\u12G4")", false, ""},
    };
    for (const auto& c : cases) {
        // Adds the escape text to any failure message, since the assertion alone would not tell
        // which row broke.
        SCOPED_TRACE(c.text);
        Detail::Cursor cursor(c.text);
        std::string out;
        ASSERT_EQ(cursor.ReadQuoted(out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.value);
        }
    }
}

}  // namespace
