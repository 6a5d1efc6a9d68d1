// The retained-mode toolkit: documents, tree and queries, styles and layout, controls, the list view,
// the scheduler, picking, geometry changes and background pictures.
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture2D.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/ElementLayout.h"
#include "platform/ui/ElementScheduler.h"
#include "platform/ui/PanelDrawList.h"
#include "platform/ui/PanelInput.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
namespace {

// A scene object carrying the fixture document, shown.
class ToolkitTest : public ::testing::Test {
protected:
    // The resource root must be set before a test loads anything, since documents and panel
    // settings are found by bare name below it. PanelInput is used through static calls, so it is
    // reset both before and after each test to keep a focus or a held press from reaching the next
    // one.
    ToolkitTest() {
        Storage::Resources::SetRoot(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "platform/ui/testdata");
        PanelInput::ResetForTests();
    }
    ~ToolkitTest() override { PanelInput::ResetForTests(); }

    // The component is switched off while its document and settings are assigned, because enabling
    // is what builds the tree; the last step then finds both in place. A document that fails to
    // load leaves rootVisualElement() empty, which the malformed-document test relies on.
    DocumentComponent& Show(std::string_view documentName = "Fixture_Document") {
        auto& doc = host_.CreateObject("Document").AddComponent<DocumentComponent>();
        doc.SetEnabled(false);
        doc.document = LayoutDocument::Load(documentName);
        doc.panelSettings = PanelSettings::Load("Fixture_PanelSettings");
        doc.SetEnabled(true);
        return doc;
    }
    // The cast gives null both for a missing name and for an element of another type, so either
    // one fails the expectation with the name in the message.
    template <class T = VisualElement>
    T& Find(DocumentComponent& doc, std::string_view name) {
        auto* e = dynamic_cast<T*>(doc.rootVisualElement()->FindByName(name));
        EXPECT_NE(e, nullptr) << name;
        return *e;
    }

    Testing::TestHost host_;
};

// ---- documents and tree ----

TEST_F(ToolkitTest, ADocumentBuildsAFreshTreeEachTimeItIsEnabled) {
    auto& doc = Show();
    auto root = doc.rootVisualElement();
    ASSERT_TRUE(root);
    // The root wraps the document's own top element as its one child. Anything a control adds to
    // the root later, such as an open dropdown list, counts from there.
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->FindByName("CloseButton"), root->FindFirst<ButtonElement>());
    EXPECT_EQ(root->FindByName("no such element"), nullptr);
    EXPECT_EQ(root->FindAllWithClass("note").size(), 8u);
    EXPECT_EQ(&root->FindByName("status")->TopmostAncestor(), root.get());

    // SharedFromThis gives the test its own share of the label, so the label stays alive when the
    // tree around it goes.
    auto kept = std::static_pointer_cast<Label>(root->FindByName("appHeader")->SharedFromThis());
    doc.SetEnabled(false);
    EXPECT_FALSE(doc.rootVisualElement());
    // The local root is a second owner of the tree. It has to be released as well, or the label
    // would still sit in a living tree when it is checked.
    root.reset();
    EXPECT_FALSE(kept->isInShownPanel());
    kept->text = "still here";  // the element outlives its dropped tree
    kept->style.opacity = 0.5f;
    // An inline style resolves without a parent or a panel.
    EXPECT_EQ(kept->resolvedStyle().opacity, 0.5f);

    doc.SetEnabled(true);
    auto fresh = doc.rootVisualElement();
    ASSERT_TRUE(fresh);
    // Comparing addresses proves something here because kept is still alive, so the new label
    // cannot have been given the same memory.
    EXPECT_NE(fresh->FindByName("appHeader"), kept.get());
    // The text is the document's again: "still here" was written to the old tree's label, not to
    // the document.
    EXPECT_EQ(static_cast<Label*>(fresh->FindByName("appHeader"))->text, "Fixture <color=#ffd040>panel</color>");
}

TEST_F(ToolkitTest, AMalformedDocumentLogsTheResourceAndElementAndGivesNoTree) {
    Testing::LogCapture log;
    // The capture stands before Show, since the document is parsed inside it and the errors are
    // logged there.
    auto& doc = Show("Broken_Document");
    EXPECT_FALSE(doc.rootVisualElement());
    EXPECT_TRUE(log.Contains(LogType::Error, "Layout document 'Broken_Document'"));
    // The message gives the path of names from the root down, so the faulty element can be found
    // in a large document.
    EXPECT_TRUE(log.Contains(LogType::Error, "/root/box/dial: unknown element type 'Knob'"));
    // Emptied so that the next check can match only what the second load logs.
    log.Clear();
    EXPECT_FALSE(LayoutDocument::Load("Missing_Document"));
    EXPECT_TRUE(log.Contains(LogType::Error, "'Missing_Document' was not found"));
}

TEST(ToolkitTree, InsertRemoveAndClearKeepParentsRight) {
    auto parent = std::make_shared<VisualElement>();
    auto a = std::make_shared<Label>("a"), b = std::make_shared<Label>("b"), c = std::make_shared<Label>("c");
    parent->Add(a);
    parent->Add(c);
    // Index 1 puts b between a and c, giving a, b, c. Removing index 0 and then c by reference
    // leaves b alone.
    parent->Insert(1, b);
    ASSERT_EQ(parent->childCount(), 3);
    EXPECT_EQ(parent->Children()[1], b);
    parent->RemoveAt(0);
    EXPECT_EQ(a->Parent(), nullptr);
    parent->Remove(*c);
    EXPECT_EQ(parent->childCount(), 1);
    auto other = std::make_shared<VisualElement>();
    other->Add(b);  // moves
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_EQ(b->Parent(), other.get());
    other.reset();
    EXPECT_EQ(b->Parent(), nullptr);  // a dropped parent leaves no dangling link

    auto foldout = std::make_shared<FoldoutElement>("title");
    // A foldout passes Add on to its content container, so the parent of a is that container and
    // not the foldout itself.
    foldout->Add(a);
    EXPECT_EQ(a->Parent(), &foldout->contentContainer());
    // The title bar lies outside the content container, so c is not counted: childCount stays 1,
    // for a.
    foldout->titleBar().Add(c);
    EXPECT_EQ(foldout->childCount(), 1);
    foldout->Clear();
    EXPECT_EQ(foldout->childCount(), 0);
}

// ---- style and layout ----

TEST(ToolkitStyle, InlineValuesWinOverClassValuesAndPercentWidthsLayOutAgainstTheParent) {
    auto sheet = std::make_shared<StyleSheet>();
    sheet->Rule("box").backgroundColor = Color::red();
    sheet->Rule("box").width = Length(50);
    auto root = std::make_shared<VisualElement>();
    // The sheet hangs on the root while the class is on the child, so box gets its values through
    // an ancestor's sheet.
    root->AddStyleSheet(sheet);
    auto box = std::make_shared<VisualElement>();
    box->AddToClassList("box");
    auto gone = std::make_shared<VisualElement>();
    // If the hidden element still took its 100 units, the one after it would start at 120 instead
    // of 20.
    gone->style.height = Length(100);
    auto after = std::make_shared<VisualElement>();
    after->style.height = Length(10);
    root->Add(box);
    root->Add(gone);
    root->Add(after);

    // Resolved values are available before any layout pass has run.
    EXPECT_EQ(box->resolvedStyle().backgroundColor, Color::red());
    box->style.backgroundColor = Color::blue();
    // The inline 40 percent replaces the class's 50 units. Against the 500-wide root it lays out
    // as 500 * 0.4 = 200.
    box->style.width = Length::Percent(40);
    box->style.height = Length(20);
    EXPECT_EQ(box->resolvedStyle().backgroundColor, Color::blue());
    ASSERT_TRUE(box->resolvedStyle().width);
    // The resolved width is still the percentage as written, 40; it becomes units in the layout
    // pass, where the parent's width is known.
    EXPECT_TRUE(box->resolvedStyle().width->isPercent());
    EXPECT_EQ(box->resolvedStyle().width->value, 40);

    gone->style.display = DisplayStyle::None;
    ElementLayout::Run(*root, {0, 0, 500, 300});
    EXPECT_EQ(box->layout(), Rect(0, 0, 200, 20));
    EXPECT_EQ(gone->layout(), Rect());
    EXPECT_EQ(after->layout().y, 20);  // the hidden element takes no room
}

TEST(ToolkitStyle, RowsShareFreeSpaceByGrowAndAbsoluteElementsTakeTheirOffsets) {
    auto root = std::make_shared<VisualElement>();
    root->style.flexDirection = FlexDirection::Row;
    // Padding of 10 on all four sides leaves a 380 x 180 content box at (10, 10) inside the 400 x
    // 200 root.
    for (auto& p : root->style.padding) p = 10;
    auto fixed = std::make_shared<VisualElement>();
    fixed->style.width = Length(100);
    fixed->style.margin[StyleRecord::Right] = 20;
    auto grow = std::make_shared<VisualElement>();
    grow->style.flexGrow = 1;
    auto pinned = std::make_shared<VisualElement>();
    // An absolute element is left out of the row's sharing, so it takes nothing from the growing
    // child.
    pinned->style.position = Position::Absolute;
    pinned->style.offset[StyleRecord::Right] = Length(5);
    pinned->style.offset[StyleRecord::Bottom] = Length(5);
    pinned->style.width = Length(30);
    pinned->style.height = Length(40);
    root->Add(fixed);
    root->Add(grow);
    root->Add(pinned);
    ElementLayout::Run(*root, {0, 0, 400, 200});
    // The children have no height of their own and stretch to the content box's 180.
    EXPECT_EQ(fixed->layout(), Rect(10, 10, 100, 180));
    // It starts after the padding, the fixed width and its right margin, 10 + 100 + 20 = 130, and
    // grows into what is left, 380 - 120 = 260.
    EXPECT_EQ(grow->layout(), Rect(130, 10, 260, 180));
    // The offsets count from the root's outer edges, not from the padding: x = 400 - 5 - 30 = 365
    // and y = 200 - 5 - 40 = 155.
    EXPECT_EQ(pinned->layout(), Rect(365, 155, 30, 40));
}

TEST_F(ToolkitTest, PanelsScaleByTheScreenDpiOverTheirReferenceDpi) {
    auto& doc = Show();  // fixture panel settings: 160 dpi; the test screen is 1920 x 1080 at 160 dpi
    auto& background = Find(doc, "background");
    EXPECT_EQ(doc.panel().scale, 1.0f);
    // The background asks for 40 percent of the panel, so at scale 1 it is 768 units wide.
    EXPECT_FLOAT_EQ(background.layout().width, 1920 * 0.4f);
    Render::Screen::SetDpi(320);
    // No frame is stepped in this test, so the new density is applied by running the layout by
    // hand. The scale becomes 320 / 160 = 2, the panel 960 units wide and the background 384.
    DocumentComponent::LayoutShownPanels();
    EXPECT_EQ(doc.panel().scale, 2.0f);
    EXPECT_FLOAT_EQ(background.layout().width, 960 * 0.4f);
    // The screen's settings are static and would otherwise carry over into later tests.
    Render::Screen::Reset();
}

// ---- controls ----

TEST_F(ToolkitTest, ControlsRaiseTheirChangesWithOldAndNewValues) {
    auto& doc = Show();
    auto& toggle = Find<ToggleElement>(doc, "toggle");
    auto& slider = Find<SliderElement>(doc, "slider");
    auto& field = Find<TextFieldElement>(doc, "field");
    auto& foldout = Find<FoldoutElement>(doc, "foldout");
    auto& dropdown = Find<DropdownElement>(doc, "dropdown");
    // One list takes the notices of all five controls, so a case also fails when a control it did
    // not touch speaks up.
    std::vector<std::string> seen;
    toggle.valueChanged.Add([&](const ValueChange<bool>& c) {
        // std::to_string writes a bool as 1 or 0, hence "toggle 1>0" for a switch from on to off.
        seen.push_back("toggle " + std::to_string(c.previousValue) + ">" + std::to_string(c.newValue));
    });
    slider.valueChanged.Add([&](const ValueChange<float>& c) {
        // The cast to int drops the six decimals that std::to_string adds to a float; the values
        // in these cases are whole.
        seen.push_back("slider " + std::to_string(int(c.previousValue)) + ">" + std::to_string(int(c.newValue)));
    });
    field.valueChanged.Add(
        [&](const ValueChange<std::string>& c) { seen.push_back("field " + c.previousValue + ">" + c.newValue); });
    foldout.valueChanged.Add(
        [&](const ValueChange<bool>& c) { seen.push_back("foldout " + std::to_string(c.newValue)); });
    dropdown.valueChanged.Add(
        [&](const ValueChange<std::string>& c) { seen.push_back("dropdown " + c.previousValue + ">" + c.newValue); });
    dropdown.pointerPressed.Add([&] { seen.push_back("pressed"); });

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
        std::function<void()> check;
    };
    // The case lambdas hold this pointer by reference, and an open dropdown list shows up as a
    // second child of this root.
    auto root = doc.rootVisualElement();
    // The cases form one sequence and cannot be reordered, since each starts from the state the
    // one before left. The toggle goes 1, 0, 1, 0; the slider, with its range of 0 to 10, goes
    // from 4 to 10 when set to 25 and to 0 when set to -3.
    const std::vector<Case> cases = {
        {"toggle set with notification", [&] { toggle.SetValue(false); }, {"toggle 1>0"}, [] {}},
        {"toggle set without notification",
         [&] { toggle.SetValueWithoutNotify(true); },
         {},
         [&] { EXPECT_TRUE(toggle.value()); }},
        {"toggle clicked", [&] { PanelInput::Click(toggle); }, {"toggle 1>0"}, [] {}},
        {"slider set past its range",
         [&] { slider.SetValue(25); },
         {"slider 4>10"},
         [&] { EXPECT_EQ(slider.value(), 10); }},
        {"slider set below it quietly",
         [&] { slider.SetValueWithoutNotify(-3); },
         {},
         [&] { EXPECT_EQ(slider.value(), 0); }},
        {"text typed into a focused field",
         [&] {
             // The click gives the field its focus, which Type depends on. The focus stays there,
             // so the next case deletes without clicking again.
             PanelInput::Click(field);
             // One call to Type gave one notice in both typing cases: the two backspaces that
             // follow turn "vans" into "va" with a single change.
             PanelInput::Type("s");
         },
         {"field van>vans"},
         [] {}},
        {"text deleted", [&] { PanelInput::Type("\b\b"); }, {"field vans>va"}, [] {}},
        {"foldout expanded",
         [&] { PanelInput::Click(foldout.titleBar()); },
         {"foldout 1"},
         [&] { EXPECT_TRUE(foldout.value()); }},
        {"dropdown pressed",
         [&] { PanelInput::Press(dropdown); },
         {"pressed"},
         [&] {
             // The assertion leaves this lambda before Children()[1] is read if the list did not
             // open.
             ASSERT_EQ(root->childCount(), 2);
             EXPECT_TRUE(root->Children()[1]->ClassListContains(DropdownElement::kListClass));
             EXPECT_EQ(root->Children()[1]->FindAllWithClass(DropdownElement::kItemClass).size(), 3u);
             EXPECT_NE(root->Children()[1]->FindWithClass(DropdownElement::kListContainerClass), nullptr);
         }},
        {"dropdown item chosen",
         [&] { PanelInput::Click(*root->Children()[1]->FindAllWithClass(DropdownElement::kItemClass)[2]); },
         {"dropdown Tue>Wed"},
         [&] {
             // The fixture's dropdown has three items, and Wed is the last of them, at index 2.
             EXPECT_EQ(dropdown.index(), 2);
             EXPECT_EQ(root->childCount(), 1);  // the list closed
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before acting, so the comparison sees only the notices of this one step.
        seen.clear();
        c.act();
        EXPECT_EQ(seen, c.expected);
        c.check();
    }
}

TEST_F(ToolkitTest, PressesThroughThePanelReachTheControlUnderThem) {
    auto& doc = Show();
    auto& button = Find<ButtonElement>(doc, "CloseButton");
    int clicks = 0;
    button.clicked.Add([&] { ++clicks; });
    // The fixture's scale is 1 here, so a position taken from the layout can serve directly as a
    // press position.
    const Vector2 at = button.layout().center();
    EXPECT_TRUE(PanelInput::TakesPress(at));
    EXPECT_FALSE(PanelInput::TakesPress({1900, 500}));  // the transparent root is looked through
    PanelInput::PointerDown(at);
    PanelInput::PointerUp(at);
    EXPECT_EQ(clicks, 1);
    // A disabled button gets the same press and release and the count stays at 1.
    button.SetEnabled(false);
    PanelInput::PointerDown(at);
    PanelInput::PointerUp(at);
    EXPECT_EQ(clicks, 1);

    auto& slider = Find<SliderElement>(doc, "slider");  // 0 to 10
    const Rect track = slider.TrackRect();
    // A press on the track sets the value at that point without needing the handle: a quarter
    // along 0 to 10 is 2.5.
    PanelInput::PointerDown({track.x + track.width * 0.25f, track.center().y});
    EXPECT_NEAR(slider.value(), 2.5f, 0.01f);
    // The slider holds on to the pointer after the press, so a move 50 units beyond the track
    // still drives it, and the value stops at 10.
    PanelInput::PointerMove({track.xMax() + 50, track.center().y});  // dragged past its end
    PanelInput::PointerUp({track.xMax() + 50, track.center().y});
    EXPECT_EQ(slider.value(), 10);

    auto& scroll = Find<ScrollViewElement>(doc, "scroll");
    const Vector2 inside = scroll.layout().center();
    PanelInput::Wheel(inside, 30);
    EXPECT_EQ(scroll.scrollOffset(), 30);
    PanelInput::PointerDown(inside);
    // Moving down by 20 lowers the offset from 30 to 10.
    PanelInput::PointerMove({inside.x, inside.y + 20});  // dragged down: the content follows
    PanelInput::PointerUp({inside.x, inside.y + 20});
    EXPECT_EQ(scroll.scrollOffset(), 10);

    scroll.ScrollTo(*scroll.contentContainer().Children().back());  // the last line, below the view
    // Scrolling to the last line stops at the largest offset, where the content's end meets the
    // view's lower edge.
    EXPECT_EQ(scroll.scrollOffset(), scroll.contentHeight() - scroll.layout().height);
    // A pass in between lays the lines out at the new offset before the next ScrollTo works from
    // their positions.
    DocumentComponent::LayoutShownPanels();
    scroll.ScrollTo(*scroll.contentContainer().Children().front());
    EXPECT_EQ(scroll.scrollOffset(), 0);
}

// ---- list view ----

TEST(ToolkitListView, MakesOnlyTheRowsThatFitAndRebindsOnlyThoseOnRefresh) {
    auto root = std::make_shared<VisualElement>();
    auto list = std::make_shared<ListViewElement>();
    list->style.height = Length(440);
    int made = 0;
    std::vector<int> bound;
    list->makeItem = [&] {
        ++made;
        return std::make_shared<Label>();
    };
    list->bindItem = [&](VisualElement& row, int index) {
        bound.push_back(index);
        auto& label = static_cast<Label&>(row);
        label.text = "line " + std::to_string(index);
        // Even rows are 24 high and odd ones 20, so the list cannot work from one fixed row
        // height. The average is 22, and 440 / 22 gives about 20 rows, which is where the bounds
        // of 19 and 21 come from.
        label.style.height = Length(index % 2 ? 20.0f : 24.0f);  // rows of two heights
    };
    list->SetItemCount(3000);
    root->Add(list);
    ElementLayout::Run(*root, {0, 0, 300, 600});
    EXPECT_LE(made, 21);
    EXPECT_GE(made, 19);
    EXPECT_EQ(list->firstVisibleIndex(), 0);

    // The jump shows its effect in the layout pass that follows. Index 2999 is the last item, and
    // the end index is one past the last visible row, so 3000.
    list->ScrollToItem(2999);
    ElementLayout::Run(*root, {0, 0, 300, 600});
    EXPECT_EQ(list->endVisibleIndex(), 3000);
    EXPECT_EQ(bound.back(), 2999);
    // The limit still holds after the jump because rows made earlier are bound again to new
    // indices instead of making more.
    EXPECT_LE(made, 21);

    // Emptied so that the count covers the refresh alone, which should bind as many rows as are
    // visible, in rising order.
    bound.clear();
    list->RefreshItems();
    EXPECT_EQ(static_cast<int>(bound.size()), list->endVisibleIndex() - list->firstVisibleIndex());
    EXPECT_EQ(bound.back(), 2999);
}

// ---- scheduler ----

TEST_F(ToolkitTest, ScheduledItemsRunOnTheUnscaledClockOnlyInShownDocuments) {
    auto& doc = Show();
    auto& header = Find(doc, "appHeader");
    // With the game clock stopped, anything that still runs must be using the unscaled clock.
    Time::SetTimeScale(0);
    std::vector<int> runsAt;
    // Stored in whole milliseconds; adding 0.5 before the cast rounds to the nearest, so small
    // errors in the summed float time do not matter.
    header.schedule().Every(500, [&] { runsAt.push_back(static_cast<int>(Time::unscaledTime() * 1000 + 0.5f)); });
    int untilRuns = 0;
    // The condition ends the repetition once the action has run three times, although about 21
    // ticks follow.
    header.schedule().Until([&] { ++untilRuns; }, [&] { return untilRuns == 3; });

    auto loose = std::make_shared<VisualElement>();  // in no document
    bool looseRan = false;
    loose->schedule().NextTick([&] { looseRan = true; });
    auto doomed = std::make_shared<Label>("doomed");
    doc.rootVisualElement()->Add(doomed);
    bool doomedRan = false;
    // Scheduled while its document is shown, then taken out and released before a tick comes. The
    // item must neither run nor keep the label going.
    doomed->schedule().NextTick([&] { doomedRan = true; });
    doomed->RemoveFromHierarchy();
    doomed.reset();

    const int start = static_cast<int>(Time::unscaledTime() * 1000 + 0.5f);
    // 21 steps of 50 ms. The first run falls on the first tick and the others 500 and 1000 ms
    // later, so the extra 0.05 s is what lets the third one in.
    host_.StepSeconds(1.05f, 0.05f);
    ASSERT_EQ(runsAt.size(), 3u);
    EXPECT_EQ(runsAt[1] - runsAt[0], 500);
    EXPECT_EQ(runsAt[2] - runsAt[0], 1000);
    EXPECT_LE(runsAt[0] - start, 50);  // at the first tick
    EXPECT_EQ(untilRuns, 3);
    EXPECT_FALSE(looseRan);
    EXPECT_FALSE(doomedRan);

    doc.SetEnabled(false);  // the document hidden: its items wait
    const auto before = runsAt.size();
    host_.StepSeconds(1.0f, 0.05f);
    EXPECT_EQ(runsAt.size(), before);
    // The time scale is static as well and has to be put back for the tests that follow.
    Time::SetTimeScale(1);
}

// ---- drawing ----

TEST_F(ToolkitTest, TheDrawListShowsTextsAndLeavesOutWhatIsNotDisplayed) {
    auto& doc = Show();
    std::vector<DrawCommand> commands;
    // The list is built straight from the laid-out panel, with no renderer taking part.
    BuildDrawList(doc.panel(), commands);
    auto hasText = [&](const std::string& text) {
        for (const auto& c : commands)
            if (c.kind == DrawCommand::Kind::Text && c.text == text) return true;
        return false;
    };
    EXPECT_TRUE(hasText("Close"));
    EXPECT_TRUE(hasText("Parcel 1"));
    // Colour tags reach the draw command as written; they are not stripped when the list is built.
    EXPECT_TRUE(hasText("Fixture <color=#ffd040>panel</color>"));
    EXPECT_FALSE(hasText("inside"));  // in the collapsed foldout
}

// ---- layout: shrinking and geometry changes ----

TEST(ToolkitStyle, ChildrenThatAskToShrinkGiveUpALackOfRoomBySizeAndOthersKeepTheirs) {
    struct Case {
        const char* what;
        float shrinkA, shrinkB;
        float widthA, widthB, widthC;  // the row is 300 wide; the three ask for 200 + 100 + 100
    };
    // The three ask for 400 in a row of 300, so 100 is lacking. When two shrink they share it by
    // size, 200 to 100: the first gives up 66.7 and ends at 133.3, the second gives up 33.3 and
    // ends at 66.7.
    for (const Case c : {Case{"none shrinks: as before, they overflow", 0, 0, 200, 100, 100},
                         Case{"both shrink, by their sizes", 1, 1, 200 - 200.0f / 3, 100 - 100.0f / 3, 100},
                         Case{"only the first", 1, 0, 100, 100, 100}}) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<VisualElement>();
        root->style.flexDirection = FlexDirection::Row;
        std::vector<std::shared_ptr<VisualElement>> children;
        for (float width : {200.0f, 100.0f, 100.0f}) {
            children.push_back(std::make_shared<VisualElement>());
            children.back()->style.width = Length(width);
            root->Add(children.back());
        }
        children[0]->style.flexShrink = c.shrinkA;
        // The third child's flexShrink is left alone, and it keeps its 100 in all three cases, so
        // by default an element does not shrink.
        children[1]->style.flexShrink = c.shrinkB;
        ElementLayout::Run(*root, {0, 0, 300, 50});
        EXPECT_NEAR(children[0]->layout().width, c.widthA, 0.01f);
        EXPECT_NEAR(children[1]->layout().width, c.widthB, 0.01f);
        EXPECT_NEAR(children[2]->layout().width, c.widthC, 0.01f);
        // The third child follows directly on the other two, also where they overflow: in the
        // first case it starts at 300, the row's own end.
        EXPECT_NEAR(children[2]->layout().x, c.widthA + c.widthB, 0.01f);
    }
}

TEST(ToolkitStyle, AGeometryChangeIsToldAfterThePassAndAHandlerThatRestylesIsLaidOutInTheSamePass) {
    auto root = std::make_shared<VisualElement>();
    auto inset = std::make_shared<VisualElement>();
    inset->style.flexGrow = 1;
    root->Add(inset);
    std::vector<GeometryChange> seen;
    inset->geometryChanged.Add([&](const GeometryChange& change) {
        seen.push_back(change);
        // The handler writes the same margin on each call. The second notice therefore changes
        // nothing further, and the pass comes to rest after two rounds.
        inset->style.margin[StyleRecord::Left] = 10;  // as a safe area does
    });
    ElementLayout::Run(*root, {0, 0, 200, 100});
    ASSERT_EQ(seen.size(), 2u) << "the restyled box is a change of its own";
    EXPECT_EQ(seen[0].oldRect, Rect());
    EXPECT_EQ(seen[0].newRect, Rect(0, 0, 200, 100));
    EXPECT_EQ(seen[1].oldRect, Rect(0, 0, 200, 100));
    EXPECT_EQ(inset->layout(), Rect(10, 0, 190, 100)) << "laid out again at once, not a frame late";
    ElementLayout::Run(*root, {0, 0, 200, 100});
    EXPECT_EQ(seen.size(), 2u) << "an unchanged box tells nobody";
    // One notice this time, not two: the margin is already 10, so the new box of 290 x 100 is
    // final at once.
    ElementLayout::Run(*root, {0, 0, 300, 100});
    EXPECT_EQ(seen.size(), 3u);
}

// ---- picking and clicks ----

TEST_F(ToolkitTest, AnElementThatIgnoresPickingLetsPressesThroughAndClickHandlersTakeClicksFromTheirChildren) {
    auto& doc = Show();
    auto& button = Find<ButtonElement>(doc, "CloseButton");
    int buttonClicks = 0;
    button.clicked.Add([&] { ++buttonClicks; });
    // A coloured sheet over the whole panel, above everything else.
    auto sheet = std::make_shared<VisualElement>();
    sheet->style.position = Position::Absolute;
    // With all four offsets at 0 and no size given, the sheet stretches over the whole panel.
    for (auto& side : sheet->style.offset) side = Length(0);
    // Even a faint colour is enough to take a press, unlike the fully transparent root.
    sheet->style.backgroundColor = Color(0, 0, 0, 0.2f);
    doc.rootVisualElement()->Add(sheet);
    DocumentComponent::LayoutShownPanels();
    const Vector2 at = button.layout().center();
    auto click = [&] {
        PanelInput::PointerDown(at);
        PanelInput::PointerUp(at);
    };
    click();
    EXPECT_EQ(buttonClicks, 0) << "the sheet takes the press";
    // Picking is decided at the time of the press, so no new layout pass is needed between the two
    // clicks.
    sheet->pickingMode = PickingMode::Ignore;
    click();
    EXPECT_EQ(buttonClicks, 1);

    // A plain element with a click handler takes clicks, also those on a child that takes none.
    auto tile = std::make_shared<VisualElement>();
    tile->style.width = Length(40);
    tile->style.height = Length(40);
    auto badge = std::make_shared<VisualElement>();
    badge->style.width = Length(10);
    badge->style.height = Length(10);
    badge->style.backgroundColor = Color(1, 0, 0, 1);
    tile->Add(badge);
    // The tile lies in a sheet that ignores picking and is still hit below: the setting covers the
    // element itself, not its children.
    sheet->Add(tile);
    int tileClicks = 0;
    const auto token = tile->pointerClicked.Add([&] { ++tileClicks; });
    DocumentComponent::LayoutShownPanels();
    // The tile has no background of its own and is found because it has a click handler. Its
    // centre, 20 units in, lies outside the 10 x 10 badge in the corner. HitTest takes a panel
    // that is not const, hence the cast.
    EXPECT_EQ(PanelInput::HitTest(const_cast<Panel&>(doc.panel()), tile->layout().center()), tile.get());
    EXPECT_TRUE(PanelInput::Click(*badge));
    EXPECT_EQ(tileClicks, 1);
    // With the handler gone, nothing from the badge upwards takes the click, and Click reports
    // that by returning false.
    tile->pointerClicked.Remove(token);
    EXPECT_FALSE(PanelInput::Click(*badge));
    EXPECT_EQ(tileClicks, 1);
}

TEST_F(ToolkitTest, ScreenPointsConvertOnlyForPanelsOnTheGameScreen) {
    auto& doc = Show();
    Render::Screen::SetDpi(320);  // the fixture's panels are meant for 160 dpi
    DocumentComponent::LayoutShownPanels();
    // 320 / 160 gives a scale of 2, so screen point (100, 40) is panel point (50, 20).
    EXPECT_EQ(Panel::ScreenToPanel(&doc.panel(), {100, 40}), Vector2(50, 20));
    Panel tool;
    // A panel that does not belong to the running game has no place on its screen, so the
    // conversion throws instead of returning a point; a null panel does likewise.
    tool.isRuntime = false;
    EXPECT_THROW(Panel::ScreenToPanel(&tool, {100, 40}), PanelCastError);
    EXPECT_THROW(Panel::ScreenToPanel(nullptr, {100, 40}), std::bad_cast);
    Render::Screen::Reset();
}

// ---- named element types ----

class Badge : public VisualElement {};

TEST_F(ToolkitTest, DocumentsBuildTheElementTypesRegisteredByNameAndReadPickingAndShrinking) {
    const std::string text = R"({"root": {"children": [
        {"type": "Tests.Badge", "name": "badge", "picking-mode": "ignore", "style": {"flex-shrink": 2}},
        {"name": "plain"}]}})";
    Testing::LogCapture log;
    // One unknown type makes the whole parse fail, although the second child is fine. This check
    // has to come before the registration below, which lasts beyond this call.
    EXPECT_EQ(LayoutDocument::Parse(text, "Named"), nullptr) << "not registered yet";
    EXPECT_TRUE(log.Contains(LogType::Error, "unknown element type 'Tests.Badge'"));
    LayoutDocument::RegisterElementType("Tests.Badge", [] { return std::make_shared<Badge>(); });
    const auto document = LayoutDocument::Parse(text, "Named");
    ASSERT_TRUE(document);
    const auto tree = document->Instantiate();
    // The cast succeeds only if the registered factory made the element; a plain VisualElement
    // with the same name would give null.
    auto* badge = dynamic_cast<Badge*>(tree->FindByName("badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->pickingMode, PickingMode::Ignore);
    EXPECT_EQ(badge->resolvedStyle().flexShrink, 2);
    // An element that does not mention picking gets Position, so it takes part in picking.
    EXPECT_EQ(tree->FindByName("plain")->pickingMode, PickingMode::Position);
    EXPECT_EQ(LayoutDocument::Parse(R"({"root": {"picking-mode": "sometimes"}})", "Bad"), nullptr);
}

// ---- drawing a background picture ----

TEST_F(ToolkitTest, ABackgroundPictureIsDrawnOverItsBoxTintedAndHitAndLeftOutOnceDestroyed) {
    auto& doc = Show();
    auto tile = std::make_shared<VisualElement>();
    tile->style.position = Position::Absolute;
    tile->style.offset[StyleRecord::Left] = Length(300);
    tile->style.offset[StyleRecord::Top] = Length(200);
    tile->style.width = Length(64);
    tile->style.height = Length(32);
    auto picture = std::make_shared<Render::Texture2D>(2, 2);
    tile->style.backgroundImage = picture;
    tile->style.tint = Color(1, 1, 1, 0.5f);
    doc.rootVisualElement()->Add(tile);
    DocumentComponent::LayoutShownPanels();
    // The draw list is built anew on each call, so the later checks see the picture's current
    // state and not a stored list.
    auto pictures = [&] {
        std::vector<DrawCommand> commands, images;
        BuildDrawList(doc.panel(), commands);
        for (const auto& c : commands)
            if (c.kind == DrawCommand::Kind::Image) images.push_back(c);
        return images;
    };
    auto drawn = pictures();
    // Exactly one image command: the fixture document has no pictures of its own.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, picture);
    EXPECT_EQ(drawn[0].rect, Rect(300, 200, 64, 32));
    // The tint's alpha arrives as the command's colour.
    EXPECT_FLOAT_EQ(drawn[0].color.a, 0.5f);
    // The point lies inside 300..364 by 200..232. The tile has no background colour, so it is the
    // picture that takes the press.
    EXPECT_TRUE(PanelInput::TakesPress({310, 210})) << "a picture is something to press on";
    // The style still holds the texture after this, so the draw list itself has to leave out a
    // destroyed one.
    picture->Destroy();
    EXPECT_TRUE(pictures().empty());
    tile->style.backgroundImage.reset();
    EXPECT_TRUE(pictures().empty());
}

}  // namespace
}  // namespace Engine::UI
