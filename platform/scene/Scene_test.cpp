// Scenes and templates built from data files, their lifecycle, their errors, and the async addressableContent.
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/MissingComponent.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Templates.h"
#include "platform/storage/AddressableContentAsync.h"
#include "platform/storage/Resources.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using Engine::Testing::LogCapture;
using Engine::Testing::TempFolder;
using Engine::Testing::TestHost;

namespace {

// A bare component for others to refer to. It overrides no lifecycle method, so what the tests
// read from it is its field and the base class's own state such as didAwake().
class Beacon : public SceneBehaviour {
public:
    int strength = 0;
};

// Walks towards its target every frame; notes what it could see in Awake and Start.
class Follower : public SceneBehaviour {
public:
    // Zero until data sets it, so Awake can tell a loaded speed from an untouched one.
    float speed = 0;
    // Typed as Transform while the next field is typed as Beacon: the same text "/Gate" in a scene
    // file gives each field the kind of thing it asks for.
    Ref<Transform> target;
    Ref<Beacon> beacon;
    // Each flag starts false and is set only by a lifecycle method, so a false one means that the
    // method did not run or saw something unset.
    bool awoke = false, awakeSawFields = false, started = false, startSawBeaconAwake = false;
    int updates = 0;

protected:
    // Needs all three fields at once. A loader that woke objects before applying fields, or before
    // resolving references to objects further down the file, would leave awakeSawFields false.
    void Awake() override {
        awoke = true;
        awakeSawFields = speed > 0 && target && beacon;
    }
    // Records whether the other object was already awake, which shows that Awake runs across the
    // scene before Start. An empty beacon gives false and is not dereferenced.
    void Start() override {
        started = true;
        startSawBeaconAwake = beacon && beacon->didAwake();
    }
    void Update() override {
        // Counted before the target is looked at, so the number of updates equals the number of
        // frames run even for a Follower without a target.
        ++updates;
        // The target may be unset or already destroyed; the object then stays where it is.
        // MoveTowards stops at the target, so a large step cannot overshoot it.
        if (target)
            transform().SetPosition(
                Vector3::MoveTowards(transform().position(), target->position(), speed * Time::deltaTime()));
    }
};

// A template's root: refers to parts of its own hierarchy.
class Crate : public SceneBehaviour {
public:
    int size = 0;
    Ref<Transform> lid;
    Ref<Beacon> beacon;
    // Left unset by the template itself. Only a scene entry that places the template fills it,
    // with an object from the scene's own file.
    Ref<SceneObject> outside;
    bool awakeSawLid = false;

protected:
    // The lid is a child of the crate, so this is true only if the whole hierarchy was built and
    // its references resolved before the root woke.
    void Awake() override { awakeSawLid = static_cast<bool>(lid); }
};

// The strings given here are what data files must use for "type" and for the keys under "fields";
// a key that is not listed is reported as unknown. It runs before every test, so registering the
// same name again has to be harmless.
void RegisterTypes() {
    ComponentRegistry::Register<Beacon>("Beacon", [](auto& f) { f.Field("strength", &Beacon::strength); });
    ComponentRegistry::Register<Follower>("Follower", [](auto& f) {
        f.Field("speed", &Follower::speed).Field("target", &Follower::target).Field("beacon", &Follower::beacon);
    });
    // "outside" is registered although the template does not mention it, because a scene entry can
    // only override fields that are known here.
    ComponentRegistry::Register<Crate>("Crate", [](auto& f) {
        f.Field("size", &Crate::size)
            .Field("lid", &Crate::lid)
            .Field("beacon", &Crate::beacon)
            .Field("outside", &Crate::outside);
    });
}

// Shows both ways of referring to an object: by path from the template's root, "/Crate/Lid", and
// by id, "#light". The path uses the root's name as written here and must still work when a scene
// entry renames the instance.
const char* kCrate = R"({"objects": [
  {"name": "Crate", "transform": {"position": [0, 1, 0], "scale": [2, 2, 2]},
   "components": [{"type": "Crate", "fields": {"size": 3, "lid": "/Crate/Lid", "beacon": "#light"}}],
   "children": [
     {"name": "Lid", "transform": {"position": [0, 0.5, 0]}},
     {"name": "Light", "components": [{"type": "Beacon", "id": "light", "fields": {"strength": 1}}]}
   ]}
]})";

// A resource root of the test's own: scenes/ and templates/ written per test.
class SceneDataTest : public ::testing::Test {
protected:
    // The resource root must point at the temporary folder before a test looks up a scene or
    // template. The template cache outlives a single test, so it is emptied here and again in
    // TearDown to keep one test's files from serving another.
    void SetUp() override {
        RegisterTypes();
        Storage::Resources::SetRoot(root_.path());
        Templates::ClearCache();
    }
    void TearDown() override { Templates::ClearCache(); }

    // Supplies the scene and steps frames by hand, so nothing runs between the Step calls of a
    // test.
    TestHost host_;
    TempFolder root_{"tollmere-scene"};
};

TEST_F(SceneDataTest, SceneFileLoadsStartsAndReactsPerFrame) {
    // Rack1 refers to Gate, which comes later in the file, so references can only be resolved once
    // every object exists. The misspelt "speeed" stands beside the correct "speed" to show that
    // one bad key does not stop the others from being applied.
    root_.Write("scenes/Depot.json", R"({"objects": [
      {"name": "Warehouse", "transform": {"position": [10, 0, 0]}, "children": [
        {"name": "Rack1", "transform": {"position": [0, 0, 2]},
         "components": [{"type": "Follower", "fields": {"speeed": 5, "speed": 6, "target": "/Gate", "beacon": "/Gate"}}]}
      ]},
      {"name": "Gate", "components": [{"type": "Beacon", "fields": {"strength": 4}}]}
    ]})");
    LogCapture log;
    // LoadScene below goes by name, so the file has to be registered under that name first.
    SceneLoader::RegisterScene("Depot");
    ASSERT_TRUE(SceneManager::LoadScene("Depot"));

    // Exactly one error: the misspelt field. An unresolved reference or a failed component would
    // raise the count.
    EXPECT_EQ(log.Count(LogType::Error), 1) << log.Text();
    EXPECT_TRUE(
        log.Contains(LogType::Error, "scenes/Depot.json: /Warehouse/Rack1: unknown field 'speeed' on Follower"));
    EXPECT_TRUE(log.Contains(LogType::Log, "Loaded scene 'Depot' from scenes/Depot.json: 3 objects, 1 error"));
    EXPECT_EQ(host_.scene().name(), "Depot");
    EXPECT_EQ(host_.scene().objectCount(), 3u);

    SceneObject* rack = SceneObject::Find("Warehouse/Rack1");
    SceneObject* gate = SceneObject::Find("Gate");
    ASSERT_TRUE(rack && gate);
    auto* follower = rack->GetComponent<Follower>();
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(rack->transform().parent(), &SceneObject::Find("Warehouse")->transform());
    // A world position: the parent's (10, 0, 0) plus the local (0, 0, 2).
    EXPECT_EQ(rack->transform().position(), Vector3(10, 0, 2));
    EXPECT_EQ(follower->target.get(), &gate->transform());
    EXPECT_EQ(follower->beacon.get(), gate->GetComponent<Beacon>());
    EXPECT_EQ(gate->GetComponent<Beacon>()->strength, 4);
    EXPECT_TRUE(follower->awoke);
    EXPECT_TRUE(follower->awakeSawFields);
    // Loading wakes the objects but does not start them; Start waits for the first frame.
    EXPECT_FALSE(follower->started);

    host_.Step(30);  // half a second at speed 6: three units towards the gate at the origin
    EXPECT_TRUE(follower->started);
    EXPECT_TRUE(follower->startSawBeaconAwake);
    // The first frame runs both Start and Update, so 30 frames give 30 updates and not 29.
    EXPECT_EQ(follower->updates, 30);
    // The start distance is the square root of 104, about 10.198, so about 7.198 should remain.
    // The tolerance covers the rounding that builds up over 30 steps of 0.1 each.
    EXPECT_NEAR(rack->transform().position().magnitude(), Vector3(10, 0, 2).magnitude() - 3.0f, 1e-3f);

    // A reload builds the scene again from its file.
    SceneManager::ReloadActiveScene();
    // The objects are looked up again because rack and follower point into the scene that the
    // reload replaced. The position is back at its value from the file, not where the walk ended.
    ASSERT_NE(SceneObject::Find("Warehouse/Rack1"), nullptr);
    EXPECT_EQ(SceneObject::Find("Warehouse/Rack1")->transform().position(), Vector3(10, 0, 2));
}

TEST_F(SceneDataTest, ObjectSettingsComeFromData) {
    LogCapture log;
    // Hidden refers to itself by path and to a later object by id, so both kinds of reference are
    // tried on an object that is inactive from the start.
    SceneLoader::LoadText(R"({"objects": [
      {"name": "Hidden", "active": false, "tag": "Player", "layer": 8,
       "transform": {"rotation": [0, 90, 0], "scale": [1, 2, 3]},
       "components": [{"type": "Follower", "fields": {"speed": 1, "target": "/Hidden", "beacon": "#b"}}]},
      {"name": "Idle", "components": [{"type": "Beacon", "id": "b", "enabled": false}]}
    ]})",
                          "scenes/Settings.json", host_.scene());
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
    // Two frames give Awake and Start every chance to run, so the false flags below mean that they
    // were held back and not merely late.
    host_.Step(2);
    // Relies on root objects being listed in file order, which makes Hidden the first.
    auto hidden = host_.scene().GetRootSceneObjects()[0];
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->tag(), "Player");
    EXPECT_EQ(hidden->layer(), 8);
    EXPECT_EQ(hidden->transform().localRotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(hidden->transform().localScale(), Vector3(1, 2, 3));
    auto* follower = hidden->GetComponent<Follower>();
    EXPECT_FALSE(follower->awoke);  // an inactive object does not wake
    // References are resolved for inactive objects too, so the fields are ready whenever the
    // object is activated later.
    EXPECT_EQ(follower->target.get(), &hidden->transform());
    auto* idle = SceneObject::Find("Idle")->GetComponent<Beacon>();
    // Disabling a component is weaker than deactivating its object: the component still wakes, but
    // it gets no Start while it is disabled.
    EXPECT_FALSE(idle->enabled());
    EXPECT_TRUE(idle->didAwake());
    EXPECT_FALSE(idle->didStart());
}

TEST_F(SceneDataTest, ContentErrorsAreReportedWithTheirPathAndTheRestLoads) {
    LogCapture log;
    // Each mistake sits next to something valid, so the test can check both the message and that
    // the neighbouring data was still used. The id "dup" is given three times: the first use
    // stands and the two later ones are reported.
    auto result = SceneLoader::LoadText(R"({"objects": [
      {"name": "A", "nmae": "x", "layer": 40,
       "transform": {"postion": [1, 2, 3], "position": [1, 2, "3"], "scale": [2, 2, 2]},
       "components": [
         {"type": "Rak"},
         {"type": "Transform"},
         {"fields": {}},
         {"type": "Beacon", "strength": 3, "fields": {"strength": 2}},
         {"type": "Beacon", "id": "dup", "fields": []},
         "Beacon"
       ],
       "children": [{"name": "B", "id": "dup", "components": [{"type": "Follower", "fields": {"target": "/A/C", "speed": 1}}]}, 5]},
      {"name": "D", "id": "dup", "template": 3, "children": {}}
    ]})",
                                        "scenes/Bad.json", host_.scene());
    // The order matters, as ElementsAreArray compares position by position. Errors come in the
    // order the file is walked, except the unresolved reference of /A/B, which comes last because
    // references are looked up after all objects are built. A child that has no name to show is
    // given by its index: the 5 is the second child, so its path ends in [1].
    const std::vector<std::string> expected = {
        "scenes/Bad.json: /A: unknown key 'nmae' on an object",
        "scenes/Bad.json: /A: 'layer' must be an integer from 0 to 31",
        "scenes/Bad.json: /A: unknown field 'postion' on Transform",
        "scenes/Bad.json: /A: field 'position' on Transform: expected a list of 3 numbers, got a list",
        "scenes/Bad.json: /A: unknown component type 'Rak'",
        "scenes/Bad.json: /A: the Transform is set through the object's \"transform\", not as a component",
        "scenes/Bad.json: /A: a component entry needs a \"type\"",
        "scenes/Bad.json: /A: unknown key 'strength' on component Beacon (fields go under \"fields\")",
        "scenes/Bad.json: /A: \"fields\" of Beacon must be an object, got a list",
        "scenes/Bad.json: /A: a component entry must be an object, got a string",
        "scenes/Bad.json: /A/B: id 'dup' is used twice in this file",
        "scenes/Bad.json: /A/[1]: an object entry must be an object, got an integer",
        "scenes/Bad.json: /D: 'template' must be a template name, got an integer",
        "scenes/Bad.json: /D: id 'dup' is used twice in this file",
        "scenes/Bad.json: /D: 'children' must be a list, got an object",
        "scenes/Bad.json: /A/B: field 'target' on Follower: no object at '/A/C' in this file",
    };
    EXPECT_THAT(log.messages(LogType::Error), ::testing::ElementsAreArray(expected));
    EXPECT_TRUE(result.loaded);
    // The count in the result must agree with the number of lines logged, so a caller can rely on
    // it without reading the log.
    EXPECT_EQ(result.errors, static_cast<int>(expected.size()));
    // A, B and D. The child 5 is no object entry and adds nothing, while D is built in spite of
    // its bad template, id and children.
    EXPECT_EQ(result.objects, 3);

    SceneObject* a = SceneObject::Find("A");
    ASSERT_NE(a, nullptr);
    // Layer 40 is out of range and is dropped, not clamped to 31, so the default stays.
    EXPECT_EQ(a->layer(), 0);
    EXPECT_EQ(a->transform().localScale(), Vector3(2, 2, 2));
    // One string among the three numbers rejects the whole position; the 1 and 2 before it are not
    // applied. The scale in the same transform was valid and took effect above.
    EXPECT_EQ(a->transform().localPosition(), Vector3());
    // The entry with the stray key and the one whose "fields" is a list both still make a Beacon.
    // The bare string "Beacon" makes none.
    ASSERT_EQ(a->GetComponents<Beacon>().size(), 2u);
    // The 2 under "fields" counts; the 3 written directly on the component entry was only
    // reported.
    EXPECT_EQ(a->GetComponents<Beacon>()[0]->strength, 2);
    EXPECT_FLOAT_EQ(SceneObject::Find("A/B")->GetComponent<Follower>()->speed, 1.0f);
    EXPECT_NE(SceneObject::Find("D"), nullptr);

    // The unknown type stays on its object as a placeholder, in its place among the components.
    std::vector<std::string> names;
    for (const auto& named : ComponentsWithTypeNames(*a)) names.push_back(named.typeName);
    // The entries for Transform, for the missing type and for the bare string add no component of
    // their own, so the unknown type comes directly before the first Beacon.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[1], "Rak");
    EXPECT_EQ(names[2], "Beacon");
    ASSERT_NE(a->GetComponent<MissingComponent>(), nullptr);
    EXPECT_EQ(a->GetComponent<MissingComponent>()->missingTypeName, "Rak");
    // Searched across all objects: only a named but unknown type leaves a placeholder, not the
    // other faulty entries.
    EXPECT_EQ(Object::FindAllComponents<MissingComponent>().size(), 1u);
}

TEST_F(SceneDataTest, MalformedFileLoadsNothing) {
    std::string deep;
    // 300 brackets exceed the limit of 256 levels. The text also never closes them, yet the depth
    // is what gets reported, as the limit is hit before the end of the text.
    for (int i = 0; i < 300; ++i) deep += "[";
    struct Case {
        std::string text;
        std::string line;
    };
    // The first text is 27 characters long, so the error lies at column 28, just past its end. The
    // "[]" case and the one after it are valid JSON of the wrong shape, which is a different
    // message from a parse error.
    const std::vector<Case> cases = {
        {R"({"objects": [{"name": "A"},)", "scenes/Broken.json: parse error at line 1, column 28"},
        {"", "scenes/Broken.json: parse error"},
        {"[]", "scenes/Broken.json: expected {\"objects\": [...]} at the top; nothing loaded"},
        {R"({"objects": {"name": "A"}})",
         "scenes/Broken.json: expected {\"objects\": [...]} at the top; nothing loaded"},
        {R"({"objects": [{"name": "A"}]} trailing)", "scenes/Broken.json: parse error"},
        {"{\"objects\": " + deep, "scenes/Broken.json: nested more than 256 levels deep; nothing loaded"},
    };
    // All cases share one scene, so an object left behind by any of them would fail the count for
    // that case and the ones after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Created anew for each case, so the count of one error is for this text alone.
        LogCapture log;
        auto result = SceneLoader::LoadText(c.text, "scenes/Broken.json", host_.scene());
        EXPECT_FALSE(result.loaded);
        EXPECT_EQ(host_.scene().objectCount(), 0u);
        ASSERT_EQ(log.Count(LogType::Error), 1) << log.Text();
        // Only the start is compared, because the wording after it may carry further detail from
        // the parser.
        EXPECT_THAT(log.messages(LogType::Error)[0], ::testing::StartsWith(c.line));
    }
    LogCapture log;
    // A file that cannot be found is reported with the name that was asked for, as there is no
    // resolved file to name.
    EXPECT_FALSE(SceneLoader::Load("scenes/Missing", host_.scene()).loaded);
    EXPECT_TRUE(log.Contains(LogType::Error, "SceneLoader: no scene file 'scenes/Missing'; nothing loaded"));
}

// The repository's game scene holds game components, so the game tests check that it loads cleanly.

TEST_F(SceneDataTest, TemplateInstancesReferToTheirOwnObjects) {
    root_.Write("templates/Crate.json", kCrate);
    auto& shelf = host_.CreateObject("Shelf");
    // Moved away from the origin so that local and world positions under it differ and cannot be
    // mistaken for each other.
    shelf.transform().SetPosition({5, 0, 0});

    // The given pose replaces the template's (0, 1, 0), but the scale is not part of a pose and
    // stays (2, 2, 2).
    SceneObject* a = Templates::Instantiate("Crate", Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0));
    SceneObject* b = Templates::Instantiate("Crate", &shelf.transform());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(a->transform().rotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(a->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(b->transform().parent(), &shelf.transform());
    EXPECT_EQ(b->transform().localPosition(), Vector3(0, 1, 0));  // the template's local pose

    // Both instances come from one template, so each reference is compared with the instance's own
    // child. A reference shared between them would pass for one and fail for the other.
    for (SceneObject* go : {a, b}) {
        auto* crate = go->GetComponent<Crate>();
        ASSERT_NE(crate, nullptr);
        EXPECT_TRUE(crate->awakeSawLid);  // Awake ran on return, fields set
        EXPECT_EQ(crate->size, 3);
        EXPECT_EQ(crate->lid.get(), go->transform().Find("Lid"));
        EXPECT_EQ(crate->beacon.get(), go->transform().Find("Light")->sceneObject().GetComponent<Beacon>());
    }
    // Pose given with a parent is a world pose.
    SceneObject* c = Templates::Instantiate("Crate", Vector3(5, 1, 1), Quaternion::identity(), &shelf.transform());
    ASSERT_NE(c, nullptr);
    // World (5, 1, 1) minus the shelf's (5, 0, 0) is (0, 1, 1). Taking the pose as local would
    // have left (5, 1, 1) here.
    EXPECT_EQ(c->transform().localPosition(), Vector3(0, 1, 1));

    LogCapture log;
    // Each way to fail, whether no file, two roots or broken text, gives null and a logged error,
    // not an exception or a partial object.
    EXPECT_EQ(Templates::Instantiate("Barrel"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "Templates: no template 'Barrel'; nothing instantiated"));
    root_.Write("templates/Pair.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    root_.Write("templates/Broken.json", R"({"objects": [)");
    EXPECT_EQ(Templates::Instantiate("Pair"), nullptr);
    EXPECT_EQ(Templates::Instantiate("Broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "templates/Pair.json: a template holds exactly one root object, not 2"));
    EXPECT_TRUE(log.Contains(LogType::Error, "templates/Broken.json: parse error"));
    EXPECT_TRUE(Templates::Exists("Crate"));
    EXPECT_FALSE(Templates::Exists("Barrel"));
}

TEST_F(SceneDataTest, SceneEntryPlacesATemplateWithOverrides) {
    root_.Write("templates/Crate.json", kCrate);
    LogCapture log;
    // The first Crate entry overrides name, position and one field, then adds a component and a
    // child. The second gives only the template, to show what an instance looks like without
    // overrides. Door refers into both instances by path.
    auto result = SceneLoader::LoadText(R"({"objects": [
      {"name": "Warehouse", "children": [
        {"template": "Crate", "name": "Big", "id": "big", "transform": {"position": [4, 0, 0]},
         "components": [{"type": "Crate", "fields": {"size": 9, "outside": "/Door"}}, {"type": "Follower"}],
         "children": [{"name": "Label"}]},
        {"template": "Crate"}
      ]},
      {"name": "Door", "components": [{"type": "Follower", "fields": {"target": "/Warehouse/Big/Lid", "beacon": "/Warehouse/Crate/Light"}}]},
      {"name": "Bad", "template": "Barrel"}
    ]})",
                                        "scenes/Placed.json", host_.scene());
    EXPECT_EQ(log.messages(LogType::Error), std::vector<std::string>{"scenes/Placed.json: /Bad: no template 'Barrel'"});
    EXPECT_EQ(result.objects, 5);  // entries of this file; the templates' own objects are not counted

    SceneObject* big = SceneObject::Find("Warehouse/Big");
    // The entry has no name of its own and takes the root name from the template, which is also
    // why Door can write "/Warehouse/Crate/Light".
    SceneObject* plain = SceneObject::Find("Warehouse/Crate");
    ASSERT_TRUE(big && plain);
    auto* crate = big->GetComponent<Crate>();
    EXPECT_EQ(big->GetComponents<Crate>().size(), 1u);  // the entry set the template's component
    EXPECT_EQ(crate->size, 9);
    EXPECT_EQ(crate->lid.get(), big->transform().Find("Lid"));  // the template's own references stay
    EXPECT_EQ(crate->outside.get(), SceneObject::Find("Door"));
    // The template's root has no Follower, so here the entry adds a component where for Crate it
    // changed the existing one.
    EXPECT_NE(big->GetComponent<Follower>(), nullptr);
    EXPECT_NE(big->transform().Find("Label"), nullptr);
    EXPECT_EQ(big->transform().localPosition(), Vector3(4, 0, 0));
    EXPECT_EQ(big->transform().localScale(), Vector3(2, 2, 2));  // not given: the template's
    // Still the template's 3 and not 9: overrides belong to one instance and must not alter the
    // parsed template that both share.
    EXPECT_EQ(plain->GetComponent<Crate>()->size, 3);

    auto* door = SceneObject::Find("Door")->GetComponent<Follower>();
    // A scene path can reach objects made by a template, and it goes by the instance's new name,
    // Big.
    EXPECT_EQ(door->target.get(), big->transform().Find("Lid"));
    EXPECT_EQ(door->beacon.get(), plain->transform().Find("Light")->sceneObject().GetComponent<Beacon>());
}

TEST_F(SceneDataTest, TemplateThatContainsItselfStops) {
    // The child asks for the template it is part of, so building would never end without a limit
    // on the nesting.
    root_.Write("templates/Loop.json", R"({"objects": [{"name": "Loop", "children": [{"template": "Loop"}]}]})");
    LogCapture log;
    SceneObject* go = Templates::Instantiate("Loop");
    // The limit cuts off only the innermost instance; the outer ones are kept, so the caller still
    // gets an object along with the error.
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "templates nested more than 16 deep (does 'Loop' contain itself?)"))
        << log.Text();
}

TEST_F(SceneDataTest, ClonesAreBuiltFromTheOriginalsData) {
    root_.Write("templates/Crate.json", kCrate);
    // Item refers to its own child Icon and to Hub outside it. The two must behave differently
    // when Item is cloned: one follows the copy, the other stays.
    SceneLoader::LoadText(R"({"objects": [
      {"name": "List", "children": [
        {"name": "Item", "active": false, "components": [{"type": "Follower", "fields": {"speed": 2, "target": "/List/Item/Icon", "beacon": "#hub"}}],
         "children": [{"name": "Icon"}]}
      ]},
      {"name": "Hub", "id": "hub", "components": [{"type": "Beacon"}]}
    ]})",
                          "scenes/List.json", host_.scene());
    auto& list = SceneObject::Find("List")->transform();
    // Item is inactive, and a lookup through its parent's transform still finds it.
    ASSERT_NE(list.Find("Item"), nullptr);
    SceneObject* item = &list.Find("Item")->sceneObject();
    item->transform().SetLocalPosition({7, 7, 7});  // a live change: not copied

    SceneObject* copy = Templates::Clone(*item, &list);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, item);
    EXPECT_FALSE(copy->activeSelf());
    // The entry in the file has no transform, so the copy starts at zero and not at the original's
    // current (7, 7, 7).
    EXPECT_EQ(copy->transform().localPosition(), Vector3());
    auto* follower = copy->GetComponent<Follower>();
    EXPECT_EQ(follower->target.get(), copy->transform().Find("Icon"));                    // inside: the copy's
    EXPECT_EQ(follower->beacon.get(), SceneObject::Find("Hub")->GetComponent<Beacon>());  // outside: the original's
    // The copy is inactive like its data, so Awake has not run yet; activating it runs Awake at
    // once, without a frame step.
    copy->SetActive(true);
    EXPECT_TRUE(follower->awoke);

    SceneObject* crate = Templates::Instantiate("Crate");
    // An instance made from a template can be cloned as well, and the references inside the copy
    // again lead to the copy's own parts.
    SceneObject* crateCopy = Templates::Clone(*crate, Vector3(0, 5, 0), Quaternion::identity());
    ASSERT_NE(crateCopy, nullptr);
    EXPECT_EQ(crateCopy->transform().position(), Vector3(0, 5, 0));
    EXPECT_EQ(crateCopy->GetComponent<Crate>()->lid.get(), crateCopy->transform().Find("Lid"));

    LogCapture log;
    auto& made = host_.CreateObject("Made");
    // An object made in code has no data entry to build from. CanClone tells this beforehand and
    // logs nothing, while Clone logs an error and gives null.
    EXPECT_FALSE(Templates::CanClone(made));
    EXPECT_EQ(Templates::Clone(made), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "'Made' was not built from data and cannot be cloned"));
}

// Loads the second scene beside the first, notes the progress it sees, then unloads it again.
Task<> VisitCellar(std::vector<float>* progress) {
    auto load = SceneManager::LoadSceneAsync("Cellar", SceneLoadMode::Additive);
    // Runs during the call itself, before the first co_await, so the caller sees this entry as
    // soon as VisitCellar returns. The vector must outlive the task, which keeps writing to it on
    // later frames.
    progress->push_back(load.progress());
    const bool loaded = co_await load;
    // A failed load is recorded as -1, a value real progress does not take, so the expected lists
    // cannot match by accident.
    progress->push_back(loaded ? load.progress() : -1.0f);
    // Leaves the second scene loaded for a frame, so that the test can look at it before the
    // unload begins.
    co_await Tasks::NextFrame();
    auto unload = SceneManager::UnloadSceneAsync("Cellar");
    // A failed unload adds nothing, which leaves the list one entry short.
    if (co_await unload) progress->push_back(unload.progress());
}

TEST_F(SceneDataTest, SecondSceneFileLoadsAdditivelyWhileTheFirstRunsAndUnloadsAlone) {
    root_.Write("scenes/Depot.json", R"({"objects": [
      {"name": "Gate", "components": [{"type": "Beacon", "fields": {"strength": 4}}]},
      {"name": "Rack", "components": [{"type": "Follower", "fields": {"speed": 1, "target": "/Gate"}}]}
    ]})");
    root_.Write("scenes/Cellar.json", R"({"objects": [
      {"name": "Barrel", "components": [{"type": "Follower", "fields": {"speed": 2, "target": "/Lamp"}}]},
      {"name": "Lamp", "components": [{"type": "Beacon", "fields": {"strength": 9}}]}
    ]})");
    // Returns how many scene files were registered, here the two just written. Both must be known
    // by name before either can be loaded.
    EXPECT_EQ(SceneLoader::RegisterAll(), 2);
    ASSERT_TRUE(SceneManager::LoadScene("Depot"));
    host_.Step(3);
    auto* rack = SceneObject::Find("Rack")->GetComponent<Follower>();

    std::vector<float> progress;
    auto visit = VisitCellar(&progress);
    EXPECT_THAT(progress, ::testing::ElementsAre(0.0f));
    host_.Step();  // loaded at this frame's end
    Scene* cellar = SceneManager::GetSceneByName("Cellar");
    ASSERT_NE(cellar, nullptr);
    EXPECT_EQ(cellar->objectCount(), 2u);
    // The scene is added beside the first and does not become the active one, so new objects still
    // go to Depot.
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Depot");
    auto* barrel = SceneObject::Find("Barrel")->GetComponent<Follower>();
    EXPECT_EQ(barrel->target.get(), &SceneObject::Find("Lamp")->transform());  // references resolve in their own file
    EXPECT_TRUE(barrel->awoke);
    host_.Step();  // the task resumes after the cellar's Starts
    EXPECT_THAT(progress, ::testing::ElementsAre(0.0f, 1.0f));
    // Started within the same step that resumed the task; one frame earlier the barrel was only
    // awake.
    EXPECT_TRUE(barrel->started);
    // Three frames before the visit plus two during it: the first scene kept updating while the
    // second was loading.
    EXPECT_EQ(rack->updates, 5);

    // Taken while the barrel is alive. After the unload the raw pointer would dangle, whereas the
    // Ref turns empty and can be tested.
    Ref<Follower> barrelRef(barrel);
    host_.Step(3);
    EXPECT_TRUE(visit.IsCompletedSuccessfully());
    EXPECT_THAT(progress, ::testing::ElementsAre(0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(barrelRef);
    EXPECT_EQ(SceneObject::Find("Lamp"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    ASSERT_NE(SceneObject::Find("Rack"), nullptr);
    // Five plus the last three frames. The unload did not pause Depot or restart its components.
    EXPECT_EQ(rack->updates, 8);
    EXPECT_EQ(host_.scene().objectCount(), 2u);
}

TEST_F(SceneDataTest, AddressableContentLoadOnALaterFrame) {
    root_.Write("Config/tuning.json", R"({"speed": 3})");
    // Addressable content has a root of its own, apart from the one SetUp gives to Resources.
    Storage::AddressableContent::SetRoot(root_.path());

    auto load = Storage::AddressableContentAsync::LoadAsync("Config/tuning.json");
    auto missing = Storage::AddressableContentAsync::LoadAsync("Config/none");
    CancellationTokenSource cancel;
    auto canceled = Storage::AddressableContentAsync::LoadAsync("Config/tuning.json", cancel.Token());
    // Cancelled before any frame has run, while the same key is also being loaded normally. The
    // cancel must affect this request only.
    cancel.Cancel();
    // The file is already there, but a load does not finish within the call that starts it;
    // callers can count on a later frame.
    EXPECT_FALSE(load.IsCompleted());
    host_.Step(1);
    ASSERT_TRUE(load.IsCompletedSuccessfully());
    Storage::AddressableHandle handle = load.Result();
    EXPECT_EQ(handle.Status(), Storage::AsyncOperationStatus::Succeeded);
    ASSERT_NE(handle.Result(), nullptr);
    EXPECT_EQ(handle.Result()->Text(), R"({"speed": 3})");
    // Two loads asked for this key and the count is 1, so the cancelled one holds no reference
    // that nobody could release.
    EXPECT_EQ(Storage::AddressableContent::ReferenceCount("Config/tuning.json"), 1);
    Storage::AddressableContentAsync::Release(handle);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(Storage::AddressableContent::ReferenceCount("Config/tuning.json"), 0);

    // A missing file is not a failed task. The task completes and the failure is in the handle's
    // status, so that is what callers must check.
    ASSERT_TRUE(missing.IsCompletedSuccessfully());
    EXPECT_EQ(missing.Result().Status(), Storage::AsyncOperationStatus::Failed);
    Storage::AddressableContentAsync::Release(missing.Result());
    EXPECT_TRUE(canceled.IsCanceled());
}

// ---- shared assets and setter fields ----

struct Tint {
    // Different from zero in the data, so a Tint that was created but never filled can be told
    // apart.
    float level = 0;
};

// Its fields cover the ways to give an asset: by resource name, by the same name again, written
// inline, and by a name that does not exist.
class Painter : public SceneBehaviour {
public:
    std::shared_ptr<Tint> tint;
    std::shared_ptr<const Tint> again;
    std::shared_ptr<Tint> own;
    // Starts with an object so the test can tell a field left alone from one that was cleared; an
    // empty pointer would look the same in both cases.
    std::shared_ptr<Tint> missing = std::make_shared<Tint>();
    float brush() const { return brush_; }
    // Doubles the value so that the result shows the setter was called: 1.5 from the file becomes
    // 3, while a direct write would leave 1.5.
    void SetBrush(float value) { brush_ = value * 2; }

private:
    float brush_ = 0;
};

TEST_F(SceneDataTest, AssetFieldsShareOneAssetPerResourceAndSettersTakeValues) {
    // Tint is plain data and not a component, so it is registered as a struct; its keys are then
    // read the same way from a resource file and from an inline object.
    ComponentRegistry::RegisterStruct<Tint>("Tint", [](auto& f) { f.Field("level", &Tint::level); });
    ComponentRegistry::Register<Painter>("Painter", [](auto& f) {
        f.Field("tint", &Painter::tint).Field("again", &Painter::again).Field("own", &Painter::own);
        f.Field("missing", &Painter::missing).Property("brush", &Painter::SetBrush);
    });
    root_.Write("Settings/Red.json", R"({"level": 0.75})");
    // A string names a resource, an object is the asset itself, and null means none. B names the
    // same resource as A to test sharing across objects.
    root_.Write("scenes/Paint.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Painter", "fields": {
          "tint": "Settings/Red", "again": "Settings/Red", "own": {"level": 2}, "missing": "Settings/None", "brush": 1.5}}]},
      {"name": "B", "components": [{"type": "Painter", "fields": {"tint": "Settings/Red", "own": null}}]}
    ]})");
    LogCapture log;
    auto result = SceneLoader::Load("scenes/Paint", host_.scene());
    EXPECT_EQ(result.errors, 1) << log.Text();
    EXPECT_TRUE(log.Contains(LogType::Error, "no asset 'Settings/None' among the resources")) << log.Text();
    auto* a = SceneObject::Find("A")->GetComponent<Painter>();
    auto* b = SceneObject::Find("B")->GetComponent<Painter>();
    ASSERT_TRUE(a->tint);
    EXPECT_FLOAT_EQ(a->tint->level, 0.75f);
    // Compares the pointers, not the levels: two equal copies would fail. Changing a shared asset
    // through one component therefore shows in the other.
    EXPECT_EQ(a->tint, b->tint) << "one asset for one resource";
    EXPECT_EQ(a->again.get(), a->tint.get());
    ASSERT_TRUE(a->own);
    EXPECT_FLOAT_EQ(a->own->level, 2.0f);
    // Null is accepted as a value and is not among the errors, of which there was only one.
    EXPECT_FALSE(b->own);
    EXPECT_TRUE(a->missing) << "a missing asset leaves the field as it was";
    EXPECT_FLOAT_EQ(a->brush(), 3.0f);
}

}  // namespace
