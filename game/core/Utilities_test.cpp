// The game's small helpers: utilities, extensions, time spans, graphics, aspect scaling and the FPS display.

#include "game/core/CameraManager.h"
#include "game/core/DevHelper.h"
#include "game/core/EngineSerializedDictionary.h"
#include "game/core/FPSDisplay.h"
#include "game/core/GameTimeSpan.h"
#include "game/core/IEnumerableExtensions.h"
#include "game/core/MyExtensions.h"
#include "game/core/Rotate.h"
#include "game/core/ScreenAspectScaler.h"
#include "game/core/TargetFrameRate.h"
#include "game/core/GraphicManager.h"
#include "game/core/UpdateCameraLookDistance.h"
#include "game/core/Utilities.h"
#include "game/core/Utils.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputInjection.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugLines.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/testing/Scopes.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

// Puts a scripted random source in place for one test and restores the previous one.
class ScriptedRandomScope {
public:
    // Members are initialised in the order of their declaration, so scripted has to stay declared
    // before previous_: SetSource is handed the finished source and returns the one it replaces.
    ScriptedRandomScope()
        : scripted(std::make_shared<Engine::ScriptedRandom>()), previous_(Engine::Random::SetSource(scripted)) {}
    ~ScriptedRandomScope() { Engine::Random::SetSource(previous_); }
    std::shared_ptr<Engine::ScriptedRandom> scripted;

private:
    std::shared_ptr<Engine::IRandomSource> previous_;
};

using Engine::Testing::CultureScope;

// Minutes are cut, not rounded, so 12:59:59.99 still prints 12:59. Noon prints as 12, but midnight
// as 00 and not 12.
TEST(UtilsTest, HourTimeIsATwelveHourClock) {
    // 79200 s is 22 h, less 12 gives 10 PM. 50430.5 s is 14:00:30, so 02:00 PM. Values outside the
    // day wrap: -5 becomes 86395, which is 23:59:55, and 108000 - 86400 = 21600 is 6 AM.
    const struct {
        float time;
        const char* text;
    } cases[] = {
        {21600, "06:00 AM"},
        {43200, "12:00 PM"},
        {46799, "12:59 PM"},
        {46800, "01:00 PM"},
        {79200, "10:00 PM"},
        {0, "00:00 AM"},
        {43199, "11:59 AM"},
        {50430.5f, "02:00 PM"},
        {46799.5f, "12:59 PM"},
        {46799.99f, "12:59 PM"},
        // A damaged clock value still prints: taken into the day, or midnight when it is no number.
        {std::numeric_limits<float>::quiet_NaN(), "00:00 AM"},
        {std::numeric_limits<float>::infinity(), "00:00 AM"},
        {1e30f, "03:44 AM"},
        {-5, "11:59 PM"},
        {86400, "00:00 AM"},
        {108000, "06:00 AM"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::GetHourTime(c.time), c.text) << c.time;
}

TEST(UtilsTest, TimeTextsAndAngles) {
    // 75.9 s is one minute and 15.9 s; the fraction is dropped. Seconds are padded to two digits,
    // minutes are not.
    EXPECT_EQ(Utils::FormatTime(75.9f), "1:15");
    EXPECT_EQ(Utils::FormatTime(5), "0:05");
    EXPECT_EQ(Utils::FormatTime(600), "10:00");
    // 3725 = 3600 + 2 * 60 + 5. The backslashes in the format mark the colons as literal text.
    EXPECT_EQ(Utils::GetTimeStringFromSeconds(3725, "hh\\:mm\\:ss"), "01:02:05");
    // Angles end up in [-180, 180), with 180 itself going to the lower end: 190 - 360 = -170 and
    // -190 + 360 = 170.
    EXPECT_FLOAT_EQ(Utils::GetEuler360Rotation(180), -180);
    EXPECT_FLOAT_EQ(Utils::GetEuler360Rotation(190), -170);
    EXPECT_FLOAT_EQ(Utils::GetEuler360Rotation(-190), 170);
    EXPECT_FLOAT_EQ(Utils::GetEuler360Rotation(720), 0);
    // 15 lies midway between 20 and 10, so the result is 0.5 whichever of the two is taken as the
    // start.
    EXPECT_FLOAT_EQ(Utils::NormalizeValue(15, 20, 10), 0.5f);
}

// Counted in units of the fourth place, 0.00005 is 0.5 and goes to the even 0, 0.00015 is 1.5 and
// goes to 2, and 0.00025 is 2.5 and goes to 2.
TEST(MyExtensionsTest, RoundsToPlacesInDecimalHalvesToEven) {
    EXPECT_EQ(MyExtensions::RoundToPlaces(0.00005f, 4), 0.0f);
    EXPECT_EQ(MyExtensions::RoundToPlaces(0.00015f, 4), 0.0002f);
    // Rounding the binary value would therefore give 0.0003; the half has to be recognised in
    // decimal.
    EXPECT_EQ(MyExtensions::RoundToPlaces(0.00025f, 4), 0.0002f);  // the float itself lies above the half
    // Components are rounded one by one, and a negative half behaves like a positive one: -1.5
    // units become -2.
    const Engine::Vector3 v = MyExtensions::RoundToPlaces(Engine::Vector3(1.23456f, -0.00015f, 2.5f), 4);
    EXPECT_EQ(v.x, 1.2346f);
    EXPECT_EQ(v.y, -0.0002f);
    EXPECT_EQ(v.z, 2.5f);
}

TEST(MyExtensionsTest, InclusiveRandomValues) {
    // A range whose ends are equal has one possible value. With an excluded upper end it would be
    // empty.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(MyExtensions::RandomValue(IntRange{3, 3}), 3);
        EXPECT_EQ(Utils::RandomValue(3, 3), 3);
        EXPECT_EQ(Utilities::RandomValue(3, 3), 3);
    }
    // The slots are indexed by the drawn value, so slot 0 has to stay empty for the range 1 to 3.
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 600; ++i) ++seen[static_cast<std::size_t>(MyExtensions::RandomValue(IntRange{1, 3}))];
    EXPECT_EQ(seen[0], 0);
    // About 200 of the 600 draws are expected for each value. The standard deviation is about
    // 11.5, so a bound of 120 does not fail by chance.
    for (int v = 1; v <= 3; ++v) EXPECT_GT(seen[static_cast<std::size_t>(v)], 120) << v;
    for (int i = 0; i < 100; ++i) {
        const char letter = Utilities::RandomLetter('A', 'C');
        EXPECT_TRUE(letter >= 'A' && letter <= 'C');
    }
}

// One key is drawn for each element; a pick takes the smallest key and a shuffle sorts by the
// keys. An empty list gives the type's zero value: 0, null or, for DayType, Monday.
TEST(MyExtensionsTest, RandomPicksFollowTheDrawnKeys) {
    ScriptedRandomScope random;
    EXPECT_EQ(MyExtensions::PickUpRandom(std::vector<int>{}), 0);
    EXPECT_EQ(MyExtensions::PickUpRandom(std::vector<std::string*>{}), nullptr);
    EXPECT_EQ(MyExtensions::PickUpRandom(std::vector<DayType>{}), DayType::Monday);
    // Even a single element uses up a key. If it did not, 0.7 would stay queued, the next pick
    // would see 0.7, 0.5, 0.2 and return 3 instead of 2.
    random.scripted->PushValue(0.7f);
    EXPECT_EQ(MyExtensions::PickUpRandom(std::vector<int>{42}), 42);
    random.scripted->PushValue(0.5f).PushValue(0.2f).PushValue(0.2f);
    EXPECT_EQ(MyExtensions::PickUpRandom(std::vector<int>{1, 2, 3}), 2);  // equal keys keep the earlier element

    // Nothing is drawn yet: the sequence is lazy, which is why its keys can be scripted after this
    // line.
    const auto shuffled = MyExtensions::Randomized(std::vector<int>{1, 2, 3});
    random.scripted->PushValue(0.9f).PushValue(0.1f).PushValue(0.5f);
    // Keys 0.9, 0.1, 0.5 belong to 1, 2, 3, so in ascending order they give 2, 3, 1.
    EXPECT_EQ(shuffled.ToList(), (std::vector<int>{2, 3, 1}));
    random.scripted->PushValue(0.1f).PushValue(0.5f).PushValue(0.9f);
    std::vector<int> second;
    // Walking the same sequence again draws new keys and so gives a new order.
    for (int v : shuffled) second.push_back(v);
    EXPECT_EQ(second, (std::vector<int>{1, 2, 3}));

    // n = 3: j = 0 swaps items 0 and 2; n = 2: j = 1 leaves them.
    std::vector<int> list{1, 2, 3};
    random.scripted->PushInt(0).PushInt(1);
    Utils::ShuffleList(list);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    // No number is scripted for this list, since a single item has nothing to swap with.
    std::vector<int> one{7};
    Utils::ShuffleList(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST(MyExtensionsTest, ListAndMaskHelpers) {
    std::vector<int> list{10, 20, 30};
    // Indexes wrap in both directions. For three items, -4 leaves -1 in C++'s remainder, which has
    // to be raised by 3 to reach index 2.
    EXPECT_EQ(MyExtensions::IndexAtLooped(list, -1), 30);
    EXPECT_EQ(MyExtensions::IndexAtLooped(list, 3), 10);
    EXPECT_EQ(MyExtensions::IndexAtLooped(list, -4), 30);
    EXPECT_TRUE(MyExtensions::InBounds(list, 2));
    EXPECT_FALSE(MyExtensions::InBounds(list, 3));
    EXPECT_FALSE(MyExtensions::InBounds(list, -1));
    EXPECT_FALSE(MyExtensions::InBounds(std::vector<int>{}, 0));
    // A null list counts as having no valid index. The cast selects the overload that takes a
    // pointer.
    EXPECT_FALSE(MyExtensions::InBounds(static_cast<const std::vector<int>*>(nullptr), 0));

    // The layer number wraps at 32 bits: 33 - 32 = 1, and 1 << 1 = 2.
    EXPECT_EQ(MyExtensions::ToMask(33), 2);
    EXPECT_TRUE(MyExtensions::ContainsLayer(0b1010, 0b0010));
    EXPECT_FALSE(MyExtensions::ContainsLayer(0b1010, 0b0101));
    // The layer has to be in the mask together with at least one other; 0b0110 has a second bit,
    // 0b0010 does not.
    EXPECT_TRUE(MyExtensions::AmongOtherLayers(0b0010, 0b0110));
    EXPECT_FALSE(MyExtensions::AmongOtherLayers(0b0010, 0b0010));
    EXPECT_TRUE(MyExtensions::NoLayer(0b0010, 0b0100));
    EXPECT_TRUE(MyExtensions::OnlyLayer(0b0010, 0b0010));

    EXPECT_FLOAT_EQ(Utilities::CalculateProgress01(5, 5, 5), 0.5f);
    EXPECT_FLOAT_EQ(Utilities::CalculateProgress01(15, 0, 10), 1);
    // 5 is half of 0 to 10, so the result is 100 + 0.5 * 100 = 150.
    EXPECT_FLOAT_EQ(Utilities::Evaluate(5, 0, 10, 100, 200), 150);
    // The overload with three arguments takes the progress itself and does not clamp it: 0 + 10 *
    // 1.5 = 15.
    EXPECT_FLOAT_EQ(Utilities::Evaluate(1.5f, 0, 10), 15);
    EXPECT_TRUE(Utilities::SameSigns(0, -1));
    EXPECT_FALSE(Utilities::SameSigns(1, -1));
    // The format argument describes the digits after the point, here two.
    EXPECT_EQ(MyExtensions::ToMyFormat(3.14159f, "00"), "3.14");

    // The sort needs no more of its element type than a distance; id is there to tell equal
    // distances apart.
    struct Hit {
        float distance;
        int id;
    };
    const auto sorted = Utilities::SortRaycastHitsByDistance(std::vector<Hit>{{5, 0}, {2, 1}, {5, 2}, {1, 3}});
    std::vector<int> ids;
    for (const Hit& h : sorted) ids.push_back(h.id);
    // The distances come out as 1, 2, 5, 5, and the two fives keep their input order, 0 before 2.
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 0, 2}));
}

// An empty component, so that a search by type can find just the one instance the test adds.
struct Marker final : Engine::Behaviour {};

// The tree is root with the children a and b, and a1 below a.
TEST(MyExtensionsTest, HierarchyWalks) {
    Engine::Testing::TestHost host;
    auto& root = host.CreateObject("root");
    auto& a = Engine::SceneObject::Create("a", root.transform());
    auto& a1 = Engine::SceneObject::Create("a1", a.transform());
    auto& b = Engine::SceneObject::Create("b", root.transform());
    std::vector<std::string> names;
    for (Engine::Transform* t : MyExtensions::GetAllChildren(root.transform())) names.push_back(t->name());
    // A child's own children come before it, and the root is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a", "b"}));
    EXPECT_EQ(MyExtensions::GetChildren(root.transform()).size(), 2u);

    MyExtensions::SetLayerRecursive(root, 12);
    EXPECT_EQ(a1.layer(), 12);
    EXPECT_EQ(b.layer(), 12);

    // A sibling's subtree is searched after the object's own parents.
    Marker& marker = b.AddComponent<Marker>();
    // Neither a1 nor its parents a and root carry a marker, so the search has to go back down from
    // a parent to reach b.
    EXPECT_EQ(MyExtensions::GetComponentInParentChildren<Marker>(a1), &marker);
    EXPECT_EQ(MyExtensions::GetAnyComponentInChildren<Marker>(root), static_cast<Engine::Component*>(&marker));
    EXPECT_EQ(MyExtensions::GetAnyComponentInChildren<Marker>(a), nullptr);
    Utils::CleanChildrens(root.transform());
    // The children are removed at the end of the frame, so the count is checked after a step.
    host.Step();
    EXPECT_EQ(root.transform().childCount(), 0);
}

TEST(MyExtensionsTest, BoxEdgesGoThroughTheEnginesDebugLines) {
    using Engine::Color;
    using Engine::Vector3;
    Engine::Testing::TestHost host;
    host.Step();
    Engine::Bounds box;
    // Three different side lengths make a mixed-up axis visible in the corner positions.
    box.SetMinMax({0, 0, 0}, {2, 1, 3});
    MyExtensions::DrawDebug(box, 1.0f);
    auto lines = Engine::Render::DebugLines::Active();
    ASSERT_EQ(lines.size(), 12u);
    // The order matters, as lines are compared by index: four edges of the bottom face, four of
    // the top face, then the four uprights. Opposite edges of the two faces share a colour.
    const struct {
        Vector3 from, to;
        Color color;
    } expected[] = {
        {{0, 0, 0}, {2, 0, 0}, Color::blue()},   {{2, 0, 0}, {2, 0, 3}, Color::red()},
        {{2, 0, 3}, {0, 0, 3}, Color::yellow()}, {{0, 0, 3}, {0, 0, 0}, Color::magenta()},
        {{0, 1, 0}, {2, 1, 0}, Color::blue()},   {{2, 1, 0}, {2, 1, 3}, Color::red()},
        {{2, 1, 3}, {0, 1, 3}, Color::yellow()}, {{0, 1, 3}, {0, 1, 0}, Color::magenta()},
        {{0, 0, 0}, {0, 1, 0}, Color::white()},  {{2, 0, 0}, {2, 1, 0}, Color::gray()},
        {{2, 0, 3}, {2, 1, 3}, Color::green()},  {{0, 0, 3}, {0, 1, 3}, Color::cyan()},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].from, expected[i].from);
        EXPECT_EQ(lines[i].to, expected[i].to);
        EXPECT_EQ(lines[i].color, expected[i].color);
        EXPECT_EQ(lines[i].duration, 1.0f);
    }

    MyExtensions::DrawGizmos(box);
    lines = Engine::Render::DebugLines::Active();
    ASSERT_EQ(lines.size(), 24u);
    // The first twelve lines are still those of the debug box, so the gizmo lines start at index
    // 12.
    for (std::size_t i = 12; i < lines.size(); ++i) EXPECT_EQ(lines[i].color, Color::yellow());
    host.Step(2, 0.25f);  // the gizmos last their frame, the debug box its second
    EXPECT_EQ(Engine::Render::DebugLines::Active().size(), 12u);
    // Four steps of 0.25 s make up the full second given to DrawDebug, so its lines are gone now.
    host.Step(2, 0.25f);
    EXPECT_TRUE(Engine::Render::DebugLines::Active().empty());
}

// A null pointer adds an empty text but keeps its separator, hence "|b". Pointers print what they
// point to, enums print their name, and an empty list gives an empty string.
TEST(IEnumerableExtensionsTest, ToLogJoinsTextForms) {
    using VorlGames::VorlMisc::IEnumerableExtensions;
    EXPECT_EQ(IEnumerableExtensions::ToLog(std::vector<int>{1, 2, 3}, ", "), "1, 2, 3");
    std::string b = "b";
    EXPECT_EQ(IEnumerableExtensions::ToLog(std::vector<std::string*>{nullptr, &b}, "|"), "|b");
    EXPECT_EQ(IEnumerableExtensions::ToLog(std::vector<DayType>{DayType::Sunday}, ","), "Sunday");
    EXPECT_EQ(IEnumerableExtensions::ToLog(std::vector<float>{}, ","), "");
}

TEST(EngineSerializedDictionaryTest, LoadsPairsUpToTheShorterList) {
    enum class Size { Small, Big };
    EngineSerializedDictionary<Size, float> dictionary;
    // Two keys meet one value, so Big has no partner and is left out of the dictionary.
    dictionary.keyData = {Size::Small, Size::Big};
    dictionary.valueData = {1.5f};
    dictionary.OnAfterDeserialize();
    ASSERT_EQ(dictionary.Count(), 1u);
    ASSERT_NE(dictionary.Find(Size::Small), nullptr);
    EXPECT_EQ(*dictionary.Find(Size::Small), 1.5f);
    EXPECT_FALSE(dictionary.ContainsKey(Size::Big));

    // This load has to start from an empty dictionary: a leftover Small from the first load would
    // come before Big when the keys are written back.
    dictionary.keyData = {Size::Big, Size::Small, Size::Big};
    dictionary.valueData = {1, 2, 3};
    dictionary.OnAfterDeserialize();
    EXPECT_EQ(*dictionary.Find(Size::Big), 3);  // the later value wins
    dictionary.OnBeforeSerialize();
    // The repeated key keeps the place of its first appearance and takes the value of its last, so
    // three pairs are written back as two.
    EXPECT_EQ(dictionary.keyData, (std::vector<Size>{Size::Big, Size::Small}));
    EXPECT_EQ(dictionary.valueData, (std::vector<float>{3, 2}));
}

TEST(GameTimeSpanTest, ConvertsAndCompares) {
    const GameTimeSpan span(Engine::TimeSpan(2, 3, 0, 0));
    EXPECT_EQ(span.Day, 2);
    // Three hours are 3 * 3600 = 10800 seconds; whole days are kept apart in Day.
    EXPECT_FLOAT_EQ(span.DayTime, 10800);
    EXPECT_EQ(span.AsTimeSpan(), Engine::TimeSpan(2, 3, 0, 0));
    // The day decides first: 100 seconds into day 1 is still before the start of day 2. DayTime
    // counts when the days are equal.
    EXPECT_TRUE(GameTimeSpan(1, 100) < GameTimeSpan(2, 0));
    EXPECT_TRUE(GameTimeSpan(2, 50) > GameTimeSpan(2, 10));
    EXPECT_FALSE(GameTimeSpan(2, 10) > GameTimeSpan(2, 10));
    EXPECT_EQ(GameTimeSpan::Zero().ToLocalizedString(), "");
}

TEST(ScreenAspectScalerTest, ScalesByTheAspectDifference) {
    Engine::Testing::TestHost host;
    // The resolution is static state; the destructor resets it however the test is left.
    struct ScreenScope {
        ~ScreenScope() { Engine::Render::Screen::Reset(); }
    } screenScope;
    Engine::Render::Screen::SetResolution(2400, 1080);
    auto& object = host.CreateObject("Panel");
    auto& scaler = object.AddComponent<VorlGames::VorlMisc::ScreenAspectScaler>();
    // These are weights on the aspect difference, one for each axis, and not a target scale. An
    // axis with weight 0 keeps its reference size.
    scaler.scale = Engine::Vector3(2, 0, -1);
    host.Step();  // Start waits one frame
    EXPECT_EQ(object.transform().localScale(), Engine::Vector3::one());
    host.Step();
    // 1080 / 2400 = 0.45 against the reference 0.5625: d = 0.1125.
    EXPECT_NEAR(object.transform().localScale().x, 1.225f, 1e-6f);
    EXPECT_NEAR(object.transform().localScale().y, 1.0f, 1e-6f);
    EXPECT_NEAR(object.transform().localScale().z, 0.8875f, 1e-6f);
    EXPECT_FLOAT_EQ(scaler.LastAspectRatio(), 0.45f);

    // Unchanged aspect leaves a scale set by other code alone; the reference aspect gives the reference scale.
    scaler.updateScaleInUpdate = true;
    // With an unchanged aspect, the update has to notice that there is nothing to do, or it would
    // overwrite these fives.
    object.transform().SetLocalScale(Engine::Vector3(5, 5, 5));
    host.Step();
    EXPECT_EQ(object.transform().localScale(), Engine::Vector3(5, 5, 5));
    // 1080 / 1920 = 0.5625 is the reference itself, so the difference is 0 and the weights no
    // longer matter.
    Engine::Render::Screen::SetResolution(1920, 1080);
    host.Step();
    EXPECT_EQ(object.transform().localScale(), Engine::Vector3::one());
    // A width of 0 would otherwise be the divisor of the aspect ratio.
    scaler.UpdateScale(0, 1080);  // a minimised window changes nothing
    EXPECT_EQ(object.transform().localScale(), Engine::Vector3::one());
}

// Without a main camera the ray and the world position are empty optionals and the pointer
// position is zero, so callers have to check before they use them.
TEST(UtilsTest, PointerThroughTheMainCamera) {
    Engine::Testing::TestHost host;
    EXPECT_EQ(Utils::GetMainCamera(), nullptr);
    EXPECT_FALSE(Utils::GetMouseRay().has_value());
    EXPECT_FALSE(Utils::GetMouseWorldPos().has_value());
    EXPECT_EQ(Utils::GetMousePos(), Engine::Vector3(0, 0, 0));

    auto& cameraObject = host.CreateObject("Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition(Engine::Vector3(0, 0, -10));
    auto& camera = cameraObject.AddComponent<Engine::Render::Camera>();
    ASSERT_EQ(Utils::GetMainCamera(), &camera);

    // The screen's centre looks straight ahead; z is the camera's distance from the origin's plane.
    Engine::Input::InputInjection::TouchDown(0, {960, 540});
    host.Step();
    // z carries the depth needed to turn a screen point into a world point: the camera stands at z
    // = -10, so 10.
    EXPECT_EQ(Utils::GetMousePos(), Engine::Vector3(960, 540, 10));
    const auto ray = Utils::GetMouseRay();
    ASSERT_TRUE(ray.has_value());
    EXPECT_NEAR(ray->direction.z, 1, 1e-5f);
    // The ray starts on the near plane, not at the camera's own position.
    EXPECT_NEAR(ray->origin.z, -10 + camera.nearClipPlane, 1e-4f);
    const auto world = Utils::GetMouseWorldPos();
    ASSERT_TRUE(world.has_value());
    EXPECT_NEAR(world->x, 0, 1e-4f);
    EXPECT_NEAR(world->y, 0, 1e-4f);
    // Ten units ahead of a camera at z = -10 is the plane z = 0.
    EXPECT_NEAR(world->z, 0, 1e-4f);

    // Off-centre points agree with the camera's own conversion, and the first finger is the pointer.
    Engine::Input::InputInjection::TouchMove(0, {1500, 200});
    // A second finger elsewhere on the screen must not move the pointer.
    Engine::Input::InputInjection::TouchDown(1, {10, 10});
    host.Step();
    EXPECT_EQ(Utils::GetMousePos(), Engine::Vector3(1500, 200, 10));
    const Engine::Vector3 expected = camera.ScreenToWorldPoint(Engine::Vector3(1500, 200, 10));
    EXPECT_NEAR((*Utils::GetMouseWorldPos() - expected).magnitude(), 0, 1e-4f);

    // A camera that is gone is looked up again.
    Engine::Object::DestroyAtOnce(&cameraObject);
    // The camera found earlier has just been destroyed, so a remembered pointer must not be
    // returned.
    EXPECT_EQ(Utils::GetMainCamera(), nullptr);
    auto& second = host.CreateObject("Camera2");
    second.SetTag("MainCamera");
    auto& secondCamera = second.AddComponent<Engine::Render::Camera>();
    EXPECT_EQ(Utils::GetMainCamera(), &secondCamera);
    // The second camera stands at the origin, so its distance is 0.
    EXPECT_EQ(Utils::GetMousePos().z, 0);
}

// Covers two helpers with one raycaster: one takes a given position, the other uses the current
// pointer and therefore needs an injected touch and a step.
TEST(UtilsTest, OverUIAsksTheCurrentEventSystem) {
    Engine::Testing::TestHost host;
    auto& panel = host.CreateObject("Panel");
    panel.SetLayer(5);  // "UI"
    auto& marker = host.CreateObject("Marker");
    marker.SetLayer(13);
    // The panel covers x < 500; a world marker on layer 13 lies over the panel's left part.
    Engine::Input::EventSystem::AddRaycaster(
        [&](const Engine::Vector2& p, std::vector<Engine::Input::UIRaycastResult>& hits) {
            if (p.x < 500) hits.push_back({&panel});
            // Left of x = 100 the marker is reported as well as the panel, which gives a place
            // where world and UI overlap.
            if (p.x < 100) hits.push_back({&marker, -100});
        });
    // No event system: positions count as over UI, the pointer as not.
    EXPECT_TRUE(Utilities::IsPositionOverUI({800, 10, 0}));
    EXPECT_FALSE(Utils::IsInputOverUI());

    auto& first = host.CreateObject("EventSystem").AddComponent<Engine::Input::EventSystem>();
    // The position's z of 5 plays no part; only x and y reach the raycaster.
    EXPECT_TRUE(Utilities::IsPositionOverUI({300, 10, 5}));
    EXPECT_FALSE(Utilities::IsPositionOverUI({800, 10, 0}));
    // Both objects are hit at x = 50, and the panel counts although the marker covers it.
    EXPECT_TRUE(Utilities::IsPositionOverUI({50, 10, 0}));

    Engine::Input::InputInjection::TouchDown(0, {50, 50});
    host.Step();
    EXPECT_TRUE(Utils::IsInputOverUI());
    Engine::Input::InputInjection::TouchMove(0, {700, 50});
    host.Step();
    EXPECT_FALSE(Utils::IsInputOverUI());

    // A second event system made current answers from then on; with the raycaster's world answering
    // only the layer 13 marker, the pointer is not over UI.
    auto& second = host.CreateObject("EventSystem2").AddComponent<Engine::Input::EventSystem>();
    Engine::Input::EventSystem::SetCurrent(&second);
    ASSERT_EQ(Engine::Input::EventSystem::current(), &second);
    // With the panel moved to layer 13, hits are still reported but none of them is on the UI
    // layer.
    panel.SetLayer(13);
    Engine::Input::InputInjection::TouchMove(0, {50, 50});
    host.Step();
    EXPECT_FALSE(Utils::IsInputOverUI());
    EXPECT_FALSE(Utilities::IsPositionOverUI({300, 10, 0}));
    Engine::Object::DestroyAtOnce(&second.sceneObject());
    Engine::Object::DestroyAtOnce(&first.sceneObject());
    // The point is clear of the panel, so the true comes from there being no event system again.
    EXPECT_TRUE(Utilities::IsPositionOverUI({800, 10, 0}));
}

TEST(GraphicsTest, QualityLevelAndLookDistanceReachTheEngine) {
    Engine::Testing::TestHost host;
    // Resets the static quality level when the test is left, also after a failure.
    struct QualityScope {
        ~QualityScope() { Engine::Render::QualitySettings::Reset(); }
    } qualityScope;
    auto& rig = host.CreateObject("Rig");
    auto& camera = rig.AddComponent<Engine::Render::Camera>();
    // A value set by hand, checked at the end to show that just the far plane is written.
    camera.nearClipPlane = 0.5f;
    auto& updater = rig.AddComponent<UpdateCameraLookDistance>();
    updater.camera = camera;
    host.Step(2);
    EXPECT_EQ(camera.farClipPlane, 1000);  // no graphics manager yet: waits

    auto& graphics = host.CreateObject("Graphics").AddComponent<GraphicManager>();
    // The routine started on enable checks once a frame, so one step lets it find the new manager.
    host.Step();
    EXPECT_EQ(camera.farClipPlane, 0);  // the look distance before any setting is applied
    graphics.SetLowGraphic(true);
    EXPECT_EQ(Engine::Render::QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(Engine::Render::QualitySettings::current().name, "Low");
    // No step is needed here: the quality event calls the updater directly.
    EXPECT_EQ(camera.farClipPlane, 70);
    graphics.SetLowGraphic(false);
    EXPECT_EQ(Engine::Render::QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(camera.farClipPlane, 100);
    EXPECT_EQ(camera.nearClipPlane, 0.5f);  // the rest of the lens stays

    // The camera manager shows and hides its camera's object.
    auto& cameras = host.CreateObject("Cameras").AddComponent<CameraManager>();
    cameras.SetActiveMainCamera(false);  // no camera set: nothing happens
    // The camera sits on the rig object, so hiding it deactivates the whole rig.
    cameras.mainCamera = camera;
    EXPECT_EQ(cameras.MainCamera(), &camera);
    cameras.SetActiveMainCamera(false);
    EXPECT_FALSE(rig.activeSelf());
    cameras.SetActiveMainCamera(true);
    EXPECT_TRUE(rig.activeSelf());

    // Gone, the updater no longer follows the quality.
    Engine::Object::DestroyAtOnce(&updater);
    graphics.SetLowGraphic(true);
    // Low graphics would have set 70. The 100 shows that the static event no longer calls the
    // destroyed updater.
    EXPECT_EQ(camera.farClipPlane, 100);
}

TEST(SceneHelpersTest, RotateTargetFrameRateAndHideObjects) {
    Engine::Testing::TestHost host;
    auto& spinner = host.CreateObject("Spinner");
    spinner.AddComponent<VorlGames::VorlMisc::Rotate>().directions = Engine::Vector3(0, 10, 0);
    host.Step(3, 1 / 30.f);
    // Three frames of 10 degrees make 30. Scaled by the frame time of 1/30 s, it would be 1
    // degree.
    EXPECT_NEAR(spinner.transform().eulerAngles().y, 30, 1e-3f);  // per frame, whatever the frame time

    {
        // The scope delays Awake until the block ends. Without it, Awake would pass on the default
        // of -1 before 45 is assigned.
        Engine::ObjectBuildScope scope;
        host.CreateObject("Rate").AddComponent<VorlGames::VorlMisc::TargetFrameRate>().value = 45;
    }
    EXPECT_EQ(Engine::Application::targetFrameRate(), 45);

    auto& a = host.CreateObject("a");
    auto& b = host.CreateObject("b");
    auto& helper = host.CreateObject("Dev").AddComponent<DevHelper>();
    helper.HideObjects();  // empty list
    helper.objectsToHide = {a, b};
    helper.HideObjects();
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
}

// The rate is computed once per interval, so the steps of 0.6 s are there to carry the display
// past the end of one.
TEST(FPSDisplayTest, AveragesIntervalsAndTints) {
    CultureScope culture("de-DE");
    Engine::Testing::TestHost host;
    auto& display = host.CreateObject("FPS").AddComponent<FPSDisplay>();
    host.Step(1, 1 / 40.f);
    // The first interval is computed before any frame was counted.
    EXPECT_TRUE(std::isnan(display.GetFps()));
    // NaN compares false with every limit, and the colour expected for it is the middle one,
    // yellow.
    EXPECT_EQ(display.CurrentColor(), Engine::Color::yellow());
    host.StepSeconds(0.6f, 1 / 40.f);
    EXPECT_NEAR(display.GetFps(), 40, 0.01f);
    EXPECT_EQ(display.Text(), "40,0");  // the device's culture
    EXPECT_EQ(display.CurrentColor(), Engine::Color::green());
    host.StepSeconds(0.6f, 1 / 20.f);
    // 40 fps is green and 20 fps is red, so both limits lie between these rates.
    EXPECT_EQ(display.CurrentColor(), Engine::Color::red());
}

TEST(FPSDisplayTest, DrawsItsTextInATintedDraggableWindow) {
    using Engine::UI::GuiElementKind;
    using Engine::UI::ImmediateGui;
    // The recorded elements are static state, so they are cleared here and again at the end.
    ImmediateGui::ResetForTests();
    CultureScope culture("en-US");
    Engine::Testing::TestHost host;
    auto& display = host.CreateObject("FPS").AddComponent<FPSDisplay>();
    // Checks the last frame's drawing: one window and one label with the same id and rectangle,
    // and nothing else. It reads startRect at the time of the call, so it also holds after a drag.
    // A failed ASSERT leaves just this lambda.
    const auto expectWindow = [&](const Engine::Color& tint) {
        const auto windows = ImmediateGui::RecordOf(GuiElementKind::Window);
        const auto labels = ImmediateGui::RecordOf(GuiElementKind::Label);
        ASSERT_EQ(windows.size(), 1u);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(ImmediateGui::Record().size(), 2u);
        EXPECT_EQ(windows[0].windowId, 0);
        EXPECT_EQ(windows[0].text, "");
        EXPECT_EQ(windows[0].rect, display.startRect);
        EXPECT_EQ(labels[0].windowId, 0);
        EXPECT_EQ(labels[0].rect, display.startRect);
        EXPECT_EQ(labels[0].text, display.Text());
        // The rate shows in the tint alone; the label's own text colour stays white.
        EXPECT_EQ(labels[0].tint, tint);
        EXPECT_EQ(labels[0].style.fontSize, 25);
        EXPECT_EQ(labels[0].style.textColor, Engine::Color::white());
        EXPECT_EQ(labels[0].style.alignment, Engine::UI::GuiTextAlignment::MiddleCenter);
    };

    host.Step(1, 1 / 40.f);
    EXPECT_EQ(display.startRect, Engine::Rect(10, 10, 220, 90));
    expectWindow(Engine::Color::yellow());  // nothing counted yet: NaN
    EXPECT_EQ(display.Text(), "NaN");
    host.StepSeconds(0.6f, 1 / 40.f);
    EXPECT_EQ(display.Text(), "40.0");
    expectWindow(Engine::Color::green());
    host.StepSeconds(0.6f, 1 / 20.f);
    expectWindow(Engine::Color::red());
    // With colour updates off the tint has to go back to white and not stay at the last red.
    display.updateColor = false;
    host.Step();
    expectWindow(Engine::Color::white());

    // The whole window is the drag handle.
    ImmediateGui::QueueDrag({200, 90}, {500, 40}, 3);
    host.Step(6);
    // The pointer moves by 500 - 200 = 300 and 40 - 90 = -50, so the corner goes from (10, 10) to
    // (310, -40). The negative y shows that the window is not held inside the screen.
    EXPECT_EQ(display.startRect, Engine::Rect(310, -40, 220, 90));
    expectWindow(Engine::Color::white());
    // The window now spans x from 310 to 530 and y from -40 to 50, so a drag that starts at (100,
    // 200) misses it.
    ImmediateGui::QueueDrag({100, 200}, {600, 600});  // beside the window
    host.Step(4);
    EXPECT_EQ(display.startRect, Engine::Rect(310, -40, 220, 90));

    display.allowDrag = false;
    // This drag starts inside the window, so allowDrag alone keeps it in place.
    ImmediateGui::QueueDrag({400, 20}, {100, 100});
    host.Step(4);
    EXPECT_EQ(display.startRect, Engine::Rect(310, -40, 220, 90));
    ImmediateGui::ResetForTests();
}

}  // namespace
}  // namespace Tollmere
