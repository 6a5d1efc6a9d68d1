// The UI framework: master canvas, popups, views, panel lifecycle, animations, selectables and the back key.

#include "game/ui/framework/SceneTypes.h"
#include "game/ui/framework/Settings.h"
#include "game/ui/framework/UIAnimator.h"
#include "game/ui/framework/UIBackInput.h"
#include "game/ui/framework/UIButton.h"
#include "game/ui/framework/UIButtonPlaySound.h"
#include "game/ui/framework/UISelectableAnimator.h"
#include "game/ui/framework/UIToggle.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPopupIdentifier.h"
#include "game/ui/framework/Utility.h"
#include "platform/core/Time.h"
#include "platform/runtime/Exceptions.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputInjection.h"
#include "platform/input/PointerEvents.h"
#include "platform/input/SceneTypes.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/ResourceAssets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/Resources.h"
#include "platform/testing/TestHost.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/SceneTypes.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/AudioManager.h"
#include "studio/audio/Sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace VorlGames::VorlUI::Runtime::Scripts;
using namespace VorlGames::VorlUI::Runtime::Scripts::Components;
using Enums::VisibilityState;
using Engine::SceneObject;
using Engine::Vector3;
using Engine::Testing::LogCapture;
using Engine::Testing::TempFolder;
using Engine::Testing::TestHost;

// Shared log of one test's calls in the order they happen: the TracingView hooks and the listeners
// of the event-order test append to it. It is a global, so the fixture's constructor empties it
// before each test, and a test that checks several phases clears it between them.
std::vector<std::string> trace;

// Counts the clicks that reach its object. Panel puts one on each panel next to a full-size image,
// so the counts tell which of two overlapping panels the event system gave a tap to.
class TapProbe : public Engine::Behaviour, public Engine::Input::IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(Engine::Input::PointerEventData&) override { ++clicks; }
};

// Target for the onStart and onComplete calls written in transition records. Its two methods are
// registered as operations, because the records name them by string.
class CallProbe : public Engine::Behaviour {
public:
    int started = 0, completed = 0;
    void Started() { ++started; }
    void Completed() { ++completed; }
};

// An ordinary component that asks the canvas for a view when it starts.
class StartCaller : public Engine::Behaviour {
public:
    Engine::Ref<UIMasterCanvas> canvas;
    // Stays null until Start has run, and also when the canvas did not find the view, so a
    // non-null value proves that the canvas was ready for requests by then.
    UIView* shown = nullptr;
    void Start() override {
        shown = canvas->ShowView(Engine::ResourceAssets::Load<Misc::UIPanelIdentifier>("Ids/Menu"), true);
    }
};

// Logs the protected hooks of the panel lifecycle, so their order can be compared with the public
// events. It is registered with `_identifier`; a test that needs another field of it sets that in
// code.
class TracingView : public UIView {
protected:
    void OnShowEnumeratorStart() override { trace.push_back("OnShowEnumeratorStart"); }
    void OnShowEnumeratorEnd() override { trace.push_back("OnShowEnumeratorEnd"); }
    void OnHideEnumeratorStart() override { trace.push_back("OnHideEnumeratorStart"); }
    void OnHideEnumeratorEnd() override { trace.push_back("OnHideEnumeratorEnd"); }
};

// Transform fragment for an object as large as its parent: the anchors span the parent from 0 to 1
// and a zero sizeDelta adds nothing. It has no outer braces and no trailing comma, so it has to be
// placed between other keys of an object.
const std::string kStretch =
    R"("transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})";

// A panel of `type` filling its parent, drawn by an image that takes taps.
std::string Panel(const std::string& name, const std::string& type, const std::string& fields,
                  const std::string& children = "", const std::string& more = "") {
    // The text arguments are pasted in as they are: `fields` is the inside of an object without
    // braces, `children` a comma-separated list without brackets, and `more` goes after the
    // children array, so it must begin with a comma. Callers use `more` for "active": false or for
    // a second "transform" key, which they expect to win over the stretched one.
    return R"({"name": ")" + name + R"(", )" + kStretch +
           R"(, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "CanvasGroup"}, {"type": "Image"},
                {"type": "TapProbe"}, {"type": ")" +
           type + R"(", "fields": {)" + fields + R"(}}], "children": [)" + children + "]" + more + "}";
}

// An animated element; `show` and `hide` are transition records.
std::string Element(const std::string& name, const std::string& show, const std::string& hide = "{}",
                    const std::string& more = "") {
    // Here `show` and `hide` are whole JSON objects with their braces, unlike the `fields` of
    // Panel. An empty object is a transition with nothing enabled. The CanvasGroup holds the alpha
    // that fades change.
    return R"({"name": ")" + name +
           R"(", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
              "components": [{"type": "CanvasGroup"}, {"type": "UIAnimator", "fields": {"showTransition": )" +
           show + R"(, "hideTransition": )" + hide + "}}]" + more + "}";
}

// Transition record with just a move, coming in from the left. Under a parent 1920 wide, an
// element resting at x = 0 starts at x = -1920 and is back at 0 after delay + duration seconds, so
// a negative x in a test means that the move is under way.
std::string Move(float duration, float delay = 0.0f) {
    return R"({"moveAnimation": {"Enabled": true, "from": "Left", "duration": )" + std::to_string(duration) +
           R"(, "delay": )" + std::to_string(delay) + "}}";
}

// `children` is a list without brackets; an empty string gives a canvas with no views, on which
// popups can still be shown.
std::string MasterCanvas(const std::string& name, const std::string& children) {
    return R"({"name": ")" + name + R"(", )" + kStretch +
           R"(, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "UIMasterCanvas"}], "children": [)" +
           children + "]}";
}

std::string PopupTemplate(const std::string& name, const std::string& id, const std::string& fields = "",
                          const std::string& children = "") {
    // A template is a scene text of its own with one root object. The separating comma is added
    // only when there are extra fields, since a trailing comma would make the JSON invalid.
    return R"({"objects": [)" +
           Panel(name, "UIPopup", R"("_identifier": ")" + id + R"(")" + (fields.empty() ? "" : ", " + fields),
                 children) +
           "]}";
}

std::string PopupId(const std::string& templateName, bool release = false) {
    // The asset path is relative to the resources root and has no extension, while the template
    // itself is written as a .json file under that path. `release` says whether the loaded
    // template is let go once a popup made from it is destroyed.
    return R"({"prefabGetAsset": {"getAssetMethod": "ByResources", "assetPath": "VorlGames/VorlUI/Popups/)" +
           templateName + R"("}, "releaseAsset": )" + (release ? "true" : "false") + "}";
}

class UIFrameworkTest : public ::testing::Test {
protected:
    // The members, among them the host and the temporary folder, already exist when this body
    // runs. The types have to be registered before a test loads a scene or template that names
    // them.
    UIFrameworkTest() {
        // Identifiers and templates are looked up under this temporary folder, so a test can add
        // or replace content by writing a file before the first request for it.
        Engine::Storage::Resources::SetRoot(content_.path());
        Engine::UI::RegisterSceneTypes();
        Engine::Input::RegisterSceneTypes();
        RegisterSceneTypes();
        Engine::ComponentRegistry::Register<TapProbe>("TapProbe");
        Engine::ComponentRegistry::Register<CallProbe>("CallProbe", [](auto& f) {
            f.Operation("Started", &CallProbe::Started).Operation("Completed", &CallProbe::Completed);
        });
        Engine::ComponentRegistry::Register<StartCaller>("StartCaller",
                                                         [](auto& f) { f.Field("canvas", &StartCaller::canvas); });
        Engine::ComponentRegistry::Register<TracingView>(
            "TracingView", [](auto& f) { f.Field("_identifier", &TracingView::_identifier); });
        // Views need no data in their identifiers: an empty record is enough, and the file name is
        // what the log messages print, as in "Menu (UIPanelIdentifier)".
        for (const char* view : {"Menu", "TopBar", "Hud"})
            content_.Write(std::string("Ids/") + view + ".panelid", "{}");
        content_.Write("Ids/Splash.popupid", PopupId("Splash"));
        content_.Write("VorlGames/VorlUI/Popups/Splash.json", PopupTemplate("Splash", "Ids/Splash"));
        // Shop is the popup with an end of life: it is destroyed one second after it is hidden,
        // and its template is then released. Splash keeps the defaults, so it stays cached and
        // inactive after a hide.
        content_.Write("Ids/Shop.popupid", PopupId("Shop", true));
        content_.Write("VorlGames/VorlUI/Popups/Shop.json",
                       PopupTemplate("Shop", "Ids/Shop", R"("_hideBehaviour": "Destroy", "_destroyDelay": 1)"));
        trace.clear();
        // The lists and the asset cache are static and outlive a fixture, so they are emptied on
        // both sides of a test. An entry left behind would be a panel of an earlier scene or an
        // identifier read from a deleted folder.
        Reset();
    }
    // Runs before the members are destroyed, so the static lists let go of the panels while the
    // host and its scene still exist.
    ~UIFrameworkTest() override { Reset(); }

    static void Reset() {
        UIPanel::VisiblePanels.clear();
        UIPanel::VisiblePanelsIdentifiers.clear();
        UIMasterCanvas::Instances.clear();
        Engine::ResourceAssets::Clear();
    }

    // Adds to the scene and does not replace it, so a test may call this twice to get two
    // canvases. A failed ASSERT returns from this helper only; the calling test goes on.
    void Load(const std::string& objects) {
        auto result = Engine::SceneLoader::LoadText(R"({"objects": [)" + objects + "]}", "test", host_.scene());
        ASSERT_TRUE(result.loaded);
        ASSERT_EQ(result.errors, 0) << log_.Text();
    }
    // The default scene: one canvas with a menu view.
    void LoadCanvas(const std::string& views = "") {
        // Menu is the first child, so it has sibling index 0 and lies below the views passed in,
        // which are drawn over it and are offered a tap first.
        Load(MasterCanvas(
            "Canvas", Panel("Menu", "UIView", R"("_identifier": "Ids/Menu")") + (views.empty() ? "" : ", " + views)));
        // Start runs in this frame. Until then the canvas has not collected its views, so requests
        // made earlier would not find them.
        host_.Step();
        canvas_ = SceneObject::Find("Canvas")->GetComponent<UIMasterCanvas>();
    }
    // Loads through the base type, which also works for popup identifiers. Calls that need the
    // popup type itself, such as SpawnPopup or access to prefabGetAsset, load it as
    // UIPopupIdentifier instead.
    static std::shared_ptr<Misc::UIPanelIdentifier> Id(const std::string& path) {
        return Engine::ResourceAssets::Load<Misc::UIPanelIdentifier>(path);
    }
    template <class T = UIPanel>
    T* PanelAt(const std::string& path) {
        // Takes a slash-separated path below the canvas and also finds inactive objects, which
        // tests of hidden panels depend on. Both a missing object and a missing component give
        // null.
        Engine::Transform* t = SceneObject::Find("Canvas")->transform().Find(path);
        return t ? t->GetComponent<T>() : nullptr;
    }
    // Press and release each get a frame of their own, as the event system has to see the touch go
    // down before it goes up to make a click of it. Two frames therefore pass, which counts in
    // tests that watch a hide or show at the same time.
    void Tap(float x, float y) {
        Engine::Input::InputInjection::TouchDown(0, {x, y});
        host_.Step();
        Engine::Input::InputInjection::TouchUp(0, {x, y});
        host_.Step();
    }

    // Declared first, so it is built before the host and destroyed after it, and it captures what
    // is logged through the host's whole life.
    LogCapture log_;
    TestHost host_;
    TempFolder content_{"tollmere-ui"};
    UIMasterCanvas* canvas_ = nullptr;
};

// ---- master canvas ----

TEST_F(UIFrameworkTest, DuplicateViewIdentifiersStopTheCanvasAndEveryRequestLogsNotFound) {
    // Both views carry the identifier Menu. The canvas reports the clash at its start and then
    // answers no request, not even for a popup whose own identifier is unique.
    LoadCanvas(Panel("Menu2", "UIView", R"("_identifier": "Ids/Menu")"));
    EXPECT_TRUE(log_.Contains(Engine::LogType::Error, "Found 2 UIPanel duplicates with id Menu (UIPanelIdentifier)."));
    EXPECT_EQ(canvas_->ShowView(Id("Ids/Menu")), nullptr);
    EXPECT_TRUE(log_.Contains("Not found view with Id Menu (UIPanelIdentifier)"));
    EXPECT_EQ(canvas_->GetPopup(Id("Ids/Splash")), nullptr);
    EXPECT_TRUE(log_.Contains("Not found popup with Id Splash (UIPopupIdentifier)"));
    // The two children are the two views: the refused popup request has not instantiated anything
    // under the canvas.
    EXPECT_EQ(canvas_->transform().childCount(), 2);
}

TEST_F(UIFrameworkTest, UnknownViewsLogAndChangeNothing) {
    LoadCanvas();
    // Drops what was logged while loading, so the counts below belong to the three requests for
    // the unknown TopBar.
    log_.Clear();
    EXPECT_EQ(canvas_->ShowView(Id("Ids/TopBar")), nullptr);
    EXPECT_EQ(canvas_->HideView<UIView>(Id("Ids/TopBar")), nullptr);
    EXPECT_EQ(canvas_->FindView<UIView>(Id("Ids/TopBar")), nullptr);
    EXPECT_EQ(log_.Count("Not found view with Id TopBar (UIPanelIdentifier)"), 1);
    EXPECT_EQ(log_.Count("Not found view with Id TopBar (UIPanelIdentifier) and type T"), 1);
    EXPECT_TRUE(UIPanel::VisiblePanels.empty());
    EXPECT_EQ(canvas_->FindView<UIView>(Id("Ids/Menu")), PanelAt<UIView>("Menu"));
    // An identifier that is known but belongs to a panel of another type throws, whereas an
    // unknown identifier gives null. Callers of the typed form have to expect both outcomes.
    EXPECT_THROW(canvas_->ShowView<UIPopup>(Id("Ids/Menu")), std::bad_cast);
}

// ---- popups ----

TEST_F(UIFrameworkTest, GetPopupInstantiatesTheTemplateUnderTheCanvasOnceAndSpawnMakesUncachedOnes) {
    // GetPopup keeps one instance for each identifier and returns it again on the next call.
    // SpawnPopup makes a new instance on each call and leaves the cached one in place, so whoever
    // spawns a popup has to hold on to the returned pointer.
    LoadCanvas();
    UIPopup* popup = canvas_->GetPopup(Id("Ids/Splash"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->transform().parent(), &canvas_->transform());
    EXPECT_EQ(popup->sceneObject().name(), "Splash");
    EXPECT_EQ(canvas_->GetPopup(Id("Ids/Splash")), popup);
    UIPopup* spawned = canvas_->SpawnPopup(Engine::ResourceAssets::Load<Misc::UIPopupIdentifier>("Ids/Splash"));
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(spawned, popup);
    EXPECT_EQ(canvas_->GetPopup(Id("Ids/Splash")), popup);
}

TEST_F(UIFrameworkTest, ShowingTwiceRestartsTheShowAndHidingANeverRequestedPopupSpawnsIt) {
    LoadCanvas();
    // Replacing the template after the canvas has loaded still works, because a popup's template
    // is read at the first request for it. The 0.3 second move gives the show a length that can be
    // observed.
    content_.Write("VorlGames/VorlUI/Popups/Splash.json",
                   PopupTemplate("Splash", "Ids/Splash", "", Element("Window", Move(0.3f))));
    int shows = 0;
    UIPopup* popup = canvas_->ShowPopup(Id("Ids/Splash"));
    ASSERT_NE(popup, nullptr);
    // Added after the first show has already raised its start event, so the count of 1 further
    // down comes from the second show alone.
    popup->OnShowStart.Add([&shows] { ++shows; });
    // Longer than the 0.3 second move, so the first show has ended. The second request then starts
    // a whole new show: the state goes from Visible back to Showing and the start event is raised
    // again.
    host_.StepSeconds(0.5f);
    EXPECT_EQ(popup->Visibility, VisibilityState::Visible);
    EXPECT_EQ(canvas_->ShowPopup(Id("Ids/Splash")), popup);
    EXPECT_EQ(popup->Visibility, VisibilityState::Showing);
    EXPECT_EQ(shows, 1);

    // Hiding creates the popup when there is none yet, and the new instance goes through a normal
    // hide. Shop is destroyed one second after that, so it can still be examined two frames later.
    UIPopup* shop = canvas_->HidePopup(Id("Ids/Shop"));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->Visibility, VisibilityState::Hiding);
    host_.Step(2);
    EXPECT_EQ(shop->Visibility, VisibilityState::NotVisible);
    EXPECT_FALSE(shop->sceneObject().activeSelf());
}

TEST_F(UIFrameworkTest, APopupThatCannotBeMadeIsNotCachedAndTheNextRequestTriesAgain) {
    LoadCanvas();
    // This template loads but carries no UIPopup. The request gives null, and after a frame no
    // object called Plain is left under the canvas.
    content_.Write("Ids/Plain.popupid", PopupId("Plain"));
    content_.Write("VorlGames/VorlUI/Popups/Plain.json",
                   R"({"objects": [{"name": "Plain", "components": [{"type": "Image"}]}]})");
    EXPECT_EQ(canvas_->ShowPopup(Id("Ids/Plain")), nullptr);  // no popup on it
    host_.Step();
    EXPECT_EQ(canvas_->transform().Find("Plain"), nullptr);

    content_.Write("Ids/Late.popupid", PopupId("Late"));
    auto id = Id("Ids/Late");
    // The identifier exists but its template file does not. The synchronous and the asynchronous
    // request each log the miss, which gives the count of 2 for Late, and the asynchronous one
    // completes at once with an empty result.
    EXPECT_EQ(canvas_->GetPopup(id), nullptr);  // no template yet
    auto async = canvas_->GetPopupAsync(id);
    ASSERT_TRUE(async.IsCompleted());
    EXPECT_FALSE(async.Result());
    EXPECT_EQ(log_.Count("Not found popup with Id Plain (UIPopupIdentifier)"), 1);
    EXPECT_EQ(log_.Count("Not found popup with Id Late (UIPopupIdentifier)"), 2);

    // The same identifier object now succeeds, which shows that the earlier failures were not
    // remembered.
    content_.Write("VorlGames/VorlUI/Popups/Late.json", PopupTemplate("Late", "Ids/Late"));
    // Two asynchronous requests in a row share one instance: the first one creates and caches the
    // popup, the second one finds it. Both are complete without a frame having passed.
    auto first = canvas_->ShowPopupAsync(id, true);
    auto second = canvas_->GetPopupAsync(id);
    ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_EQ(first.Result()->Visibility, VisibilityState::Visible);
    EXPECT_EQ(canvas_->GetPopup(id), first.Result().get());
}

TEST_F(UIFrameworkTest, ADestroyPopupLeavesTheCacheAndGoesAfterItsDelayInScaledTime) {
    LoadCanvas();
    auto shopId = Engine::ResourceAssets::Load<Misc::UIPopupIdentifier>("Ids/Shop");
    // A Ref turns false when its object is destroyed. The test goes on asking about the popup
    // after that moment, which a plain pointer would not allow.
    Engine::Ref<UIPopup> first(canvas_->ShowPopup(shopId, true));
    ASSERT_TRUE(first);
    EXPECT_TRUE(shopId->prefabGetAsset.CachedAsset());
    // The popup leaves the cache as soon as it is hidden, although its object lives on, inactive,
    // for another second. That is why the next ShowPopup has to create a second instance.
    canvas_->HidePopup(shopId, true);
    EXPECT_FALSE(first->sceneObject().activeSelf());
    // Shown again during the delay: a fresh instance; the old one still goes.
    Engine::Ref<UIPopup> second(canvas_->ShowPopup(shopId, true));
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());

    // The two real seconds that follow are longer than the one second delay, yet the popup
    // survives them, because the delay is counted in scaled time.
    Engine::Time::SetTimeScale(0.0f);
    host_.StepSeconds(2.0f);
    EXPECT_TRUE(first);  // scaled time stands still
    Engine::Time::SetTimeScale(1.0f);
    // With time running again the delay is at 0.9 of 1 second, so the popup is still there. The
    // next 0.2 seconds bring it to 1.1 and the popup goes, while the second instance, which is
    // showing, stays.
    host_.StepSeconds(0.9f);
    EXPECT_TRUE(first);
    host_.StepSeconds(0.2f);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_FALSE(shopId->prefabGetAsset.CachedAsset());  // released: the identifier asks for it

    // A Stay popup stays cached and inactive; a Destroy one without release keeps its template.
    content_.Write("Ids/Kept.popupid", PopupId("Kept"));
    content_.Write("VorlGames/VorlUI/Popups/Kept.json",
                   PopupTemplate("Kept", "Ids/Kept", R"("_hideBehaviour": "Destroy")"));
    auto keptId = Engine::ResourceAssets::Load<Misc::UIPopupIdentifier>("Ids/Kept");
    canvas_->ShowPopup(keptId, true);
    canvas_->HidePopup(keptId, true);
    UIPopup* splash = canvas_->ShowPopup(Id("Ids/Splash"), true);
    canvas_->HidePopup(Id("Ids/Splash"), true);
    // Enough time for the hidden Kept popup to be destroyed. Its identifier does not ask for a
    // release, so the template stays loaded; Splash comes back from the cache as the same, still
    // inactive object.
    host_.StepSeconds(1.5f);
    EXPECT_TRUE(keptId->prefabGetAsset.CachedAsset());
    EXPECT_EQ(canvas_->GetPopup(Id("Ids/Splash")), splash);
    EXPECT_FALSE(splash->sceneObject().activeSelf());
}

TEST_F(UIFrameworkTest, APopupMovedOnTopTakesTheTapItSharesWithTheViewBelow) {
    // Replaces the fixture's Shop with one that does not move to the top, and leaves out its
    // destroy settings.
    content_.Write("VorlGames/VorlUI/Popups/Shop.json",
                   PopupTemplate("Shop", "Ids/Shop", R"("_moveToTopOnShow": false)"));
    LoadCanvas();
    UIPopup* splash = canvas_->ShowPopup(Id("Ids/Splash"), true);
    UIPopup* shop = canvas_->ShowPopup(Id("Ids/Shop"), true);
    // The children were Menu, Splash, Shop and are now Splash, Shop, Menu. Showing Shop again
    // leaves it at index 1. Showing Splash again moves it to the end, giving Shop, Menu, Splash,
    // so Splash is at index 2 and gets the tap.
    PanelAt("Menu")->transform().SetAsLastSibling();
    // Without the flag the popup keeps its place under the view.
    canvas_->ShowPopup(Id("Ids/Shop"), true);
    EXPECT_EQ(shop->transform().GetSiblingIndex(), 1);
    canvas_->ShowPopup(Id("Ids/Splash"), true);
    EXPECT_EQ(splash->transform().GetSiblingIndex(), 2);
    Tap(960, 540);
    EXPECT_EQ(splash->GetComponent<TapProbe>()->clicks, 1);
    EXPECT_EQ(PanelAt("Menu")->GetComponent<TapProbe>()->clicks, 0);
}

// ---- views at scene start ----

TEST_F(UIFrameworkTest, ViewsActOnTheirStartBehaviourAndOnlyPopupsResetAtCreation) {
    // Uses Load instead of LoadCanvas, since that helper would run the first frame. The test has
    // to look at Hud after the objects are awake but before they start.
    Load(MasterCanvas(
        "Canvas", Panel("Menu", "UIView", R"("_identifier": "Ids/Menu", "_startBehaviour": "PlayShow")",
                        Element("Window", Move(0.3f))) +
                      ", " +
                      Panel("TopBar", "UIView", R"("_identifier": "Ids/TopBar", "_startBehaviour": "InstantHide")") +
                      ", " +
                      Panel("Hud", "UIView", R"("_identifier": "Ids/Hud", "_customStartPosition": [5, 5, 0])", "",
                            R"(, "transform": {"type": "RectTransform", "anchoredPosition": [50, 50]})")));
    // A view leaves its position alone when it awakes and takes its custom start position at its
    // start, so Hud goes from (50, 50) to (5, 5) in the first frame.
    auto* hud = PanelAt("Hud");
    EXPECT_EQ(hud->rectTransform()->anchoredPosition(), Engine::Vector2(50, 50));  // awake, not reset
    host_.Step();
    canvas_ = SceneObject::Find("Canvas")->GetComponent<UIMasterCanvas>();
    auto* menu = PanelAt("Menu");
    EXPECT_EQ(menu->Visibility, VisibilityState::Showing);
    // The move has begun in the very frame in which the view started: the window is still left of
    // its resting place.
    EXPECT_LT(PanelAt<UIAnimator>("Menu/Window")->rectTransform()->anchoredPosition().x, 0.0f);
    host_.StepSeconds(0.4f);
    EXPECT_EQ(menu->Visibility, VisibilityState::Visible);
    auto* topBar = PanelAt("TopBar");
    EXPECT_EQ(topBar->Visibility, VisibilityState::NotVisible);
    EXPECT_FALSE(topBar->sceneObject().activeSelf());
    // Hud was neither shown nor hidden, so its state has the enum's zero value, Visible, while
    // IsVisible() is false because the panel is not among the shown ones. Code that wants to know
    // whether a panel was shown has to ask IsVisible().
    EXPECT_EQ(hud->Visibility, VisibilityState::Visible);
    EXPECT_FALSE(hud->IsVisible());
    EXPECT_EQ(hud->rectTransform()->anchoredPosition(), Engine::Vector2(5, 5));  // reset at start
    EXPECT_EQ(canvas_->GetPopup(Id("Ids/Splash"))->rectTransform()->anchoredPosition(), Engine::Vector2(0, 0));
}

TEST_F(UIFrameworkTest, TheCanvasStartsBeforePanelsAndOrdinaryComponents) {
    // The caller stands before the canvas in the scene, so order in the list would start it first.
    // The execution order decides instead: canvas at -200, view at -100, caller at 0. The view's
    // instant hide is therefore over when the caller shows it.
    Load(R"({"name": "Caller", "components": [{"type": "StartCaller", "fields": {"canvas": "/Canvas"}}]}, )" +
         MasterCanvas("Canvas",
                      Panel("Menu", "UIView", R"("_identifier": "Ids/Menu", "_startBehaviour": "InstantHide")")));
    host_.Step();
    auto* caller = SceneObject::Find("Caller")->GetComponent<StartCaller>();
    ASSERT_NE(caller->shown, nullptr);
    // The view's own start (hide) ran before the caller's show.
    EXPECT_EQ(caller->shown->Visibility, VisibilityState::Visible);
    EXPECT_TRUE(caller->shown->IsVisible());
}

TEST_F(UIFrameworkTest, APopupResetsAtCreation) {
    content_.Write("VorlGames/VorlUI/Popups/Splash.json",
                   R"({"objects": [)" +
                       Panel("Splash", "UIPopup", R"("_identifier": "Ids/Splash", "_customStartPosition": [7, 8, 0])",
                             "", R"(, "transform": {"type": "RectTransform", "anchoredPosition": [50, 50]})") +
                       "]}");
    LoadCanvas();
    // No frame runs between the request and the check, so the popup has taken its custom start
    // position while being created. A view does this only at its start.
    EXPECT_EQ(canvas_->GetPopup(Id("Ids/Splash"))->rectTransform()->anchoredPosition(), Engine::Vector2(7, 8));
}

// ---- the panel lifecycle ----

TEST_F(UIFrameworkTest, InstantAndAnimatedShowsAndTheirOrderOfEvents) {
    LoadCanvas(Panel("Hud", "TracingView", R"("_identifier": "Ids/Hud")"));
    auto* hud = PanelAt("Hud");
    // The panel is moved away from its custom start position on purpose: finding it at (3, 4)
    // after the show proves that Show resets the position.
    hud->_customStartPosition = {3, 4, 0};
    hud->rectTransform()->SetAnchoredPosition({40, 40});
    hud->OnShowStart.Add([] { trace.push_back("OnShowStart"); });
    hud->OnShowEnd.Add([] { trace.push_back("OnShowEnd"); });
    hud->OnHideStart.Add([] { trace.push_back("OnHideStart"); });
    // Notes the state of the canvas at the moment the event is raised. A listener still sees it
    // enabled, and it is switched off after the event, so code in such a listener must not expect
    // the panel to be gone already.
    hud->OnHideEnd.Add(
        [hud] { trace.push_back(std::string("OnHideEnd canvas ") + (hud->canvas()->enabled() ? "on" : "off")); });

    // An instant show is complete when the call returns: all four entries are in the trace without
    // a frame. For the start as well as for the end, the protected hook comes before the public
    // event.
    hud->Show(true);
    EXPECT_EQ(hud->Visibility, VisibilityState::Visible);
    EXPECT_TRUE(UIPanel::IsVisible(hud));
    EXPECT_EQ(hud->rectTransform()->anchoredPosition(), Engine::Vector2(3, 4));
    EXPECT_EQ(trace,
              (std::vector<std::string>{"OnShowEnumeratorStart", "OnShowStart", "OnShowEnumeratorEnd", "OnShowEnd"}));

    trace.clear();
    // As soon as Hide is called the raycaster is off and the panel no longer counts as visible,
    // but its canvas stays on so that a hide animation can be seen. Input is cut first, drawing
    // last.
    hud->Hide();
    EXPECT_EQ(hud->Visibility, VisibilityState::Hiding);
    EXPECT_TRUE(hud->canvas()->enabled());
    EXPECT_FALSE(hud->graphicRaycaster()->enabled());
    EXPECT_FALSE(UIPanel::IsVisible(hud));
    Tap(960, 540);  // the hide's one frame passes meanwhile
    EXPECT_EQ(hud->GetComponent<TapProbe>()->clicks, 0);
    EXPECT_EQ(PanelAt("Menu")->GetComponent<TapProbe>()->clicks, 1);  // the view below takes it
    EXPECT_EQ(trace, (std::vector<std::string>{"OnHideEnumeratorStart", "OnHideStart", "OnHideEnumeratorEnd",
                                               "OnHideEnd canvas on"}));
    EXPECT_FALSE(hud->canvas()->enabled());
    EXPECT_FALSE(hud->graphicRaycaster()->enabled());
    EXPECT_FALSE(hud->sceneObject().activeSelf());

    trace.clear();
    hud->Show(false);
    EXPECT_EQ(hud->Visibility, VisibilityState::Showing);
    host_.Step();
    EXPECT_EQ(hud->Visibility, VisibilityState::Visible);  // nothing animated: the next frame
}

// A hide in the same frame as the show has to cancel both the show's wait and the tweens of its
// elements. Otherwise the show would end later and mark a hidden panel as Visible.
TEST_F(UIFrameworkTest, HideRightAfterShowStopsTheShowAndItsTweens) {
    LoadCanvas(Panel("Hud", "UIView", R"("_identifier": "Ids/Hud")", Element("Window", Move(0.3f))));
    auto* hud = PanelAt("Hud");
    bool showEnded = false;
    hud->OnShowEnd.Add([&showEnded] { showEnded = true; });
    hud->Show();
    hud->Hide();
    EXPECT_EQ(hud->Visibility, VisibilityState::Hiding);
    auto* window = PanelAt<UIAnimator>("Hud/Window");
    // The show had put the window one parent width to the left. The hide returns it to its start
    // position at once, so x is 0 without a frame.
    EXPECT_EQ(window->rectTransform()->anchoredPosition().x, 0.0f);
    // One frame of a move still running would throw the window back to a clearly negative x, so an
    // unchanged 0 shows that the tween is dead.
    host_.Step();
    EXPECT_EQ(window->rectTransform()->anchoredPosition().x, 0.0f);  // the show's move no longer runs
    host_.StepSeconds(0.5f);
    EXPECT_FALSE(showEnded);
    EXPECT_EQ(hud->Visibility, VisibilityState::NotVisible);
    EXPECT_FALSE(hud->sceneObject().activeSelf());
}

TEST_F(UIFrameworkTest, HidingANeverShownPanelAndIdentifiersSharedAcrossCanvases) {
    LoadCanvas(Panel("Hud", "UIView", R"("_identifier": "Ids/Hud")", "", R"(, "active": false)"));
    // The second canvas has a view with the same identifier. Lookup through a canvas concerns its
    // own views, whereas the lists of visible panels are static and shared by all canvases.
    Load(MasterCanvas("Other", Panel("Hud", "UIView", R"("_identifier": "Ids/Hud")")));
    host_.Step();
    auto* hud = PanelAt("Hud");
    auto* other = SceneObject::Find("Other/Hud")->GetComponent<UIView>();
    EXPECT_EQ(hud->Visibility, VisibilityState::Visible);
    EXPECT_FALSE(hud->IsVisible());
    int hideEvents = 0;
    hud->OnHideStart.Add([&hideEvents] { ++hideEvents; });
    hud->OnHideEnd.Add([&hideEvents] { ++hideEvents; });
    // Both hide events are raised even though the panel was never shown, and the list of visible
    // panels stays empty. Listeners therefore cannot take a hide event as proof of an earlier
    // show.
    hud->Hide(true);
    EXPECT_EQ(hideEvents, 2);
    EXPECT_TRUE(UIPanel::VisiblePanels.empty());
    EXPECT_FALSE(hud->sceneObject().activeSelf());

    hud->Show(true);
    other->Show(true);
    // Visibility by identifier holds as long as one panel with that identifier is shown. `hud` is
    // hidden here, yet its own IsVisible() is true because it asks by identifier and the other
    // canvas still shows its Hud. Hiding that one too makes the answer false.
    hud->Hide(true);
    EXPECT_TRUE(UIPanel::IsVisible(Id("Ids/Hud")));
    EXPECT_TRUE(hud->IsVisible());
    other->Hide(true);
    EXPECT_FALSE(UIPanel::IsVisible(Id("Ids/Hud")));
}

TEST_F(UIFrameworkTest, AShowWaitsInRealTimeForItsLongestElement) {
    // A ends at 0.3 seconds and B at 0.15 + 0.3 = 0.45, so the show lasts 0.45. The two
    // five-second elements do not count: one is marked as ignored by the panel, the other is
    // inactive. The state is still Showing at 0.43 seconds and Visible at 0.48.
    LoadCanvas(
        Panel("Hud", "UIView", R"("_identifier": "Ids/Hud")",
              Element("A", Move(0.3f)) + ", " + Element("B", Move(0.3f, 0.15f)) + ", " +
                  Element("Ignored", R"({"ignoredByPanel": true, "moveAnimation": {"Enabled": true, "duration": 5}})") +
                  ", " + Element("Off", Move(5.0f), "{}", R"(, "active": false)")));
    auto* hud = PanelAt("Hud");
    // With scaled time stopped the show still runs to its end, so both the tweens and the panel's
    // wait use real time.
    Engine::Time::SetTimeScale(0.0f);
    hud->Show();
    EXPECT_EQ(PanelAt<UIAnimator>("Hud/Ignored")->rectTransform()->anchoredPosition().x, 0.0f);  // not played
    host_.StepSeconds(0.43f);
    EXPECT_EQ(hud->Visibility, VisibilityState::Showing);
    host_.StepSeconds(0.05f);
    EXPECT_EQ(hud->Visibility, VisibilityState::Visible);
    Engine::Time::SetTimeScale(1.0f);

    // Activating the element now does not make it part of the panel's shows. In the animated show
    // below A starts off to the left while Off stays at 0, because the set of elements dates from
    // the first show, when Off was inactive.
    PanelAt<UIAnimator>("Hud/Off")->sceneObject().SetActive(true);
    hud->Show(true);  // every played element jumps to its end
    EXPECT_EQ(PanelAt<UIAnimator>("Hud/A")->rectTransform()->anchoredPosition().x, 0.0f);
    EXPECT_EQ(PanelAt<UIAnimator>("Hud/Off")->rectTransform()->anchoredPosition().x, 0.0f);
    hud->Show();
    EXPECT_LT(PanelAt<UIAnimator>("Hud/A")->rectTransform()->anchoredPosition().x, 0.0f);
    EXPECT_EQ(PanelAt<UIAnimator>("Hud/Off")->rectTransform()->anchoredPosition().x,
              0.0f);  // inactive at the first show
}

// ---- animations ----

class UIAnimationTest : public UIFrameworkTest {
protected:
    UIAnimator& MakeElement(const Vector3& at = {}) {
        LoadCanvas(Panel("Hud", "UIView", R"("_identifier": "Ids/Hud")", Element("Window", "{}")));
        auto* element = PanelAt<UIAnimator>("Hud/Window");
        // Moving the element does not change the start values its animations refer to. They are
        // captured again by UpdateStartValues, so a position set without that call would be lost
        // at the next reset.
        element->rectTransform()->SetAnchoredPosition3D(at);
        element->UpdateStartValues();
        return *element;
    }
};

// A transition without an enabled animation has zero duration and does not call its onStart or
// onComplete, whether played or applied instantly. Logic hung on these calls needs at least one
// animation to be enabled.
TEST_F(UIAnimationTest, ATransitionWithNothingEnabledDoesNothing) {
    Load(R"({"name": "Probe", "components": [{"type": "CallProbe"}]}, )" +
         MasterCanvas(
             "Canvas",
             Panel("Hud", "UIView", R"("_identifier": "Ids/Hud")",
                   Element("Window",
                           R"({"onStart": [{"target": "/Probe", "component": "CallProbe", "operation": "Started"}],
                                        "onComplete": [{"target": "/Probe", "component": "CallProbe", "operation": "Completed"}]})"))));
    host_.Step();
    auto* probe = SceneObject::Find("Probe")->GetComponent<CallProbe>();
    auto& element = *PanelAt<UIAnimator>("Hud/Window");
    auto sequence = element.Show();
    EXPECT_EQ(sequence.Duration(), 0.0f);
    element.ShowInstant();
    host_.Step(3);
    // Neither count ever goes down, so a sum of 0 means that both are 0.
    EXPECT_EQ(probe->started + probe->completed, 0);

    // Enabling one animation is enough to bring the calls to life: one start and one completion
    // for the played transition.
    element.showTransition->fadeAnimation->Enabled = true;
    element.Show();
    host_.StepSeconds(0.4f);
    EXPECT_EQ(probe->started, 1);
    EXPECT_EQ(probe->completed, 1);
    // The completion call is made inside ShowInstant itself; the count is 2 without another frame.
    element.ShowInstant();
    EXPECT_EQ(probe->completed, 2);
}

TEST_F(UIAnimationTest, MovesStartAndEndOneParentSizeOffASide) {
    auto& element = MakeElement({10, 20, 0});
    auto show = std::make_unique<Animations::UIMoveShowAnimation>();
    show->from = Enums::MoveDirection::Left;
    // The parent is 1920 wide, so from the left the move starts at x = 10 - 1920 = -1910 with y
    // unchanged, and it ends at the captured start position (10, 20).
    EXPECT_EQ(show->GetStartValue(element), Vector3(10 - 1920, 20, 0));
    EXPECT_EQ(show->GetEndValue(element), Vector3(10, 20, 0));
    // CurrentPosition is read when the value is computed and not when the start values were
    // captured, so moving the element to (1, 2) changes the result.
    show->from = Enums::MoveDirection::CurrentPosition;
    element.rectTransform()->SetAnchoredPosition3D({1, 2, 0});
    EXPECT_EQ(show->GetStartValue(element), Vector3(1, 2, 0));

    auto hide = std::make_unique<Animations::UIMoveHideAnimation>();
    hide->Enabled = true;
    hide->from = Enums::ReferenceValue::CurrentValue;
    hide->to = Enums::MoveDirection::Bottom;
    hide->duration = 0.2f;
    // The transition takes ownership of the animation and drops the move it had. Values still to
    // be set have to be set before this line, as `hide` is empty afterwards.
    element.hideTransition->moveAnimation = std::move(hide);
    // The element stands at (1, 2) when this is called. The reset brings it to its captured start
    // (10, 20), and from there it goes one parent height down, to y = 20 - 1080 = -1060.
    element.Hide();  // the animator resets first, so the current value is the start
    EXPECT_EQ(element.rectTransform()->anchoredPosition3D(), Vector3(10, 20, 0));
    host_.StepSeconds(0.3f);
    EXPECT_EQ(element.rectTransform()->anchoredPosition3D(), Vector3(10, 20 - 1080, 0));
}

TEST_F(UIAnimationTest, FadesAreClampedAndADefaultRotationTurnsToTheStart) {
    auto& element = MakeElement();
    Animations::UIFadeAnimation fade;
    // The captured alpha is 1, so an offset of 0.4 would give 1.4 and is held at 1. The offset of
    // -1.2 ends at 0, not at a negative alpha.
    fade.offsetFromValue = 0.4f;
    EXPECT_EQ(fade.GetStartValue(element), 1.0f);
    fade.offsetFromValue = -1.2f;
    EXPECT_EQ(fade.GetStartValue(element), 0.0f);

    element.transform().SetLocalEulerAngles({0, 0, 30});
    // Captures the 30 degree turn as the new start rotation, which is the default end of a
    // rotation. Its default beginning is the custom value, so setting customFromValue is enough to
    // turn from 90 to 30.
    element.UpdateStartRotation();
    Animations::UIRotateAnimation rotate;
    rotate.customFromValue = {0, 0, 90};
    EXPECT_EQ(rotate.GetStartValue(element), Vector3(0, 0, 90));
    EXPECT_NEAR(rotate.GetEndValue(element).z, 30.0f, 1e-3f);
    // Play puts the start value on the element at once, before any frame runs. The angles are
    // compared with a tolerance because they are rounded on the way through the transform.
    rotate.Play(element);
    EXPECT_NEAR(element.transform().localEulerAngles().z, 90.0f, 1e-3f);
    host_.StepSeconds(0.4f);
    EXPECT_NEAR(element.transform().localEulerAngles().z, 30.0f, 1e-3f);
}

TEST(UIUtility, OppositesAndErrors) {
    using Enums::MoveDirection;
    // The four sides swap in pairs, while the three position values have no opposite and map to
    // themselves.
    const std::pair<MoveDirection, MoveDirection> cases[] = {
        {MoveDirection::Left, MoveDirection::Right},
        {MoveDirection::Top, MoveDirection::Bottom},
        {MoveDirection::Right, MoveDirection::Left},
        {MoveDirection::Bottom, MoveDirection::Top},
        {MoveDirection::CustomPosition, MoveDirection::CustomPosition},
        {MoveDirection::StartPosition, MoveDirection::StartPosition},
        {MoveDirection::CurrentPosition, MoveDirection::CurrentPosition}};
    for (auto [in, out] : cases) EXPECT_EQ(Misc::Utility::GetOpposite(in), out);
    try {
        // A value outside the enum throws and names the offending parameter; there is no silent
        // default that would send a panel to a wrong side.
        Misc::Utility::GetOpposite(static_cast<MoveDirection>(9));
        FAIL();
    } catch (const Engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "moveDirection");
    }
    EXPECT_THROW(Transitions::UITransition(static_cast<Transitions::Transition>(2)), Engine::NotImplementedException);
    Animations::UIFadeAnimation fade;
    fade.to = static_cast<Enums::ReferenceValue>(7);
    try {
        // The element needs a scene to live in, and this test has no fixture. The host is local to
        // the try block, so it is already destroyed when the handler runs.
        TestHost host;
        auto& go = SceneObject::CreateWithTransform<Engine::UI::RectTransform>("Element");
        fade.GetEndValue(go.AddComponent<UIAnimator>());
        FAIL();
    } catch (const Engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "to");
    }
}

}  // namespace

// ---- the shipped content ----

namespace {

// Runs against the repository's data folder instead of a temporary one, and registers no probe
// types. Content that names an unregistered type would show up as an error in the log.
class ShippedUIContentTest : public ::testing::Test {
protected:
    ShippedUIContentTest() {
        Engine::Storage::Resources::SetRoot(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "data");
        Engine::UI::RegisterSceneTypes();
        RegisterSceneTypes();
    }
    // Besides the panel lists, the asset cache has to be emptied: it is static, and tests with
    // another resources root must not be given identifiers loaded from this one.
    ~ShippedUIContentTest() override {
        UIPanel::VisiblePanels.clear();
        UIPanel::VisiblePanelsIdentifiers.clear();
        UIMasterCanvas::Instances.clear();
        Engine::ResourceAssets::Clear();
    }
    LogCapture log_;
    TestHost host_;
};

TEST_F(ShippedUIContentTest, EveryNamedPanelHasItsIdentifierAndTheSplashTemplateShowsAndGoes) {
    const std::string folder = "VorlGames/VorlUI/Identifiers/Panels/";
    for (const char* view : {"PlayerMovementInputs", "PlayerVehicleInputs", "PlayerActions", "TopBar", "Menu",
                             "Tutorial", "QuickInfoView", "WaitingView"}) {
        auto id = Engine::ResourceAssets::Load<Misc::UIPanelIdentifier>(folder + view);
        ASSERT_NE(id, nullptr) << view;
        // The cast must fail: a view's identifier is a plain one. If it were a popup identifier,
        // it would also carry a template reference.
        EXPECT_EQ(std::dynamic_pointer_cast<Misc::UIPopupIdentifier>(id), nullptr) << view;
    }
    for (const char* popup : {"NightBackground",
                              "SplashScreen",
                              "ControlsTutorialPopup",
                              "PackagesStoragePopup",
                              "FuelingPopup",
                              "SettingsPopup",
                              "DialogPopup",
                              "DeliveryTruckShipment",
                              "DeliveryTruckUnloadAutomatically",
                              "Upgrade",
                              "ResetCar",
                              "BuyFuelEmergency",
                              "EndDay",
                              "PackagesProlongPriority",
                              "DeliveryContractUpgradeBuy",
                              "ContextMenu",
                              "BuyCarRepairEmergency",
                              "BuyCarRepair",
                              "BuyAutoGpsConfirm",
                              "BuyDeliveryTruckSummon",
                              "RateUsPopup"}) {
        auto id = Engine::ResourceAssets::Load<Misc::UIPopupIdentifier>(folder + popup);
        ASSERT_NE(id, nullptr) << popup;
        // Identifier and template share their name, so a popup renamed in one of the two folders
        // alone is caught here.
        EXPECT_EQ(id->PrefabGetAsset().assetPath, std::string("VorlGames/VorlUI/Popups/") + popup);
    }
    // The setting is a project path that includes Assets/Resources, whereas resource loads use the
    // part after it, as in `folder` above.
    EXPECT_EQ(Misc::Settings::Instance()->PanelsIdentifiersFolderPath,
              "Assets/Resources/VorlGames/VorlUI/Identifiers/Panels");

    // Setup points an identifier at a template by the template's name.
    Misc::UIPopupIdentifier fresh;
    fresh.Setup(Engine::ResourceAssets::Load<VorlGames::Common::TemplateAsset>("VorlGames/VorlUI/Popups/SplashScreen"));
    EXPECT_EQ(fresh.PrefabGetAsset().assetPath, "VorlGames/VorlUI/Popups/SplashScreen");

    Engine::SceneLoader::LoadText(R"({"objects": [)" + MasterCanvas("Canvas", "") + "]}", "test", host_.scene());
    host_.Step();
    auto* canvas = SceneObject::Find("Canvas")->GetComponent<UIMasterCanvas>();
    auto splashId = Engine::ResourceAssets::Load<Misc::UIPanelIdentifier>(folder + "SplashScreen");
    // Held as a Ref because the popup destroys itself after its hide, and the last check asks
    // whether it has gone.
    Engine::Ref<UIPopup> splash(canvas->ShowPopup(splashId, true));
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->Identifier(), splashId);  // the template's field names the same shared identifier
    // The point lies ten units from a corner, so this also checks that the splash's content
    // reaches that far and is the first to be hit.
    EXPECT_EQ(Engine::Input::EventSystem::RaycastRegistered({10, 10}).front().object->name(), "Content");
    canvas->HidePopup(splashId);
    // Part of the way through the hide: an alpha strictly between 0 and 1 proves that a fade is
    // running, since an instant hide would already have ended at 0.
    host_.StepSeconds(0.3f);
    float fading = splash->transform().Find("Content")->GetComponent<Engine::UI::CanvasGroup>()->alpha();
    EXPECT_GT(fading, 0.0f);
    EXPECT_LT(fading, 1.0f);
    host_.StepSeconds(1.5f);
    EXPECT_FALSE(splash);
    // Covers the whole test: one error logged while loading the identifiers or the template, or
    // while showing or hiding the popup, fails it and prints the log.
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

}  // namespace

// ---- selectables ----

namespace {

using Engine::Input::InputInjection;
using Engine::Input::PointerButton;
using Engine::UI::SelectionState;

// Both ends are custom values, so the fade does not depend on the element's captured alpha. With
// `from` equal to `to` and a duration of 0 it simply sets that alpha.
std::string Fade(float from, float to, float duration) {
    return R"({"fadeAnimation": {"Enabled": true, "from": "CustomValue", "customFromValue": )" + std::to_string(from) +
           R"(, "to": "CustomValue", "customToValue": )" + std::to_string(to) + R"(, "duration": )" +
           std::to_string(duration) + "}}";
}

// A canvas with one control of `type` in its middle, an event system and an audio manager whose
// effects channel takes the press sound.
class SelectableTest : public UIFrameworkTest {
protected:
    // `fields` is the inside of an object without braces, while `animator` is a whole object and
    // adds a UISelectableAnimator only when it is not empty. The control is listed last, after the
    // sound and animator components it refers to.
    void LoadControl(const std::string& type, const std::string& fields = "", const std::string& animator = "") {
        std::string components = R"({"type": "CanvasGroup"}, {"type": "Image"}, {"type": "UIButtonPlaySound"})";
        if (!animator.empty()) components += R"(, {"type": "UISelectableAnimator", "fields": )" + animator + "}";
        components += R"(, {"type": ")" + type + R"(", "fields": {)" + fields + "}}";
        Load(R"({"name": "Events", "components": [{"type": "EventSystem"}, {"type": "InputModule"}]}, )" +
             MasterCanvas("Canvas",
                          R"({"name": "Control", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
                                        "components": [)" +
                              components + "]}"));
        {
            // The manager's categories and channels are filled in while this scope is open. The
            // channel's audio source is fetched after the scope has closed.
            Engine::ObjectBuildScope scope;
            auto& audio = host_.CreateObject("Audio");
            auto* manager = &audio.AddComponent<VorlGames::VorlAudio::Runtime::Scripts::AudioManager>();
            manager->defaultMusicCategory = &music_;
            manager->defaultOneShotSfxCategory = &sfx_;
            manager->channels.resize(2);
            manager->channels[0].category = &music_;
            manager->channels[1].category = &sfx_;
        }
        sfxSource_ = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance()->channels[1].source;
        host_.Step();
        control_ = SceneObject::Find("Canvas")->transform().Find("Control")->GetComponent<UISelectable>();
        pressSound_ = std::make_shared<VorlGames::VorlAudio::Runtime::Scripts::Sound>();
        pressSound_->audioClipGetAsset.directAsset =
            std::make_shared<VorlGames::VorlAudio::Runtime::Scripts::AudioClip>("ButtonPress", 10.0f);
        // The sound is attached after the control has started, so the control has to look it up
        // when it is pressed and cannot rely on what was there at its start.
        control_->GetComponent<UIButtonPlaySound>()->onPressSound = pressSound_;
    }
    // The pointer stays on the control after the release, as both events are at the same point in
    // the middle of it. The state after a click can therefore be Highlighted and not Normal.
    void Click(PointerButton button = PointerButton::Primary) {
        InputInjection::MouseButton(button, true, {960, 540});
        host_.Step();
        InputInjection::MouseButton(button, false, {960, 540});
        host_.Step();
    }
    // The key is released without a frame after it, so the caller sees the state right after the
    // press. The release takes effect in the next frame.
    void Submit() {
        InputInjection::Key("enter", true);
        host_.Step();
        InputInjection::Key("enter", false);
    }
    // Counts the one-shot sounds handed to the effects channel; a source that is gone counts as
    // none. Calling it inside a listener shows whether the press sound came before or after that
    // listener.
    std::size_t Presses() const { return sfxSource_ ? sfxSource_->oneShots().size() : 0; }
    Engine::Input::EventSystem* Events() {
        return SceneObject::Find("Events")->GetComponent<Engine::Input::EventSystem>();
    }

    VorlGames::VorlAudio::Runtime::Scripts::AudioCategory music_{"Music"}, sfx_{"Sfx"};
    Engine::Ref<Engine::Audio::AudioSource> sfxSource_;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> pressSound_;
    UISelectable* control_ = nullptr;
    std::vector<std::string> order_;
};

}  // namespace

TEST_F(SelectableTest, OnlyAPrimaryClickOnAnInteractableButtonRaisesOnClickAndThenPlaysThePressSound) {
    LoadControl("UIButton");
    auto* button = static_cast<UIButton*>(control_);
    EXPECT_EQ(button->buttonPlaySound.get(), button->GetComponent<UIButtonPlaySound>());
    // Stores the number of sounds played so far together with the click. "click:0" therefore means
    // that the listener ran before the sound, and the count of 1 afterwards that the sound
    // followed.
    button->onClick().AddListener([&] { order_.push_back("click:" + std::to_string(Presses())); });

    Click(PointerButton::Secondary);
    Click(PointerButton::Middle);
    EXPECT_TRUE(order_.empty());
    EXPECT_EQ(Presses(), 0u);

    // A button that is not interactable ignores both ways of pressing it, by pointer and by submit
    // key, and makes no sound either. Its state reads Disabled even though Select was called.
    button->SetInteractable(false);
    Click();
    button->Select();
    Submit();
    EXPECT_TRUE(order_.empty());
    EXPECT_EQ(Presses(), 0u);
    EXPECT_EQ(button->currentUISelectionState, UISelectionState::Disabled);

    button->SetInteractable(true);
    Click();
    ASSERT_EQ(order_, std::vector<std::string>{"click:0"});
    ASSERT_EQ(Presses(), 1u);
    EXPECT_EQ(sfxSource_->oneShots()[0].clip, pressSound_->GetAudioClip());
    // Pressed went to Selected and gave the selection up: the mouse still rests on it.
    EXPECT_EQ(Events()->currentSelection(), nullptr);
    EXPECT_EQ(button->currentUISelectionState, UISelectionState::Highlighted);
}

TEST_F(SelectableTest, ASubmitPressesThenShowsPressedUntilTheFadeHasRunInRealTime) {
    // Keeps the button selected after a press, so the state it returns to is Selected. With the
    // default it would give the selection up.
    LoadControl("UIButton", R"("deselectAfterPress": false)");
    auto* button = static_cast<UIButton*>(control_);
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    button->Select();
    EXPECT_EQ(button->currentUISelectionState, UISelectionState::Selected);
    // Scaled time stands still for the whole wait, so the change back from Pressed can come only
    // from real time. It is still Pressed after 0.05 seconds and Selected after a further 0.1.
    Engine::Time::SetTimeScale(0);
    Submit();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Presses(), 1u);
    EXPECT_EQ(button->currentUISelectionState, UISelectionState::Pressed);
    host_.StepSeconds(0.05f);
    EXPECT_EQ(button->currentUISelectionState, UISelectionState::Pressed);
    host_.StepSeconds(0.1f);
    EXPECT_EQ(button->currentUISelectionState, UISelectionState::Selected);
    Engine::Time::SetTimeScale(1);
}

TEST_F(SelectableTest, TogglesRaiseTheirOnOffEventsAlwaysAndValueChangedOnlyWhenAsked) {
    LoadControl("UIToggle", R"("m_IsOn": true)");
    auto* toggle = static_cast<UIToggle*>(control_);
    toggle->onToggleOn.AddListener([&] { order_.push_back("on"); });
    toggle->onToggleOff.AddListener([&] { order_.push_back("off"); });
    toggle->onInstantToggleOn.AddListener([&] { order_.push_back("instant on"); });
    toggle->onValueChanged.Add([&](bool v) {
        // Carries the new value and the number of sounds so far, so one string checks the argument
        // as well as the order of event and sound.
        order_.push_back(std::string("changed:") + (v ? "true" : "false") + ":" + std::to_string(Presses()));
    });

    // The toggle is already on, yet its on event is raised again; what this call leaves out is
    // onValueChanged. Listeners of the on and off events have to put up with repeated calls.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(order_, std::vector<std::string>{"on"});
    order_.clear();
    // With the second argument true the change is announced. The on or off event comes first, then
    // onValueChanged, and no press sound is played because nobody pressed.
    toggle->Set(false, true);
    EXPECT_EQ(order_, (std::vector<std::string>{"off", "changed:false:0"}));
    EXPECT_FALSE(toggle->IsOn());
    order_.clear();
    Click(PointerButton::Secondary);
    EXPECT_TRUE(order_.empty());
    // A primary click flips the toggle back on and announces it before the sound: the entry says 0
    // sounds, the count afterwards says 1.
    Click();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(order_, (std::vector<std::string>{"on", "changed:true:0"}));
    EXPECT_EQ(Presses(), 1u);
}

TEST_F(SelectableTest, StatesRaiseTheirEventThenPlayTheirTransitionAndEmptyTransitionsStopNothing) {
    LoadControl(
        "UIButton", "",
        R"({"highlightedTransition": )" + Fade(0, 1, 1) + R"(, "pressedTransition": )" + Fade(0.2f, 0.2f, 0) + "}");
    auto* animator = control_->GetComponent<UISelectableAnimator>();
    ASSERT_EQ(control_->selectableAnimator.get(), animator);
    auto* group = control_->GetComponent<Engine::UI::CanvasGroup>();
    // Reads the alpha while the event is being raised. The fade begins at 0, so a recorded 1 means
    // that the event came before the transition touched the group.
    control_->stateHighlightedEvent.AddListener([&] { order_.push_back("event:" + std::to_string(group->alpha())); });
    animator->highlightedTransition.onStart.AddListener([&] { order_.push_back("transition"); });

    control_->SetState(UISelectionState::Highlighted, false);
    host_.Step();
    EXPECT_EQ(order_, (std::vector<std::string>{"event:" + std::to_string(1.0f), "transition"}));
    // Half of the one second fade. The bounds of 0.3 and 0.8 are wide enough for an easing curve
    // but exclude a fade that has not begun or has already ended.
    host_.StepSeconds(0.5f);
    const float halfway = group->alpha();
    EXPECT_GT(halfway, 0.3f);
    EXPECT_LT(halfway, 0.8f);
    // Normal has nothing enabled: the fade runs on.
    control_->SetState(UISelectionState::Normal, false);
    EXPECT_EQ(control_->currentUISelectionState, UISelectionState::Normal);
    host_.StepSeconds(0.7f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);

    // Pressed has an animation: it stops the running fade.
    control_->SetState(UISelectionState::Highlighted, false);
    host_.StepSeconds(0.3f);
    // Interrupts the fade after 0.3 seconds. The alpha is 0.2 at once and still 0.2 a second
    // later, whereas a highlight fade left running would have raised it to 1.
    control_->SetState(UISelectionState::Pressed, true);
    EXPECT_FLOAT_EQ(group->alpha(), 0.2f);
    host_.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.2f);

    int normals = 0, presses = 0;
    control_->OnStateNormal().Add([&] { ++normals; });
    auto token = control_->OnStatePressed().Add([&] { ++presses; });
    // Raises the event of the current state, Pressed, a second time without a change of state. The
    // listener is then removed by its token before the state is cleared back to Normal.
    control_->RefreshState();
    EXPECT_EQ(presses, 1);
    control_->OnStatePressed().Remove(token);
    control_->InstantClearState();
    EXPECT_EQ(control_->currentUISelectionState, UISelectionState::Normal);
    EXPECT_EQ(normals, 1);
}

TEST_F(SelectableTest, AnAnimatorsTweensStopWhenItIsDestroyed) {
    LoadControl("UIButton", "", R"({"highlightedTransition": )" + Fade(0, 1, 1) + "}");
    auto* group = control_->GetComponent<Engine::UI::CanvasGroup>();
    control_->SetState(UISelectionState::Highlighted, false);
    host_.StepSeconds(0.3f);
    // Destruction takes effect with the next frame, so the alpha is read after that step. It must
    // not move from there, and a value under 0.6 shows that the fade was cut short and had not
    // simply finished.
    Engine::Object::Destroy(control_->GetComponent<UISelectableAnimator>());
    host_.Step();
    const float stopped = group->alpha();
    host_.StepSeconds(1.0f);
    EXPECT_EQ(group->alpha(), stopped);
    EXPECT_LT(stopped, 0.6f);
    // A state change with the animator gone only raises its event.
    control_->SetState(UISelectionState::Pressed, false);
    EXPECT_EQ(control_->currentUISelectionState, UISelectionState::Pressed);
}

TEST(UISelectionStates, MapByValueAndAboveDisabledIsOutOfRange) {
    const std::pair<SelectionState, UISelectionState> cases[] = {
        {SelectionState::Normal, UISelectionState::Normal},
        {SelectionState::Highlighted, UISelectionState::Highlighted},
        {SelectionState::Pressed, UISelectionState::Pressed},
        {SelectionState::Selected, UISelectionState::Selected},
        {SelectionState::Disabled, UISelectionState::Disabled}};
    for (auto [engine, ui] : cases) EXPECT_EQ(UISelectable::GetUISelectionState(engine), ui);
    // Disabled is 4, the highest value, so 5 is the first one out of range. It throws and is not
    // passed on as an undefined state.
    EXPECT_THROW(UISelectable::GetUISelectionState(static_cast<SelectionState>(5)),
                 Engine::ArgumentOutOfRangeException);
}

// ---- back key ----

namespace {

// Scene with three views that take part in back handling, on top of the default content. TopBar
// alone has an animated element, so it is the one that can be caught in the middle of a show.
class BackInputTest : public UIFrameworkTest {
protected:
    void SetUp() override {
        const std::string back = R"("_useBackInputFeature": true)";
        Load(R"({"name": "Back", "components": [{"type": "UIBackInput", "fields": {"cooldown": 0.1}}]}, )" +
             MasterCanvas("Canvas", Panel("Menu", "UIView", R"("_identifier": "Ids/Menu", )" + back) + ", " +
                                        Panel("TopBar", "UIView", R"("_identifier": "Ids/TopBar", )" + back,
                                              Element("Bar", Move(0.3f))) +
                                        ", " + Panel("Hud", "UIView", R"("_identifier": "Ids/Hud", )" + back)));
        // Lets far more than the 0.1 second cooldown go by, so the first press of a test is not
        // dropped.
        host_.StepSeconds(1.0f);
        canvas_ = SceneObject::Find("Canvas")->GetComponent<UIMasterCanvas>();
        backInput_ = Misc::UIBackInput::Instance();
        ASSERT_NE(backInput_, nullptr);
    }
    // The frame after the show is part of the helper, and tests read the depth of the stack after
    // it. The order of these calls is the order of the stack, with the last panel shown on top.
    UIPanel* Show(const std::string& view, bool instant = true) {
        UIPanel* panel = PanelAt(view);
        panel->Show(instant);
        host_.Step();
        return panel;
    }
    // Escape down for one frame.
    void Back() {
        Engine::Input::InputInjection::Key("escape", true);
        host_.Step();
        Engine::Input::InputInjection::Key("escape", false);
        host_.Step();
    }
    // Counts entries, not visible panels: a panel that was hidden or destroyed below the top is
    // still included.
    std::size_t Depth() const { return backInput_->onBackInputStack.size(); }

    Misc::UIBackInput* backInput_ = nullptr;
};

}  // namespace

TEST_F(BackInputTest, PressesWithinTheCooldownAreDroppedNotQueued) {
    UIPanel* menu = Show("Menu");
    UIPanel* hud = Show("Hud");
    EXPECT_EQ(Depth(), 2u);
    Back();
    // Comes right after the first press, inside the cooldown, and is lost: half a second later
    // Menu is still visible and the depth is still 1. Closing Menu takes a new press.
    Back();
    // Compared with "not Visible" because the hide is animated and may be at Hiding or at
    // NotVisible, depending on the frame.
    EXPECT_NE(hud->Visibility, VisibilityState::Visible);
    EXPECT_EQ(menu->Visibility, VisibilityState::Visible);
    host_.StepSeconds(0.5f);
    EXPECT_EQ(menu->Visibility, VisibilityState::Visible);
    EXPECT_EQ(Depth(), 1u);
    Back();
    EXPECT_NE(menu->Visibility, VisibilityState::Visible);
    EXPECT_EQ(Depth(), 0u);
}

TEST_F(BackInputTest, APressDuringAShowIsIgnoredAndTheNextOneAfterItCloses) {
    // Shown with its 0.3 second animation, so the first press meets a panel in the state Showing.
    // It neither hides the panel nor is it kept for later; after 0.5 seconds a new press closes
    // it.
    UIPanel* bar = Show("TopBar", false);
    EXPECT_EQ(bar->Visibility, VisibilityState::Showing);
    Back();
    EXPECT_EQ(bar->Visibility, VisibilityState::Showing);
    host_.StepSeconds(0.5f);
    EXPECT_EQ(bar->Visibility, VisibilityState::Visible);
    Back();
    EXPECT_NE(bar->Visibility, VisibilityState::Visible);
    EXPECT_EQ(Depth(), 0u);
}

TEST_F(BackInputTest, APanelHiddenBelowTheTopIsMetAgainAndHiddenOnceMoreBeforeThePanelBelowIt) {
    UIPanel* menu = Show("Menu");
    UIPanel* bar = Show("TopBar");
    UIPanel* hud = Show("Hud");
    // The stack is Menu, TopBar, Hud. Hiding TopBar in the middle leaves the depth at 3, since a
    // hide takes off just the entry on top.
    bar->Hide(true);
    host_.Step();
    EXPECT_EQ(Depth(), 3u);
    Back();
    EXPECT_EQ(hud->Visibility, VisibilityState::NotVisible);
    // Waits longer than the 0.1 second cooldown, as the next press would otherwise be dropped.
    host_.StepSeconds(0.2f);
    Back();  // hides the hidden bar again, taking it off the stack
    host_.StepSeconds(0.2f);
    EXPECT_EQ(menu->Visibility, VisibilityState::Visible);
    EXPECT_EQ(Depth(), 1u);
    Back();
    EXPECT_NE(menu->Visibility, VisibilityState::Visible);
}

TEST_F(BackInputTest, ClearingOnShowDestroyedTopsAndAStoppedClock) {
    Show("Menu");
    UIPanel* bar = Show("TopBar");
    // Set after the first show, so the stack is still Menu, TopBar at that point. The hide takes
    // TopBar off, and the second show clears Menu away before TopBar is pushed, which leaves a
    // depth of 1.
    bar->_clearBackInputStackOnShow = true;
    bar->Hide(true);
    host_.Step();
    Show("TopBar");
    ASSERT_EQ(Depth(), 1u);
    EXPECT_EQ(backInput_->onBackInputStack.back().get(), bar);

    // A destroyed panel on top stops back handling until one is pushed above it.
    UIPanel* menu = Show("Menu");
    Engine::Object::Destroy(&menu->sceneObject());
    host_.Step();
    Back();
    EXPECT_EQ(bar->Visibility, VisibilityState::Visible);
    // The stack is now TopBar, the destroyed Menu, Hud. Hud can be closed as usual, but then the
    // dead entry is on top again, and the next press does not get through to TopBar. Clear empties
    // all of it.
    UIPanel* hud = Show("Hud");
    Back();
    EXPECT_NE(hud->Visibility, VisibilityState::Visible);
    host_.StepSeconds(0.2f);
    Back();
    EXPECT_EQ(bar->Visibility, VisibilityState::Visible);
    Misc::UIBackInput::Clear();
    EXPECT_EQ(Depth(), 0u);

    // With time stopped, one press passes and no other until time runs again.
    bar->_clearBackInputStackOnShow = false;
    Show("Hud");
    Show("TopBar");
    host_.StepSeconds(0.2f);
    // The cooldown is counted in scaled time. It has run out by now, so the first press passes and
    // takes the depth from 2 to 1; after that it cannot expire, not even in a whole real second,
    // until time runs again.
    Engine::Time::SetTimeScale(0);
    Back();
    EXPECT_EQ(Depth(), 1u);
    host_.StepSeconds(1.0f);
    Back();
    EXPECT_EQ(Depth(), 1u);
    Engine::Time::SetTimeScale(1);
    host_.StepSeconds(0.2f);
    Back();
    EXPECT_EQ(Depth(), 0u);
}

TEST_F(BackInputTest, BlockingTwiceThenRestoringStaysBlocked) {
    UIPanel* menu = Show("Menu");
    backInput_->SetBlockInput(true);
    // The second call remembers the value it finds, which is already true. The restore therefore
    // brings back true, and one restore does not undo two blocks; an explicit SetBlockInput(false)
    // does.
    backInput_->SetBlockInput(true);
    backInput_->RestoreBlockInput();
    EXPECT_TRUE(backInput_->blockInput);
    // IsIgnored does not report the block: it is false while `blockInput` is true. Code that needs
    // to know about the block has to read that flag.
    EXPECT_FALSE(Misc::UIBackInput::IsIgnored());
    Back();
    EXPECT_EQ(menu->Visibility, VisibilityState::Visible);
    backInput_->SetBlockInput(false);
    Back();
    EXPECT_NE(menu->Visibility, VisibilityState::Visible);
}
