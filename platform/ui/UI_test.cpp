// The 2D UI toolkit's state: rectangles, what a pointer hits, opacity, and its tweens.
#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputInjection.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"
#include "platform/testing/TestHost.h"
#include "platform/tween/Tweens.h"
#include "platform/input/Keyboard.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/render/RenderTarget.h"
#include "platform/ui/PointerPressEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneTypes.h"
#include "platform/ui/Text.h"
#include "platform/text/Bidi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::UI;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;

namespace {

// Shared by the probes in the tests below. The fixture does not empty it, so a test that reads it
// clears it first.
std::vector<std::string> events;

// Records every pointer, selection and submit event its object gets.
class EventProbe : public Behaviour,
                   public Input::IPointerEnterHandler,
                   public Input::IPointerExitHandler,
                   public Input::IPointerClickHandler,
                   public Input::ISelectHandler,
                   public Input::IDeselectHandler,
                   public Input::ISubmitHandler {
public:
    void OnPointerEnter(Input::PointerEventData&) override { events.push_back("enter " + name()); }
    void OnPointerExit(Input::PointerEventData&) override { events.push_back("exit " + name()); }
    // The button is written as its number: 0 for Primary, 1 for Secondary and 2 for Middle.
    void OnPointerClick(Input::PointerEventData& d) override {
        events.push_back("click " + name() + " " + std::to_string(static_cast<int>(d.button)));
    }
    void OnSelect() override { events.push_back("select " + name()); }
    void OnDeselect() override { events.push_back("deselect " + name()); }
    void OnSubmit() override { events.push_back("submit " + name()); }
};

// Sets up a 1000 x 500 screen on which the rectangles of these tests are reckoned, with y growing
// upwards from the bottom left corner. The helpers build the usual scene: a root canvas that can
// be hit and image boxes placed by their anchors.
class UIToolkitTest : public ::testing::Test {
protected:
    UIToolkitTest() {
        // Makes the UI component and transform names known to the scene loader, which the tests
        // that load scene text need.
        RegisterSceneTypes();
        // Set anew for each test, since some of them change the resolution along the way.
        Render::Screen::SetResolution(1000, 500);
    }

    // A root canvas with a raycaster.
    SceneObject& Root(const char* name = "Canvas") {
        auto& go = SceneObject::CreateWithTransform<RectTransform>(name);
        go.AddComponent<Canvas>();
        // Without a raycaster the canvas is drawn but takes no pointer input.
        go.AddComponent<GraphicRaycaster>();
        return go;
    }
    // A child rectangle with an image.
    SceneObject& Box(Transform& parent, const char* name, Vector2 min, Vector2 max, Vector2 size = {0, 0}) {
        auto& go = SceneObject::CreateWithTransform<RectTransform>(name, &parent);
        auto& rt = static_cast<RectTransform&>(go.transform());
        rt.SetAnchorMin(min);
        rt.SetAnchorMax(max);
        // The size is added to the span between the anchors. With both anchors on one point it is
        // the whole size; with the anchors apart, a size of zero fills the span exactly.
        rt.SetSizeDelta(size);
        // The image is what makes the box drawn and therefore something a pointer can hit.
        go.AddComponent<Image>();
        return go;
    }
    // The cast is unchecked, so the object must have been created with a RectTransform, as Root
    // and Box do.
    static RectTransform& RT(SceneObject& go) { return static_cast<RectTransform&>(go.transform()); }

    TestHost host_;
};

TEST_F(UIToolkitTest, RectanglesFollowAnchorsPivotOffsetsAndScale) {
    auto& root = Root();
    EXPECT_EQ(RT(root).screenRect(), Rect(0, 0, 1000, 500));  // a root canvas fills the screen
    auto& right = Box(root.transform(), "Right", {0.5f, 0}, {1, 1});
    EXPECT_EQ(RT(right).screenRect(), Rect(500, 0, 500, 500));
    // The local rectangle is measured from the pivot, which is the centre by default, so the 500 x
    // 500 box starts at -250.
    EXPECT_EQ(RT(right).rect(), Rect(-250, -250, 500, 500));

    auto& button = Box(right.transform(), "Button", {0, 0}, {0, 0}, {100, 50});
    // With the pivot at the lower left corner, the anchored position places that corner: 500 + 10
    // and 0 + 20.
    RT(button).SetPivot({0, 0});
    RT(button).SetAnchoredPosition({10, 20});
    EXPECT_EQ(RT(button).screenRect(), Rect(510, 20, 100, 50));
    RT(right).SetLocalScale({0.5f, 0.5f, 1});  // scales about its pivot, the centre
    // The centre (750, 250) stays in place and the sides halve to 250, so the corner moves to
    // (625, 125).
    EXPECT_EQ(RT(right).screenRect(), Rect(625, 125, 250, 250));
    // The child's offset and size halve with the parent: 625 + 10 * 0.5 = 630, 125 + 20 * 0.5 =
    // 135, and 100 x 50 becomes 50 x 25.
    EXPECT_EQ(RT(button).screenRect(), Rect(630, 135, 50, 25));
    // Anchors are fractions, so on a screen twice as wide the right half spans 1000 to 2000
    // without any change to the box.
    Render::Screen::SetResolution(2000, 500);
    RT(right).SetLocalScale({1, 1, 1});
    EXPECT_EQ(RT(right).screenRect(), Rect(1000, 0, 1000, 500));
}

TEST_F(UIToolkitTest, AReferenceSizedCanvasScalesByItsRuleAndFollowsTheScreen) {
    auto& root = Root();
    auto& canvas = *root.GetComponent<Canvas>();
    canvas.referenceSize = {1920, 1080};
    // A button laid out at the reference's top-right corner.
    auto& corner = Box(root.transform(), "Corner", {1, 1}, {1, 1}, {192, 108});
    RT(corner).SetPivot({1, 1});
    // The margin is 1 percent of the reference and the size 10 percent, so both shares are easy to
    // follow as the scale changes.
    RT(corner).SetAnchoredPosition({-19.2f, -10.8f});
    // FitReference takes the smaller of the two ratios: 2400 x 1080 gives 1.25 and 1, so 1. Blend
    // at 3840 x 1080 lies between 2 and 1 at the square root of 2. In portrait, 1080 / 1920 =
    // 0.5625 makes the band 1080 * 0.5625 = 607.5 high, and (2400 - 607.5) / 2 = 896.25 puts it in
    // the middle.
    struct Case {
        int width, height;
        CanvasScaleRule rule;
        float scale;
        Rect area;
    } cases[] = {
        {1280, 720, CanvasScaleRule::FitReference, 2.0f / 3.0f, {0, 0, 1280, 720}},
        {2400, 1080, CanvasScaleRule::FitReference, 1.0f, {0, 0, 2400, 1080}},
        {2400, 1080, CanvasScaleRule::MatchWidth, 1.25f, {0, 0, 2400, 1080}},
        {1024, 768, CanvasScaleRule::FitReference, 1024.0f / 1920.0f, {0, 0, 1024, 768}},
        {1024, 768, CanvasScaleRule::MatchHeight, 768.0f / 1080.0f, {0, 0, 1024, 768}},
        {3840, 1080, CanvasScaleRule::Blend, 1.4142135f, {0, 0, 3840, 1080}},
        // Portrait: a landscape band across the middle.
        {1080, 2400, CanvasScaleRule::FitReference, 1080.0f / 1920.0f, {0, 896.25f, 1080, 607.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // No frame is stepped afterwards: the canvas works out its scale from the current
        // resolution when asked.
        Render::Screen::SetResolution(c.width, c.height);
        canvas.scaleRule = c.rule;
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        const Rect area = RT(root).screenRect();
        EXPECT_NEAR(area.x, c.area.x, 0.01f);
        EXPECT_NEAR(area.y, c.area.y, 0.01f);
        EXPECT_NEAR(area.width, c.area.width, 0.01f);
        EXPECT_NEAR(area.height, c.area.height, 0.01f);
        // In its own units the root is the area divided by the scale: 1280 / (2/3) = 1920, the
        // full reference width.
        EXPECT_NEAR(RT(root).rect().width, c.area.width / c.scale, 0.05f);
        // The corner button keeps its place and its share of the reference, and is hit where drawn.
        const Rect button = RT(corner).screenRect();
        // The margin shrinks and grows with the scale, for example 19.2 * 2/3 = 12.8 pixels at
        // 1280 x 720.
        EXPECT_NEAR(button.xMax(), area.xMax() - 19.2f * c.scale, 0.05f);
        EXPECT_NEAR(button.yMax(), area.yMax() - 10.8f * c.scale, 0.05f);
        EXPECT_NEAR(button.width, 192 * c.scale, 0.05f);
        EXPECT_EQ(GraphicRaycaster::RaycastTopmost(button.center()), &corner);
        // Two pixels beside the button nothing is hit, since the root has no graphic of its own.
        EXPECT_EQ(GraphicRaycaster::RaycastTopmost({button.xMin() - 2, button.center().y}), nullptr);
    }
}

TEST_F(UIToolkitTest, ALocalPositionMovesAnElementFromItsAnchorsInItsParentsUnitsAndItIsHitThere) {
    auto& root = Root();
    root.GetComponent<Canvas>()->referenceSize = {2000, 1000};  // half a screen pixel per unit
    // At half a pixel per unit the area covers 300 x 300 pixels. With its pivot in the lower left
    // corner, its local coordinates start there too.
    auto& area = Box(root.transform(), "Area", {0, 0}, {0, 0}, {600, 600});
    RT(area).SetPivot({0, 0});
    auto& stick = Box(area.transform(), "Stick", {0, 0}, {0, 0}, {200, 200});
    auto& knob = Box(stick.transform(), "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50});
    // The stick's pivot is its centre and sits on the area's corner, so half of its 100 pixels
    // hang out on both axes.
    EXPECT_EQ(RT(stick).screenRect(), Rect(-50, -50, 100, 100));

    // Put where a press in the area lands, in the area's own units: drawn and hit there, children with it.
    const Vector2 press(150, 120);
    const Vector2 local = RT(area).ScreenPointToLocalPoint(press);
    // One pixel is two units here, so (150, 120) becomes (300, 240), counted from the area's
    // pivot.
    EXPECT_EQ(local, Vector2(300, 240));
    RT(stick).SetLocalPosition({local.x, local.y, 0});
    EXPECT_EQ(RT(stick).screenRect().center(), press);
    EXPECT_EQ(RT(knob).screenRect().center(), press);
    // 30 pixels to the right is still within the stick's half width of 50, but past the knob's
    // 12.5.
    EXPECT_EQ(GraphicRaycaster::RaycastTopmost(press + Vector2(30, 0)), &stick);
    // The knob is a child of the stick and drawn above it, so it wins where the two overlap.
    EXPECT_EQ(GraphicRaycaster::RaycastTopmost(press), &knob);
    // Added to the anchored offset, and scaled with the parent.
    RT(knob).SetAnchoredPosition({20, 0});
    RT(knob).SetLocalPosition({0, -20, 0});
    // The anchored (20, 0) and the local (0, -20) add up to (20, -20) units, which is (10, -10)
    // pixels.
    EXPECT_EQ(RT(knob).screenRect().center(), press + Vector2(10, -10));
    EXPECT_EQ(RT(knob).ScreenPointToLocalPoint(press + Vector2(10, -10)), Vector2(0, 0));
    RT(stick).SetLocalScale({2, 2, 1});
    // Doubling the stick doubles the knob's distance from it on the screen; the knob's own offsets
    // stay as they were.
    EXPECT_EQ(RT(knob).screenRect().center(), press + Vector2(20, -20));
    // The scale of 2 cancels the half pixel per unit, so 20 pixels from the stick's pivot are 20
    // of its own units.
    EXPECT_EQ(RT(stick).ScreenPointToLocalPoint(press + Vector2(20, -20)), Vector2(20, -20));
}

TEST_F(UIToolkitTest, TheTopmostDrawnGraphicUnderAnEnabledRaycasterIsHit) {
    auto& root = Root();
    auto& back = Box(root.transform(), "Back", {0, 0}, {1, 1});
    auto& panel = Box(root.transform(), "Panel", {0, 0}, {0.5f, 1});
    // The panel becomes a canvas of its own inside the root's, and it needs its own raycaster for
    // its graphics to be hit.
    panel.AddComponent<Canvas>();
    auto& panelRaycaster = panel.AddComponent<GraphicRaycaster>();
    auto& label = Box(panel.transform(), "Label", {0, 0}, {1, 1});
    label.AddComponent<UI::Text>();  // a second graphic on top of the label's image

    EXPECT_EQ(GraphicRaycaster::RaycastTopmost({100, 100}), &label);
    // The four graphics at this point are the label's text, the label's image, the panel's image
    // and the back image.
    EXPECT_EQ(GraphicRaycaster::RaycastAll({100, 100}).size(), 4u);
    EXPECT_EQ(Input::PointerEvents::Raycast({100, 100}), &label);
    EXPECT_EQ(Input::PointerEvents::Raycast({900, 100}), &back);
    EXPECT_EQ(Input::PointerEvents::Raycast({1100, 100}), nullptr);

    // Both of the label's graphics have to be switched off as targets; with one left on, the label
    // would still be hit.
    for (auto* g : label.GetComponents<Graphic>()) g->raycastTarget = false;
    EXPECT_EQ(Input::PointerEvents::Raycast({100, 100}), &panel);
    panelRaycaster.SetEnabled(false);  // drawn, but takes no input: the one below does
    EXPECT_EQ(Input::PointerEvents::Raycast({100, 100}), &back);
    panelRaycaster.SetEnabled(true);
    root.GetComponent<Canvas>()->SetEnabled(false);  // an enclosing canvas off hides the nested one too
    EXPECT_EQ(Input::PointerEvents::Raycast({100, 100}), nullptr);
    root.GetComponent<Canvas>()->SetEnabled(true);
    // Siblings are drawn in order, so the first one lies at the bottom and the later back image
    // covers it.
    panel.transform().SetAsFirstSibling();  // now drawn below the back image
    EXPECT_EQ(Input::PointerEvents::Raycast({100, 100}), &back);
    auto& ground = host_.CreateObject("Ground");
    // An added raycaster is asked about the world behind the UI: its answer counts at (1100, 100),
    // where no graphic lies, and not at (900, 100), where the back image does.
    Input::PointerEvents::AddRaycaster([&ground](const Vector2&) { return &ground; });  // the world, everywhere
    EXPECT_EQ(Input::PointerEvents::Raycast({900, 100}), &back);
    EXPECT_EQ(Input::PointerEvents::Raycast({1100, 100}), &ground);
}

TEST_F(UIToolkitTest, PointersEnterAndExitAndTheMouseHasThreeButtons) {
    events.clear();
    auto& root = Root();
    auto& left = Box(root.transform(), "Left", {0, 0}, {0.5f, 1});
    // The icon fills the lower left quarter of the left box, 250 x 250 pixels, so (100, 100) is
    // over both, (400, 400) over the left box alone and (700, 400) over the right one.
    auto& icon = Box(left.transform(), "Icon", {0, 0}, {0.5f, 0.5f});
    auto& right = Box(root.transform(), "Right", {0.5f, 0}, {1, 1});
    for (SceneObject* go : {&left, &icon, &right}) go->AddComponent<EventProbe>();

    Input::InputInjection::TouchDown(0, {100, 100});
    host_.Step();
    Input::InputInjection::TouchMove(0, {400, 400});
    host_.Step();
    Input::InputInjection::TouchMove(0, {700, 400});
    host_.Step();
    Input::InputInjection::TouchUp(0, {700, 400});
    host_.Step();
    // Entering is told from the outer object inwards and leaving from the inner one outwards.
    // Lifting the finger also leaves the last object, as a touch points at nothing once it is up.
    EXPECT_EQ(events, (std::vector<std::string>{"enter Left", "enter Icon", "exit Icon", "exit Left", "enter Right",
                                                "exit Right"}));

    events.clear();
    using Input::PointerButton;
    // All of these go in before a single step. They are handled in their order, so three clicks
    // come out of one frame.
    Input::InputInjection::MouseMove({100, 100});
    Input::InputInjection::MouseButton(PointerButton::Secondary, true, {100, 100});
    Input::InputInjection::MouseButton(PointerButton::Secondary, false, {100, 100});
    Input::InputInjection::MouseButton(PointerButton::Middle, true, {100, 100});
    Input::InputInjection::MouseButton(PointerButton::Middle, false, {100, 100});
    Input::InputInjection::MouseButton(PointerButton::Primary, true, {100, 100});
    Input::InputInjection::MouseButton(PointerButton::Primary, false, {100, 100});
    host_.Step();
    EXPECT_EQ(events,
              (std::vector<std::string>{"enter Left", "enter Icon", "click Icon 1", "click Icon 2", "click Icon 0"}));
    events.clear();
    host_.Step();
    EXPECT_TRUE(events.empty());  // the mouse stays over what it points at
    icon.SetActive(false);        // switched off under the mouse: it is left without being told
    host_.Step();
    EXPECT_TRUE(events.empty());
    // Switched on again under a mouse that has not moved, the icon is entered anew, while the box
    // around it was never left.
    icon.SetActive(true);
    host_.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"enter Icon"}));
}

TEST_F(UIToolkitTest, APressSelectsAndReturnSubmitsToTheSelection) {
    events.clear();
    auto& eventSystem = host_.CreateObject("EventSystem").AddComponent<Input::EventSystem>();
    host_.CreateObject("EventSystem").AddComponent<Input::InputModule>();
    eventSystem.sceneObject().AddComponent<Input::InputModule>();
    auto& root = Root();
    auto& button = Box(root.transform(), "Button", {0, 0}, {0.5f, 1});
    button.AddComponent<EventProbe>();
    Box(root.transform(), "Empty", {0.5f, 0}, {1, 1});

    Input::InputInjection::TouchDown(0, {100, 100});
    host_.Step();
    // The selection is made by the press; the finger is still down at this point.
    EXPECT_EQ(eventSystem.currentSelection(), &button);
    Input::InputInjection::TouchUp(0, {100, 100});
    // Release and key arrive in the same step, and the pointer's click and exit come before the
    // submit.
    Input::InputInjection::Key("enter", true);
    host_.Step();
    // A second key-down without a key-up in between counts as the same press held on, not as a new
    // one.
    Input::InputInjection::Key("enter", true);
    host_.Step();  // held: no second submit
    Input::InputInjection::Key("enter", false);
    Input::InputInjection::TouchDown(0, {700, 100});  // nothing selectable there
    host_.Step();
    // A press on something that cannot be selected clears the selection, and the old one is told
    // with a deselect.
    EXPECT_EQ(eventSystem.currentSelection(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"enter Button", "select Button", "click Button 0", "exit Button",
                                                "submit Button", "deselect Button"}));
}

TEST_F(UIToolkitTest, CanvasGroupsMultiplyAndValuesStayInRange) {
    auto& root = Root();
    root.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& box = Box(root.transform(), "Box", {0, 0}, {1, 1});
    auto& group = box.AddComponent<CanvasGroup>();
    // Alpha is kept within 0 to 1, so 1.5 is stored as 1.
    group.SetAlpha(1.5f);
    EXPECT_EQ(group.alpha(), 1.0f);
    group.SetAlpha(0.5f);
    auto* image = box.GetComponent<Image>();
    image->color.a = 0.5f;
    // The image's own alpha is multiplied by those of the groups around it: 0.5 * 0.5 * 0.5 =
    // 0.125.
    EXPECT_FLOAT_EQ(image->effectiveAlpha(), 0.125f);
    // A switched-off group drops out of the product and leaves 0.5 * 0.5 = 0.25.
    group.SetEnabled(false);
    EXPECT_FLOAT_EQ(image->effectiveAlpha(), 0.25f);
    image->SetFillAmount(-1);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    image->overrideSprite = Render::Sprite::Create("Over");
    image->sprite = Render::Sprite::Create("Base");
    // The override wins whatever the order of assignment: the base sprite was set after it.
    EXPECT_EQ(image->activeSprite()->name, "Over");
}

TEST_F(UIToolkitTest, AnchoredPositionAndAlphaTween) {
    auto& root = Root();
    auto& box = Box(root.transform(), "Box", {0, 0}, {1, 1});
    auto& group = box.AddComponent<CanvasGroup>();
    // This tween ignores the time scale and the alpha tween below does not, so one frozen clock
    // tells the two apart.
    Tweening::Tweens::AnchoredPosition(RT(box), {10.25f, -3.5f, 2}, 0.5f)
        .SetEase(Tweening::Ease::Linear)
        .SetIgnoreTimeScale();
    Tweening::Tweens::Alpha(group, 0.0f, 0.5f).SetEase(Tweening::Ease::Linear);
    Time::SetTimeScale(0.0f);
    host_.StepSeconds(0.25f, 0.05f);
    // Half of the 0.5 s has passed, so x is at half of 10.25. One step moves it by 1.025, more
    // than the tolerance, so being a whole step early or late would fail.
    EXPECT_NEAR(RT(box).anchoredPosition3D().x, 5.125f, 0.3f);  // the unscaled clock runs on
    EXPECT_EQ(group.alpha(), 1.0f);                             // the scaled one stands still
    Time::SetTimeScale(1.0f);
    // 0.6 s is more than the alpha tween's 0.5 s, which begins to advance only now that the scale
    // is 1 again.
    host_.StepSeconds(0.6f, 0.05f);
    EXPECT_EQ(RT(box).anchoredPosition3D(), Vector3(10.25f, -3.5f, 2));  // no snapping to whole units
    // A finished tween ends exactly on its target, so plain equality is enough.
    EXPECT_EQ(group.alpha(), 0.0f);
}

TEST_F(UIToolkitTest, RectTransformsAndGraphicsComeFromSceneData) {
    LogCapture log;
    auto result = SceneLoader::LoadText(R"({"objects": [{"name": "Canvas", "layer": 5,
        "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
        "children": [{"name": "Label", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                      "pivot": [0, 0], "sizeDelta": [200, 40], "anchoredPosition": [5, 6], "scale": [2, 2, 1]},
                      "components": [{"type": "Text", "fields": {"text": "Hi", "alignment": "Left", "color": "#FF0000"}}]},
                     {"name": "Plain", "transform": {"type": "Flat"}}]}]})",
                                        "ui.json", host_.scene());
    // The unknown transform type is counted and logged, and the loader goes on with the rest: the
    // label beside it is built in full.
    EXPECT_EQ(result.errors, 1);
    EXPECT_TRUE(log.Contains("unknown transform type 'Flat'"));
    auto* label = SceneObject::Find("Canvas/Label");
    ASSERT_NE(label, nullptr);
    // The pivot is the lower left corner, so that corner sits at (5, 6), and the scale of 2 turns
    // 200 x 40 into 400 x 80.
    EXPECT_EQ(RT(*label).screenRect(), Rect(5, 6, 400, 80));
    auto* text = label->GetComponent<UI::Text>();
    EXPECT_EQ(text->text, "Hi");
    EXPECT_EQ(text->alignment, TextAlignment::Left);
    // A text is a graphic too, so the label is hit without having an image.
    EXPECT_EQ(GraphicRaycaster::RaycastTopmost({10, 10}), label);
}

TEST_F(UIToolkitTest, AnImagesSpriteComesFromSceneDataByItsPicturesResourceName) {
    LogCapture log;
    SceneLoader::LoadText(
        R"({"objects": [{"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
        "children": [{"name": "Icon", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "fields": {"sprite": "Sprites/Icons/Settings"}}]},
                     {"name": "Plain", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "fields": {"sprite": ""}}]},
                     {"name": "Lost", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "fields": {"sprite": "Sprites/Icons/NoSuchIcon"}}]}]}]})",
        "ui.json", host_.scene());
    auto* icon = SceneObject::Find("Canvas/Icon")->GetComponent<UI::Image>();
    ASSERT_NE(icon->sprite, nullptr);
    ASSERT_NE(icon->sprite->texture, nullptr);
    // The sprite takes its size from the picture that was loaded; the scene data gives only the
    // name.
    EXPECT_EQ(icon->sprite->size, Vector2(128, 128));
    EXPECT_EQ(SceneObject::Find("Canvas/Plain")->GetComponent<UI::Image>()->sprite, nullptr);
    // A missing picture is told and leaves the image plain.
    EXPECT_EQ(SceneObject::Find("Canvas/Lost")->GetComponent<UI::Image>()->sprite, nullptr);
    // The message carries the full resource name, so the wrong entry in the scene data can be
    // found.
    EXPECT_TRUE(log.Contains("Sprite: no picture 'Sprites/Icons/NoSuchIcon'"));
}

TEST_F(UIToolkitTest, TextsReadEveryFieldFromSceneDataAndPaddingShrinksTheirPointerArea) {
    LogCapture log;
    auto result = SceneLoader::LoadText(R"({"objects": [{"name": "Canvas", "layer": 5,
        "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
        "children": [{"name": "Label", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                      "pivot": [0, 0], "sizeDelta": [200, 40]},
                      "components": [{"type": "RightToLeftText", "fields": {"text": "<sprite=0> 5", "alignment": "BottomRight",
                          "enableAutoSizing": true, "fontSizeMin": 12, "fontSizeMax": 40, "font": "LegacyRuntime.ttf",
                          "fontStyle": "Bold", "margin": [1, 2, 3, 4], "lineSpacing": 5, "characterSpacing": 6,
                          "wordSpacing": 7, "paragraphSpacing": 8, "raycastPadding": [50, 0, 0, 0],
                          "spriteAsset": {"name": "Icons"}, "styleSheet": {"name": "Default"}}}]},
                     {"name": "Sign", "components": [{"type": "Text3D", "fields": {"text": "3D", "raycastPadding": [1, 1, 1, 1]}}]}]}]})",
                                        "texts.json", host_.scene());
    EXPECT_EQ(result.errors, 0) << log.Text();
    // The lookup by the base type also finds the derived right-to-left text.
    auto* text = SceneObject::Find("Canvas/Label")->GetComponent<UI::Text>();
    ASSERT_NE(dynamic_cast<RightToLeftText*>(text), nullptr);
    EXPECT_EQ(text->text, "<sprite=0> 5") << "inline tags are kept as written";
    // The text field keeps the written order, and the visual order is worked out when asked for.
    // The tag moves as a whole, so the number ends up to its left.
    EXPECT_EQ(text->DisplayText(), "5 <sprite=0>") << "drawn right to left";
    // The one word "BottomRight" in the data sets both directions, and each can be read by itself.
    EXPECT_EQ(text->horizontalAlignment(), HorizontalTextAlignment::Right);
    EXPECT_EQ(text->verticalAlignment(), VerticalTextAlignment::Bottom);
    text->SetVerticalAlignment(VerticalTextAlignment::Top);
    // Setting the vertical part keeps the horizontal one, so BottomRight becomes TopRight.
    EXPECT_EQ(text->alignment, TextAlignment::TopRight);
    EXPECT_TRUE(text->enableAutoSizing);
    EXPECT_FLOAT_EQ(text->fontSizeMin, 12);
    EXPECT_FLOAT_EQ(text->fontSizeMax, 40);
    ASSERT_NE(text->font, nullptr);
    // The font goes by its name without the file ending that the data gives.
    EXPECT_EQ(text->font->name(), "LegacyRuntime");
    EXPECT_EQ(text->fontStyle, FontStyles::Bold);
    EXPECT_EQ(text->margin, Vector4(1, 2, 3, 4));
    // One sum covers four fields, 5 + 6 + 7 + 8; a field that was not read would make it fall
    // short.
    EXPECT_EQ(text->lineSpacing + text->characterSpacing + text->wordSpacing + text->paragraphSpacing, 26);
    ASSERT_NE(text->spriteAsset, nullptr);
    EXPECT_EQ(text->spriteAsset->name, "Icons");
    ASSERT_NE(text->styleSheet, nullptr);
    EXPECT_EQ(text->styleSheet->name, "Default");
    // The left 50 units take no pointer input.
    EXPECT_EQ(GraphicRaycaster::RaycastTopmost({10, 10}), nullptr);
    // Only the first padding value, the left one, is 50, so x = 60 lies inside the remaining area
    // of 50 to 200.
    EXPECT_EQ(GraphicRaycaster::RaycastTopmost({60, 10}), &text->sceneObject());
    auto* sign = SceneObject::Find("Canvas/Sign")->GetComponent<Text3D>();
    ASSERT_NE(sign, nullptr);
    // The 3D text reads the same padding field, although it sits on an object whose data names no
    // RectTransform.
    EXPECT_EQ(sign->raycastPadding, Vector4(1, 1, 1, 1));
}

TEST(RightToLeftText, LinesAreShapedAndPutInVisualOrderWithTagsKeptWhole) {
    // Hebrew letters reverse; a Latin run and a number keep their own order inside.
    EXPECT_EQ(::Engine::Text::Bidi::ToVisual("\u05E9\u05DC\u05D5\u05DD"), "\u05DD\u05D5\u05DC\u05E9");
    // The line runs from the right, so the Hebrew word moves to the right end while "abc 123"
    // stays readable as one run.
    EXPECT_EQ(::Engine::Text::Bidi::ToVisual("\u05D0\u05D1 abc 123"), "abc 123 \u05D1\u05D0");
    EXPECT_EQ(::Engine::Text::Bidi::ToVisual("abc", false), "abc");
    // Each line on its own.
    EXPECT_EQ(::Engine::Text::Bidi::ToVisual("\u05D0\u05D1\n\u05D2\u05D3"), "\u05D1\u05D0\n\u05D3\u05D2");
    // A tag moves as one unit.
    EXPECT_EQ(::Engine::Text::Bidi::ToVisual("\u05D0\u05D1 <sprite=0>"), "<sprite=0> \u05D1\u05D0");
    // Arabic letters take their joining forms: BEH between two letters is medial (U+FE92).
    const std::string arabic = ::Engine::Text::Bidi::ToVisual("\u0628\u0628\u0628");
    // Read from the left this is the last letter first: final form U+FE90, medial U+FE92, then
    // initial U+FE91. The forms are chosen by the order of writing, and the reversal does not
    // change them.
    EXPECT_EQ(arabic, "\uFE90\uFE92\uFE91");
}

TEST_F(UIToolkitTest, SlidersClampAndNotifyOnlyOnChangesAndTogglesLikewise) {
    auto& slider = Root().AddComponent<Slider>();
    slider.SetMaxValue(10);
    slider.SetWholeNumbers(true);
    std::vector<float> seen;
    auto listener = [&seen](float v) { seen.push_back(v); };
    // With whole numbers on, 4.4 is stored as 4, and this way of setting tells no listener.
    slider.SetValueWithoutNotify(4.4f);
    EXPECT_EQ(slider.value(), 4.0f);
    EXPECT_TRUE(seen.empty());
    // Removed and added again twice: attached once.
    auto token = slider.onValueChanged.Add(listener);
    for (int i = 0; i < 2; ++i) {
        slider.onValueChanged.Remove(token);
        token = slider.onValueChanged.Add(listener);
    }
    slider.SetValue(12);
    slider.SetValue(10.2f);
    slider.SetValue(-3);
    // 12 is cut to 10 and told. 10.2 comes to 10 again, which is no change and stays silent, and
    // -3 becomes 0.
    EXPECT_EQ(seen, (std::vector<float>{10, 0}));
    EXPECT_EQ(slider.normalizedValue(), 0.0f);

    auto& toggle = Root("Other").AddComponent<Toggle>();
    int changes = 0;
    toggle.onValueChanged.Add([&changes](bool) { ++changes; });
    toggle.SetIsOnWithoutNotify(true);
    // The toggle is already on from the quiet call before, so this is no change; only switching it
    // off afterwards counts.
    toggle.SetIsOn(true);
    toggle.SetIsOn(false);
    EXPECT_EQ(changes, 1);
}

TEST_F(UIToolkitTest, APressOrADragOnASliderSetsTheValueAtThePointerAlongItsWidth) {
    auto& root = Root();
    auto& track = Box(root.transform(), "Track", {0.2f, 0.4f}, {0.6f, 0.6f});  // x 200..600 of the screen
    auto& slider = track.AddComponent<Slider>();
    // A range that does not start at 0 shows that the minimum is added to the share of the width.
    slider.SetMinValue(0.1f);
    slider.SetMaxValue(30);
    std::vector<float> seen;
    slider.onValueChanged.Add([&seen](float v) { seen.push_back(v); });
    Input::InputInjection::TouchDown(0, {400, 250});
    host_.Step();
    // x = 400 is halfway along 200..600, so the value is 0.1 + 0.5 * 29.9 = 15.05.
    EXPECT_FLOAT_EQ(slider.value(), 15.05f) << "the middle";
    // The drag keeps its hold on the slider outside the track, and the value stops at the maximum.
    Input::InputInjection::TouchMove(0, {700, 260});  // past the right edge
    host_.Step();
    EXPECT_FLOAT_EQ(slider.value(), 30.0f);
    Input::InputInjection::TouchMove(0, {100, 100});  // past the left edge, off the track
    host_.Step();
    EXPECT_FLOAT_EQ(slider.value(), 0.1f);
    Input::InputInjection::TouchUp(0, {100, 100});
    host_.Step();
    // The changes were to 15.05, 30 and 0.1; lifting the finger where it last was adds none.
    EXPECT_EQ(seen.size(), 3u) << "one notice per change";

    slider.SetWholeNumbers(true);
    Input::InputInjection::TouchDown(0, {300, 250});
    Input::InputInjection::TouchUp(0, {300, 250});
    host_.Step();
    // x = 300 is a quarter of the way: 0.1 + 0.25 * 29.9 = 7.575, which rounds to 8.
    EXPECT_FLOAT_EQ(slider.value(), 8.0f) << "7.575 rounded";
    slider.SetInteractable(false);
    // On a slider that could be used, this press at three quarters would give 22.525, rounded to
    // 23; the value stays at 8.
    Input::InputInjection::TouchDown(0, {500, 250});
    Input::InputInjection::TouchUp(0, {500, 250});
    host_.Step();
    EXPECT_FLOAT_EQ(slider.value(), 8.0f);
}

TEST_F(UIToolkitTest, ASlidersFillSpansToTheValueAndItsHandleIsCentredThere) {
    auto& root = Root();
    auto& track = Box(root.transform(), "Track", {0.2f, 0.4f}, {0.6f, 0.6f});  // x 200..600 of the screen
    auto& fill = Box(track.transform(), "Fill", {0, 0}, {1, 1});
    // The handle's anchors share one x and span the track's full height, so 40 is its width and 20
    // is added to the track's height.
    auto& handle = Box(track.transform(), "Handle", {0, 0}, {0, 1}, {40, 20});
    auto& slider = track.AddComponent<Slider>();
    // The slider moves these two rectangles by itself once they are set; leaving them out is fine,
    // as the test before shows.
    slider.fillRect = &RT(fill);
    slider.handleRect = &RT(handle);
    slider.SetMaxValue(10);
    const Rect trackRect = RT(track).screenRect();
    // The track runs from 200 to 600, so the value 2.5 of 10 lies at 200 + 0.25 * 400 = 300. 12 is
    // cut to 10 and ends at the track's right edge.
    struct Case {
        float value;
        float fillRight, handleCentre;
    } cases[] = {{0, 200, 200}, {2.5f, 300, 300}, {10, 600, 600}, {12, 600, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Setting the value without a notice still has to move the fill and the handle.
        slider.SetValueWithoutNotify(c.value);
        const Rect f = RT(fill).screenRect(), h = RT(handle).screenRect();
        EXPECT_FLOAT_EQ(f.xMin(), 200);
        EXPECT_FLOAT_EQ(f.xMax(), c.fillRight);
        EXPECT_FLOAT_EQ(h.center().x, c.handleCentre);
        EXPECT_FLOAT_EQ(h.width, 40) << "the handle keeps its width";
        EXPECT_FLOAT_EQ(h.height, trackRect.height + 20) << "and its height";
    }
}

TEST_F(UIToolkitTest, EscapeIsDownInTheOneFrameItWentDown) {
    Input::InputInjection::Key("Escape", true);
    Input::InputInjection::Key("space", true);
    // Injected keys wait for the next step, so nothing has gone down yet.
    EXPECT_FALSE(Input::Keyboard::BackWentDownThisFrame());
    host_.Step();
    EXPECT_TRUE(Input::Keyboard::BackWentDownThisFrame());
    // Key names come back in lower case, whatever the case they were injected with.
    EXPECT_EQ(Input::Keyboard::KeysWentDownThisFrame(), (std::vector<std::string>{"escape", "space"}));
    // The keys are still held in this second frame. IsDown goes on saying so, while the went-down
    // queries are true for one frame only.
    host_.Step();
    EXPECT_FALSE(Input::Keyboard::BackWentDownThisFrame());
    EXPECT_TRUE(Input::Keyboard::IsDown("escape"));
    EXPECT_TRUE(Input::Keyboard::KeysWentDownThisFrame().empty());
}

// Writes down the calls its pedal's data binds to it.
class PedalProbe : public Behaviour {
public:
    // The scene data names this operation, and it is reached through the binding registered in the
    // test below, not by a direct call.
    void Down() { events.push_back("down " + name()); }
    void Up() { events.push_back("up " + name()); }
};

TEST_F(UIToolkitTest, PressEventsCallTheirBoundOperationsAtPointerDownAndAtTheRelease) {
    // The type and its two operations are registered by name before the scene is loaded, since the
    // loader looks both up there.
    ComponentRegistry::Register<PedalProbe>(
        "PedalProbe", [](auto& f) { f.Operation("Down", &PedalProbe::Down).Operation("Up", &PedalProbe::Up); });
    events.clear();
    LogCapture log;
    // Builds the scene text of one pedal, 100 x 100 pixels with its lower left corner at (x, 0).
    // Its press events name the pedal's own probe as their target, by path, component and
    // operation.
    auto pedal = [](const std::string& name, int x) {
        const std::string target = R"("target": "/Canvas/)" + name + R"(", "component": "PedalProbe")";
        return R"({"name": ")" + name +
               R"(", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
            "pivot": [0, 0], "sizeDelta": [100, 100], "anchoredPosition": [)" +
               std::to_string(x) + R"(, 0]},
            "components": [{"type": "Image"}, {"type": "PedalProbe"}, {"type": "PointerPressEvents", "fields": {
              "pressed": [{)" +
               target + R"(, "operation": "Down"}], "released": [{)" + target + R"(, "operation": "Up"}]}}]})";
    };
    // The brake covers x 0..100 and the throttle 200..300, which leaves a gap between them and
    // free room to the right.
    SceneLoader::LoadText(R"({"objects": [{"name": "Canvas", "transform": {"type": "RectTransform"},
        "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}], "children": [)" +
                              pedal("Brake", 0) + ", " + pedal("Throttle", 200) + "]}]}",
                          "pedals.json", host_.scene());
    // A binding that could not be resolved would show up as an error here, before any input is
    // tried.
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();

    using Input::InputInjection;
    InputInjection::TouchDown(0, {250, 50});
    host_.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"down Throttle"})) << "at the press, not at a click";
    // The second finger has its own pointer number, and its press and release must not end the
    // first one's hold on the throttle.
    InputInjection::TouchDown(1, {50, 50});  // both pedals at once
    host_.Step();
    InputInjection::TouchUp(1, {50, 50});
    host_.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"down Throttle", "down Brake", "up Brake"}))
        << "each finger its own pedal";
    InputInjection::TouchMove(0, {600, 400});  // slides off the pedal while held: still held
    host_.Step();
    EXPECT_EQ(events.size(), 3u);
    InputInjection::TouchUp(0, {600, 400});
    host_.Step();
    EXPECT_EQ(events.back(), "up Throttle") << "lifted elsewhere, it is the pressed pedal that is released";

    events.clear();
    InputInjection::TouchDown(2, {600, 50});  // beside both
    host_.Step();
    InputInjection::TouchUp(2, {600, 50});
    host_.Step();
    // The pedal's image is still there to be hit; it is the switched-off component that no longer
    // passes the press on.
    SceneObject::Find("Canvas/Brake")->GetComponent<PointerPressEvents>()->SetEnabled(false);
    InputInjection::TouchDown(3, {50, 50});
    host_.Step();
    InputInjection::TouchUp(3, {50, 50});
    host_.Step();
    EXPECT_TRUE(events.empty()) << "nothing beside the pedals, nothing from a switched-off one";
}

}  // namespace

// A list taller than its panel: six 80-unit rows in a 200-pixel panel (y 100..300 of the screen).
class ScrollPanelTest : public UIToolkitTest {
protected:
    // Builds the panel at x 200..600 and y 100..300 with its rows hanging from the top edge. Row 0
    // is at the top and each later row 80 pixels lower, so rows 3 to 5 start out partly or wholly
    // below the panel.
    ScrollPanelTest() {
        auto& root = Root();
        auto& panelObject = Box(root.transform(), "List", {0.2f, 0.2f}, {0.6f, 0.6f});
        panel_ = &panelObject.AddComponent<ScrollPanel>();
        auto& contentObject = SceneObject::CreateWithTransform<RectTransform>("Rows", &panelObject.transform());
        auto& content = RT(contentObject);
        // Anchors and pivot lie on the panel's top edge, so at offset 0 the content's top meets
        // the panel's top and its height reaches downwards.
        content.SetAnchorMin({0, 1});
        content.SetAnchorMax({1, 1});
        content.SetPivot({0.5f, 1});
        // The content is as wide as the panel, since its anchors span it, and 6 * 80 = 480 high.
        content.SetSizeDelta({0, 80.0f * kRows});
        panel_->content = Ref<RectTransform>(&content);
        for (int i = 0; i < kRows; ++i) {
            const std::string name = "Row" + std::to_string(i);
            auto& row = Box(content, name.c_str(), {0, 1}, {1, 1}, {0, 80});
            RT(row).SetPivot({0.5f, 1});
            // Down is negative y, so row i has its top at 300 - 80 * i on the screen while the
            // list is not scrolled.
            RT(row).SetAnchoredPosition({0, -80.0f * static_cast<float>(i)});
            // The button takes x 480..580 on the screen and the middle 80 percent of the row's
            // height, which leaves the row's left part free for drags.
            auto& buy = Box(row.transform(), (name + "Buy").c_str(), {0.7f, 0.1f}, {0.95f, 0.9f});
            // The handler keeps a pointer to the fixture's list and its own copy of the row
            // number, so each button reports its own row.
            buy.AddComponent<Button>().onClick.Add([list = &bought_, i] { list->push_back(i); });
            rows_.push_back(&row);
        }
    }
    // Moves in four equal parts with a frame after each, so the panel sees a drag that builds up
    // over frames and not a single jump.
    void Drag(const Vector2& from, const Vector2& to) {
        Input::InputInjection::TouchDown(0, from);
        host_.Step();
        for (int step = 1; step <= 4; ++step) {
            Input::InputInjection::TouchMove(0, from + (to - from) * (static_cast<float>(step) / 4.0f));
            host_.Step();
        }
        Input::InputInjection::TouchUp(0, to);
        host_.Step();
    }
    // Press and release at one point, a frame apart and with no move between them, so it counts as
    // a click.
    void Tap(const Vector2& at) {
        Input::InputInjection::TouchDown(0, at);
        host_.Step();
        Input::InputInjection::TouchUp(0, at);
        host_.Step();
    }
    static constexpr int kRows = 6;
    ScrollPanel* panel_ = nullptr;
    // Kept in row order, so the index is the row's number. The scene owns the objects.
    std::vector<SceneObject*> rows_;
    std::vector<int> bought_;
};

TEST_F(ScrollPanelTest, ADragOnARowScrollsAndATapOnItsButtonClicks) {
    // The content is 480 high and the panel 200, which leaves 280 to scroll.
    EXPECT_FLOAT_EQ(panel_->maxScrollOffset(), 280.0f);
    // Row 0 spans y 220..300 and its button y 228..292, so this point lies on the button.
    Tap({500, 260});  // the first row's button
    EXPECT_EQ(bought_, (std::vector<int>{0}));

    Drag({500, 260}, {500, 360});  // starts on that same button, moves up by 100 pixels
    EXPECT_EQ(bought_, (std::vector<int>{0})) << "a drag is no click";
    // The content follows the pointer, so 100 pixels upwards raise the offset by 100. The button
    // under the start gets no click from it.
    EXPECT_FLOAT_EQ(panel_->scrollOffset(), 100.0f);
    EXPECT_FALSE(panel_->dragging());

    // x = 300 is left of the buttons. From 100 another 300 would make 400, which is cut to 280.
    Drag({300, 150}, {300, 450});  // on a row's free part, past the end
    EXPECT_FLOAT_EQ(panel_->scrollOffset(), 280.0f) << "kept at the content's overhang";
    // The pointer goes far below the panel and even off the screen, and the drag still counts to
    // its end.
    Drag({300, 250}, {300, -400});  // back past the start, leaving the panel on the way
    EXPECT_FLOAT_EQ(panel_->scrollOffset(), 0.0f);
}

TEST_F(ScrollPanelTest, EveryRowIsReachedByScrollingAndRowsOutsideThePanelAreNotHit) {
    // The last row lies below the panel until the list scrolls.
    const Vector2 lastBuy = RT(*rows_.back()).screenRect().center();
    // Row 5's centre is at 300 - 5 * 80 - 40 = -140 before any scrolling.
    EXPECT_LT(lastBuy.y, 100.0f);
    // Row 2 spans y 60..140 and its button 68..132, so the button does reach y = 80, but the panel
    // ends at 100 and cuts off what lies below.
    EXPECT_EQ(Input::PointerEvents::Raycast({500, 80}), nullptr)
        << "row 2's button hangs below the panel: not there to press";
    for (int i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i);
        // Bring the row to the panel's top, then press the middle of its button.
        panel_->SetScrollOffset(80.0f * static_cast<float>(i));
        SceneObject* buy =
            SceneObject::Find("Canvas/List/Rows/Row" + std::to_string(i) + "/Row" + std::to_string(i) + "Buy");
        ASSERT_NE(buy, nullptr);
        const Rect r = RT(*buy).screenRect();
        const Vector2 centre = r.center();
        // The upper bound is exclusive, as a press at 300 is past the panel's top edge. A row out
        // of reach is noted as a failure and the loop goes on, so the remaining rows are still
        // tried.
        if (centre.y < 100.0f || centre.y >= 300.0f) {
            ADD_FAILURE() << "row " << i << " cannot be brought into the panel";
            continue;
        }
        EXPECT_EQ(Input::PointerEvents::Raycast(centre), buy);
        bought_.clear();
        Tap(centre);
        EXPECT_EQ(bought_, (std::vector<int>{i}));
    }
    panel_->SetScrollOffset(-5.0f);
    EXPECT_FLOAT_EQ(panel_->scrollOffset(), 0.0f);
    // A direct call is kept within the same limits as a drag, 0 to 280.
    panel_->SetScrollOffset(1e9f);
    EXPECT_FLOAT_EQ(panel_->scrollOffset(), 280.0f);
}

TEST_F(ScrollPanelTest, AListThatFitsDoesNotMoveAndAPanelWithoutContentIgnoresDrags) {
    // 150 is less than the panel's 200. The largest offset is then 0 and not -50, so the drag has
    // nowhere to go.
    panel_->content->SetSizeDelta({0, 150});
    Drag({300, 150}, {300, 400});
    EXPECT_FLOAT_EQ(panel_->scrollOffset(), 0.0f);
    // An empty reference stands for a panel with no content: it reports a largest offset of 0 and
    // lets the drag pass.
    panel_->content = Ref<RectTransform>();
    Drag({300, 150}, {300, 400});
    EXPECT_FLOAT_EQ(panel_->maxScrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(panel_->scrollOffset(), 0.0f);
}

namespace {

TEST_F(UIToolkitTest, ARootCanvasSortingOrderSetsDrawAndHitOrderAndARunTimeEventSystemDeliversClicks) {
    events.clear();
    LogCapture log;
    // Loaded first, so below the later canvas in hierarchy order; its sorting order lifts it.
    auto loaded = SceneLoader::LoadText(R"({"objects": [{"name": "Front", "transform": {"type": "RectTransform"},
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 32767}}, {"type": "GraphicRaycaster"}]}]})",
                                        "front.json", host_.scene());
    EXPECT_EQ(loaded.errors, 0);
    auto* front = SceneObject::Find("Front");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetComponent<Canvas>()->sortingOrder, 32767);
    // It covers the left half alone, so a point in the right half shows what lies on the other
    // canvas.
    auto& frontImage = Box(front->transform(), "FrontImage", {0, 0}, {0.5f, 1});
    frontImage.AddComponent<EventProbe>();
    auto& back = Root("Back");
    auto& backImage = Box(back.transform(), "BackImage", {0, 0}, {1, 1});
    // A nested canvas goes with its root's order, whatever its own.
    auto& nested = Box(backImage.transform(), "Nested", {0, 0}, {1, 1});
    // 40000 is higher than the front canvas's 32767. If a nested canvas's own order counted, it
    // would come out on top in the checks below.
    nested.AddComponent<Canvas>().sortingOrder = 40000;
    nested.AddComponent<GraphicRaycaster>();

    auto drawn = Graphic::InDrawOrder();
    ASSERT_EQ(drawn.size(), 3u);
    // The list runs from the bottom to the top, so its last entry is the graphic drawn above the
    // others.
    EXPECT_EQ(&drawn.back()->sceneObject(), &frontImage);
    EXPECT_EQ(GraphicRaycaster::RaycastTopmost({100, 100}), &frontImage);
    EXPECT_EQ(Input::PointerEvents::Raycast({100, 100}), &frontImage);
    // Right of the middle only the back canvas has graphics, and there the nested image lies above
    // the one that holds it.
    EXPECT_EQ(Input::PointerEvents::Raycast({900, 100}), &nested);

    front->GetComponent<Canvas>()->sortingOrder = 0;  // equal orders: hierarchy order again
    // With both orders at 0, the root made later is drawn above, and its nested image is hit.
    EXPECT_EQ(Input::PointerEvents::Raycast({100, 100}), &nested);
    EXPECT_EQ(&Graphic::InDrawOrder().back()->sceneObject(), &nested);
    // Raised again so that the clicks further down reach the probe on the front image.
    front->GetComponent<Canvas>()->sortingOrder = 32767;

    // None in the scene: one made now becomes current and its input module dispatches the clicks.
    ASSERT_EQ(Input::EventSystem::current(), nullptr);
    auto& holder = host_.CreateObject("Made EventSystem");
    auto& made = holder.AddComponent<Input::EventSystem>();
    holder.AddComponent<Input::InputModule>();
    // Adding the component is enough for it to become the current one; no step is needed.
    EXPECT_EQ(Input::EventSystem::current(), &made);
    EXPECT_NE(made.inputModule(), nullptr);
    Input::InputInjection::TouchDown(0, {100, 100});
    host_.Step();
    Input::InputInjection::TouchUp(0, {100, 100});
    host_.Step();
    // The select event appears because there is now a current event system; its place before the
    // click shows that the press makes the selection.
    EXPECT_EQ(events, (std::vector<std::string>{"enter FrontImage", "select FrontImage", "click FrontImage 0",
                                                "exit FrontImage"}));
    // Lifting the finger leaves the object but does not take the selection away.
    EXPECT_EQ(made.currentSelection(), &frontImage);
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
}

}  // namespace
TEST_F(UIToolkitTest, ARawImageShowsAnyTextureAndTakesClicksOnlyWhileShown) {
    auto& root = Root();
    auto& box = SceneObject::CreateWithTransform<RectTransform>("Video", &root.transform());
    // The anchors are left at their defaults, and the 200 x 200 box covers the screen's centre,
    // (500, 250), where the clicks below go.
    RT(box).SetSizeDelta({200, 200});
    auto& raw = box.AddComponent<RawImage>();
    box.AddComponent<EventProbe>();
    // A render target serves as the texture here, so the component shows a rendered picture
    // without a sprite in between.
    const auto target = std::make_shared<Render::RenderTarget>(Render::RenderTargetDescription::Square(32));
    raw.texture = target;
    EXPECT_EQ(raw.texture->width(), 32);
    events.clear();
    const Vector2 middle(500, 250);
    Input::InputInjection::MouseButton(Input::PointerButton::Primary, true, middle);
    Input::InputInjection::MouseButton(Input::PointerButton::Primary, false, middle);
    host_.Step();
    // Press and release within one frame still make one click. With no event system in this scene,
    // no select event appears.
    EXPECT_EQ(events, (std::vector<std::string>{"enter Video", "click Video 0"}));

    // Switching the graphic off is enough to take it out of hit testing; the object and its probe
    // stay active.
    raw.SetEnabled(false);  // hidden: nothing there to tap
    EXPECT_EQ(GraphicRaycaster::RaycastTopmost(middle), nullptr);
    raw.SetEnabled(true);
    EXPECT_EQ(GraphicRaycaster::RaycastTopmost(middle), &box);

    LogCapture log;
    const auto result = SceneLoader::LoadText(R"({"objects": [{"name": "Raw", "transform": {"type": "RectTransform"},
        "components": [{"type": "RawImage", "fields": {"color": [1, 0, 0, 1], "raycastTarget": false}}]}]})",
                                              "raw.json", host_.scene());
    EXPECT_EQ(result.errors, 0) << log.Text();
    auto* loaded = SceneObject::Find("Raw")->GetComponent<RawImage>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->raycastTarget);
    // The data names no texture, so the field stays null, and loading does not count that as an
    // error.
    EXPECT_EQ(loaded->texture, nullptr);
}
