// Cameras and their rig, materials, renderers, lights, particles, the animator, and textures with their PNG files.
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraRig.h"
#include "platform/render/Light.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneTypes.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/VideoClipPlayer.h"
#include "platform/testing/LogCapture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace Engine::Render {
namespace {

// The tolerance applies to each component by itself, not to the length of the difference. The
// checks do not stop the test, so one failure can report several components.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Screen and quality settings outlive a test, so both are reset before and after it. The host is a
// member: it is built before the constructor's body runs and destroyed after the destructor's
// body, so the objects of a test still exist during the second reset.
struct RenderTest : ::testing::Test {
    RenderTest() {
        Screen::Reset();
        QualitySettings::Reset();
    }
    ~RenderTest() override {
        Screen::Reset();
        QualitySettings::Reset();
    }
    Testing::TestHost host;
};

// Checks known values from the origin first and then, with the camera moved, the conversions
// against each other. The round trips alone would not notice a mistake that both directions share.
TEST_F(RenderTest, PerspectiveCameraMapsScreenPointsToWorldAndBack) {
    Camera& cam = host.CreateObject("Cam").AddComponent<Camera>();
    EXPECT_EQ(cam.pixelWidth(), 1920);
    EXPECT_FLOAT_EQ(cam.aspect(), 1920.0f / 1080.0f);

    // Facing +Z from the origin: the centre of the screen is straight ahead.
    ExpectNear(cam.WorldToScreenPoint({0, 0, 10}), {960, 540, 10});
    // The ray starts at the default near plane, 0.3, although the screen point's own z is 0.
    Ray centre = cam.ScreenPointToRay({960, 540, 0});
    ExpectNear(centre.origin, {0, 0, 0.3f});
    ExpectNear(centre.direction, {0, 0, 1});
    // The top-right corner at depth d lies d * tan(30°) up and that times the aspect to the right.
    float t = std::tan(30.0f * FloatMath::Deg2Rad);
    // Half of the 60° field of view is 30°, whose tangent is about 0.577. At depth 4 that gives
    // 2.31 up and, times the aspect of 1.778, 4.11 to the right.
    ExpectNear(cam.ScreenToWorldPoint({1920, 1080, 4}), {4 * t * cam.aspect(), 4 * t, 4});

    // Moved and turned (looking along +X), every conversion still agrees with the others.
    cam.transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
    // A quarter turn about Y makes +X the forward axis, so a point 10 further along X is at the
    // screen's centre at depth 10.
    ExpectNear(cam.WorldToScreenPoint({11, 2, 3}), {960, 540, 10});
    for (Vector3 screen : {Vector3(0, 0, 5), Vector3(300, 900, 2), Vector3(1919, 17, 40)}) {
        SCOPED_TRACE(screen);
        Vector3 world = cam.ScreenToWorldPoint(screen);
        // The tolerance is wider here because the values are pixels up to 1919, where float
        // rounding is coarser than for small world coordinates.
        ExpectNear(cam.WorldToScreenPoint(world), screen, 2e-2f);
        Ray ray = cam.ScreenPointToRay(screen);
        Vector3 towards = (world - ray.origin).normalized();
        ExpectNear(towards, ray.direction, 1e-4f);  // the ray passes through the point at that depth
        // Projected on the forward axis, because an off-centre ray starts farther than 0.3 from
        // the camera itself; only its depth equals the near plane distance.
        EXPECT_NEAR(Vector3::Dot(ray.origin - cam.transform().position(), cam.transform().forward()), 0.3f, 1e-4f);
    }
    // A point behind the camera has a negative depth.
    EXPECT_LT(cam.WorldToScreenPoint({-5, 2, 3}).z, 0.0f);
}

// Covers the parallel projection first and then a camera that fills only part of the screen, whose
// viewport points must relate to its own rectangle.
TEST_F(RenderTest, OrthographicCameraAndViewportRectangles) {
    Camera& cam = host.CreateObject("Map").AddComponent<Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 5;
    cam.transform().SetPositionAndRotation({10, 50, 20}, Quaternion::Euler(90, 0, 0));  // looking straight down
    // In a parallel projection the corner shifts the ray's origin and leaves its direction alone.
    // Half the height is 5 and the aspect 16:9, so the origin lies 8.89 to the right, 5 towards +Z
    // and 0.3 below the camera.
    Ray ray = cam.ScreenPointToRay({1920, 1080, 0});
    ExpectNear(ray.direction, {0, -1, 0});
    // Screen up is world forward (+Z) for a camera tipped down.
    ExpectNear(ray.origin, {10 + 5 * cam.aspect(), 50 - 0.3f, 25});
    ExpectNear(cam.WorldToViewportPoint({10, 0, 20}), {0.5f, 0.5f, 50});

    // Left half of a square-ish screen.
    Screen::SetResolution(800, 600);
    // Half of 800 pixels leaves a rectangle of 400 x 600, so the aspect drops to about 0.667
    // without being set.
    cam.rect = Rect(0, 0, 0.5f, 1);
    EXPECT_EQ(cam.pixelWidth(), 400);
    EXPECT_FLOAT_EQ(cam.aspect(), 400.0f / 600.0f);
    ExpectNear(cam.ViewportToScreenPoint({1, 1, 0}), {400, 600, 0});
    // 200 of 400 and 300 of 600 pixels both give 0.5, while z is a distance and passes through
    // unchanged.
    ExpectNear(cam.ScreenToViewportPoint({200, 300, 7}), {0.5f, 0.5f, 7});
}

// Takes main() through its cases in turn: a camera without the tag, a tagged one, the same on an
// inactive object, and active again.
TEST_F(RenderTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    SceneObject& plain = host.CreateObject("Plain");
    plain.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject& mainObject = host.CreateObject("Main");
    mainObject.SetTag("MainCamera");
    Camera& main = mainObject.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &main);
    mainObject.SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    mainObject.SetActive(true);
    main.farClipPlane = 70.0f;
    EXPECT_EQ(Camera::main(), &main);
    // The untagged camera counts too. Two also shows that switching the object off and on listed
    // its camera once, not twice.
    EXPECT_EQ(Camera::allCameras().size(), 2u);
}

// Follows one material shared by two renderers: A changes its own copy, B puts a property block on
// top, and neither may alter the shared one.
TEST_F(RenderTest, MaterialsPropertiesInstancesAndRendererOverrides) {
    const int exposure = Shader::PropertyToID("_Exposure");
    EXPECT_EQ(Shader::PropertyToID("_Exposure"), exposure);
    EXPECT_NE(Shader::PropertyToID("_Tint"), exposure);
    EXPECT_EQ(Shader::NameOf(exposure), "_Exposure");

    auto sky = Material::Create("Sky", "Skybox");
    // Written by id and read back by name below, so both forms must reach the same value.
    sky->SetFloat(exposure, 0.65f);
    EXPECT_FLOAT_EQ(sky->GetFloat("_Exposure"), 0.65f);
    EXPECT_TRUE(sky->HasProperty("_Exposure"));
    EXPECT_FALSE(sky->HasProperty("_Missing"));
    EXPECT_EQ(sky->color(), Color::white());

    SceneObject& a = host.CreateObject("A");
    SceneObject& b = host.CreateObject("B");
    auto& ra = a.AddComponent<MeshRenderer>();
    auto& rb = b.AddComponent<MeshRenderer>();
    ra.SetSharedMaterial(sky);
    rb.SetSharedMaterial(sky);
    // The first material() call gives A its copy. The checks below would fail if this wrote to the
    // shared material, or if a later call copied the shared one afresh.
    ra.material()->SetMainColor(Color::red());  // A's own copy
    EXPECT_EQ(ra.material()->color(), Color::red());
    EXPECT_EQ(rb.sharedMaterial()->color(), Color::white());
    EXPECT_EQ(sky->color(), Color::white());
    // The exposure was set before the copy was made, so the copy must have taken the properties
    // along.
    EXPECT_FLOAT_EQ(ra.material()->GetFloat(exposure), 0.65f);

    const int tint = Shader::PropertyToID("_Tint");
    MaterialPropertyBlock block;
    block.SetColor(tint, Color::green());
    rb.SetPropertyBlock(block);
    EXPECT_EQ(rb.EffectiveColor(tint), Color::green());
    EXPECT_FLOAT_EQ(rb.EffectiveFloat(exposure), 0.65f);  // not overridden: the material's
    // A has neither a block nor a material value for the tint, which leaves the clear colour of a
    // missing property.
    EXPECT_EQ(ra.EffectiveColor(tint), Color::clear());
}

// The world box is built from the local one by scale, turn and position, and must stay aligned to
// the world axes.
TEST_F(RenderTest, RendererBoundsFollowTheTransform) {
    SceneObject& box = host.CreateObject("Box");
    auto& r = box.AddComponent<MeshRenderer>();
    r.localBounds = Bounds({0, 0.5f, 0}, {2, 1, 4});
    box.transform().SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
    box.transform().SetLocalScale({1, 2, 1});
    Bounds world = r.bounds();
    // Scaling Y by 2 turns the size (2, 1, 4) into (2, 2, 4) and lifts the centre to 1. The
    // quarter turn then swaps X and Z, giving (4, 2, 2), and the position moves the centre to x =
    // 10.
    ExpectNear(world.center, {10, 1, 0});
    ExpectNear(world.size(), {4, 2, 2});

    SceneObject& icon = host.CreateObject("Icon");
    auto& sprite = icon.AddComponent<SpriteRenderer>();
    sprite.SetSprite(Sprite::Create("Dot", {50, 200}));
    sprite.color = Color(1, 1, 1, 0.5f);
    // A sprite of 50 x 200 comes out as 0.5 x 2 units, so 100 pixels make one unit; a flat sprite
    // has no depth.
    ExpectNear(sprite.bounds().size(), {0.5f, 2, 0});
}

TEST_F(RenderTest, QualityLevelsStartNormalAndRefuseUnknownIndices) {
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Normal"}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    // Moving off the start level first lets the refusals below show that they keep the current
    // level and do not fall back to the start level.
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(QualitySettings::current().name, "Low");
    EXPECT_LT(QualitySettings::current().shadowDistance, QualitySettings::levels()[1].shadowDistance);
    Testing::LogCapture log;
    // One past the last index and one below the first, the two edges of the range check; each must
    // log one error.
    QualitySettings::SetQualityLevel(2);
    QualitySettings::SetQualityLevel(-1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(log.Count(LogType::Error), 2);
}

TEST(AnimatorStateIds, AreTheCrc32OfTheNameReadAsASignedInt) {
    struct Case {
        const char* name;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},          {"a", 0xE8B7BE43u},  // beyond INT_MAX: reads as negative
        {"123456789", 0xCBF43926u},                      // the standard check value
        {"Idle", 0x7C161A2Bu},      {"Walk_Carrying", 0x20EA1242u},
        {"\xC3\xA9", 0x0E048D3Eu},  // the name's UTF-8 bytes, as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast keeps the 32 bits as they are: the value for "a", 3904355907 unsigned, is
        // expected as -390611389.
        EXPECT_EQ(Animator::StringToHash(c.name), static_cast<int>(c.crc));
    }
}

// Goes through the default state, switches by hash and by name, and then two failures that must
// leave a warning but no change of state.
TEST_F(RenderTest, AnimatorSwitchesNamedStatesAtOnce) {
    // The decimal form of 0x7C161A2B, the value for the same name in the table above.
    EXPECT_EQ(Animator::StringToHash("Idle"), 2081823275);
    EXPECT_EQ(Animator::StringToHash("Give"), 607913104);
    SceneObject& npc = host.CreateObject("Npc");
    auto& animator = npc.AddComponent<Animator>();
    animator.SetController(
        AnimatorController::Create("Npc", {"Idle", "Walk", "Idle_Carrying", "Walk_Carrying", "Give"}));
    EXPECT_EQ(animator.currentStateName(), "Idle");  // the default state

    animator.CrossFade(Animator::StringToHash("Walk_Carrying"), 0.0f);
    EXPECT_TRUE(animator.IsInState("Walk_Carrying"));
    // Two steps of 0.25 s add up to a state time of 0.5, and the Play that follows must set it
    // back to 0.
    host.Step(2, 0.25f);
    EXPECT_FLOAT_EQ(animator.stateTime(), 0.5f);
    animator.Play("Give");
    EXPECT_EQ(animator.currentStateHash(), 607913104);
    EXPECT_FLOAT_EQ(animator.stateTime(), 0.0f);

    Testing::LogCapture log;
    // No such state in the controller: the animator stays in "Give", and the history below must
    // not list the failed attempt.
    animator.Play("Dance");
    EXPECT_EQ(animator.currentStateName(), "Give");
    EXPECT_TRUE(log.Contains(LogType::Warning, "not found"));
    EXPECT_EQ(animator.history(), (std::vector<std::string>{"Idle", "Walk_Carrying", "Give"}));

    auto& bare = host.CreateObject("Bare").AddComponent<Animator>();
    // Without a controller there is no state to enter, so the hash stays 0 and the warning differs
    // from that of an unknown name.
    bare.Play("Idle");
    EXPECT_EQ(bare.currentStateHash(), 0);
    EXPECT_TRUE(log.Contains(LogType::Warning, "no controller"));
}

// Runs a parent and a child system side by side to tell apart what each does by itself and what a
// call on the parent passes down.
TEST_F(RenderTest, ParticleSystemsPlayStopAndRunOut) {
    SceneObject& root = host.CreateObject("Smoke");
    auto& smoke = root.AddComponent<ParticleSystem>();
    smoke.loop = false;
    smoke.duration = 0.5f;
    SceneObject& child = SceneObject::Create("Sparks", root.transform());
    auto& sparks = child.AddComponent<ParticleSystem>();
    sparks.playOnAwake = false;
    host.Step(1, 0.25f);
    EXPECT_TRUE(smoke.isPlaying());
    // The parent's own start must not reach the child, which has playOnAwake off.
    EXPECT_TRUE(sparks.isStopped());
    // The three steps come to 0.75 s, more than the duration of 0.5, so the effect has ended
    // without a call to Stop.
    host.Step(2, 0.25f);
    EXPECT_FALSE(smoke.isPlaying());  // ran out

    // By default Play includes the children, so the sparks start although playOnAwake is off for
    // them. Stop(false) below then touches the parent alone.
    smoke.Play();
    EXPECT_TRUE(sparks.isPlaying());
    smoke.Stop(false);
    EXPECT_TRUE(smoke.isStopped());
    EXPECT_TRUE(sparks.isPlaying());
    sparks.Pause();
    EXPECT_TRUE(sparks.isPaused());
}

// Drives the target along Z by hand, so that its speed is known for each step, and checks the side
// the rig takes and the exact place.
TEST_F(RenderTest, CameraRigFollowsItsTargetAndSwingsRoundWhenReversing) {
    SceneObject& car = host.CreateObject("Car");
    SceneObject& rigObject = host.CreateObject("Rig");
    auto& rig = rigObject.AddComponent<CameraRig>();
    SceneObject& lens = SceneObject::Create("Lens", rigObject.transform());
    Camera& cam = lens.AddComponent<Camera>();
    EXPECT_EQ(rig.camera(), &cam);
    rig.distance = 5;
    rig.height = 2;
    rig.SetTarget(car.transform());
    host.Step(1, 0.25f);
    // The car faces +Z from the origin: 5 behind and 2 above is (0, 2, -5), and the way back to
    // the car is (0, -2, 5).
    ExpectNear(rigObject.transform().position(), {0, 2, -5});
    ExpectNear(rigObject.transform().forward(), Vector3(0, -2, 5).normalized());

    // Backing up at 2 m/s: the rig swings in front of the car.
    for (int i = 1; i <= 2; ++i) {
        // Half a metre back in each step of 0.25 s makes -2 m/s, beyond the default reverse speed
        // of 1.
        car.transform().SetPosition({0, 0, -0.5f * static_cast<float>(i)});
        host.Step(1, 0.25f);
    }
    EXPECT_TRUE(rig.reversing());
    // The car stands at z = -1 by now, and 5 in front of it is z = 4.
    ExpectNear(rigObject.transform().position(), {0, 2, 4});
    // Standing still keeps the view; driving forward brings it back behind.
    host.Step(1, 0.25f);
    EXPECT_TRUE(rig.reversing());
    // One metre forward in 0.25 s is 4 m/s, enough to switch back; a speed below 1 would keep the
    // front view.
    car.transform().SetPosition({0, 0, 0});
    host.Step(1, 0.25f);
    EXPECT_FALSE(rig.reversing());

    // The next move is again -4 m/s, but with the option off the rig stays behind the car, at -1 -
    // 5 = -6.
    rig.autoReverse = false;
    car.transform().SetPosition({0, 0, -1});
    host.Step(1, 0.25f);
    EXPECT_FALSE(rig.reversing());
    ExpectNear(rigObject.transform().position(), {0, 2, -6});

    // Without a target the late update returns early, so the rig keeps its last place however far
    // the car moves.
    rig.RemoveTarget();
    car.transform().SetPosition({50, 0, 0});
    host.Step(1, 0.25f);
    ExpectNear(rigObject.transform().position(), {0, 2, -6});
    EXPECT_EQ(rig.target(), nullptr);
}

// Checks that a negative outline width is stored as 0 and that disabling an outline does not lose
// its colour.
TEST_F(RenderTest, LightsAndOutlinesKeepTheirState) {
    auto& sun = host.CreateObject("Sun").AddComponent<Light>();
    sun.colorTemperature = 4000.0f;
    sun.intensity = 3.0f;
    EXPECT_EQ(sun.type, LightType::Directional);
    auto& outline = host.CreateObject("Crate").AddComponent<Outline>();
    outline.SetOutlineColor(Color::yellow());
    outline.SetOutlineWidth(-1.0f);
    EXPECT_FLOAT_EQ(outline.outlineWidth(), 0.0f);
    outline.SetEnabled(false);
    EXPECT_FALSE(outline.enabled());
    EXPECT_EQ(outline.outlineColor(), Color::yellow());
}

// Loads values that differ from the defaults in the classes, so a field the loader skipped would
// show up as a failed check.
TEST_F(RenderTest, CamerasLightsAndRigsComeFromSceneData) {
    // The component types are registered before the load, whose text refers to them by name.
    RegisterSceneTypes();
    auto result = SceneLoader::LoadText(R"({"objects": [
      {"name": "Rig", "components": [{"type": "CameraRig", "fields": {"distance": 8, "height": 3, "autoReverse": false}}],
       "children": [{"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
         "fieldOfView": 50, "nearClipPlane": 0.1, "farClipPlane": 300, "orthographic": true, "orthographicSize": 7,
         "depth": -1, "cullingMask": 5, "clearColor": "#336699"}}]}]},
      {"name": "Crate", "components": [{"type": "MeshRenderer", "fields": {"shape": "Cylinder", "materialColor": "#FF8000"}}]},
      {"name": "Floor", "components": [{"type": "MeshRenderer"}]},
      {"name": "Sun", "components": [{"type": "Light", "fields": {
         "type": "Spot", "color": "#FFCC00", "intensity": 1.5, "colorTemperature": 5000, "useColorTemperature": true,
         "range": 20, "spotAngle": 45}}]}
    ]})",
                                        "scenes/Lens.json", host.scene());
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(result.errors, 0);

    Camera* camera = Camera::main();
    // Asserted rather than expected, because the lines below use the pointer and would crash on
    // none.
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->sceneObject().name(), "Eye");
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 300);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7);
    EXPECT_FLOAT_EQ(camera->depth, -1);
    EXPECT_EQ(camera->cullingMask, 5);
    // Compared as 8-bit colours, since the text gives two hex digits per channel and the float
    // values need not match exactly.
    EXPECT_EQ(Color32(camera->clearColor), Color32(0x33, 0x66, 0x99, 255));

    // A mesh renderer from data makes its own material in its colour; box is the default shape.
    auto* crate = SceneObject::Find("Crate")->GetComponent<MeshRenderer>();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->shape, MeshShape::Cylinder);
    ASSERT_NE(crate->sharedMaterial(), nullptr);
    EXPECT_EQ(Color32(crate->sharedMaterial()->color()), Color32(255, 128, 0, 255));
    EXPECT_EQ(Color32(crate->DrawColor()), Color32(255, 128, 0, 255));
    auto* floor = SceneObject::Find("Floor")->GetComponent<MeshRenderer>();
    EXPECT_EQ(floor->shape, MeshShape::Box);
    EXPECT_EQ(floor->DrawColor(), Color::white());

    auto* rig = SceneObject::Find("Rig")->GetComponent<CameraRig>();
    ASSERT_NE(rig, nullptr);
    // The camera sits on the child "Eye", so this also shows that the hierarchy was built and that
    // the rig looks below itself.
    EXPECT_EQ(rig->camera(), camera);
    EXPECT_FLOAT_EQ(rig->distance, 8);
    EXPECT_FLOAT_EQ(rig->height, 3);
    EXPECT_FALSE(rig->autoReverse);

    auto* sun = SceneObject::Find("Sun")->GetComponent<Light>();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->type, LightType::Spot);
    EXPECT_EQ(Color32(sun->color), Color32(255, 204, 0, 255));
    EXPECT_FLOAT_EQ(sun->intensity, 1.5f);
    EXPECT_FLOAT_EQ(sun->colorTemperature, 5000);
    EXPECT_TRUE(sun->useColorTemperature);
    EXPECT_FLOAT_EQ(sun->range, 20);
    EXPECT_FLOAT_EQ(sun->spotAngle, 45);
}

// Climbs the order of precedence: white without a material, then the material's main colour, then
// the colour in the renderer's property block.
TEST_F(RenderTest, DrawColorTakesTheOverrideOverTheMaterial) {
    auto& r = host.CreateObject("Box").AddComponent<MeshRenderer>();
    EXPECT_EQ(r.DrawColor(), Color::white());  // no material yet
    r.SetSharedMaterial(Material::Create("Red"));
    r.sharedMaterial()->SetMainColor(Color::red());
    EXPECT_EQ(r.DrawColor(), Color::red());
    MaterialPropertyBlock block;
    block.SetColor(Shader::PropertyToID("_Color"), Color::green());
    r.SetPropertyBlock(block);
    EXPECT_EQ(r.DrawColor(), Color::green());
    // Enabled renderers are listed for drawing, disabled ones not.
    auto& list = Renderer::enabledRenderers();
    EXPECT_NE(std::find(list.begin(), list.end(), &r), list.end());
    r.SetEnabled(false);
    // The list is held by reference, so this second search sees the removal made by disabling the
    // renderer.
    EXPECT_EQ(std::find(list.begin(), list.end(), &r), list.end());
}

TEST(Texture2DTest, PngOfTheGameDataDecodesToItsSizeAndPixels) {
    Testing::TestHost host;  // the game's data/ as resources
    auto sprite = Sprite::Load("Sprites/MapHighlight");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->texture, nullptr);
    const Texture2D& t = *sprite->texture;
    EXPECT_EQ(t.width(), 32);
    EXPECT_EQ(t.height(), 32);
    EXPECT_EQ(t.format(), TextureFormat::RGBA32);
    // The full chain for 32 pixels: 32, 16, 8, 4, 2 and 1 make six levels.
    EXPECT_EQ(t.mipCount(), 6);
    EXPECT_EQ(sprite->size, Vector2(32, 32));
    // A white ring with a soft edge: clear in the middle and the corners, nearly opaque on the ring.
    EXPECT_EQ(t.GetPixel(0, 0), Color32(255, 255, 255, 0));
    EXPECT_EQ(t.GetPixel(16, 16), Color32(255, 255, 255, 0));
    // This pixel and the next one both lie 12 away from the centre at (16, 16), one to the right
    // and one below it, so both hit the ring.
    EXPECT_EQ(t.GetPixel(28, 16), Color32(255, 255, 255, 212));
    EXPECT_EQ(t.GetPixel(16, 4), Color32(255, 255, 255, 213));

    // Missing and broken pictures are reported, and nothing is made.
    Testing::LogCapture log;
    EXPECT_EQ(Sprite::Load("Sprites/NoSuchPicture"), nullptr);
    // This resource exists but holds no image, so it must be reported differently from the missing
    // one above.
    EXPECT_EQ(Sprite::Load("input/PlayerInput"), nullptr);
    EXPECT_TRUE(log.Contains("Sprite: no picture 'Sprites/NoSuchPicture'"));
    EXPECT_TRUE(log.Contains("Sprite: 'input/PlayerInput' is no picture: not a PNG or JPEG image"));
}

// Writes a small picture and reads it back, then feeds in bytes that cannot be decoded and checks
// that the loaded picture survives each of them.
TEST(Texture2DTest, WrittenPngReadsBackIdenticalAndBadBytesLeaveTheTextureAlone) {
    Texture2D t(3, 2, TextureFormat::RGBA32, 1, true);
    t.SetPixel(0, 0, {255, 0, 0, 255});
    t.SetPixel(2, 0, {0, 0, 255, 128});
    // Green under an alpha of 0: the comparison of all pixels below fails if the encoder drops the
    // colour of transparent pixels.
    t.SetPixel(1, 1, {0, 255, 0, 0});
    std::vector<std::uint8_t> png = t.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    // Starts at another size, so the load has to replace the dimensions as well as the pixels.
    Texture2D back(4, 4);
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(back.pixels(), t.pixels());  // bottom row first, both ways
    EXPECT_EQ(back.GetPixel(2, 0), Color32(0, 0, 255, 128));

    const auto before = back.pixels();
    const auto version = back.version();
    // The shortened PNG keeps its first 40 bytes. Signature and header chunk take 8 + 25 = 33, so
    // the size can still be read and the failure comes only after it.
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        std::vector<std::uint8_t>(png.begin(), png.begin() + 40),                    // a PNG cut short
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1},  // a JPEG header only
        {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0},                        // a BMP: not ours to read
    };
    for (const auto& bytes : bad) {
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(back.LoadImage(bytes));
        EXPECT_FALSE(back.lastError().empty());
        EXPECT_EQ(back.width(), 3);
        EXPECT_EQ(back.pixels(), before);
        // The version must stand still as well, because a change of version tells the window to
        // upload the texture again.
        EXPECT_EQ(back.version(), version);
    }

    // A JPEG decodes too, its top row last: a 16 x 16 picture, red above blue.
    std::ifstream file(std::string(TOLLMERE_SOURCE_DIR) + "/platform/render/testdata/RedOverBlue.jpg",
                       std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function. If the file cannot be opened the vector is empty and the load below
    // fails with its message.
    std::vector<std::uint8_t> jpeg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(back.LoadImage(jpeg)) << back.lastError();
    EXPECT_EQ(back.width(), 16);
    EXPECT_EQ(back.format(), TextureFormat::RGB24);
    // Rows count from the bottom, so row 12 of 16 lies in the upper, red half and row 3 in the
    // blue one. The checks use wide thresholds because JPEG does not keep exact colours.
    Color32 top = back.GetPixel(4, 12), bottom = back.GetPixel(4, 3);
    EXPECT_GT(top.r, 150);
    EXPECT_LT(top.b, 100);
    EXPECT_GT(bottom.b, 150);
    EXPECT_LT(bottom.r, 100);
    EXPECT_TRUE(Texture2D::SupportsTextureFormat(TextureFormat::RGBA32));
    EXPECT_FALSE(Texture2D::SupportsTextureFormat(TextureFormat::RG32));
}

// Uses the version as the witness: it must rise when the sampling state changes and when the
// texture is destroyed, and stay put for anything done afterwards.
TEST(Texture2DTest, SamplingStateIsRecordedAndADestroyedTextureReadsAsOneClearPixel) {
    Texture2D t(4, 3, TextureFormat::RGBA32, 1);
    EXPECT_EQ(t.filter(), TextureFilter::Linear);
    EXPECT_EQ(t.addressing(), TextureAddressing::Repeat);
    EXPECT_EQ(t.compression(), TextureCompression::None);
    std::uint64_t version = t.version();
    t.SetFilter(TextureFilter::Point);
    t.SetAddressing(TextureAddressing::Clamp);
    t.SetCompression(TextureCompression::NormalQuality);
    EXPECT_EQ(t.filter(), TextureFilter::Point);
    EXPECT_EQ(t.addressing(), TextureAddressing::Clamp);
    EXPECT_EQ(t.compression(), TextureCompression::NormalQuality);
    EXPECT_GT(t.version(), version) << "the window applies the new state at its next upload";

    version = t.version();
    t.Destroy();
    EXPECT_TRUE(t.isDestroyed());
    EXPECT_GT(t.version(), version);
    // Whoever still draws it finds a consistent, empty picture rather than freed pixels.
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.height(), 1);
    ASSERT_EQ(t.pixels().size(), 1u);
    // These were the corner coordinates of the old 4 x 3 picture; outside the single remaining
    // pixel the read must still give clear black.
    EXPECT_EQ(t.GetPixel(3, 2), Color32(0, 0, 0, 0));
    version = t.version();
    t.Destroy();
    t.SetPixel(0, 0, Color32(255, 0, 0, 255));
    // Two colours do match 2 x 1 pixels, so it is the destroyed state and not a wrong count that
    // refuses them.
    EXPECT_FALSE(t.SetPixels(2, 1, {Color32(), Color32()}));
    EXPECT_FALSE(t.LoadImage(t.EncodeToPNG()));
    EXPECT_EQ(t.version(), version) << "nothing changes a destroyed texture";
    EXPECT_EQ(t.GetPixel(0, 0), Color32(0, 0, 0, 0));
}

// ---- picture size limits ----

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // The highest byte goes first, as PNG stores its numbers: 258 is written as 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, which is why the two are joined first. The type must have four
// characters, as that many are read.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A whole, valid grey PNG of the given size, all black: it compresses to a few hundred kilobytes
// whatever it declares, as a hostile download would.
std::vector<std::uint8_t> BlackPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    PutChunk(png, "IHDR", header);
    // Zeroed because deflateInit reads the allocator fields, and null there selects zlib's own
    // allocation.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // One byte more than the width: each PNG row begins with a filter type, and 0 means
    // unfiltered. The same row is compressed again for each line, so the picture is never held in
    // memory.
    std::vector<std::uint8_t> row(width + 1, 0), compressed, chunk(1 << 16);
    for (std::uint32_t y = 0; y < height; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        // Only the last row finishes the stream, because the image data of all rows must form a
        // single zlib stream.
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // A full output chunk means that deflate may hold more, so it is called again. On the last
        // row the loop also runs on until the stream reports its end.
        do {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            status = deflate(&stream, flush);
            compressed.insert(compressed.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    deflateEnd(&stream);
    PutChunk(png, "IDAT", compressed);
    PutChunk(png, "IEND", {});
    return png;
}

long PeakResidentKilobytes() {
    // The peak is a high-water mark of the whole process, in kilobytes on Linux. It never falls,
    // so a difference of two readings shows only growth beyond the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The case that loads stands last for a reason: its 4096 x 4096 pixels at 4 bytes take 64 MiB, and
// a peak raised by that much beforehand could hide an allocation in a refused case.
TEST(Texture2DLimits, PicturesBeyondTheLimitsAreRefusedFromTheirHeaderBeforeAnyPixelIsAllocated) {
    struct Case {
        std::uint32_t width, height;
        bool loads;
    } cases[] = {
        {8192, 8193, false},  // one row too many
        {8193, 1, false},     // too wide
        {5000, 5000, false},  // each side fits, not the total
        {4096, 4096, true},   // exactly the total allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const auto png = BlackPng(c.width, c.height);
        // Shows that the file itself stays small, so the declared size is the only thing about it
        // that is large.
        ASSERT_LT(png.size(), 512u * 1024u);
        Texture2D texture(2, 2);
        // Read after the PNG is built, so that building it does not count. Decoding 5000 x 5000
        // would add about 95 MiB, far above the 16 MiB allowed below.
        const long peakBefore = PeakResidentKilobytes();
        EXPECT_EQ(texture.LoadImage(png), c.loads) << texture.lastError();
        if (c.loads) {
            EXPECT_EQ(texture.width(), static_cast<int>(c.width));
            continue;
        }
        // Decoding would take the pixels at 4 bytes each; refusing takes next to nothing.
        EXPECT_LT(PeakResidentKilobytes() - peakBefore, 16 * 1024);
        EXPECT_NE(texture.lastError().find("larger than 8192 on a side or 16777216 pixels in all"), std::string::npos);
        // The refused load must leave the old 2 x 2 picture in place.
        EXPECT_EQ(texture.width(), 2);
        EXPECT_EQ(texture.pixels().size(), 4u);
    }
}

// ---- temporary render targets and the video clip player ----

TEST(RenderTargetTest, TemporaryTargetsAreSquareRgbaWithoutDepthAndReadAsNothingOnceReleased) {
    // The count belongs to the whole process, so the test compares with its starting value and
    // does not assume 0.
    const int before = RenderTarget::LiveTemporaryCount();
    const auto target = RenderTarget::AcquireTemporary(RenderTargetDescription::Square(128));
    ASSERT_TRUE(target);
    EXPECT_EQ(RenderTarget::LiveTemporaryCount(), before + 1);
    EXPECT_TRUE(target->isTemporary());
    EXPECT_EQ(target->width(), 128);
    EXPECT_EQ(target->height(), 128);
    EXPECT_TRUE(target->linear());
    EXPECT_EQ(target->description().depthBits, 0);
    EXPECT_EQ(target->description().samples, 1);
    EXPECT_EQ(target->GetPixel(5, 5), Color32(0, 0, 0, 0)) << "starts transparent";
    target->Fill(Color32(10, 20, 30, 255));
    EXPECT_EQ(target->GetPixel(127, 127), Color32(10, 20, 30, 255));

    RenderTarget::ReleaseTemporary(target);
    // The second release and the one of none must leave the count alone; otherwise it would end
    // below where it started.
    RenderTarget::ReleaseTemporary(target);
    RenderTarget::ReleaseTemporary(nullptr);
    EXPECT_EQ(RenderTarget::LiveTemporaryCount(), before) << "released once";
    EXPECT_TRUE(target->isReleased());
    EXPECT_EQ(target->pixels().size(), 1u);
    target->Fill(Color32(255, 255, 255, 255));
    EXPECT_EQ(target->GetPixel(0, 0), Color32(0, 0, 0, 0)) << "writes after the release are ignored";

    // The largest side squared is beyond the pixel limit: refused before its pixels are taken.
    for (int side : {0, -4, Texture2D::MaxImageSide + 1, Texture2D::MaxImageSide}) {
        SCOPED_TRACE(side);
        Testing::LogCapture log;
        // 0 and -4 fail as sizes, one above the largest side fails on the side, and the largest
        // side itself fails on the total number of pixels.
        EXPECT_FALSE(RenderTarget::AcquireTemporary(RenderTargetDescription::Square(side)));
        EXPECT_TRUE(log.Contains(LogType::Error, "cannot be made"));
    }
    // A refused target must not have been counted on the way.
    EXPECT_EQ(RenderTarget::LiveTemporaryCount(), before);
}

// Steps the host by known times and collects the position at each reported end, so the size of the
// list tells how often the clip ran out.
TEST(VideoClipPlayerTest, SettingTheUrlStartsTheClipWhoseEndArrivesOnTheEngineClock) {
    Testing::TestHost host;
    auto& object = host.CreateObject("Screen");
    auto& player = object.AddComponent<VideoClipPlayer>();
    const auto target = std::make_shared<RenderTarget>(RenderTargetDescription::Square(8));
    player.SetTarget(target);
    std::vector<double> ends;
    player.ClipEndReached.Add([&ends](VideoClipPlayer* source) { ends.push_back(source->position()); });
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(target->GetPixel(0, 0), Color32(0, 0, 0, 0));

    // The length is given before SetUrl, because setting the address already starts the clip.
    VideoClipPlayer::SetClipLength("/clips/a.mp4", 1.0);
    player.SetUrl("/clips/a.mp4");
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.length(), 1.0);
    EXPECT_NE(target->GetPixel(0, 0), Color32(0, 0, 0, 0)) << "the clip's colour stands in for its frames";
    host.StepSeconds(0.9f);
    EXPECT_TRUE(ends.empty());
    // 0.9 + 0.2 = 1.1 s passes the length of 1 s once. The two further seconds below must add no
    // second end.
    host.StepSeconds(0.2f);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(player.isPlaying()) << "a clip that does not loop stops at its end";
    host.StepSeconds(2.0f);
    EXPECT_EQ(ends.size(), 1u);

    // Looping: the end is reported each time round and the clip goes on; time scale does not matter.
    player.looping = true;
    // With a time scale of 0 scaled time stands still, so the ends counted below can only come
    // from unscaled time.
    Time::SetTimeScale(0.0f);
    player.SetUrl("/clips/a.mp4");
    // 3.05 s pass the ends at 1, 2 and 3 s; with the one from before that makes four.
    host.StepSeconds(3.05f);
    EXPECT_EQ(ends.size(), 4u);
    EXPECT_TRUE(player.isPlaying());
    // The scale is shared by the whole engine and is put back for whatever runs next.
    Time::SetTimeScale(1.0f);

    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 0.0);
    player.Play();
    EXPECT_TRUE(player.isPlaying());
    player.SetEnabled(false);
    // Two seconds would give this looping one-second clip further ends if it still advanced.
    host.StepSeconds(2.0f);
    EXPECT_EQ(ends.size(), 4u) << "a disabled player does not advance";

    player.SetUrl("/clips/unknown.mp4");
    EXPECT_EQ(player.length(), VideoClipPlayer::DefaultClipLengthSeconds);
    player.SetUrl("");
    EXPECT_FALSE(player.isPlaying());
    // Clip lengths are kept for all players, so they are removed here to stay out of other tests.
    VideoClipPlayer::ClearClipLengths();
}

// The main colour is kept beside the property table for drawing; every way of setting "_Color"
// must reach it, and a copy must carry it.
TEST_F(RenderTest, EveryWayOfSettingTheMainColourIsTheColourDrawn) {
    const int colorId = Shader::PropertyToID("_Color");
    struct Case {
        const char* way;
        std::function<void(Material&)> set;
    };
    const std::vector<Case> cases = {
        {"SetMainColor", [](Material& m) { m.SetMainColor(Color::red()); }},
        {"SetColor by id", [colorId](Material& m) { m.SetColor(colorId, Color::red()); }},
        {"SetColor by name", [](Material& m) { m.SetColor("_Color", Color::red()); }},
        {"set twice, the last wins",
         [](Material& m) {
             m.SetMainColor(Color::green());
             m.SetColor("_Color", Color::red());
         }},
    };
    for (const Case& c : cases) {
        // Each case gets a new renderer and material, so a colour from one cannot make the next
        // one pass.
        SCOPED_TRACE(c.way);
        auto& r = host.CreateObject("Box").AddComponent<MeshRenderer>();
        r.SetSharedMaterial(Material::Create("Crate"));
        r.sharedMaterial()->SetColor("_Tint", Color::blue());  // another colour leaves the main one alone
        EXPECT_EQ(r.DrawColor(), Color::white());
        c.set(*r.sharedMaterial());
        EXPECT_EQ(r.DrawColor(), Color::red());
        // The line above checks the colour used for drawing, this one the property table; both
        // must hold the same value.
        EXPECT_EQ(r.sharedMaterial()->GetColor(colorId), Color::red());
        EXPECT_EQ(r.material()->color(), Color::red());  // the renderer's own copy
        // From here the renderer draws with its own copy, so a change to that copy must show in
        // DrawColor.
        r.material()->SetMainColor(Color::green());
        EXPECT_EQ(r.DrawColor(), Color::green());
    }
}

}  // namespace
}  // namespace Engine::Render
