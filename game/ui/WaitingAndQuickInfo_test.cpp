/*
 * Checks the waiting screen's holder list, the strip's timed hiding and the pulse by running
 * frames on a test host and reading the resulting visibility or scale. Steps count as sixtieths of
 * a second, so 30 make half a second and 120 make two. The fixture builds a canvas with one view
 * and a manager pointing at both, and empties the shared panel registries around each test.
 */
#include "game/ui/UIManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPanelIdentifier.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"

#include <gtest/gtest.h>

namespace {

using namespace Tollmere;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIMasterCanvas;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;
using VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState;
using VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier;

// Build must run before a test uses a view; until then manager is null. The pulse test needs no
// canvas and skips it.
class WaitingAndQuickInfoTest : public ::testing::Test {
protected:
    WaitingAndQuickInfoTest() { Reset(); }
    ~WaitingAndQuickInfoTest() override {
        // The time scale is global: left at 0, it would freeze scaled time for the tests that
        // follow.
        Engine::Time::SetTimeScale(1.0f);
        Reset();
    }
    // These registries are static, so panels of an earlier test would otherwise still be listed as
    // visible in the next one.
    static void Reset() {
        UIPanel::VisiblePanels.clear();
        UIPanel::VisiblePanelsIdentifiers.clear();
        UIMasterCanvas::Instances.clear();
    }

    template <class View>
    View& Build() {
        Engine::ObjectBuildScope scope;
        auto& canvasObject = host.CreateObject("Canvas");
        canvasObject.AddComponent<Engine::UI::Canvas>();
        canvasObject.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& canvas = canvasObject.AddComponent<UIMasterCanvas>();
        auto& viewObject = Engine::SceneObject::Create("View", canvasObject.transform());
        viewObject.AddComponent<Engine::UI::Canvas>();
        viewObject.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& view = viewObject.AddComponent<View>();
        // The view and the manager's waitingView share one identifier object, which is how the
        // manager's request finds this view on the canvas.
        view._identifier = identifier;
        auto& managerObject = host.CreateObject("UI");
        manager = &managerObject.AddComponent<UIManager>();
        manager->waitingView = identifier;
        manager->mainMasterCanvas = Engine::Ref<UIMasterCanvas>(canvas);
        return view;
    }

    Engine::Testing::TestHost host;
    std::shared_ptr<UIPanelIdentifier> identifier = std::make_shared<UIPanelIdentifier>();
    UIManager* manager = nullptr;
};

TEST_F(WaitingAndQuickInfoTest, TheWaitingScreenStaysWhileAnyHolderHoldsIt) {
    auto& view = Build<WaitingView>();
    auto& system = host.CreateObject("Waiting").AddComponent<WaitingScreenSystem>();
    // A built view starts out visible, so it is hidden instantly to give the holders a hidden
    // screen to bring up.
    view.Hide(true);
    host.Step();
    ASSERT_EQ(view.Visibility, VisibilityState::NotVisible);
    // Only the addresses matter: they stand for the holders, and the values are not read.
    int a = 0, b = 0, stranger = 0;

    system.Hide(&stranger);  // holds nothing: nothing happens
    host.Step(60);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);

    system.Show(&a);
    system.Show(&b);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    // A stranger's hide must not count as a release, and after a lets go, b still holds the
    // screen.
    system.Hide(&stranger);
    system.Hide(&a);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    system.Hide(&b);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);

    // One holder twice: one hide by it is enough.
    system.Show(&a);
    // The second call finds a already listed, so the list keeps one entry and the single hide
    // below empties it.
    system.Show(&a);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    system.Hide(&a);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);
}

TEST_F(WaitingAndQuickInfoTest, QuickInfoHidesAfterItsDelayOfScaledTime) {
    auto& view = Build<QuickInfoView>();
    EXPECT_FLOAT_EQ(view.hideDelay, view.defaultHideDelay);
    // Placed visible and never shown: its hide time has passed, so it hides on its first frame.
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    host.Step();
    EXPECT_EQ(view.Visibility, VisibilityState::Hiding);
    host.Step(120);
    ASSERT_EQ(view.Visibility, VisibilityState::NotVisible);

    view.SetHideDelay(1.0f);
    // Fixes the hide time at one second from now, so the delay has to be set first.
    view.SetHideTime();
    view.Show(true);
    host.Step(30);  // half a second
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    Engine::Time::SetTimeScale(0.0f);
    // Five seconds' worth of frames at time scale 0 add no scaled time, so the half second still
    // to run is untouched.
    host.Step(300);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    Engine::Time::SetTimeScale(1.0f);
    // 30 and 40 frames make about 1.17 s of scaled time, past the delay of 1 s. The view may still
    // be fading out, hence the check for anything but Visible.
    host.Step(40);
    EXPECT_NE(view.Visibility, VisibilityState::Visible);
}

TEST_F(WaitingAndQuickInfoTest, ThePulseStartsFromOneAndRestartsAfterDisabling) {
    auto& object = host.CreateObject("Pulse");
    // Inactive while it is set up, so that enabling it later starts the pulse with the scale and
    // duration given here.
    object.SetActive(false);
    auto& pulse = object.AddComponent<AnimationScaleUI>();
    pulse.scale = 2.0f;
    pulse.duration = 1.0f;
    // A scale far from one shows that enabling resets it before the pulse begins.
    object.transform().SetLocalScale(Engine::Vector3(5, 5, 5));
    object.SetActive(true);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
    host.Step(60);  // one half cycle
    EXPECT_NEAR(object.transform().localScale().x, 2.0f, 0.05f);
    // 90 frames are 1.5 s: half of the way back from 2, so near 1.5.
    host.Step(30);  // on the way back
    const float back = object.transform().localScale().x;
    EXPECT_GT(back, 1.0f);
    EXPECT_LT(back, 2.0f);
    // 230 frames are about 3.83 s, late in the second return, where the eased scale is about 1.07
    // and still above one.
    host.Step(140);  // never ends
    EXPECT_GT(object.transform().localScale().x, 1.0f);

    object.SetActive(false);
    // Disabling keeps the scale reached, with no return to one until the object is enabled again.
    const float held = object.transform().localScale().x;
    host.Step(30);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, held);
    object.SetActive(true);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
}

}  // namespace
