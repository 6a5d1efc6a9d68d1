// The window on SDL's offscreen driver (EGL, no X server): golden pictures of fixed scenes, and SDL
// events pushed through the same path real ones take.

#include "platform/core/Application.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputControls.h"
#include "platform/input/Touchscreen.h"
#include "platform/minimap/MinimapCamera.h"
#include "platform/minimap/MinimapItem.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/minimap/MinimapRoute.h"
#include "platform/minimap/RoadNetwork.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Lighting.h"
#include "platform/render/Outline.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/audio/AudioSource.h"
#include "platform/testing/GoldenPicture.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/window/AudioDevice.h"
#include "platform/window/DesktopWindow.h"
#include "platform/window/FrameTimes.h"
#include "platform/window/MeshData.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/UiRenderer.h"
#include "platform/window/UiText.h"
#include "platform/storage/Resources.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/PanelInput.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/VideoClipPlayer.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Engine::Window {
namespace {

using Testing::MatchesGolden;

// ---- ray and box, for the picking checks ----
bool RayHitsBox(const Render::Ray& ray, const Bounds& box) {
    float tMin = 0.0f, tMax = 1e9f;
    for (int i = 0; i < 3; ++i) {
        float o = ray.origin[i], d = ray.direction[i], lo = box.min()[i], hi = box.max()[i];
        if (std::fabs(d) < 1e-8f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        float t1 = (lo - o) / d, t2 = (hi - o) / d;
        tMin = std::max(tMin, std::min(t1, t2));
        tMax = std::min(tMax, std::max(t1, t2));
    }
    return tMin <= tMax;
}

bool Reddish(Color32 c) { return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b; }

class FocusWatcher : public SceneBehaviour {
public:
    std::vector<std::string> seen;

protected:
    void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "no focus"); }
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "paused" : "resumed"); }
};

struct WindowTest : ::testing::Test {
    static constexpr int kWidth = 320, kHeight = 180;

    WindowTest() {
        // No X server needed: Mesa's EGL renders into memory, as a window under Xvfb would.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Render::Lighting::Reset();
        std::string error;
        window = DesktopWindow::Open({kWidth, kHeight, "Tollmere test", false}, &error);
        EXPECT_NE(window, nullptr) << error;
    }
    ~WindowTest() override {
        window.reset();
        Render::Screen::Reset();
        Render::Lighting::Reset();
    }

    // A few frames, as the app runs them, then the picture of one more.
    Render::Texture2D Frames(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            window->PumpEvents();
            host.Step();
            window->Render();
            window->Present();
        }
        window->Render();
        return window->ReadPixels();
    }

    void Push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushKey(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        Push(e);
    }
    void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        Push(e);
    }
    void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            window->PumpEvents();
            host.Step();
        }
    }

    Render::MeshRenderer& Box(const char* name, const Vector3& at, const Color& color) {
        auto& object = host.CreateObject(name);
        object.transform().SetPositionAndRotation(at, Quaternion::Euler(0, 30, 0));
        auto& r = object.AddComponent<Render::MeshRenderer>();
        r.SetSharedMaterial(Render::Material::Create(name));
        r.sharedMaterial()->SetMainColor(color);
        return r;
    }
    // Three boxes on a floor, a sun and the default ambient light, seen from above and in front.
    void ThreeBoxes() {
        auto& eye = host.CreateObject("Eye");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({0, 3.5f, -7});
        eye.transform().LookAt(Vector3(0, 0.5f, 0));
        camera = &eye.AddComponent<Render::Camera>();
        camera->clearColor = Color(0.2f, 0.25f, 0.3f, 1.0f);
        auto& sunObject = host.CreateObject("Sun");
        sunObject.transform().SetRotation(Quaternion::Euler(50, -30, 0));
        sun = &sunObject.AddComponent<Render::Light>();
        auto& floor = host.CreateObject("Floor");
        floor.transform().SetLocalScale({10, 1, 10});
        auto& ground = floor.AddComponent<Render::MeshRenderer>();
        ground.shape = Render::MeshShape::Plane;
        ground.SetSharedMaterial(Render::Material::Create("Floor"));
        ground.sharedMaterial()->SetMainColor(Color(0.45f, 0.45f, 0.42f, 1));
        red = &Box("Red", {-2, 0.5f, 0}, Color(0.9f, 0.15f, 0.1f, 1));
        green = &Box("Green", {0, 0.5f, 0}, Color(0.1f, 0.8f, 0.2f, 1));
        blue = &Box("Blue", {2, 0.5f, 0}, Color(0.15f, 0.3f, 0.9f, 1));
    }

    Testing::TestHost host;
    std::unique_ptr<DesktopWindow> window;
    Render::Camera* camera = nullptr;
    Render::Light* sun = nullptr;
    Render::MeshRenderer *red = nullptr, *green = nullptr, *blue = nullptr;
};

TEST_F(WindowTest, ThreeLitBoxesMatchTheirGoldenPicture) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->driver(), "offscreen");
    EXPECT_EQ(Render::Screen::width(), kWidth);
    EXPECT_EQ(Render::Screen::height(), kHeight);
    EXPECT_EQ(Render::Screen::orientation(), Render::ScreenOrientation::LandscapeLeft);
    ThreeBoxes();
    Render::Texture2D picture = Frames();
    EXPECT_TRUE(MatchesGolden(picture, "ThreeBoxes"));
    // Drawn once per shape: the floor and the three boxes are two calls.
    EXPECT_EQ(window->renderer().lastFrame().drawCalls, 2);
    EXPECT_EQ(window->renderer().lastFrame().objects, 4);

    // The camera's ray through the middle of the red pixels hits the red box, and no other.
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Reddish(picture.GetPixel(x, y))) sx += x, sy += y, ++count;
    ASSERT_GT(count, 100);
    Vector3 drawnCentre(static_cast<float>(sx / count) + 0.5f, static_cast<float>(sy / count) + 0.5f, 0);
    Render::Ray ray = camera->ScreenPointToRay(drawnCentre);
    EXPECT_TRUE(RayHitsBox(ray, red->bounds()));
    EXPECT_FALSE(RayHitsBox(ray, green->bounds()));
    // And the box's centre, projected, lands on red pixels.
    Vector3 projected = camera->WorldToScreenPoint(red->transform().position());
    EXPECT_TRUE(Reddish(picture.GetPixel(static_cast<int>(projected.x), static_cast<int>(projected.y))));
    EXPECT_NEAR(projected.x, drawnCentre.x, 6.0f);
    EXPECT_NEAR(projected.y, drawnCentre.y, 6.0f);

    // Nothing moved: the next frame sends no instance data again.
    Frames(1);
    EXPECT_EQ(window->renderer().lastFrame().uploads, 0);
}

TEST_F(WindowTest, ColourOverrideAndLightColourChangeThePicture) {
    ASSERT_NE(window, nullptr);
    ThreeBoxes();
    Render::Texture2D before = Frames();
    Render::MaterialPropertyBlock block;
    block.SetColor(Render::Shader::PropertyToID("_Color"), Color(0.95f, 0.85f, 0.1f, 1));
    green->SetPropertyBlock(block);
    sun->color = Color(1.0f, 0.55f, 0.3f, 1);
    Render::Texture2D after = Frames();
    EXPECT_TRUE(MatchesGolden(after, "OverrideAndWarmLight"));
    // The green box's pixels turned yellow; the sunlit floor turned warmer.
    Vector3 g = camera->WorldToScreenPoint(green->transform().position());
    Color32 was = before.GetPixel(static_cast<int>(g.x), static_cast<int>(g.y)),
            now = after.GetPixel(static_cast<int>(g.x), static_cast<int>(g.y));
    EXPECT_GT(was.g, 2 * was.r);
    EXPECT_GT(now.r, 2 * now.b);
    Color32 floorBefore = before.GetPixel(kWidth / 2, 10), floorAfter = after.GetPixel(kWidth / 2, 10);
    EXPECT_NEAR(floorBefore.r, floorBefore.b, 12);
    EXPECT_GT(floorAfter.r, floorAfter.b + 40);
}

TEST_F(WindowTest, ShapesLampsOutlinesSpritesAndCamerasInDepthOrder) {
    ASSERT_NE(window, nullptr);
    ThreeBoxes();
    red->shape = Render::MeshShape::Sphere;
    green->shape = Render::MeshShape::Cylinder;
    blue->shape = Render::MeshShape::Capsule;
    blue->transform().SetLocalScale({0.8f, 0.8f, 0.8f});
    auto& outline = green->sceneObject().AddComponent<Render::Outline>();
    outline.SetOutlineColor(Color(1, 0.9f, 0.2f, 1));
    outline.SetOutlineWidth(0.08f);
    // A map in the top-right corner: an orthographic camera drawn after the main one, which sees a sprite.
    auto& map = host.CreateObject("Map");
    map.transform().SetPositionAndRotation({0, 20, 0}, Quaternion::Euler(90, 0, 0));
    auto& mapCamera = map.AddComponent<Render::Camera>();
    mapCamera.orthographic = true;
    mapCamera.orthographicSize = 4;
    mapCamera.rect = Rect(0.7f, 0.65f, 0.28f, 0.32f);
    mapCamera.depth = 1;
    mapCamera.clearColor = Color(0.1f, 0.1f, 0.12f, 1);
    auto& marker = host.CreateObject("Marker");
    marker.transform().SetPositionAndRotation({0, 5, 0}, Quaternion::Euler(90, 0, 0));
    marker.transform().SetLocalScale({3, 3, 3});
    auto& sprite = marker.AddComponent<Render::SpriteRenderer>();
    sprite.SetSprite(Render::Sprite::Load("Sprites/MapHighlight"));
    sprite.color = Color(1, 0.8f, 0, 1);
    marker.SetLayer(5);
    camera->cullingMask = ~(1 << 5);  // the marker is for the map only
    // A dim sun, a blue lamp by the sphere and an orange spot on the floor in front of the cylinder.
    sun->intensity = 0.4f;
    auto& lamp = host.CreateObject("Lamp");
    lamp.transform().SetPosition({-2.5f, 1.5f, -1.2f});
    auto& lampLight = lamp.AddComponent<Render::Light>();
    lampLight.type = Render::LightType::Point;
    lampLight.color = Color(0.3f, 0.5f, 1.0f, 1);
    lampLight.intensity = 2;
    lampLight.range = 4;
    auto& spotObject = host.CreateObject("Spot");
    spotObject.transform().SetPositionAndRotation({1, 3, -2}, Quaternion::Euler(90, 0, 0));
    auto& spot = spotObject.AddComponent<Render::Light>();
    spot.type = Render::LightType::Spot;
    spot.color = Color(1, 0.6f, 0.2f, 1);
    spot.intensity = 2;
    spot.range = 6;
    spot.spotAngle = 40;
    // The map's items and a shown route over the roads, flat on the map camera's picture.
    auto& roads = host.CreateObject("Roads").AddComponent<Minimap::RoadNetwork>();
    roads.SetGraph(Minimap::RoadGraph::FromJson(
        R"({"nodes": [{"id": "a", "position": [-5, 0, -2]}, {"id": "b", "position": [0, 0, -2]},
        {"id": "c", "position": [0, 0, 3]}], "edges": [{"from": "a", "to": "b"}, {"from": "b", "to": "c"}]})"));
    auto& from = host.CreateObject("From");
    from.transform().SetPosition({-5, 0, -2});
    auto& to = host.CreateObject("To");
    to.transform().SetPosition({0, 0, 3});
    auto& route = host.CreateObject("Route").AddComponent<Minimap::MinimapRoute>();
    route.lineWidth = 3;
    route.SetPoints(&from.transform(), &to.transform());
    route.StartRoute();
    auto& view = host.CreateObject("MapView").AddComponent<Minimap::MinimapRenderer>();
    view.mapCamera = Ref<Render::Camera>(mapCamera);
    auto& item = red->sceneObject().AddComponent<Minimap::MinimapItem>();
    item.sprite = Render::Sprite::Load("Sprites/MapHighlight");
    item.size = {1.5f, 0, 1.5f};
    item.color = Color(1, 0.3f, 0.3f, 1);
    auto& far = host.CreateObject("Far").AddComponent<Minimap::MinimapItem>();
    far.transform().SetPosition({30, 0, 0});
    far.sprite = item.sprite;
    far.size = {1, 0, 1};
    view.AddHighlight(far);  // off the map's view: pinned to its right border
    EXPECT_TRUE(MatchesGolden(Frames(), "ShapesOutlineAndMap"));
    EXPECT_EQ(window->renderer().lastFrame().cameras, 2);
}

TEST_F(WindowTest, HoldingWSetsMoveForwardThroughTheKeyboardBindings) {
    ASSERT_NE(window, nullptr);
    auto asset = Input::InputActionAsset::LoadFromResources("input/PlayerInput");
    ASSERT_NE(asset, nullptr);
    asset->Enable();
    Input::InputAction& move = *asset->FindAction("Player/Move");
    struct Case {
        SDL_Keycode key;
        Vector2 expected;
    };
    for (Case c :
         {Case{SDLK_w, {0, 1}}, Case{SDLK_s, {0, -1}}, Case{SDLK_a, {-1, 0}}, Case{SDLK_d, {1, 0}},
          Case{SDLK_UP, {0, 1}}, Case{SDLK_DOWN, {0, -1}}, Case{SDLK_LEFT, {-1, 0}}, Case{SDLK_RIGHT, {1, 0}}}) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        PushKey(c.key, true);
        Step();
        EXPECT_EQ(move.ReadValue<Vector2>(), c.expected);
        Step(10);
        EXPECT_EQ(move.ReadValue<Vector2>(), c.expected);  // held, not a one-frame press
        PushKey(c.key, false);
        Step();
        EXPECT_EQ(move.ReadValue<Vector2>(), Vector2::zero());
    }
    // W and the up arrow drive one direction: letting go of one while the other is held keeps it.
    PushKey(SDLK_w, true);
    PushKey(SDLK_UP, true);
    Step();
    PushKey(SDLK_w, false);
    Step();
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0, 1));
    PushKey(SDLK_UP, false);
    Step();
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2::zero());

    // Another window takes the focus while W is held: the key is let go of, as its release goes there.
    PushKey(SDLK_w, true);
    Step();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2::zero());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Step();

    // Escape is the back key, Return submits, digits are keys.
    for (auto [key, control] : {std::pair{SDLK_ESCAPE, "<Keyboard>/escape"}, std::pair{SDLK_RETURN, "<Keyboard>/enter"},
                                std::pair{SDLK_7, "<Keyboard>/7"}}) {
        PushKey(key, true);
        Step();
        EXPECT_EQ(Input::InputControls::ReadButton(control), 1.0f) << control;
        PushKey(key, false);
        Step();
        EXPECT_EQ(Input::InputControls::ReadButton(control), 0.0f) << control;
    }
}

TEST_F(WindowTest, MousePressDragAndReleaseAreTouchZero) {
    ASSERT_NE(window, nullptr);
    using Input::Touchscreen;
    using Input::TouchPhase;
    PushMouse(SDL_MOUSEBUTTONDOWN, 40, 30);  // window points from the top-left
    Step();
    ASSERT_EQ(Touchscreen::touchCount(), 1);
    EXPECT_EQ(Touchscreen::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Touchscreen::GetTouch(0).position, Vector2(40, kHeight - 30));
    Step();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Stationary);
    PushMouse(SDL_MOUSEMOTION, 70, 50);
    Step();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Touchscreen::GetTouch(0).deltaPosition, Vector2(30, -20));
    PushMouse(SDL_MOUSEBUTTONUP, 70, 50);
    Step();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(Touchscreen::touchCount(), 0);
    // Moving without the button is no touch.
    PushMouse(SDL_MOUSEMOTION, 10, 10);
    Step();
    EXPECT_EQ(Touchscreen::touchCount(), 0);
    // A press cut off by a focus loss is cancelled, not left down.
    PushMouse(SDL_MOUSEBUTTONDOWN, 40, 30);
    Step();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    ASSERT_EQ(Touchscreen::touchCount(), 1);
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Canceled);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Step(2);
    EXPECT_EQ(Touchscreen::touchCount(), 0);

    // Fingers are touches of their own, numbered from 1.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 3;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Push(finger);
    Step();
    ASSERT_EQ(Touchscreen::touchCount(), 1);
    EXPECT_EQ(Touchscreen::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Touchscreen::GetTouch(0).position, Vector2(kWidth * 0.5f, kHeight * 0.75f));
    finger.type = SDL_FINGERUP;
    Push(finger);
    // A finger never seen going down is ignored.
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.fingerId = 78;
    Push(finger);
    Step();
    ASSERT_EQ(Touchscreen::touchCount(), 1);
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(Touchscreen::touchCount(), 0);
}

TEST_F(WindowTest, ClosingQuitsAndFocusAndMinimisingReachTheEngine) {
    ASSERT_NE(window, nullptr);
    auto& watcher = host.CreateObject("Watcher").AddComponent<FocusWatcher>();
    std::vector<bool> told;
    window->onFocusChanged = [&](bool focused) { told.push_back(focused); };
    host.Step();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    EXPECT_FALSE(Application::isFocused());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Step();
    EXPECT_TRUE(Application::isPaused());
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    Step();
    EXPECT_FALSE(Application::isPaused());
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"no focus", "focus", "paused", "resumed"}));
    EXPECT_EQ(told, (std::vector<bool>{false, true}));

    bool quitting = false;
    Application::AddQuittingHandler([&] { quitting = true; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Step();
    EXPECT_TRUE(Application::isQuitting());
    EXPECT_TRUE(quitting);
}

// ---- the UI over the scene ----
struct UiWindowTest : WindowTest {
    UiWindowTest() {
        Storage::Resources::SetRoot(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "data");
        UI::RegisterSceneTypes();
        UI::ImmediateGui::ResetForTests();
        auto& eye = host.CreateObject("Eye");
        camera = &eye.AddComponent<Render::Camera>();
        camera->clearColor = Color(0.1f, 0.12f, 0.15f, 1.0f);
        canvas = &SceneObject::CreateWithTransform<UI::RectTransform>("Canvas");
        canvas->AddComponent<UI::Canvas>();
        canvas->AddComponent<UI::GraphicRaycaster>();
    }
    ~UiWindowTest() override { UI::ImmediateGui::ResetForTests(); }

    // A child of the canvas at a rectangle in pixels from the bottom-left.
    template <class T>
    T& Element(const char* name, const Rect& at) {
        auto& go = SceneObject::CreateWithTransform<UI::RectTransform>(name, &canvas->transform());
        auto& rt = static_cast<UI::RectTransform&>(go.transform());
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(at.position());
        rt.SetSizeDelta(at.size());
        return go.AddComponent<T>();
    }
    UI::Text& Label(const char* name, const Rect& at, std::string text, float size = 18) {
        auto& t = Element<UI::Text>(name, at);
        t.text = std::move(text);
        t.fontSize = size;
        t.alignment = UI::TextAlignment::Left;
        return t;
    }
    static std::shared_ptr<Render::Sprite> Checker(const Color32& a, const Color32& b) {
        auto texture = std::make_shared<Render::Texture2D>(8, 8, Render::TextureFormat::RGBA32, 1);
        std::vector<Color32> pixels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pixels.push_back(((x / 2 + y / 2) % 2) ? a : b);
        texture->SetPixels(8, 8, std::move(pixels));
        auto sprite = Render::Sprite::Create("Checker", {8, 8});
        sprite->texture = texture;
        return sprite;
    }
    void Click(int x, int y) {
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        Step();
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        Step();
    }

    SceneObject* canvas = nullptr;
};

TEST_F(UiWindowTest, CanvasImagesAndTextsMatchTheirGoldenPictureAndTextsStayInTheirRectangles) {
    ASSERT_NE(window, nullptr);
    auto& panel = Element<UI::Graphic>("Panel", Rect(8, 8, 120, 60));
    panel.color = Color(0.2f, 0.4f, 0.9f, 0.6f);
    auto& image = Element<UI::Image>("Image", Rect(140, 8, 64, 64));
    image.sprite = Checker(Color32(250, 200, 40, 255), Color32(200, 40, 40, 255));
    image.SetFillAmount(0.5f);
    image.sceneObject().AddComponent<UI::CanvasGroup>().SetAlpha(0.7f);
    window->uiRenderer().SetTextSprites({Checker(Color32(40, 220, 90, 255), Color32(20, 90, 40, 255))});
    std::vector<UI::Text*> texts = {
        &Label("Latin", Rect(8, 150, 300, 26), "Parcel 12 delivered"),
        &Label("Hebrew", Rect(8, 124, 300, 26), "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 42"),
        &Label("Arabic", Rect(8, 98, 300, 26),
               "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
        &Label("Tags", Rect(8, 72, 300, 26), "Paid <color=#008000>42</color> <sprite=0> <color=white>ok</color>"),
        // Too much for its box: wrapped, and cut where the box ends.
        &Label("Overflow", Rect(230, 8, 80, 40), "A parcel for the harbour master", 16),
    };
    texts[1]->alignment = UI::TextAlignment::Right;
    texts[2]->alignment = UI::TextAlignment::Right;
    texts[3]->color = Color(0.9f, 0.6f, 0.2f, 1);
    EXPECT_TRUE(MatchesGolden(Frames(), "CanvasAndTexts"));

    // Texts alone: whatever is not the clear colour lies inside some text's rectangle, and each drew.
    panel.sceneObject().SetActive(false);
    image.sceneObject().SetActive(false);
    const Render::Texture2D alone = Frames(1);
    const Color32 clear = alone.GetPixel(kWidth - 1, 0);
    std::vector<int> inside(texts.size());
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Color32 p = alone.GetPixel(x, y);
            if (std::abs(p.r - clear.r) + std::abs(p.g - clear.g) + std::abs(p.b - clear.b) < 12) continue;
            bool found = false;
            for (std::size_t i = 0; i < texts.size(); ++i)
                if (texts[i]->rectTransform()->screenRect().Contains(Vector2(x + 0.5f, y + 0.5f)))
                    found = true, ++inside[i];
            outside += !found;
        }
    EXPECT_EQ(outside, 0);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_GT(inside[i], 40) << texts[i]->name();
}

TEST_F(UiWindowTest, ARawTextureOnAnImageIsDrawnWithTheSamplingItAsksFor) {
    ASSERT_NE(window, nullptr);
    // Two texels stretched over 64 pixels: linear sampling blends them near the middle, point does not.
    auto texture = std::make_shared<Render::Texture2D>(2, 1, Render::TextureFormat::RGBA32, 1);
    texture->SetPixels(2, 1, {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)});
    auto& image = Element<UI::Image>("Raw", Rect(20, 20, 64, 32));
    image.texture = texture;
    struct Case {
        Render::TextureFilter filter;
        bool blended;
    };
    for (const Case c : {Case{Render::TextureFilter::Linear, true}, Case{Render::TextureFilter::Point, false}}) {
        SCOPED_TRACE(c.blended ? "linear" : "point");
        texture->SetFilter(c.filter);
        const Color32 nearMiddle = Frames(1).GetPixel(20 + 29, 36);
        EXPECT_EQ(nearMiddle.r > 0 && nearMiddle.b > 0, c.blended) << int(nearMiddle.r) << " " << int(nearMiddle.b);
        EXPECT_GT(nearMiddle.r, 100);
    }
}

TEST_F(UiWindowTest, AMapViewShowsItsCameraInItsElementOverWhatIsBelowAndUnderWhatFollowsAndNowhereElse) {
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker's thread tracer crashes at exit after this second camera's software-rasterised
    // frames when run under ctest (the test itself passes); the normal build runs it.
    GTEST_SKIP() << "the leak checker's tracer crashes at exit after it; the normal build runs it";
#endif
    ASSERT_NE(window, nullptr);
    // A map camera high above a red box, and a second map camera that no view shows.
    auto& above = host.CreateObject("MapCamera");
    above.transform().SetPositionAndRotation({0, 50, 0}, Quaternion::Euler(90, 0, 0));
    auto& mapCamera = above.AddComponent<Render::Camera>();
    mapCamera.orthographic = true;
    mapCamera.orthographicSize = 2;
    mapCamera.depth = 1;
    mapCamera.clearColor = Color(0.1f, 0.8f, 0.2f, 1);
    above.AddComponent<Minimap::MinimapCamera>();
    auto& unused = host.CreateObject("UnusedMapCamera").AddComponent<Render::Camera>();
    unused.depth = 2;
    unused.clearColor = Color(1, 0, 1, 1);
    unused.sceneObject().AddComponent<Minimap::MinimapCamera>();
    Box("Red", {0, 0, 0}, Color(0.9f, 0.1f, 0.1f, 1)).sceneObject().transform().SetLocalScale({2, 1, 2});

    // A full-screen background, the map's element on it, and a label over the map.
    Element<UI::Graphic>("Background", Rect(0, 0, kWidth, kHeight)).color = Color(0.1f, 0.1f, 0.5f, 1);
    const Rect mapAt(40, 30, 200, 100);
    auto& mapElement = Element<UI::Image>("Map", mapAt);
    mapElement.color = Color(1, 1, 1, 0);
    auto& map = mapElement.sceneObject().AddComponent<Minimap::MinimapRenderer>();
    map.mapCamera = Ref<Render::Camera>(mapCamera);
    Element<UI::Graphic>("Over", Rect(60, 50, 20, 20)).color = Color(1, 1, 1, 1);

    const Render::Texture2D shown = Frames();
    auto near = [](Color32 p, int r, int g, int b) {
        return std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - b) < 30;
    };
    const Color32 middle =
        shown.GetPixel(140, 80);  // the box seen from above (unlit but for the ambient light), mid-map
    EXPECT_TRUE(middle.r > 50 && middle.r > 4 * middle.g && middle.r > 4 * middle.b)
        << int(middle.r) << " " << int(middle.g) << " " << int(middle.b);
    EXPECT_TRUE(near(shown.GetPixel(45, 35), 25, 204, 51));    // the map's own ground at its corner
    EXPECT_TRUE(near(shown.GetPixel(70, 60), 255, 255, 255));  // the label is over it
    EXPECT_TRUE(near(shown.GetPixel(20, 20), 25, 25, 128));    // the background elsewhere, no map camera over it
    EXPECT_TRUE(near(shown.GetPixel(kWidth - 5, kHeight - 5), 25, 25, 128));
    // Drawn where taps on it are read, with the element's own shape.
    EXPECT_EQ(map.viewRect, mapAt);
    EXPECT_FLOAT_EQ(mapCamera.aspect(), 2.0f);
    Vector2 at;
    bool pinned = false;
    auto& item = host.CreateObject("Mark").AddComponent<Minimap::MinimapItem>();
    item.transform().SetPosition({2, 0, 0});
    ASSERT_TRUE(map.TryGetViewportPosition(item, at, pinned));
    EXPECT_NEAR(at.x, 0.75f, 1e-3f);  // 2 of the 4 world units right of the centre, at an aspect of 2

    // Hidden with its element, the map leaves the background whole.
    mapElement.sceneObject().SetActive(false);
    EXPECT_TRUE(near(Frames(1).GetPixel(140, 80), 25, 25, 128));
}

// Plain rectangles are drawn from the text atlas's white block: panels and their labels in turn make
// one draw call, and a panel shows exactly its colour.
TEST_F(UiWindowTest, PanelsAndLabelsInTurnAreOneDrawCallAndPanelsKeepTheirExactColour) {
    ASSERT_NE(window, nullptr);
    auto& first = Element<UI::Graphic>("First", Rect(8, 8, 100, 40));
    first.color = Color32(60, 120, 200, 255);
    Label("One", Rect(8, 8, 100, 40), "One");
    auto& second = Element<UI::Image>("Second", Rect(120, 8, 100, 40));  // no sprite: plain too
    second.color = Color32(200, 90, 30, 255);
    Label("Two", Rect(120, 8, 100, 40), "Two");
    const Render::Texture2D picture = Frames();
    EXPECT_EQ(window->uiRenderer().drawCalls(), 1);
    const Color32 a = picture.GetPixel(100, 12), b = picture.GetPixel(212, 12);
    EXPECT_EQ(std::make_tuple(a.r, a.g, a.b), std::make_tuple(60, 120, 200));
    EXPECT_EQ(std::make_tuple(b.r, b.g, b.b), std::make_tuple(200, 90, 30));
}

TEST_F(UiWindowTest, RightToLeftLinesAreReorderedAfterWrappingAndArabicIsJoined) {
    ASSERT_NE(window, nullptr);
    UiText& text = window->uiRenderer().text();
    const Rect wide(0, 0, 400, 40);
    auto uvOf = [&](const std::string& s) { return text.LayoutString(s, Color::white(), 3, wide, 20).at(0).uv; };
    // Alef then bet: alef is drawn right of bet.
    const auto alefBet = text.LayoutString("\u05D0\u05D1", Color::white(), 3, wide, 20);
    ASSERT_EQ(alefBet.size(), 2u);
    EXPECT_EQ(alefBet[1].uv, uvOf("\u05D0"));
    EXPECT_GT(alefBet[1].screen.x, alefBet[0].screen.x);
    // Latin keeps its order.
    const auto ab = text.LayoutString("ab", Color::white(), 3, wide, 20);
    ASSERT_EQ(ab.size(), 2u);
    EXPECT_EQ(ab[0].uv, uvOf("a"));
    // Two behs join: neither is drawn as the lone letter.
    const auto behs = text.LayoutString("\u0628\u0628", Color::white(), 3, wide, 20);
    ASSERT_EQ(behs.size(), 2u);
    EXPECT_NE(behs[0].uv, uvOf("\u0628"));
    EXPECT_NE(behs[1].uv, uvOf("\u0628"));
    // Wrapped first, then reordered: the first words stay on the first line, read right to left.
    const Rect narrow(0, 0, 60, 100);
    const auto lines = text.LayoutString("\u05D0\u05D0\u05D0 \u05D1\u05D1\u05D1", Color::white(), 0, narrow, 20);
    ASSERT_EQ(lines.size(), 6u);
    const float firstLine = lines[0].screen.y;
    for (const auto& q : lines) {
        EXPECT_EQ(q.screen.y == firstLine, q.uv == uvOf("\u05D0"));
        EXPECT_LE(q.screen.xMax(), narrow.xMax() + 1);
    }
    // A text's layout is kept while nothing it depends on changes.
    auto& label = Element<UI::Text>("Cached", wide);
    label.text = "Kept";
    const auto* first = &text.Layout(label, wide, 20);
    const auto kept = *first;
    EXPECT_EQ(&text.Layout(label, wide, 20), first);
    label.text = "Changed";
    EXPECT_NE(text.Layout(label, wide, 20).size(), kept.size());
    // A colour tag colours only what it encloses; an unknown tag stays text.
    const auto tagged = text.LayoutString("a<color=#008000>b</color>c<b>", Color::white(), 3, wide, 20);
    ASSERT_EQ(tagged.size(), 6u);
    EXPECT_EQ(tagged[0].color, Color::white());
    EXPECT_NEAR(tagged[1].color.g, 128.0f / 255.0f, 1e-4f);
    EXPECT_EQ(tagged[2].color, Color::white());
}

TEST_F(UiWindowTest, MouseClicksReachUiButtonsThroughTheRectanglesTheyAreDrawnAt) {
    ASSERT_NE(window, nullptr);
    auto& image = Element<UI::Image>("Play", Rect(100, 40, 80, 40));  // window y 100..140 from the top
    auto& button = image.sceneObject().AddComponent<UI::Button>();
    int clicks = 0;
    button.onClick.Add(&button, [&clicks] { ++clicks; });
    Step();
    Click(140, 120);
    EXPECT_EQ(clicks, 1);
    Click(60, 120);  // beside it
    Click(140, 60);  // above it
    EXPECT_EQ(clicks, 1);
}

// An immediate-mode button over a UI button.
class GuiButtonProbe : public SceneBehaviour {
public:
    int pressed = 0;

protected:
    void OnImmediateGui() override {
        if (UI::ImmediateGui::Button(Rect(100, 60, 120, 40), "Deliver")) ++pressed;
        // A window with a title and a label, as the frame-rate display draws.
        UI::ImmediateGui::Window(
            7, Rect(8, 8, 84, 44), [](int) { UI::ImmediateGui::Label(Rect(4, 22, 76, 18), "60 FPS"); }, "Stats");
    }
};

TEST_F(UiWindowTest, AnImmediateModeButtonIsDrawnAtItsRectangleAndKeepsItsClickFromTheUiBeneath) {
    ASSERT_NE(window, nullptr);
    auto& image = Element<UI::Image>("Beneath", Rect(60, 40, 200, 100));  // window x 60..260, y 40..140
    image.color = Color(0.8f, 0.8f, 0.2f, 1);
    auto& button = image.sceneObject().AddComponent<UI::Button>();
    int clicks = 0;
    button.onClick.Add(&button, [&clicks] { ++clicks; });
    auto& probe = host.CreateObject("Gui").AddComponent<GuiButtonProbe>();
    EXPECT_TRUE(MatchesGolden(Frames(), "GuiButton"));

    Click(160, 80);  // the GUI button's centre
    EXPECT_EQ(probe.pressed, 1);
    EXPECT_EQ(clicks, 0);
    Click(80, 130);  // the UI button, outside the GUI's
    EXPECT_EQ(probe.pressed, 1);
    EXPECT_EQ(clicks, 1);
}

// A 320 x 360 layout scaled into the 320 x 180 window (by 0.5, centred across), with one of its two
// buttons disabled; and, unscaled, one text wrapped and plain, then on one line and bold, and a dash.
class ScaledGuiProbe : public SceneBehaviour {
public:
    int pressed = 0, disabledPressed = 0;
    bool textOnly = false;
    UI::GuiStyle wrapped, oneLine, bold;

protected:
    void OnImmediateGui() override {
        if (textOnly) {
            UI::ImmediateGui::Label(Rect(10, 10, 70, 100), "wide words wrap here", wrapped);
            UI::ImmediateGui::Label(Rect(110, 10, 70, 100), "wide words wrap here", oneLine);
            UI::ImmediateGui::Label(Rect(210, 10, 70, 100), "wide words wrap here", bold);
            UI::ImmediateGui::Label(Rect(10, 130, 70, 20), "go\u2014on", oneLine);
            UI::ImmediateGui::Label(Rect(110, 130, 70, 20), "go-on", oneLine);
            return;
        }
        UI::ImmediateGui::SetMatrix(Matrix4x4::TRS({80, 0, 0}, Quaternion::identity(), {0.5f, 0.5f, 1}));
        if (UI::ImmediateGui::Button(Rect(0, 0, 320, 100), "Go")) ++pressed;
        UI::ImmediateGui::SetEnabled(false);
        if (UI::ImmediateGui::Button(Rect(0, 110, 320, 100), "No")) ++disabledPressed;
        UI::ImmediateGui::SetEnabled(true);
        UI::ImmediateGui::SetMatrix(Matrix4x4::identity());
    }
};

TEST_F(UiWindowTest, TheGuiMatrixScalesAndCentresWhatIsDrawnAndADisabledButtonIsDimAndDeaf) {
    ASSERT_NE(window, nullptr);
    auto& probe = host.CreateObject("Gui").AddComponent<ScaledGuiProbe>();
    const Render::Texture2D shown = Frames();
    // The picture's rows go up from the bottom; the GUI's y goes down from the top.
    auto at = [&](int x, int y) { return shown.GetPixel(x, kHeight - 1 - y); };
    auto sum = [](Color32 c) { return c.r + c.g + c.b; };
    const Color32 margin = at(40, 25), enabled = at(90, 10), disabled = at(90, 65);
    EXPECT_LT(std::abs(margin.r - 26) + std::abs(margin.g - 31) + std::abs(margin.b - 38), 12)
        << "nothing drawn left of the centred layout";
    EXPECT_GT(std::abs(sum(enabled) - sum(margin)), 30) << "the scaled button covers its place";
    EXPECT_GT(sum(enabled), sum(disabled) + 20) << "the disabled button is dimmer";
    Click(160, 25);
    Click(160, 80);
    Click(20, 80);  // where the second button would lie unscaled
    EXPECT_EQ(probe.pressed, 1);
    EXPECT_EQ(probe.disabledPressed, 0);

    probe.wrapped = UI::ImmediateGui::skin().label;
    probe.wrapped.fontSize = 16;
    probe.oneLine = probe.wrapped;
    probe.oneLine.wordWrap = false;
    probe.bold = probe.oneLine;
    probe.bold.bold = true;
    probe.textOnly = true;
    const Render::Texture2D text = Frames();
    // Lit pixels of a column band, in GUI rows [top, bottom).
    auto lit = [&](int left, int right, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (sum(text.GetPixel(x, kHeight - 1 - y)) > 450) ++n;
        return n;
    };
    EXPECT_GT(lit(10, 80, 30, 110), 0) << "wrapped onto further lines";
    EXPECT_EQ(lit(110, 180, 30, 110), 0) << "one line";
    EXPECT_GT(lit(110, 180, 10, 30), 0);
    EXPECT_GT(lit(210, 280, 10, 30), lit(110, 180, 10, 30) * 5 / 4) << "bold strokes are thicker";
    // A dash the font lacks is drawn as its plain form, not as a question mark.
    EXPECT_GT(lit(10, 80, 130, 150), 0);
    EXPECT_EQ(lit(10, 80, 130, 150), lit(110, 180, 130, 150));
}

// ---- retained-mode documents ----
// The toolkit's fixture document, in a window large enough for all of it, over a UI button.
struct DocumentWindowTest : UiWindowTest {
    static constexpr int kDocWidth = 640, kDocHeight = 360;
    DocumentWindowTest() {
        window.reset();
        std::string error;
        window = DesktopWindow::Open({kDocWidth, kDocHeight, "Tollmere test", false}, &error);
        EXPECT_NE(window, nullptr) << error;
        Render::Screen::SetDpi(160);
        Storage::Resources::SetRoot(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "platform/ui/testdata");
        UI::PanelInput::ResetForTests();
        auto& object = host.CreateObject("Document");
        document = &object.AddComponent<UI::DocumentComponent>();
        document->SetEnabled(false);
        document->document = UI::LayoutDocument::Load("Fixture_Document");
        document->panelSettings = UI::PanelSettings::Load("Fixture_PanelSettings");
        document->SetEnabled(true);
    }
    ~DocumentWindowTest() override { UI::PanelInput::ResetForTests(); }

    template <class T>
    T& Find(std::string_view name) {
        return *dynamic_cast<T*>(document->rootVisualElement()->FindByName(name));
    }
    // The window point at the centre of an element (the panel is at scale 1 here).
    static std::pair<int, int> CentreOf(const UI::VisualElement& e) {
        return {static_cast<int>(e.layout().center().x), static_cast<int>(e.layout().center().y)};
    }

    UI::DocumentComponent* document = nullptr;
};

TEST_F(DocumentWindowTest, TheFixtureDocumentMatchesItsGoldenPictureAndTakesClicksAndTypingFromTheWindow) {
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(document->rootVisualElement());
    auto& closeButton = Find<UI::ButtonElement>("CloseButton");
    // A UI button under the document's button: window y from the top = 360 - (bottom-left y + height).
    Step();
    const auto [bx, by] = CentreOf(closeButton);
    auto& image = Element<UI::Image>(
        "Beneath", Rect(static_cast<float>(bx - 40), static_cast<float>(kDocHeight - by - 20), 80, 40));
    image.color = Color(0.8f, 0.3f, 0.2f, 1);
    auto& uiButton = image.sceneObject().AddComponent<UI::Button>();
    int uiClicks = 0, documentClicks = 0;
    uiButton.onClick.Add(&uiButton, [&uiClicks] { ++uiClicks; });
    closeButton.clicked.Add([&documentClicks] { ++documentClicks; });
    EXPECT_TRUE(MatchesGolden(Frames(), "FixtureDocument"));

    Click(bx, by);
    EXPECT_EQ(documentClicks, 1);
    EXPECT_EQ(uiClicks, 0);
    Click(static_cast<int>(kDocWidth - 20), 20);  // beside the document: its transparent root is looked through
    EXPECT_EQ(documentClicks, 1);

    auto& field = Find<UI::TextFieldElement>("field");
    const auto [fx, fy] = CentreOf(field);
    Click(fx + 40, fy);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strcpy(typed.text.text, "s!");
    Push(typed);
    PushKey(SDLK_BACKSPACE, true);
    PushKey(SDLK_BACKSPACE, false);
    Step();
    EXPECT_EQ(field.value(), "vans");
}

// The icon slots of an overlay at the window's default size: pictures as element backgrounds over a
// sheet as large as the window that lets presses through to the UI button beneath.
TEST_F(UiWindowTest, BackgroundPicturesAreDrawnInTheirElementsTheRightWayUpAndASheetIgnoringPicksLetsClicksThrough) {
    window.reset();
    std::string error;
    window = DesktopWindow::Open({1280, 720, "Tollmere test", false}, &error);
    ASSERT_NE(window, nullptr) << error;
    Render::Screen::SetDpi(160);
    UI::PanelInput::ResetForTests();
    const auto layout = UI::LayoutDocument::Parse(R"({"root": {"name": "sheet", "picking-mode": "ignore",
        "style": {"position": "absolute", "left": 0, "top": 0, "right": 0, "bottom": 0, "flex-direction": "row",
                  "background-color": "#00000020"},
        "children": [{"name": "across", "style": {"width": 94.5, "height": 94.5, "margin": 20}},
                     {"name": "upright", "style": {"width": 94.5, "height": 94.5, "margin": 20}}]}})",
                                                  "IconSlots");
    ASSERT_TRUE(layout);
    auto& object = host.CreateObject("Icons");
    auto& document = object.AddComponent<UI::DocumentComponent>();
    document.SetEnabled(false);
    document.document = layout;
    document.panelSettings = UI::PanelSettings{"Icons", 20, 160};
    document.SetEnabled(true);
    // Red left of blue; green rows below yellow ones (rows are kept from the bottom).
    auto across = std::make_shared<Render::Texture2D>(2, 1, Render::TextureFormat::RGBA32, 1);
    across->SetPixels(2, 1, {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)});
    auto upright = std::make_shared<Render::Texture2D>(1, 2, Render::TextureFormat::RGBA32, 1);
    upright->SetPixels(1, 2, {Color32(0, 255, 0, 255), Color32(255, 255, 0, 255)});
    for (const auto& texture : {across, upright}) texture->SetFilter(Render::TextureFilter::Point);
    auto* root = document.rootVisualElement().get();
    root->FindByName("across")->style.backgroundImage = across;
    root->FindByName("upright")->style.backgroundImage = upright;
    auto& beneath = Element<UI::Image>("Beneath", Rect(600, 300, 80, 80));
    auto& button = beneath.sceneObject().AddComponent<UI::Button>();
    int clicks = 0;
    button.onClick.Add(&button, [&clicks] { ++clicks; });

    const Render::Texture2D picture = Frames(2);
    // Element boxes are from the top left, the picture's rows from the bottom.
    auto at = [&](const char* name, float fx, float fy) {
        const Rect box = root->FindByName(name)->layout();
        return picture.GetPixel(static_cast<int>(box.x + box.width * fx),
                                static_cast<int>(720 - (box.y + box.height * fy)));
    };
    EXPECT_EQ(at("across", 0.25f, 0.5f), Color32(255, 0, 0, 255));
    EXPECT_EQ(at("across", 0.75f, 0.5f), Color32(0, 0, 255, 255));
    EXPECT_EQ(at("upright", 0.5f, 0.25f), Color32(255, 255, 0, 255)) << "the top row is the last one";
    EXPECT_EQ(at("upright", 0.5f, 0.75f), Color32(0, 255, 0, 255));
    EXPECT_NEAR(root->FindByName("across")->layout().width, 94.5f, 0.01f);

    Click(640, 720 - 340);
    EXPECT_EQ(clicks, 1) << "the sheet is drawn over the button but does not take its press";
    UI::PanelInput::ResetForTests();
}

// ---- sound ----
// SDL's disk driver writes what the device plays into a file; with no delay it plays as fast as it is fed.
TEST(WindowAudio, WhatPlaysReachesTheDeviceAndAMixerAtMinus80DecibelsLeavesSilence) {
    Testing::TestHost host;
    Testing::TempFolder folder;
    const std::filesystem::path played = folder.path() / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    auto& source = host.CreateObject("Horn").AddComponent<Audio::AudioSource>();
    auto clip = Audio::AudioClip::Create("Horn", 0.0f);
    std::vector<float> tone(4800);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
    clip->SetSamples(tone, 1, 48000);
    source.clip = clip;
    source.loop = true;
    auto mixer = Audio::AudioMixer::Create("Sounds");
    mixer->ExposeParameter("volume", mixer->master());
    source.outputAudioMixerGroup = mixer->master();

    auto loudest = [&](float decibels) {
        mixer->SetFloat("volume", decibels);
        std::filesystem::remove(played);
        auto device = AudioDevice::Open();
        EXPECT_NE(device, nullptr);
        if (!device) return -1.0f;
        EXPECT_EQ(device->driver(), "disk");
        for (int i = 0; i < 5; ++i) {
            host.Step();
            device->Pump();
        }
        // The device's thread takes what was queued; waiting for it is no timing, only a hand-over.
        for (int i = 0; i < 5000 && device->queuedFrames() > 0; ++i) SDL_Delay(1);
        device.reset();
        std::ifstream file(played, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_GT(bytes.size(), 4800u);
        float most = 0.0f;
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            float v;
            std::memcpy(&v, &bytes[i], 4);
            most = std::max(most, std::fabs(v));
        }
        return most;
    };
    EXPECT_GT(loudest(0.0f), 0.3f);
    EXPECT_EQ(loudest(-80.0f), 0.0f);

    // No device at all: one warning, and the game goes on silent.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Testing::LogCapture log;
    EXPECT_EQ(AudioDevice::Open(), nullptr);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_TRUE(log.Contains("runs silent"));
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
}

TEST(WindowParts, ShapesTurnOutwardAndFrameTimesGiveMeanAndPercentile) {
    for (auto shape : {Render::MeshShape::Box, Render::MeshShape::Plane, Render::MeshShape::Sphere,
                       Render::MeshShape::Cylinder, Render::MeshShape::Capsule}) {
        SCOPED_TRACE(static_cast<int>(shape));
        MeshData mesh = MeshData::Shape(shape);
        ASSERT_FALSE(mesh.indices.empty());
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const auto& v : mesh.vertices) {
            lo = Vector3::Min(lo, {v.position[0], v.position[1], v.position[2]});
            hi = Vector3::Max(hi, {v.position[0], v.position[1], v.position[2]});
        }
        const float height =
            shape == Render::MeshShape::Capsule ? 2.0f : (shape == Render::MeshShape::Plane ? 0.0f : 1.0f);
        EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
        EXPECT_NEAR(hi.y - lo.y, height, 1e-4f);
        EXPECT_NEAR(hi.z - lo.z, 1.0f, 1e-2f);
    }
    FrameTimes times;
    for (int i = 1; i <= 20; ++i) times.Add(i / 1000.0);
    EXPECT_DOUBLE_EQ(times.meanMilliseconds(), 10.5);
    EXPECT_DOUBLE_EQ(times.PercentileMilliseconds(0.95), 19.0);
    EXPECT_EQ(times.Summary(), "Frame time: mean 10.50 ms, 95th percentile 19.00 ms, 20 frames");
}

TEST_F(UiWindowTest, ARawImageShowsTheRenderTargetAVideoPlaysIntoAndNothingOnceItIsReleased) {
    ASSERT_NE(window, nullptr);
    auto& raw = Element<UI::RawImage>("Video", Rect(20, 20, 64, 64));
    const auto target = Render::RenderTarget::AcquireTemporary(Render::RenderTargetDescription::Square(16));
    ASSERT_TRUE(target);
    raw.texture = target;
    auto& player = raw.sceneObject().AddComponent<Render::VideoClipPlayer>();
    player.SetTarget(target);
    player.SetUrl("/clips/first.mp4");
    const Color32 first = Frames(1).GetPixel(52, 52);
    EXPECT_EQ(first, target->GetPixel(8, 8)) << "the clip's picture, drawn whole";
    player.SetUrl("/clips/second.mp4");
    const Color32 second = Frames(1).GetPixel(52, 52);
    EXPECT_EQ(second, target->GetPixel(8, 8));
    EXPECT_NE(second, first) << "redrawn when the target changed";
    Render::RenderTarget::ReleaseTemporary(target);
    const auto released = Frames(1);
    EXPECT_EQ(released.GetPixel(52, 52), released.GetPixel(150, 52))
        << "a released target shows nothing: the background";
}

}  // namespace
}  // namespace Engine::Window
