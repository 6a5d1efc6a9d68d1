// Every field kind a component can declare, read from data, and what a wrong value gives.
#include "platform/core/SceneBehaviour.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneLoader.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Engine;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;

namespace {

// The gap between 0 and 5 tells an enum's value from its position in the list: "Drive" has to load
// as 5, and a reader that stored the position would give 1.
enum class Mode { Walk = 0, Drive = 5 };
// RegisterTypes gives this enum no names, so data writes it as a number. The underlying type sets
// the range: 1 loads as Second, while 300 is refused as outside 0 to 255.
enum Unnamed : unsigned char { First, Second };

// A record used alone, in lists, inside another record and as an optional. Its zero defaults are
// what a test sees for a key left out or a list element that could not be read.
struct Level {
    int price = 0;
    float speed = 0;
    std::vector<int> cargo;
};

// Has no fields of its own; it gives typed references something to find, and it is a
// SceneBehaviour, so a reference to that base type can land on it too.
class Marker : public SceneBehaviour {};

// The initial values matter: the tests for wrong values compare against them to show that a
// refused value left the field alone. A new member also needs its line in RegisterTypes, or its
// key in the data is reported as an unknown field.
class AllKinds : public SceneBehaviour {
public:
    bool flag = false;
    int count = 0;
    std::uint8_t small = 0;
    // Narrower than the number in the data may be: 1e300 fits a double but is beyond the largest
    // float, about 3.4e38, so it is reported instead of becoming infinity.
    float ratio = 0;
    double precise = 0;
    std::string label;
    std::string icon;  // an asset reference by resource name
    Mode mode = Mode::Walk;
    Unnamed unnamed = First;
    Vector2 size;
    Vector3 offset;
    Vector4 margins;
    // Written in data as three Euler angles in degrees. A list of four numbers, the quaternion's
    // own components, is refused.
    Quaternion turn;
    Color tint;
    Color32 tint32;
    // std::vector<bool> packs its elements into bits and hands out proxies, so no bool& to an
    // element exists; this list covers a case that the other lists do not.
    std::vector<bool> switches;
    std::vector<std::string> names;
    std::vector<Vector3> points;
    Ref<SceneObject> object;
    Ref<Transform> anchor;
    Ref<Marker> marker;
    Ref<SceneBehaviour> behaviour;  // a base type: the first component that is one
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<Marker>> markers;
    Level level;
    std::vector<Level> levels;
};

// Runs for each test, not once per process, so the same names are registered again and again when
// the whole suite runs together.
void RegisterTypes() {
    ComponentRegistry::Register<Marker>("Marker");
    // These names are what data may write: "Drive" is looked up here and gives 5, and "Fly" is
    // refused with an error that quotes the name Mode.
    ComponentRegistry::RegisterEnum<Mode>("Mode", {{"Walk", Mode::Walk}, {"Drive", Mode::Drive}});
    ComponentRegistry::RegisterStruct<Level>("Level", [](auto& f) {
        f.Field("price", &Level::price).Field("speed", &Level::speed).Field("cargo", &Level::cargo);
    });
    // The strings are both the keys in scene data and the names quoted in error lines, so renaming
    // one changes the expected text in the tests as well.
    ComponentRegistry::Register<AllKinds>("AllKinds", [](auto& f) {
        f.Field("flag", &AllKinds::flag).Field("count", &AllKinds::count).Field("small", &AllKinds::small);
        f.Field("ratio", &AllKinds::ratio).Field("precise", &AllKinds::precise);
        f.Field("label", &AllKinds::label).Field("icon", &AllKinds::icon);
        f.Field("mode", &AllKinds::mode).Field("unnamed", &AllKinds::unnamed);
        f.Field("size", &AllKinds::size).Field("offset", &AllKinds::offset).Field("margins", &AllKinds::margins);
        f.Field("turn", &AllKinds::turn).Field("tint", &AllKinds::tint).Field("tint32", &AllKinds::tint32);
        f.Field("switches", &AllKinds::switches).Field("names", &AllKinds::names).Field("points", &AllKinds::points);
        f.Field("object", &AllKinds::object).Field("anchor", &AllKinds::anchor).Field("marker", &AllKinds::marker);
        f.Field("behaviour", &AllKinds::behaviour)
            .Field("objects", &AllKinds::objects)
            .Field("markers", &AllKinds::markers);
        f.Field("level", &AllKinds::level).Field("levels", &AllKinds::levels);
    });
}

// One object carrying AllKinds with the given fields, beside two marked objects to refer to.
std::string SceneWith(const std::string& fields) {
    // The fields are pasted in as they are, so they must be comma-separated members without outer
    // braces. Holder stands before the objects it refers to, which means its references point
    // forward in the file and can resolve only once the later objects are known. A has two Markers
    // so that a path, which finds the first, can be told from the id a2.
    return R"({"objects": [
      {"name": "Holder", "components": [{"type": "AllKinds", "fields": {)" +
           fields + R"(}}]},
      {"name": "A", "id": "a", "components": [{"type": "Marker", "id": "a1"}, {"type": "Marker", "id": "a2"}],
       "children": [{"name": "Inner"}]},
      {"name": "B", "components": [{"type": "Marker"}]}
    ]})";
}

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTypes(); }

    // The returned component belongs to the scene, so the reference lasts only until the scene is
    // replaced. It is found by type, not by name, so the scene should hold a single AllKinds when
    // this is called.
    AllKinds& Load(const std::string& fields) {
        result_ = SceneLoader::LoadText(SceneWith(fields), "scenes/Fields.json", host_.scene());
        auto* holder = Object::FindFirstComponent<AllKinds>();
        EXPECT_NE(holder, nullptr);
        return *holder;
    }

    TestHost host_;
    // Kept as a member because Load returns the component, and a test may still want the loader's
    // own error count.
    SceneLoadResult result_;
};

TEST_F(FieldsTest, EveryKindReadsFromData) {
    LogCapture log;
    AllKinds& k = Load(R"(
        "flag": true, "count": -42, "small": 200, "ratio": 2, "precise": 0.125,
        "label": "Rack \"A\"", "icon": "Icons/Parcel",
        "mode": "Drive", "unnamed": 1,
        "size": [1, 2], "offset": [1.5, -2, 3], "margins": [1, 2, 3, 4],
        "turn": [0, 90, 0], "tint": "#FF000080", "tint32": [10, 20, 30],
        "switches": [true, false, true], "names": ["x", "y"], "points": [[0, 0, 1], [1, 0, 0]],
        "object": "/A", "anchor": "/A/Inner", "marker": "#a2", "behaviour": "/B",
        "objects": ["/A", "#a", null, "/B"], "markers": ["/A", "/B", "#a2"],
        "level": {"price": 100, "speed": 1.5, "cargo": [1, 2]},
        "levels": [{"price": 1}, {"price": 2, "cargo": [3]}]
    )");
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();

    EXPECT_TRUE(k.flag);
    EXPECT_EQ(k.count, -42);
    // 200 is above 127, so a read through a signed 8-bit type would show up here as -56.
    EXPECT_EQ(k.small, 200);
    EXPECT_FLOAT_EQ(k.ratio, 2.0f);
    EXPECT_DOUBLE_EQ(k.precise, 0.125);
    EXPECT_EQ(k.label, "Rack \"A\"");
    EXPECT_EQ(k.icon, "Icons/Parcel");
    EXPECT_EQ(k.mode, Mode::Drive);
    EXPECT_EQ(k.unnamed, Second);
    EXPECT_EQ(k.size, Vector2(1, 2));
    EXPECT_EQ(k.offset, Vector3(1.5f, -2, 3));
    EXPECT_EQ(k.margins, Vector4(1, 2, 3, 4));
    EXPECT_EQ(k.turn, Quaternion::Euler(0, 90, 0));
    // The last two digits of "#FF000080" are the alpha: hex 80 is 128, and 128 / 255 is about
    // 0.502. The tolerance allows for rounding in that division.
    EXPECT_NEAR(k.tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(k.tint.r, 1.0f);
    // The data lists only red, green and blue, and the alpha left out becomes 255, fully opaque.
    EXPECT_EQ(k.tint32, Color32(10, 20, 30, 255));
    EXPECT_THAT(k.switches, ::testing::ElementsAre(true, false, true));
    EXPECT_THAT(k.names, ::testing::ElementsAre("x", "y"));
    ASSERT_EQ(k.points.size(), 2u);
    EXPECT_EQ(k.points[1], Vector3(1, 0, 0));

    SceneObject* a = SceneObject::Find("/A");
    SceneObject* b = SceneObject::Find("/B");
    // Stops the test if either object is missing, as the lines below dereference both.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(k.object.get(), a);
    // The path names an object, but the field wants a Transform, so the reference resolves to that
    // object's transform.
    EXPECT_EQ(k.anchor.get(), a->transform().Find("Inner"));
    EXPECT_EQ(k.marker.get(), a->GetComponents<Marker>()[1]);  // the id names the second one
    EXPECT_EQ(k.behaviour.get(), b->GetComponent<Marker>());
    // The null entry keeps its place as an empty reference. "/A" and "#a" are two ways to name one
    // object, so the first two elements are equal.
    ASSERT_EQ(k.objects.size(), 4u);
    EXPECT_EQ(k.objects[0].get(), a);
    EXPECT_EQ(k.objects[1].get(), a);
    EXPECT_FALSE(k.objects[2]);
    EXPECT_EQ(k.objects[3].get(), b);
    ASSERT_EQ(k.markers.size(), 3u);
    // A path to an object gives its first Marker, while "#a2" below reaches the second one
    // directly.
    EXPECT_EQ(k.markers[0].get(), a->GetComponent<Marker>());
    EXPECT_EQ(k.markers[1].get(), b->GetComponent<Marker>());
    EXPECT_EQ(k.markers[2].get(), a->GetComponents<Marker>()[1]);

    EXPECT_EQ(k.level.price, 100);
    EXPECT_FLOAT_EQ(k.level.speed, 1.5f);
    EXPECT_THAT(k.level.cargo, ::testing::ElementsAre(1, 2));
    ASSERT_EQ(k.levels.size(), 2u);
    EXPECT_EQ(k.levels[0].price, 1);
    EXPECT_THAT(k.levels[1].cargo, ::testing::ElementsAre(3));
}

// Each bad value gives one error line naming the file, object and field, and leaves the field as it
// was; the other fields of the same component still load.
TEST_F(FieldsTest, WrongValuesAreReportedAndSkipped) {
    // The first string is one JSON member, pasted into the scene. The second is what follows the
    // file and object in the log line; it may stop early, as "expected a colour" does, since a
    // partial match is enough.
    struct Case {
        std::string field;
        std::string expectedLine;
    };
    // Values are not converted to fit: 1 is no bool, 2.5 is not cut to 2, and "3" is not parsed as
    // a number. Errors inside lists and records carry the full path to the bad value, such as
    // levels[1].cargo[1].
    const std::vector<Case> cases = {
        {R"("flag": 1)", "field 'flag' on AllKinds: expected true or false, got 1"},
        {R"("count": 2.5)", "field 'count' on AllKinds: expected an integer, got 2.5"},
        {R"("count": "3")", "field 'count' on AllKinds: expected an integer, got the string '3'"},
        {R"("small": 256)", "field 'small' on AllKinds: 256 is out of range (0 to 255)"},
        {R"("ratio": 1e300)", "field 'ratio' on AllKinds: the number is out of range"},
        {R"("label": 7)", "field 'label' on AllKinds: expected a string, got 7"},
        {R"("mode": "Fly")", "field 'mode' on AllKinds: 'Fly' is not a value of Mode"},
        {R"("unnamed": 300)", "field 'unnamed' on AllKinds: 300 is out of range (0 to 255)"},
        {R"("offset": [1, 2])", "field 'offset' on AllKinds: expected a list of 3 numbers, got a list"},
        {R"("turn": [0, 0, 0, 1])",
         "field 'turn' on AllKinds: expected Euler angles in degrees, [x, y, z], got a list"},
        {R"("tint": "#12345")", "field 'tint' on AllKinds: expected a colour"},
        {R"("tint32": [0, 0, 300])", "field 'tint32' on AllKinds: expected a colour"},
        {R"("names": "x")", "field 'names' on AllKinds: expected a list, got the string 'x'"},
        {R"("object": 5)",
         "field 'object' on AllKinds: expected an object path ('/Parent/Child') or an id ('#name'), got 5"},
        {R"("object": "/Nowhere")", "field 'object' on AllKinds: no object at '/Nowhere' in this file"},
        {R"("object": "#nobody")", "field 'object' on AllKinds: no id 'nobody' in this file"},
        {R"("marker": "/A/Inner")", "field 'marker' on AllKinds: 'Inner' has no Marker"},
        {R"("markers": ["/A", "/Holder"])", "field 'markers[1]' on AllKinds: 'Holder' has no Marker"},
        {R"("level": {"price": 1, "prize": 2})", "unknown field 'level.prize' on AllKinds"},
        {R"("levels": [{"price": 1}, {"cargo": [1, "two"]}])",
         "field 'levels[1].cargo[1]' on AllKinds: expected an integer, got the string 'two'"},
        {R"("speeed": 1)", "unknown field 'speeed' on AllKinds"},
    };
    for (const auto& c : cases) {
        // All cases share the assertions below, so this adds the case's own text to a failure
        // message.
        SCOPED_TRACE(c.field);
        // Created anew in each round, so the count of one error covers this case alone.
        LogCapture log;
        // The extra field comes after the bad one and differs from its default of 0, so reading 9
        // back proves that loading went on past the error.
        AllKinds& k = Load(c.field + R"(, "precise": 9)");
        EXPECT_EQ(log.Count(LogType::Error), 1) << log.Text();
        EXPECT_TRUE(log.Contains(LogType::Error, "scenes/Fields.json: /Holder: " + c.expectedLine)) << log.Text();
        EXPECT_EQ(k.precise, 9.0);
        // Fields checked here must still hold their initial values, whichever case is running. The
        // others, such as ratio or names, are judged by the error line alone.
        EXPECT_EQ(k.count, 0);
        EXPECT_FALSE(k.flag);
        // 256 cut down to eight bits would also be 0, so for this case it is the error line that
        // shows the value was refused and not wrapped.
        EXPECT_EQ(k.small, 0);
        EXPECT_EQ(k.label, "");
        EXPECT_EQ(k.mode, Mode::Walk);
        EXPECT_EQ(k.tint, Color());
        EXPECT_FALSE(k.object);
        EXPECT_FALSE(k.marker);
        EXPECT_EQ(result_.errors, 1);
        // Reload into a clean scene for the next case.
        host_.LoadScene("Fields", {});
    }
}

TEST_F(FieldsTest, ListKeepsItsLengthWhenOneElementIsBad) {
    LogCapture log;
    AllKinds& k = Load(R"("names": ["a", 2, "c"], "levels": [{"price": 1}, 7, {"price": 3}])");
    EXPECT_EQ(log.Count(LogType::Error), 2) << log.Text();
    // The bad element stays as a default one, here an empty string and below a Level with price 0.
    // Later elements therefore keep their index: "c" is still third and the price 3 is still at
    // levels[2].
    EXPECT_THAT(k.names, ::testing::ElementsAre("a", "", "c"));
    ASSERT_EQ(k.levels.size(), 3u);
    EXPECT_EQ(k.levels[1].price, 0);
    EXPECT_EQ(k.levels[2].price, 3);
}

TEST_F(FieldsTest, AmbiguousPathAsksForAnId) {
    LogCapture log;
    // Two root objects share the path "/Twin". The loader does not pick the first: the field stays
    // empty and the error gives the number of matches. The id of the second twin still resolves.
    const char* text = R"({"objects": [
      {"name": "Holder", "components": [{"type": "AllKinds", "fields": {"object": "/Twin", "objects": ["#second"]}}]},
      {"name": "Twin"}, {"name": "Twin", "id": "second"}
    ]})";
    SceneLoader::LoadText(text, "scenes/Twins.json", host_.scene());
    auto* k = Object::FindFirstComponent<AllKinds>();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error,
                             "scenes/Twins.json: /Holder: field 'object' on AllKinds: 2 objects have the path '/Twin'"))
        << log.Text();
    EXPECT_FALSE(k->object);
    ASSERT_EQ(k->objects.size(), 1u);
    ASSERT_TRUE(k->objects[0]);
    // Roots come in file order, Holder at 0 and the twins at 1 and 2, so this index counts on no
    // other root having been in the scene before the load.
    EXPECT_EQ(k->objects[0].get(), host_.scene().GetRootSceneObjects()[2]);
}

// A data file read straight into a registered struct, with the scene's field kinds and error lines.
struct Table {
    // The default is not zero, so a key that was left out can be told from a value that was reset.
    int rounds = 3;
    Mode mode = Mode::Walk;
    // Stays empty when the key is absent; when it is present, a Level is created and filled, and
    // its errors are named like bonus.price.
    std::optional<Level> bonus;
    std::vector<Level> levels;
    // A data file has no objects to point at, so a path given here is an error, not a reference
    // left for later.
    Ref<SceneObject> owner;
};

TEST(DataAssetTest, ReadsARegisteredStructAndReportsLikeAScene) {
    // There is no fixture here to register the types, and Table needs Mode and Level.
    RegisterTypes();
    ComponentRegistry::RegisterStruct<Table>("Table", [](auto& f) {
        f.Field("rounds", &Table::rounds).Field("mode", &Table::mode).Field("bonus", &Table::bonus);
        f.Field("levels", &Table::levels).Field("owner", &Table::owner);
    });
    {
        LogCapture log;
        auto table = DataAsset::Read<Table>(
            R"({"mode": "Drive", "levels": [{"price": 2, "cargo": [1, 2]}, {"speed": 1.5}]})", "Tuning/Table");
        ASSERT_TRUE(table) << log.Text();
        EXPECT_EQ(log.Count(LogType::Error) + log.Count(LogType::Warning), 0) << log.Text();
        EXPECT_EQ(table->rounds, 3);  // left out: the default stays
        EXPECT_EQ(table->mode, Mode::Drive);
        EXPECT_FALSE(table->bonus);
        ASSERT_EQ(table->levels.size(), 2u);
        EXPECT_THAT(table->levels[0].cargo, ::testing::ElementsAre(1, 2));
        EXPECT_FLOAT_EQ(table->levels[1].speed, 1.5f);
        auto withBonus = DataAsset::Read<Table>(R"({"bonus": {"price": 7}})", "t");
        ASSERT_TRUE(withBonus && withBonus->bonus);
        EXPECT_EQ(withBonus->bonus->price, 7);
    }
    // Unlike a scene, which keeps the fields that did load, a data file with one bad value is
    // refused whole: the valid "rounds": 2 in the second entry does not save it. The last two
    // entries fail before any field is read.
    const struct {
        const char* text;
        const char* line;
    } broken[] = {
        {R"({"levels": [{"price": 1}, {"prise": 2}]})", "Tuning/Table: unknown field 'levels[1].prise' on Table"},
        {R"({"rounds": 2, "levels": [{}, {"speed": "fast"}]})",
         "Tuning/Table: field 'levels[1].speed' on Table: expected a number, got the string 'fast'"},
        {R"({"bonus": {"price": 1.5}})", "Tuning/Table: field 'bonus.price' on Table: expected an integer, got 1.5"},
        {R"({"mode": "Fly"})", "Tuning/Table: field 'mode' on Table: 'Fly' is not a value of Mode"},
        {R"({"owner": "/Boss"})", "Tuning/Table: field 'owner' on Table: '/Boss' names an object"},
        {R"({"rounds": 2,)", "Tuning/Table: not valid JSON"},
        {R"([1, 2])", "Tuning/Table: the top level must be an object, got a list"},
    };
    for (const auto& c : broken) {
        LogCapture log;
        EXPECT_FALSE(DataAsset::Read<Table>(c.text, "Tuning/Table")) << c.text;
        EXPECT_TRUE(log.Contains(LogType::Error, c.line)) << log.Text();
    }
    {
        // Tolerated unknown fields warn, and the rest of the file still counts.
        LogCapture log;
        // ReadInto fills an object the caller already has and returns whether that worked. With
        // the option set, the misspelt key counts as a warning and no longer makes the read fail.
        Table table;
        EXPECT_TRUE(
            DataAsset::ReadInto(R"({"rounds": 5, "roudns": 6})", "t", table, {.unknownFieldsAsWarnings = true}));
        EXPECT_EQ(table.rounds, 5);
        EXPECT_TRUE(log.Contains(LogType::Warning, "t: unknown field 'roudns' on Table")) << log.Text();
        EXPECT_EQ(log.Count(LogType::Error), 0);
    }
    {
        LogCapture log;
        // Reading a type that was never registered compiles, and is reported only when the read
        // runs.
        struct Unregistered {
            int x = 0;
        };
        EXPECT_FALSE(DataAsset::Read<Unregistered>(R"({"x": 1})", "u"));
        EXPECT_TRUE(log.Contains(LogType::Error, "is not registered")) << log.Text();
    }
}

}  // namespace

// ---- shared assets, bound events, records nested in lists, templates from text ----

#include "platform/scene/BoundEvent.h"
#include "platform/scene/ResourceAssets.h"
#include "platform/scene/Templates.h"
#include "platform/storage/Resources.h"

namespace {

struct Tag : ResourceAsset {
    std::string text;
    static std::shared_ptr<Tag> FromText(std::string_view text, std::string_view) {
        auto tag = std::make_shared<Tag>();
        // A string_view does not own its characters, so the asset takes its own copy to outlive
        // the text it was made from.
        tag->text = std::string(text);
        return tag;
    }
};
// Adds nothing to Tag; its type alone shows that the loader for the .special extension made the
// object.
struct SpecialTag : Tag {};

// Puts an enum, a list of enums and a record inside one element, so that a list of these checks
// nesting several levels deep.
struct Stop {
    Mode mode = Mode::Walk;
    std::vector<Mode> modes;
    Level level;
};

// This is a component type; the object called "Holder" in SceneWith is only an object with the
// same name.
class Holder : public SceneBehaviour {
public:
    std::shared_ptr<Tag> first, second;
    std::vector<std::shared_ptr<Tag>> more;
    std::vector<Stop> stops;
    BoundEvent onUse;
    int uses = 0;
    void Use() { ++uses; }
};

class SharedDataTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the data folder exists and can become
    // the root that paths like "Tags/Red" are resolved against.
    SharedDataTest() {
        Storage::Resources::SetRoot(host_.dataFolder().path());
        RegisterTypes();
        ComponentRegistry::RegisterStruct<Stop>("Stop", [](auto& f) {
            f.Field("mode", &Stop::mode).Field("modes", &Stop::modes).Field("level", &Stop::level);
        });
        ComponentRegistry::Register<Holder>("Holder", [](auto& f) {
            f.Field("first", &Holder::first).Field("second", &Holder::second).Field("more", &Holder::more);
            // Operation makes a method callable by name from data. A bound event can reach Use
            // only because of this entry, and an unlisted name such as "Missing" is a load error.
            f.Field("stops", &Holder::stops).Field("onUse", &Holder::onUse).Operation("Use", &Holder::Use);
        });
        // The result is returned as the base type but is still a SpecialTag, which a test later
        // confirms with a dynamic cast.
        ResourceAssets::RegisterLoader(".special", [](std::string_view text, const std::string&) {
            auto tag = std::make_shared<SpecialTag>();
            tag->text = std::string(text);
            return std::shared_ptr<ResourceAsset>(tag);
        });
    }
    // ResourceAssets is reached through static calls and is not part of the fixture, so what one
    // test leaves there could otherwise affect the next.
    ~SharedDataTest() override { ResourceAssets::Clear(); }

    SceneLoadResult Load(const std::string& objects) {
        return SceneLoader::LoadText(R"({"objects": [)" + objects + "]}", "test.json", host_.scene());
    }

    TestHost host_;
    LogCapture log_;
};

TEST_F(SharedDataTest, OnePathGivesOneSharedObjectWhileItIsHeld) {
    host_.dataFolder().Write("Tags/Red.txt", "red");
    host_.dataFolder().Write("Tags/Blue.special", "blue");
    // Red is named both with and without its extension, and both must lead to the same object. The
    // empty string in the list means no asset and is not an error, so the one error comes from
    // "Tags/None".
    auto result = Load(
        R"({"name": "A", "components": [{"type": "Holder", "fields": {"first": "Tags/Red", "second": "Tags/Red.txt",
                                                              "more": ["Tags/Blue", "", "Tags/Red"]}}]},
                          {"name": "B", "components": [{"type": "Holder", "fields": {"first": "Tags/Blue"}}]},
                          {"name": "C", "components": [{"type": "Holder", "fields": {"first": "Tags/None"}}]})");
    EXPECT_EQ(result.errors, 1);
    EXPECT_TRUE(log_.Contains("test.json: /C: field 'first' on Holder: no asset at 'Tags/None'"));
    auto* a = SceneObject::Find("A")->GetComponent<Holder>();
    auto* b = SceneObject::Find("B")->GetComponent<Holder>();
    ASSERT_TRUE(a->first);
    EXPECT_EQ(a->first, a->second);
    EXPECT_EQ(a->more[2], a->first);
    EXPECT_EQ(a->more[1], nullptr);
    EXPECT_EQ(a->more[0], b->first);
    EXPECT_NE(std::dynamic_pointer_cast<SpecialTag>(b->first), nullptr);  // its extension chose the loader
    // A load from code shares the object that the scene data already holds.
    EXPECT_EQ(ResourceAssets::Load<Tag>("Tags/Red"), a->first);

    // Once nobody holds it, the next load reads the file again.
    std::weak_ptr<Tag> red = a->first;
    // A holds the red tag three times: in first, in second and as the last element of more. All
    // three must go, since any one of them would keep it alive.
    a->first.reset(), a->second.reset(), a->more.clear();
    // Expiry shows that the asset store itself keeps no owning pointer.
    EXPECT_TRUE(red.expired());
    // The new text makes a stale copy visible: only a fresh read of the file can give "crimson".
    host_.dataFolder().Write("Tags/Red.txt", "crimson");
    EXPECT_EQ(ResourceAssets::Load<Tag>("Tags/Red")->text, "crimson");
}

TEST_F(SharedDataTest, BoundEventsCallRegisteredOperationsOfTheirTargets) {
    // The id "second" sits on the first Holder of Target, so the path and the id lead to the same
    // component. Of the four calls two are valid, and the two bad ones do not stop those from
    // being bound.
    auto result = Load(R"({"name": "Target", "components": [{"type": "Holder", "id": "second"}, {"type": "Holder"}]},
        {"name": "Source", "components": [{"type": "Holder", "fields": {"onUse": [
            {"target": "/Target", "component": "Holder", "operation": "Use"},
            {"target": "#second", "component": "Holder", "operation": "Use"},
            {"target": "/Target", "component": "Holder", "operation": "Missing"},
            {"target": "/Target", "component": "Nothing", "operation": "Use"}]}}]})");
    EXPECT_EQ(result.errors, 2) << log_.Text();
    EXPECT_TRUE(log_.Contains("field 'onUse[2]' on Holder: Holder has no operation 'Missing'"));
    EXPECT_TRUE(log_.Contains("field 'onUse[3]' on Holder: unknown component type 'Nothing'"));
    auto* source = SceneObject::Find("Source")->GetComponent<Holder>();
    auto targets = SceneObject::Find("Target")->GetComponents<Holder>();
    int listened = 0;
    // Listeners added in code run on the same Invoke as the calls that came from data.
    source->onUse.AddListener([&listened] { ++listened; });
    source->onUse.Invoke();
    EXPECT_EQ(targets[0]->uses, 2);  // the plain path takes the first Holder; the id names it too
    EXPECT_EQ(targets[1]->uses, 0);
    EXPECT_EQ(listened, 1);
    // Both Holders of Target go with their object, so the pointers in targets must not be used
    // from here on; the listener's count shows that the second Invoke still ran to its end.
    Object::DestroyAtOnce(&targets[0]->sceneObject());
    source->onUse.Invoke();  // a target that is gone is skipped
    EXPECT_EQ(listened, 2);
}

TEST_F(SharedDataTest, RecordsAndEnumsNestInsideLists) {
    auto result = Load(R"({"name": "A", "components": [{"type": "Holder", "fields": {"stops": [
        {"mode": "Drive", "modes": ["Walk", "Drive", 5], "level": {"price": 3, "cargo": [1, 2]}},
        {"modes": ["Fly"]}]}}]})");
    EXPECT_EQ(result.errors, 1);
    EXPECT_TRUE(log_.Contains("field 'stops[1].modes[0]' on Holder: 'Fly' is not a value of Mode"));
    auto& stops = SceneObject::Find("A")->GetComponent<Holder>()->stops;
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].mode, Mode::Drive);
    // A named enum also accepts its number, so 5 gives Drive just as the name does.
    EXPECT_EQ(stops[0].modes, (std::vector<Mode>{Mode::Walk, Mode::Drive, Mode::Drive}));
    EXPECT_EQ(stops[0].level.cargo, (std::vector<int>{1, 2}));
    // "Fly" is refused, but its element remains with the enum's zero value, which is Walk.
    EXPECT_EQ(stops[1].modes, (std::vector<Mode>{Mode::Walk}));
}

TEST_F(SharedDataTest, TemplatesReadFromTextInstantiateLikeTemplateFiles) {
    std::string problem;
    // A refused text gives a null document, and the reason goes into the caller's string.
    EXPECT_EQ(Templates::Parse(R"({"objects": []})", "Empty", problem), nullptr);
    EXPECT_EQ(problem, "Empty: a template holds exactly one root object, not 0");
    auto document =
        Templates::Parse(R"({"objects": [{"name": "Box", "children": [{"name": "Lid"}]}]})", "Box", problem);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Templates::RootName(*document), "Box");
    auto& parent = host_.CreateObject("Shelf");
    // The parent is optional. The parsed document is not used up, so each call builds a separate
    // tree, children included.
    SceneObject* a = Templates::Instantiate(*document, &parent.transform());
    SceneObject* b = Templates::Instantiate(*document);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().parent(), &parent.transform());
    EXPECT_NE(a->transform().Find("Lid"), nullptr);
    EXPECT_NE(a, b);
}

}  // namespace
