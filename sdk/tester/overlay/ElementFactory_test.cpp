// The element factory and its widgets, as panels use them, in a shown document on the fake clock.
#include "platform/core/Clipboard.h"
#include "platform/core/Time.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/PanelInput.h"
#include "platform/runtime/Number.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/tester/overlay/BoolStatusDisplay.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/LogFoldout.h"
#include "sdk/tester/overlay/ProgressBar.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {
namespace {

namespace UI = ::Engine::UI;
using namespace ElementFactoryExtensions;
using Prefs = ::Engine::Storage::Preferences;
using Styles::UIStyles;

// The panel the tests stand in for a real one. Its name becomes the section's title and the prefix
// of console lines, and it adds no content itself, so the first element a test adds to the section
// is child 0.
class NamedPanel : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Cheats"; }
    void FillContent(IElementFactory&) override {}
};

// A registered overlay service and a shown document whose tree holds the panel's section.
class ElementFactoryTest : public ::testing::Test {
protected:
    // The order matters: a factory hooks itself to the registered service's hide event when it is
    // made, so the service is registered before panel_ exists. The document is assigned while its
    // component is disabled, and the component is enabled before Tree() reads the root.
    ElementFactoryTest() {
        Core::ResetForTests();
        Core::SetServices({service_});
        // Core and PanelInput keep static state, so both are reset before and after each test to
        // keep one test from reaching the next.
        UI::PanelInput::ResetForTests();
        auto& object = host_.CreateObject("Overlay");
        document_ = &object.AddComponent<UI::DocumentComponent>();
        document_->SetEnabled(false);
        document_->document = UI::LayoutDocument::Parse(
            R"({"root": {"name": "tree", "children": [{"name": "background"}, {"name": "statusBar"},
                {"type": "Button", "name": "CloseButton"}]}})",
            "Overlay");
        document_->SetEnabled(true);
        panel_ = std::make_shared<FoldoutFactory>(source_);  // after the service is in place
        // Placing the section in the shown tree is what lets the tests lay it out, press its
        // controls and run its scheduled work.
        Tree().Add(panel_->Content());
    }
    // The body runs before the members are destroyed, so the service, the panel and the host are
    // still alive while the static state is reset.
    ~ElementFactoryTest() override {
        UI::PanelInput::ResetForTests();
        Core::ResetForTests();
    }

    // The root's first child is the "tree" node of the parsed layout. The section is added after
    // that node's own three children.
    UI::VisualElement& Tree() { return *document_->rootVisualElement()->Children().front(); }
    void Expand(bool expanded) { panel_->SetIsExpanded(expanded); }

    ::Engine::Testing::TestHost host_;
    // Initialised before the constructor body runs, so it is ready to be registered there.
    std::shared_ptr<TesterGUIService> service_ = std::make_shared<TesterGUIService>();
    // Not owned: the component belongs to the object created in host_.
    UI::DocumentComponent* document_ = nullptr;
    NamedPanel source_;
    // Null until the constructor body makes it, because a factory made before the service is
    // registered would miss the hide event.
    std::shared_ptr<FoldoutFactory> panel_;
};

// Gives null when the child has another type, which callers check with ASSERT. An index outside
// the children makes at() throw instead, including a negative one, which becomes huge in the cast.
// The pointer does not own the child.
template <class T>
T* Child(UI::VisualElement& parent, int index) {
    return dynamic_cast<T*>(parent.Children().at(static_cast<std::size_t>(index)).get());
}

// ---- sliders ----

TEST_F(ElementFactoryTest, SlidersSpanTheirValueAndShowItInRoundTripForm) {
    // The expected ranges follow low = min(0, value) and high = max(1, value): 5 gives 0 to 5, -2
    // gives -2 to 1, and 0 gives 0 to 1.
    struct Case {
        const char* what;
        std::shared_ptr<UI::SliderElement> slider;
        float low, high, value;
    };
    // Set before the slider is made, since the stored value is read then. The key "zoom" gets the
    // prefix "TesterGuiPrefs_", and the stored 3 wins over the default 0.5, so the range reaches 3
    // and not 1.
    Prefs::SetString("TesterGuiPrefs_zoom", "3");
    // Declared before the sliders because a callback holds a reference to it, and so it outlives
    // them.
    std::vector<float> stored;
    const std::vector<Case> cases{
        {"default 5", panel_->GetSlider("a", 5.0f, nullptr), 0, 5, 5},
        {"default -2", panel_->GetSlider("b", -2.0f, nullptr), -2, 1, -2},
        {"stored 3", panel_->GetSlider("c", "zoom", 0.5f, [&](float v) { stored.push_back(v); }), 0, 3, 3},
        {"plain", panel_->GetSlider("d"), 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.slider->lowValue(), c.low);
        EXPECT_EQ(c.slider->highValue(), c.high);
        EXPECT_EQ(c.slider->value(), c.value);
        EXPECT_TRUE(c.slider->ClassListContains(UIStyles::sliderClass));
        auto* valueLabel = c.slider->FindWithClass(UIStyles::sliderValueClass);
        ASSERT_NE(valueLabel, nullptr);
        // "R" gives the short text that reads back as the same float, so 0.1f shows as "0.1" and
        // not with the digits of its binary value.
        EXPECT_EQ(static_cast<UI::Label*>(valueLabel)->text, ::Engine::Number::ToString(c.value, "R"));
        // 0.1 lies inside all four ranges and differs from every start value, so each slider takes
        // it unclamped and sees a real change.
        c.slider->SetValue(0.1f);
        EXPECT_EQ(static_cast<UI::Label*>(valueLabel)->text, "0.1");
    }
    // The stored slider stores first, then calls back.
    EXPECT_EQ(stored, std::vector<float>{0.1f});
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_zoom"), "0.1");
}

// ---- toggles, fields and dropdowns ----

TEST_F(ElementFactoryTest, TogglesAndFieldsCallOnlyOnChangesAndDropdownsFallBackToTheFirstChoice) {
    std::vector<bool> toggled;
    auto toggle = AddToggle(
        *panel_, "t", [&](bool v) { toggled.push_back(v); }, true);
    EXPECT_TRUE(toggle->value());
    EXPECT_TRUE(toggle->ClassListContains(UIStyles::toggleClass));
    EXPECT_TRUE(toggled.empty());
    toggle->SetValue(false);
    EXPECT_EQ(toggled, std::vector<bool>{false});

    // Toggles are stored as the words "True" and "False". The stored word wins over the default
    // false passed below.
    Prefs::SetString("TesterGuiPrefs_k", "True");
    // The callback records the preference and not its argument, so the recorded text reveals
    // whether the new value was already written at that moment.
    std::vector<std::string> storedWhenCalled;
    auto stored = panel_->GetToggle(
        "s", "k", [&](bool) { storedWhenCalled.push_back(Prefs::GetString("TesterGuiPrefs_k")); }, false);
    EXPECT_TRUE(stored->value());
    EXPECT_TRUE(storedWhenCalled.empty());
    stored->SetValue(false);
    EXPECT_EQ(storedWhenCalled, std::vector<std::string>{"True"});  // called back before it is stored
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_k"), "False");

    // Without a callback the field registers no change handler at all.
    EXPECT_EQ(panel_->GetTextField("plain")->valueChanged.Count(), 0u);
    std::vector<std::string> typed;
    auto field = panel_->GetTextField("f", "start", [&](const std::string& v) { typed.push_back(v); });
    EXPECT_EQ(field->value(), "start");
    field->SetValue("next");
    EXPECT_EQ(typed, std::vector<std::string>{"next"});

    std::vector<std::string> chosen;
    // "zzz" is not among the choices, so the dropdown starts at "a". Picking a start value does
    // not call back, whether it was found or replaced.
    auto dropdown = AddDropdownField(
        *panel_, "d", [&](const std::string& v) { chosen.push_back(v); }, {"a", "b"}, std::string("zzz"));
    EXPECT_EQ(dropdown->value(), "a");
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(panel_
                  ->GetDropdownField(
                      "d", [](const std::string&) {}, {"a", "b"}, std::string("b"))
                  ->value(),
              "b");
    // Selecting by index still passes the choice's text to the callback, here "b" for index 1.
    dropdown->SetIndex(1);
    EXPECT_EQ(chosen, std::vector<std::string>{"b"});
}

TEST_F(ElementFactoryTest, PressingADropdownRestylesItsOpenListAtTheNextTick) {
    // The dropdown is made visible and laid out before the press, which acts on the shown
    // document.
    Expand(true);
    auto dropdown = AddDropdownField(*panel_, "d", [](const std::string&) {}, {"a", "b"});
    ::Engine::UI::DocumentComponent::LayoutShownPanels();
    ASSERT_TRUE(UI::PanelInput::Press(*dropdown));
    ASSERT_TRUE(dropdown->isOpen());
    // Searched from the document's root, since the open list need not lie inside the dropdown or
    // the panel's section.
    auto* container = document_->rootVisualElement()->FindWithClass(UI::DropdownElement::kListContainerClass);
    ASSERT_NE(container, nullptr);
    // The press opens the list with its original look and only schedules the restyling. Checking
    // before and after Step() pins that delay to one tick.
    EXPECT_NE(container->style.backgroundColor, ::Engine::Color(0, 0.15f, 0.07f, 1));
    host_.Step();
    EXPECT_EQ(container->style.backgroundColor, ::Engine::Color(0, 0.15f, 0.07f, 1));
    EXPECT_EQ(container->style.padding[UI::StyleRecord::Top], 0.0f);
    const auto items = container->FindAllWithClass(UI::DropdownElement::kItemClass);
    // Two choices must give two items; without this check an empty result would let the loop below
    // pass without testing anything.
    ASSERT_EQ(items.size(), 2u);
    for (auto* item : items) {
        EXPECT_EQ(item->style.color, ::Engine::Color::white());
        EXPECT_EQ(item->style.padding[UI::StyleRecord::Top], 4.0f);
        EXPECT_EQ(item->style.padding[UI::StyleRecord::Left], 0.0f);
        EXPECT_EQ(item->style.borderWidth[UI::StyleRecord::Right], 1.0f);
        // The side borders are opaque grey, while the top border has the same grey at half alpha.
        EXPECT_EQ(item->style.borderColor[UI::StyleRecord::Left], ::Engine::Color(0.5f, 0.5f, 0.5f, 1));
        EXPECT_EQ(item->style.borderColor[UI::StyleRecord::Top], ::Engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
        auto* check = item->FindWithClass(UI::DropdownElement::kCheckmarkClass);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->style.width, UI::Length(14));
        EXPECT_EQ(check->style.tint, ::Engine::Color::white());
    }
}

// ---- value boxes, confirmations and on/off toggles ----

TEST_F(ElementFactoryTest, ValueBoxesShowNoValueWithoutOneAndCopyOnlyACopyableValue) {
    struct Case {
        std::optional<std::string> value;
        bool copyable;
        bool hasCopy;
    };
    // A copy button needs both a value and the copyable flag: asking for one without a value gives
    // none, and a value alone gives none either.
    for (const Case& c : {Case{std::nullopt, true, false}, Case{std::nullopt, false, false}, Case{"v", false, false},
                          Case{"v", true, true}}) {
        SCOPED_TRACE(testing::Message() << c.value.value_or("(none)") << (c.copyable ? " copyable" : ""));
        auto box = panel_->GetValueLabel("name", c.value, c.copyable);
        EXPECT_TRUE(box->ClassListContains(UIStyles::valueBoxClass));
        const auto labels = box->FindAll<UI::Label>();
        // The count stays two in the copyable case as well, so the button's "Copy" text is not
        // found as a label.
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0]->text, "name");
        EXPECT_TRUE(labels[0]->ClassListContains(UIStyles::dimText));
        EXPECT_EQ(labels[1]->text, c.value.value_or("no value"));
        // The description style marks the "no value" text only; a real value is shown without it.
        EXPECT_EQ(labels[1]->ClassListContains(UIStyles::valueDescriptionClass), !c.value.has_value());
        auto* copy = box->FindFirst<UI::ButtonElement>();
        EXPECT_EQ(copy != nullptr, c.hasCopy);
        if (copy) {
            EXPECT_EQ(copy->text, "Copy");
            ::Engine::Clipboard::SetText("");
            // The clipboard was emptied just before, so "v" can come only from this click.
            UI::PanelInput::Click(*copy);
            EXPECT_EQ(::Engine::Clipboard::GetText(), "v");
        }
    }
}

TEST_F(ElementFactoryTest, ConfirmationsAndOnOffTogglesCallTheirActionsOnlyWhenPressed) {
    int confirmed = 0;
    auto confirmation = AddConfirmation(*panel_, "Wipe", [&] { ++confirmed; });
    // Opened first, so that the press on Cancel has something to close.
    confirmation->SetValue(true);
    auto* cancel = Child<UI::ButtonElement>(*confirmation, 0);
    auto* confirm = Child<UI::ButtonElement>(*confirmation, 1);
    ASSERT_TRUE(cancel && confirm);
    EXPECT_EQ(cancel->text, "Cancel");
    EXPECT_TRUE(cancel->ClassListContains(UIStyles::cancelButton));
    // Confirming runs the action but leaves the foldout open. Cancel below closes it and leaves
    // the count at 1.
    confirm->OnClick();
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(confirmation->value());
    cancel->OnClick();
    EXPECT_FALSE(confirmation->value());
    EXPECT_EQ(confirmed, 1);

    std::vector<std::string> actions;
    auto row = panel_->GetOnOffToggle(
        "God mode", true, [&] { actions.push_back("on"); }, [&] { actions.push_back("off"); });
    // The label is child 0 and the buttons are children 2 and 3, so code that inserts or removes a
    // child of this row shifts these indexes.
    auto* label = Child<UI::Label>(*row, 0);
    auto* on = Child<UI::ButtonElement>(*row, 2);
    auto* off = Child<UI::ButtonElement>(*row, 3);
    ASSERT_TRUE(label && on && off);
    EXPECT_EQ(label->text, "God mode : True");
    // The button of the state not in force is dimmed to 0.4. The row starts as True, so Off is
    // dimmed; after Off is pressed, On is.
    EXPECT_EQ(off->style.opacity, 0.4f);
    EXPECT_EQ(on->style.opacity, 1.0f);
    EXPECT_TRUE(actions.empty());
    off->OnClick();
    EXPECT_EQ(actions, std::vector<std::string>{"off"});
    EXPECT_EQ(label->text, "God mode : False");
    EXPECT_EQ(on->style.opacity, 0.4f);
}

// ---- progress bar and status box ----

TEST_F(ElementFactoryTest, AProgressBarRoundsHalfToEvenClampsAndFillsFromEitherEdge) {
    auto made = AddProgressBar(*panel_, "Loading");
    // An unchecked downcast from the interface, needed to reach the fill and track elements.
    auto& bar = static_cast<Elements::ProgressBar&>(*made);
    EXPECT_EQ(bar.Fill().style.backgroundColor, Elements::ProgressBar::fillColor);
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties and go to the even
    // neighbours 12 and 38. 1.7 is first clamped to 1, giving 100.
    for (const auto& [value, percent] : std::vector<std::pair<float, int>>{{0.125f, 12}, {0.375f, 38}, {1.7f, 100}}) {
        SCOPED_TRACE(value);
        bar.SetNormalizedValue(value);
        EXPECT_EQ(bar.Percent(), percent);
    }
    EXPECT_EQ(bar.NormalizedValue(), 1.0f);
    bar.SetRightToLeft(true);
    bar.SetNormalizedValue(0.25f);
    // From right to left the fill covers the remainder, 1 - 0.25 = 75 percent. It is held by its
    // right offset, and the left one is unset, not zero.
    EXPECT_EQ(bar.Fill().style.width, UI::Length::Percent(75));
    EXPECT_EQ(bar.Fill().style.offset[UI::StyleRecord::Right], UI::Length(1));
    EXPECT_FALSE(bar.Fill().style.offset[UI::StyleRecord::Left].has_value());
    bar.SetIsActive(false);
    EXPECT_EQ(bar.style.opacity, 0.4f);
    // The bar is still inactive from the call before, so the two colours below belong to a warning
    // on an inactive bar.
    bar.SetIsWarning(true);
    EXPECT_EQ(bar.Fill().style.backgroundColor, ::Engine::Color(0.65f, 0.5990196f, 0.010196079f, 0.65f));
    EXPECT_EQ(bar.Track().style.backgroundColor, ::Engine::Color(0.3f, 0.2764706f, 0.0047058826f, 0.3f));
    // Percent and normalized value are two views of one state, so setting 50 reads back as 0.5.
    bar.SetPercent(50);
    EXPECT_EQ(bar.NormalizedValue(), 0.5f);

    auto status = AddBoolStatus(*panel_, "Ready", true);
    auto& box = static_cast<Elements::BoolStatusDisplay&>(*status);
    EXPECT_TRUE(box.ClassListContains(UIStyles::statusBoxActive));
    // The two style classes are exchanged: the active one must go when the inactive one comes.
    box.SetValue(false);
    EXPECT_FALSE(box.ClassListContains(UIStyles::statusBoxActive));
    EXPECT_TRUE(box.ClassListContains(UIStyles::statusBoxInactive));
}

// ---- log list ----

TEST_F(ElementFactoryTest, ALogListKeepsItsCapacityCountsDroppedLinesAndClears) {
    auto log = AddLogFoldout(*panel_, "name");
    auto root = log->Foldout();
    EXPECT_EQ(root->text(), "name (0)");
    for (int i = 1; i <= 25; ++i) log->Log("line " + std::to_string(i));
    ASSERT_EQ(root->childCount(), 11);
    EXPECT_EQ(Child<UI::Label>(*root, 0)->text, "<color=#888888>15 lines removed</color>");
    EXPECT_EQ(Child<UI::Label>(*Child<UI::VisualElement>(*root, 1), 1)->text, "line 16");
    // The title counts every line logged since the last clear, not just those still shown.
    EXPECT_EQ(root->text(), "name (25)");

    log->SetCapacity(3);
    EXPECT_EQ(root->childCount(), 11);  // only at the next line
    // The 26th line applies the new capacity: 3 stay, 26 - 3 = 23 are reported removed, and the
    // notice makes 4 children.
    log->LogIncoming("x");
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(Child<UI::Label>(*root, 0)->text, "<color=#888888>23 lines removed</color>");
    auto* last = Child<UI::VisualElement>(*root, 3);
    EXPECT_TRUE(last->ClassListContains(UIStyles::logRow));
    // A row's first child is the time in seconds with two decimals, as in "0.00s"; its second is
    // the text, marked with an arrow for incoming lines.
    EXPECT_TRUE(std::regex_match(Child<UI::Label>(*last, 0)->text, std::regex(R"(\d+\.\d\ds)")));
    EXPECT_EQ(Child<UI::Label>(*last, 1)->text, "← x");

    log->Clear();
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(root->text(), "name (0)");
    log->SetLogTimes(false);
    log->SetCapacity(-1);
    log->LogSent("y");  // a negative capacity keeps nothing, and does not spin
    // The count of removed lines starts again after Clear(), so this reads 1 and does not continue
    // from 23.
    EXPECT_EQ(Child<UI::Label>(*root, 0)->text, "<color=#888888>1 lines removed</color>");
    EXPECT_EQ(panel_->GetLogFoldout("")->Foldout()->text(), "Logs (0)");
}

TEST_F(ElementFactoryTest, ALogListIsHighlightedOnlyInAnExpandedPanelAndFadesAlsoAtTimeScaleZero) {
    auto log = AddLogFoldout(*panel_, "events");
    auto root = log->Foldout();
    // The list's own foldout is open while the panel around it is collapsed, so an open list alone
    // is not enough for the highlight.
    root->SetValue(true);
    log->Log("while collapsed");
    EXPECT_EQ(root->style.opacity, 0.7f);
    // The highlight is not merely postponed: later ticks do not bring it either.
    host_.Step(5);
    EXPECT_EQ(root->style.opacity, 0.7f);

    Expand(true);
    ::Engine::Time::SetTimeScale(0);
    // With game time stopped, the fade can advance only on unscaled time. The scale is global and
    // restored on the last line; the checks until then are EXPECT, which do not leave the test
    // early.
    log->Log("while open");
    EXPECT_EQ(root->style.opacity, 1.0f);
    host_.Step(10, 0.05f);
    EXPECT_LT(*root->style.opacity, 1.0f);
    EXPECT_GT(*root->style.opacity, 0.7f);
    // Ten steps of 0.05 are half a second, after which the fade has finished. The opacity rests
    // between 0.7 and 1 and stays there for another half second.
    const float settled = *root->style.opacity;
    host_.Step(10, 0.05f);
    EXPECT_EQ(root->style.opacity, settled);
    ::Engine::Time::SetTimeScale(1);
}

// ---- factories ----

TEST_F(ElementFactoryTest, FactoryTextFollowsItsContentAndRowsHideAnEmptyLabel) {
    EXPECT_EQ(panel_->Text(), "Cheats");
    panel_->SetText("Renamed");
    EXPECT_EQ(panel_->Foldout()->text(), "Renamed");
    EXPECT_TRUE(panel_->Content()->ClassListContains(UIStyles::toolbarFoldout));

    // A factory over a plain element has no foldout to hold a title, so its text reads empty and
    // setting it has no effect.
    auto plain = panel_->GetFactory(std::make_shared<UI::VisualElement>());
    EXPECT_EQ(plain->Text(), "");
    plain->SetText("x");
    EXPECT_EQ(plain->Text(), "");
    EXPECT_EQ(plain->ParentFactory(), panel_.get());

    auto row = AddRow(*panel_);
    // The label exists even without a name and is only hidden, so it stays child 0 and SetText can
    // show it later.
    auto* label = Child<UI::Label>(*row->Content(), 0);
    EXPECT_EQ(label->style.display, UI::DisplayStyle::None);
    row->SetText("x");
    EXPECT_EQ(label->style.display, UI::DisplayStyle::Flex);
    EXPECT_EQ(row->Text(), "x");
}

TEST_F(ElementFactoryTest, ABranchIsExpandedOnlyWhileEveryFoldoutUpItsChainIs) {
    auto sub = AddSubFactory(*panel_, "sub");
    auto subSub = AddSubFactory(*sub, "deeper");
    auto row = sub->GetRow("row");
    auto underRow = row->GetSubFactory("under a row");
    // Opened on purpose: its branch must still count as closed, because the row above it breaks
    // the chain.
    underRow->SetIsExpanded(true);
    struct Case {
        bool panelOpen, subOpen;
        bool sub, subSub;
    };
    // Only with both the panel and sub open is sub's branch open. With either closed it is not,
    // even if the other is open.
    for (const Case c :
         {Case{false, true, false, false}, Case{true, false, false, false}, Case{true, true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.panelOpen << c.subOpen);
        Expand(c.panelOpen);
        sub->SetIsExpanded(c.subOpen);
        EXPECT_EQ(sub->IsBranchExpanded(), c.sub);
        EXPECT_EQ(subSub->IsBranchExpanded(), c.subSub);  // its own foldout stays closed
        EXPECT_FALSE(row->IsBranchExpanded());
        EXPECT_FALSE(underRow->IsBranchExpanded());  // a row up the chain has no foldout
    }
    // The child keeps a plain pointer to its parent together with a weak reference that tells
    // whether the parent still lives, so it answers null here and not with a dangling pointer.
    panel_.reset();
    EXPECT_EQ(sub->ParentFactory(), nullptr);
}

TEST_F(ElementFactoryTest, LogResultWritesToThePanelsSectionAndTheConsole) {
    ::Engine::Testing::LogCapture log;
    // The message becomes the section's first child, and the console line carries the panel's name
    // in brackets.
    panel_->LogResult("m");
    EXPECT_EQ(Child<UI::Label>(*panel_->Content(), 0)->text, "m");
    EXPECT_TRUE(log.Contains("[Cheats] m"));
}

TEST_F(ElementFactoryTest, EveryFactoryRaisesDestroyedWhenTheServiceHides) {
    int destroyed = 0;
    panel_->SetDestroyed([&] { ++destroyed; });
    auto sub = panel_->GetSubFactory("sub");
    sub->SetDestroyed([&] { ++destroyed; });
    auto dropped = panel_->GetRow("gone");
    // Adding 100 and not 1 makes a call from the dropped factory stand out in the total.
    dropped->SetDestroyed([&] { destroyed += 100; });
    dropped.reset();
    // Only the panel and sub remain: destroying the row's factory also removed its handler from
    // the service.
    EXPECT_EQ(service_->Hidden().Count(), 2u);
    // The service must be showing first, since hiding a hidden one does nothing.
    service_->AttachToDocument(*document_);
    host_.Step();
    service_->Hide();
    EXPECT_EQ(destroyed, 2);

    Core::ResetForTests();
    // No service is registered when the next factory is made, so it has nothing to hook to, yet it
    // still builds content.
    Core::SetServices({});
    ElementFactory alone;
    alone.SetDestroyed([&] { destroyed += 100; });
    AddLabel(alone, "works");
    // The fixture still holds the old service, and the panel and sub are still hooked to it, so
    // raising the event directly adds 2 to the earlier 2.
    service_->Hidden().Raise();
    EXPECT_EQ(destroyed, 4);  // the two earlier factories again, the unhooked one never
}

TEST_F(ElementFactoryTest, ExecuteEveryRunsAtTheNextTickThenByItsIntervalAndOnlyInAnOpenBranch) {
    Expand(true);
    int everyRuns = 0, rowRuns = 0, subRuns = 0;
    // The interval is in milliseconds. The first 0.1 s tick gives run 1, and the following second
    // adds runs about 500 and 1000 ms later, 3 in total.
    ExecuteEvery(
        *panel_, [&] { ++everyRuns; }, 500);
    // The last argument limits the action to an expanded branch. A row has no foldout, so its
    // branch does not count as expanded even in the open panel.
    ExecuteEvery(
        *AddRow(*panel_, "r"), [&] { ++rowRuns; }, 0, true);
    auto sub = AddSubFactory(*panel_, "sub");
    ExecuteEvery(
        *sub, [&] { ++subRuns; }, 0, true);

    host_.Step(1, 0.1f);
    EXPECT_EQ(everyRuns, 1);
    host_.StepSeconds(1.0f, 0.1f);
    EXPECT_EQ(everyRuns, 3);
    EXPECT_EQ(subRuns, 0);

    sub->SetIsExpanded(true);
    // An interval of 0 runs once per tick, so two steps give two runs.
    host_.Step(2);
    EXPECT_EQ(subRuns, 2);
    // Closing the panel stops sub's action although sub's own foldout stays open, because the
    // whole chain is checked.
    Expand(false);
    host_.Step(2);
    EXPECT_EQ(subRuns, 2);
    EXPECT_EQ(rowRuns, 0);
}

// ---- the service ----

TEST_F(ElementFactoryTest, TheServiceIsInitialisedOnceCoreIsAndRemembersOnlyAHideThatSavesTheState) {
    auto fresh = std::make_shared<TesterGUIService>();
    // Initialize() alone only makes the service wait; it counts as initialised once Core reports
    // success.
    fresh->Initialize();
    EXPECT_FALSE(fresh->IsInitialized());
    Core::InitializationSucceeded().Raise();
    EXPECT_TRUE(fresh->IsInitialized());
    fresh->Deinitialize();
    EXPECT_FALSE(fresh->IsInitialized());

    std::vector<bool> visibility;
    // Added before the first show, so the list holds every change that follows.
    service_->OnVisibilityChanged().Add([&](bool visible) { visibility.push_back(visible); });
    service_->Initialize();
    service_->AttachToDocument(*document_);
    host_.Step();
    EXPECT_TRUE(service_->IsVisible());
    EXPECT_EQ(Prefs::GetInt(TesterGUIService::VisibilityPrefKey), 1);
    Core::Deinitialized().Raise();  // hides without forgetting that it was open
    EXPECT_FALSE(service_->IsVisible());
    EXPECT_EQ(Prefs::GetInt(TesterGUIService::VisibilityPrefKey), 1);
    // A second hide must neither raise the event nor store 0, or the list at the end would have an
    // extra false.
    service_->Hide();  // already hidden: nothing
    service_->AttachToDocument(*document_);
    host_.Step();
    service_->Hide();
    EXPECT_EQ(Prefs::GetInt(TesterGUIService::VisibilityPrefKey), 0);
    // The four entries are the first attach, Core's shutdown, the second attach and the explicit
    // hide. Only that last hide stored 0.
    EXPECT_EQ(visibility, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace Vantorin::TesterGUI
