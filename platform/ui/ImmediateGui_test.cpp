// The immediate-mode GUI: what it lays out, in which order, and its controls answering scripted input.
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/PixelTexture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Engine::UI {
namespace {

// Lays out whatever the test gives it, every pass.
class GuiPanel final : public SceneBehaviour {
public:
    // Tests swap this between steps. It captures their locals by reference, so the host must not
    // be stepped once those are gone.
    std::function<void()> layout;
    int passes = 0;
    std::vector<std::string> calls;

    void Update() override { calls.push_back("Update"); }
    void LateUpdate() override { calls.push_back("LateUpdate"); }
    void OnImmediateGui() override {
        ++passes;
        calls.push_back("Gui");
        if (layout) layout();
    }
};

// Created second in its test but ordered at -200, which tells execution order apart from creation
// order.
class EarlyGuiPanel final : public SceneBehaviour {
public:
    int executionOrder() const override { return -200; }
    void OnImmediateGui() override { ImmediateGui::Label({0, 0, 10, 10}, "early"); }
};

class ImmediateGuiTest : public ::testing::Test {
protected:
    // The GUI state is one static object that outlives a test, so it is cleared on both sides:
    // input or skin changes from earlier tests do not get in, and those of this test do not get
    // out.
    ImmediateGuiTest() { ImmediateGui::ResetForTests(); }
    ~ImmediateGuiTest() override { ImmediateGui::ResetForTests(); }

    GuiPanel& Panel() { return host_.CreateObject("Panel").AddComponent<GuiPanel>(); }

    Testing::TestHost host_;
};

TEST_F(ImmediateGuiTest, RecordsWhatWasLaidOutInScreenPixels) {
    PixelTexture texture(4, 2, Color::blue());
    GuiStyle big;
    big.fontSize = 30;
    big.textColor = Color::red();
    big.alignment = GuiTextAlignment::MiddleRight;
    auto& panel = Panel();
    panel.layout = [&] {
        ImmediateGui::Label({5, 5, 100, 20}, "outside");
        ImmediateGui::SetTint(Color::cyan());
        ImmediateGui::Window(
            7, {100, 50, 200, 100},
            [&](int id) {
                EXPECT_EQ(id, 7);
                ImmediateGui::Box({0, 0, 200, 20}, "box");
                ImmediateGui::Label({10, 30, 50, 20}, "big", big);
                ImmediateGui::Button({150, 80, 100, 40}, "clipped");  // reaches past the window's corner
                ImmediateGui::Toggle({10, 60, 20, 20}, true, "on");
                ImmediateGui::HorizontalSlider({40, 60, 100, 10}, 5, 0, 10);
                ImmediateGui::TextField({0, 85, 100, 15}, "text");
                ImmediateGui::DrawTexture({180, 0, 4, 2}, texture);
            },
            "Title");
    };
    host_.Step();
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"Update", "LateUpdate", "Gui"}));

    // This refers to the live record and is no copy, so the checks on it have to come before the
    // next Step.
    const auto& record = ImmediateGui::Record();
    ASSERT_EQ(record.size(), 9u);
    EXPECT_EQ(record[0].kind, GuiElementKind::Label);
    EXPECT_EQ(record[0].windowId, -1);
    // The tint is set after this label, so the label stays white while the window and its content
    // are cyan.
    EXPECT_EQ(record[0].tint, Color::white());
    EXPECT_EQ(record[0].style, ImmediateGui::skin().label);
    EXPECT_EQ(record[1].kind, GuiElementKind::Window);
    EXPECT_EQ(record[1].text, "Title");
    EXPECT_EQ(record[1].rect, Rect(100, 50, 200, 100));
    EXPECT_EQ(record[1].tint, Color::cyan());
    for (std::size_t i = 2; i < record.size(); ++i) {
        EXPECT_EQ(record[i].windowId, 7) << i;
        EXPECT_EQ(record[i].tint, Color::cyan()) << i;
    }
    EXPECT_EQ(record[2].rect, Rect(100, 50, 200, 20));
    const auto labels = ImmediateGui::RecordOf(GuiElementKind::Label);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].text, "big");
    // The label's own 10,30 plus the window's 100,50; it fits inside, so its size is kept.
    EXPECT_EQ(labels[1].rect, Rect(110, 80, 50, 20));
    EXPECT_EQ(labels[1].style, big);
    // Placed at 250,130 with a size of 100 by 40, but the window ends at 300,150, which leaves 50
    // by 20.
    EXPECT_EQ(record[4].rect, Rect(250, 130, 50, 20));
    EXPECT_TRUE(record[5].on);
    EXPECT_FLOAT_EQ(record[6].value, 5);
    EXPECT_FLOAT_EQ(record[6].maxValue, 10);
    EXPECT_EQ(record[7].text, "text");
    EXPECT_EQ(record[8].texture, &texture);
    EXPECT_EQ(record[8].rect, Rect(280, 50, 4, 2));

    // Each pass starts over, tint back to white; a disabled behaviour lays out nothing.
    panel.layout = [] { ImmediateGui::Label({0, 0, 10, 10}, "again"); };
    host_.Step();
    ASSERT_EQ(ImmediateGui::Record().size(), 1u);
    EXPECT_EQ(ImmediateGui::Record()[0].tint, Color::white());
    panel.SetEnabled(false);
    const int passes = panel.passes;
    host_.Step();
    EXPECT_EQ(panel.passes, passes);
    // The frame hook starts a pass even when nobody lays anything out, so the label of the frame
    // before is gone.
    EXPECT_TRUE(ImmediateGui::Record().empty());
    panel.SetEnabled(true);
    // The behaviour is enabled again by now, so it is the inactive object alone that keeps the
    // pass from reaching it.
    panel.sceneObject().SetActive(false);
    host_.Step();
    EXPECT_EQ(panel.passes, passes);
}

// The ordinary panel is created first, so laying out in creation order would give the opposite
// result.
TEST_F(ImmediateGuiTest, BehavioursLayOutInExecutionOrder) {
    Panel().layout = [] { ImmediateGui::Label({0, 0, 10, 10}, "ordinary"); };
    host_.CreateObject("Early").AddComponent<EarlyGuiPanel>();
    host_.Step();
    const auto labels = ImmediateGui::RecordOf(GuiElementKind::Label);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "early");
    EXPECT_EQ(labels[1].text, "ordinary");
}

TEST_F(ImmediateGuiTest, ControlsAnswerScriptedClicksDragsAndTyping) {
    // The sign tells the buttons apart: A adds the frame number and B its negative, so {1, -3}
    // means A in frame 1 and B in frame 3.
    std::vector<int> clicks;
    bool toggle = false;
    float slider = 0;
    std::string name = "ab";
    std::string limited;
    int frame = 0;
    auto& panel = Panel();
    panel.layout = [&] {
        ++frame;
        if (ImmediateGui::Button({0, 0, 100, 50}, "A")) clicks.push_back(frame);
        ImmediateGui::Window(1, {200, 0, 200, 200}, [&](int) {
            if (ImmediateGui::Button({0, 0, 100, 50}, "B")) clicks.push_back(-frame);
            // The controls keep no value of their own, so the results are stored here and handed
            // back in the next frame.
            toggle = ImmediateGui::Toggle({0, 60, 20, 20}, toggle, "T");
            slider = ImmediateGui::HorizontalSlider({0, 100, 100, 10}, slider, 0, 50);
            name = ImmediateGui::TextField({0, 120, 100, 20}, name);
            limited = ImmediateGui::TextField({0, 150, 100, 20}, limited, 3);
        });
    };

    ImmediateGui::QueueClick({10, 10});   // frame 1: A
    ImmediateGui::QueueClick({150, 10});  // frame 2: nothing there
    ImmediateGui::QueueClick({210, 10});  // frame 3: B, inside the window
    // Three queued clicks and one frame without input, which would show a click being reported
    // twice.
    host_.Step(4);
    EXPECT_EQ(clicks, (std::vector<int>{1, -3}));

    // A press that leaves the button before the release is no click.
    clicks.clear();
    ImmediateGui::QueueDrag({10, 10}, {150, 10});
    host_.Step(4);
    EXPECT_TRUE(clicks.empty());

    ImmediateGui::QueueClick({205, 65});
    host_.Step();
    EXPECT_TRUE(toggle);
    ImmediateGui::QueueClick({205, 65});
    host_.Step();
    EXPECT_FALSE(toggle);

    // The slider follows the pointer while it holds it, past its ends clamped.
    ImmediateGui::QueueDrag({210, 105}, {250, 105});
    // On the screen the slider spans x 200 to 300 for values 0 to 50. The press at 210 gives 5 and
    // the move to 250 gives 25.
    host_.Step(2);
    EXPECT_NEAR(slider, 25, 1e-4);
    host_.Step(2);
    EXPECT_NEAR(slider, 25, 1e-4);
    ImmediateGui::QueueDrag({250, 105}, {500, 105});
    // The pointer ends 200 pixels past the right end; the fraction is held to 1, which gives the
    // maximum of 50.
    host_.Step(3);
    EXPECT_FLOAT_EQ(slider, 50);

    // Typing goes to the field clicked last; a click elsewhere takes the keyboard away.
    ImmediateGui::QueueText("lost");
    host_.Step();
    EXPECT_EQ(name, "ab");
    ImmediateGui::QueueClick({210, 125});
    ImmediateGui::QueueText("c\u00E9");
    // The first backspace removes the accented letter whole, though it takes two bytes in UTF-8,
    // and the second removes the c; X then follows "ab".
    ImmediateGui::QueueText("\b\bX");
    host_.Step(3);
    EXPECT_EQ(name, "abX");
    EXPECT_EQ(limited, "");
    ImmediateGui::QueueClick({210, 155});
    ImmediateGui::QueueText("12345");
    host_.Step(2);
    // The limit of 3 lets the first three characters in and drops the other two.
    EXPECT_EQ(limited, "123");
    EXPECT_EQ(name, "abX");
    // This point is left of the window, which starts at 200. The press hits no control, and the
    // limited field gives up the keyboard.
    ImmediateGui::QueueClick({5, 190});
    ImmediateGui::QueueText("9");
    host_.Step(2);
    EXPECT_EQ(limited, "123");
}

TEST_F(ImmediateGuiTest, DraggingAWindowsHandleMovesIt) {
    Rect draggable{10, 10, 100, 50};
    Rect fixed{300, 300, 100, 50};
    bool buttonClicked = false;
    auto& panel = Panel();
    panel.layout = [&] {
        draggable = ImmediateGui::Window(0, draggable, [&](int) {
            if (ImmediateGui::Button({0, 0, 20, 20}, "x")) buttonClicked = true;
            // The handle is far larger than the window and is clipped to it. It comes after the
            // button, so the button gets the first chance at a press on that corner.
            ImmediateGui::DragWindow({0, 0, 10000, 10000});
        });
        fixed = ImmediateGui::Window(1, fixed, [](int) { ImmediateGui::Label({0, 0, 100, 50}, "no handle"); });
    };
    ImmediateGui::QueueDrag({50, 30}, {150, 80}, 4);
    // Press, four moves and release, then one idle frame. The moves of 25,12.5 add up to 100,50
    // and take the window from 10,10 to 110,60.
    host_.Step(7);
    EXPECT_EQ(draggable, Rect(110, 60, 100, 50));
    EXPECT_EQ(ImmediateGui::RecordOf(GuiElementKind::Window)[0].rect, draggable);

    // A control laid out before the handle keeps its press; outside the window nothing moves.
    ImmediateGui::QueueDrag({115, 65}, {200, 200});
    // This drag presses on the fixed window, which has no handle; the next one starts outside both
    // windows.
    ImmediateGui::QueueDrag({320, 320}, {0, 0});
    ImmediateGui::QueueDrag({0, 0}, {50, 50});
    host_.Step(10);
    EXPECT_EQ(draggable, Rect(110, 60, 100, 50));
    EXPECT_EQ(fixed, Rect(300, 300, 100, 50));
    // The first drag pressed the button, at 5,5 within the window, but let go at 200,200, off the
    // button.
    EXPECT_FALSE(buttonClicked);
}

}  // namespace
}  // namespace Engine::UI

namespace Engine::UI {
namespace {

TEST_F(ImmediateGuiTest, ATextureAndTwoLabelsAreRecordedInCallOrderWithTheirStyles) {
    // Declared outside the layout because the record keeps its address and the checks read it
    // after the pass.
    PixelTexture graph(8, 4);
    graph.filter = PixelTexture::Filter::Point;
    GuiStyle faded = ImmediateGui::skin().label;  // a copy of the skin's, hover colour included
    faded.fontSize = 12;
    faded.textColor = Color(1, 1, 1, 0.5f);
    faded.hoverTextColor = faded.textColor;
    auto& panel = Panel();
    panel.layout = [&] {
        ImmediateGui::DrawTexture({10, 10, 80, 40}, graph);
        ImmediateGui::Label({15, 15, 80, 17}, "60 fps", faded);
        ImmediateGui::Label({15, 30, 80, 17}, "16.7 ms", faded);
    };
    host_.Step();
    const auto& record = ImmediateGui::Record();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0].kind, GuiElementKind::Texture);
    EXPECT_EQ(record[0].texture, &graph);
    EXPECT_EQ(record[0].texture->filter, PixelTexture::Filter::Point);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record[static_cast<std::size_t>(i)].kind, GuiElementKind::Label);
        EXPECT_EQ(record[static_cast<std::size_t>(i)].style, faded);
        EXPECT_EQ(record[static_cast<std::size_t>(i)].style.hoverTextColor, Color(1, 1, 1, 0.5f));
    }
    EXPECT_EQ(record[1].text, "60 fps");
    EXPECT_EQ(record[2].text, "16.7 ms");
}

}  // namespace
}  // namespace Engine::UI

namespace Engine::UI {
namespace {

TEST_F(ImmediateGuiTest, ADisabledControlIsRecordedAsSuchAndTakesNoInputUntilThePassEnds) {
    int clicks = 0, disabledClicks = 0;
    bool toggle = false;
    bool enabledAfter = false;
    auto& panel = Panel();
    panel.layout = [&] {
        ImmediateGui::SetEnabled(false);
        if (ImmediateGui::Button({0, 0, 100, 50}, "off")) ++disabledClicks;
        toggle = ImmediateGui::Toggle({0, 60, 20, 20}, toggle, "T");
        ImmediateGui::SetEnabled(true);
        if (ImmediateGui::Button({0, 100, 100, 50}, "on")) ++clicks;
        ImmediateGui::SetEnabled(false);  // left off: the next pass starts enabled again
    };
    // One click a frame: on the disabled button, the disabled toggle and the enabled button, in
    // that order.
    ImmediateGui::QueueClick({10, 10});
    ImmediateGui::QueueClick({5, 65});
    ImmediateGui::QueueClick({10, 110});
    host_.Step(3);
    EXPECT_EQ(disabledClicks, 0);
    EXPECT_FALSE(toggle);
    EXPECT_EQ(clicks, 1);
    const auto buttons = ImmediateGui::RecordOf(GuiElementKind::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(buttons[0].enabled);
    EXPECT_TRUE(buttons[1].enabled);
    // Reads the flag before anything in this pass sets it; the pass before ended with it off.
    panel.layout = [&] { enabledAfter = ImmediateGui::enabled(); };
    host_.Step();
    EXPECT_TRUE(enabledAfter);
}

TEST_F(ImmediateGuiTest, BoldAndWrappingStylesAreRecordedAndTheSkinWrapsOnlyLabelsAndBoxes) {
    const GuiSkin& skin = ImmediateGui::skin();
    EXPECT_TRUE(skin.label.wordWrap);
    EXPECT_TRUE(skin.box.wordWrap);
    EXPECT_FALSE(skin.button.wordWrap);
    EXPECT_FALSE(skin.label.bold);
    // The changes go into copies, because skin() hands out the shared skin and a pass does not
    // reset it.
    GuiStyle heading = skin.label;
    heading.fontSize = 30;
    heading.bold = true;
    heading.wordWrap = false;
    GuiStyle button = skin.button;
    button.fontSize = 19;
    Panel().layout = [&] {
        ImmediateGui::Label({0, 0, 300, 40}, "Heading", heading);
        ImmediateGui::Button({0, 50, 100, 40}, "Go", button);
    };
    host_.Step();
    const auto& record = ImmediateGui::Record();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].style, heading);
    EXPECT_EQ(record[1].kind, GuiElementKind::Button);
    EXPECT_EQ(record[1].style.fontSize, 19);
    EXPECT_EQ(record[1].style.alignment, GuiTextAlignment::MiddleCenter);
}

TEST_F(ImmediateGuiTest, TheMatrixScalesAndMovesTheLayoutOntoTheScreenAndClicksLandWhereItIsDrawn) {
    // A 900 x 1200 layout on a 1280 x 720 screen: scaled by 0.6 and centred across.
    const float scale = 0.6f;
    // The layout becomes 900 * 0.6 = 540 wide, which leaves (1280 - 540) / 2 = 370 pixels on the
    // left.
    const Vector3 offset((1280 - 900 * scale) / 2, 0, 0);
    int clicks = 0;
    Rect window{100, 100, 200, 100};
    Matrix4x4 seen;
    auto& panel = Panel();
    panel.layout = [&] {
        ImmediateGui::SetMatrix(Matrix4x4::TRS(offset, Quaternion::identity(), {scale, scale, 1}));
        ImmediateGui::Label({100, 200, 400, 50}, "scaled");
        if (ImmediateGui::Button({0, 0, 100, 100}, "corner")) ++clicks;
        window = ImmediateGui::Window(3, window, [](int) {
            ImmediateGui::Label({10, 10, 50, 20}, "inside");
            ImmediateGui::DragWindow({0, 0, 200, 100});
        });
    };
    host_.Step();
    const auto& record = ImmediateGui::Record();
    ASSERT_EQ(record.size(), 4u);
    // 0.6 has no exact binary form, so the mapped rectangles are compared within a tolerance.
    auto near = [](const Rect& a, const Rect& b) {
        return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.width - b.width) < 1e-3f &&
               std::abs(a.height - b.height) < 1e-3f;
    };
    // Across, 100 * 0.6 + 370 = 430; down, 200 * 0.6 = 120. The size of 400 by 50 becomes 240 by
    // 30.
    EXPECT_TRUE(near(record[0].rect, Rect(370 + 60, 120, 240, 30))) << record[0].rect.x << "," << record[0].rect.y;
    EXPECT_FLOAT_EQ(record[0].scale, scale);
    EXPECT_TRUE(near(record[1].rect, Rect(370, 0, 60, 60)));
    EXPECT_TRUE(near(record[2].rect, Rect(370 + 60, 60, 120, 60)));
    // The window's offset is added before scaling: 100 + 10 = 110 units, and 110 * 0.6 = 66.
    EXPECT_TRUE(near(record[3].rect, Rect(370 + 66, 66, 30, 12)));

    // Input is in screen pixels: the button is pressed where it is drawn, not at its layout place.
    ImmediateGui::QueueClick({80, 80});
    host_.Step();
    // In layout units 80,80 would be inside the button, but on the screen the button spans 370 to
    // 430 across.
    EXPECT_EQ(clicks, 0);
    ImmediateGui::QueueClick({400, 30});
    host_.Step();
    EXPECT_EQ(clicks, 1);
    // A drag across the screen moves the window by the same distance in layout units.
    ImmediateGui::QueueDrag({450, 90}, {510, 150});
    host_.Step(4);
    // The pointer moved 60 pixels each way, and 60 / 0.6 = 100 units, so the window goes from
    // 100,100 to 200,200.
    EXPECT_NEAR(window.x, 200, 1e-3f);
    EXPECT_NEAR(window.y, 200, 1e-3f);

    // Identity again in the next pass unless set.
    panel.layout = [&] {
        seen = ImmediateGui::matrix();
        ImmediateGui::Label({100, 200, 400, 50}, "plain");
    };
    host_.Step();
    EXPECT_EQ(seen, Matrix4x4::identity());
    // An exact comparison works here because an identity matrix returns the rectangle without any
    // arithmetic.
    EXPECT_EQ(ImmediateGui::Record()[0].rect, Rect(100, 200, 400, 50));
    EXPECT_FLOAT_EQ(ImmediateGui::Record()[0].scale, 1);
}

}  // namespace
}  // namespace Engine::UI
