// The storage popup's parcel list, the delivery orders popup, the context menu, dialogs and the end of day.

#include "game/core/GameManager.h"
#include "game/ui/DeliveryOrdersPopup.h"
#include "game/ui/DialogPopups.h"
#include "game/ui/ElementsListUI.h"
#include "game/ui/EndDayPopups.h"
#include "game/ui/PackagesStoragePopup.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/UIButton.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/InputInjection.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/foundation/core/Core.h"
#include "studio/ads/AdsManager.h"
#include "studio/localization/GameText.h"

#include <gtest/gtest.h>

namespace {

using namespace Tollmere;
using Engine::Input::InputInjection;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIButton;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;

// The game's canvas with the shipped popup templates; keys read as themselves unless a test installs
// a lookup.
class ListsAndDialogsTest : public ::testing::Test {
protected:
    // UIManager and its canvas are put together inside one build scope, and the first Step comes
    // only after that scope has closed, so the first frame runs on a finished UI. Derived fixtures
    // can therefore use ui_ and built_ in their own constructors.
    ListsAndDialogsTest() {
        {
            Engine::ObjectBuildScope scope;
            auto& object = host_.CreateObject("UIManager");
            ui_ = &object.AddComponent<UIManager>();
            built_ = Tollmere::Testing::BuildGameUI(*ui_);
        }
        host_.Step();
    }
    // The text lookup, the time scale and the panel lists are global and would carry over into the
    // next test. This body runs before the members are destroyed, so host_ still exists while the
    // lists are cleared.
    ~ListsAndDialogsTest() override {
        GameText::SetLookup(nullptr);
        Engine::Time::SetTimeScale(1.0f);
        Tollmere::Testing::ClearPanelLists();
    }

    // A touch on the middle of the object's rectangle, down and up a frame apart.
    void Tap(const Engine::Component& target) {
        ASSERT_NE(dynamic_cast<Engine::UI::RectTransform*>(&target.sceneObject().transform()), nullptr)
            << target.sceneObject().name();
        // Measured once and used for both down and up, so a layout that moves between the two
        // frames can't turn the tap into a drag.
        const Engine::Vector2 at = ScreenCenter(target);
        InputInjection::TouchDown(0, at);
        host_.Step();
        InputInjection::TouchUp(0, at);
        host_.Step();
    }
    static Engine::Vector2 ScreenCenter(const Engine::Component& target) {
        return Tollmere::Testing::ScreenCentreOf(&target.sceneObject().transform());
    }
    // Lets show and hide transitions end.
    void Settle() { host_.StepSeconds(0.4f); }
    // Tests expect this to turn false as soon as a hide begins: some read it right after a
    // callback, with no frame in between. No Settle is needed before checking that a popup has
    // gone.
    bool Shown(const UIManager::PopupId& id) const { return UIPanel::IsVisible(id); }
    template <class T>
    T* Popup(const UIManager::PopupId& id) {
        return built_.canvas->GetPopup<T>(id);
    }

    // The parcel lives on an object of host_, not in a storage list, so clearing such a list
    // leaves the reference good. An expireDay of 0 is due today, -1 is a day late and 3 has three
    // days left.
    Package& Parcel(char16_t letter, int number, DeliveryOrderType type, int expireDay,
                    PackageSize size = PackageSize::Small) {
        auto& package = host_.CreateObject("Parcel").AddComponent<Package>();
        package.size = size;
        DeliveryOrder order;
        order.Letter = letter;
        order.Number = number;
        order.Type = type;
        order.ExpireDay = expireDay;  // without a clock today is day 0
        package.SetDeliveryOrder(order);
        package.SetLetterAndNumber(letter, number);
        return package;
    }

    // A missing label gives a text no test expects, so the comparison fails with a readable value
    // instead of reading through null. A blank label gives an empty string, which stays distinct
    // from it.
    static std::string TextOf(const Engine::Ref<Engine::UI::Text>& label) { return label ? label->text : "<none>"; }
    static bool ActiveSelf(const Engine::SceneObject* object) { return object && object->activeSelf(); }

    // Members are destroyed in reverse order, so log_ exists before host_ starts and until after
    // it has gone.
    Engine::Testing::LogCapture log_;
    Engine::Testing::TestHost host_;
    UIManager* ui_ = nullptr;
    Tollmere::Testing::GameUI built_;
};

// ---- parcel list of the storage popup ----

class StoragePopupTest : public ListsAndDialogsTest {
protected:
    StoragePopupTest() {
        storage_ = &host_.CreateObject("Cargo").AddComponent<PackagesStorage>();
        host_.Step();
    }
    // Shows the storage popup the way the container opens it: the take callback hides it.
    PackagesStoragePopup* Open() {
        ui_->ShowPackagesStorage(storage_, [this](Package* package) {
            taken_.push_back(package);
            ui_->HidePackagesStorage();
        });
        Settle();
        return Tollmere::Testing::ShownPopup<PackagesStoragePopup>(built_, ui_->packagesStoragePopup);
    }
    // This is the list's own vector, not a copy. SetPackages replaces its contents, so rows must
    // be fetched again after a filling.
    std::vector<Engine::Ref<PackageElementUI>>& Rows(PackagesStoragePopup& popup) {
        return popup.packagesList->Elements();
    }
    static bool Filled(const PackageElementUI& row) {
        return ActiveSelf(row.filledContainer.get()) && !ActiveSelf(row.emptyContainer.get());
    }

    PackagesStorage* storage_ = nullptr;
    std::vector<Package*> taken_;
};

// One storage serves all three cases, so each opening must also shed the rows of the case before:
// going from 7 parcels to none leaves 6 empty rows, not 7.
TEST_F(StoragePopupTest, OneRowPerPlaceAndOnlyFilledRowsTakeATap) {
    struct Case {
        // The row count is the larger of capacity and parcels: 4 parcels in 6 places give 6 rows
        // and 7 in 6 give 7, so an overfull storage still lists each parcel.
        int capacity, parcels, rows;
    } cases[] = {{6, 4, 6}, {6, 7, 7}, {6, 0, 6}};
    int number = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parcels << " parcels in " << c.capacity);
        storage_->packages.clear();
        storage_->maxStorage = c.capacity;
        std::vector<Package*> parcels;
        for (int i = 0; i < c.parcels; ++i) {
            parcels.push_back(&Parcel(u'A', number++, DeliveryOrderType::DeliveryToCity, 3));
            storage_->packages.emplace_back(*parcels.back());
        }
        taken_.clear();
        PackagesStoragePopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        auto& rows = Rows(*popup);
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
        for (int i = 0; i < c.rows; ++i) {
            // Parcels come first and empty places after them: with 4 parcels, rows 0 to 3 are
            // filled and take taps, while rows 4 and 5 are empty and take none.
            EXPECT_EQ(Filled(*rows[i]), i < c.parcels) << i;
            EXPECT_EQ(rows[i]->button->interactable(), i < c.parcels) << i;
        }
        // Rows lie apart, each under its own tap.
        if (c.rows > 1) {
            EXPECT_NE(ScreenCenter(*rows[0]), ScreenCenter(*rows[1]));
        }
        if (c.parcels < c.rows) {
            Tap(*rows.back());
            EXPECT_TRUE(taken_.empty()) << "an empty place takes no tap";
            EXPECT_TRUE(Shown(ui_->packagesStoragePopup));
        }
        if (c.parcels > 0) {
            // The last filled row is tapped rather than the first: with 4 parcels that is row 3,
            // which must hand over the fourth parcel. A callback bound to the wrong row would show
            // here.
            Tap(*rows[c.parcels - 1]);
            EXPECT_EQ(taken_, std::vector<Package*>{parcels.back()});
            EXPECT_FALSE(Shown(ui_->packagesStoragePopup)) << "the container's callback hides it";
        } else {
            ui_->HidePackagesStorage();
        }
        Settle();
    }
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

// Rows keep the order of the cargo: 0 to 2 are the deliveries B10 to B12, 3 and 4 the pickups C20
// and C21, and the remaining 3 of the 8 places are empty. The checks below pick their rows by this
// order.
TEST_F(StoragePopupTest, TheHeaderCountsTheCargoAndTheRowsAreBuiltAfreshOnEachFilling) {
    storage_->maxStorage = 8;
    for (int i = 0; i < 3; ++i)
        storage_->packages.emplace_back(Parcel(u'B', 10 + i, DeliveryOrderType::DeliveryToCity, 2));
    for (int i = 0; i < 2; ++i)
        storage_->packages.emplace_back(Parcel(u'C', 20 + i, DeliveryOrderType::PickupFromCity, 2));
    PackagesStoragePopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup->header), "UI_CAPACITY 5/8");
    EXPECT_EQ(TextOf(popup->deliveries), "UI_DELIVERIES 3");
    EXPECT_EQ(TextOf(popup->pickups), "UI_PICKUPS 2");
    auto& rows = Rows(*popup);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return !Filled(*row); }), 3);
    EXPECT_EQ(TextOf(rows[0]->nameLabel), "B10");
    // The shipped pictures: one background for parcels going out, another for those picked up.
    ASSERT_TRUE(rows[0]->backgroundImage->sprite && rows[3]->backgroundImage->sprite && rows[0]->packageImage->sprite);
    EXPECT_NE(rows[0]->backgroundImage->sprite->texture, nullptr);
    EXPECT_EQ(rows[0]->backgroundImage->sprite, rows[0]->backgroundDeliverySprite);
    EXPECT_EQ(rows[3]->backgroundImage->sprite, rows[3]->backgroundPickupSprite);
    // Without this, the two background checks above would also pass if both fields held the same
    // picture.
    EXPECT_NE(rows[0]->backgroundDeliverySprite->name, rows[0]->backgroundPickupSprite->name);

    // A new filling starts from nothing: the old rows go and the new ones have no take callback yet.
    Engine::Ref<PackageElementUI> oldRow = rows[0];
    popup->SetPackages(*storage_);
    host_.Step();
    EXPECT_FALSE(oldRow);
    ASSERT_EQ(Rows(*popup).size(), 8u);
    Tap(*Rows(*popup)[0]);
    EXPECT_TRUE(taken_.empty());
    EXPECT_TRUE(Shown(ui_->packagesStoragePopup));
    popup->SetTakeAction([this](Package* package) { taken_.push_back(package); });
    Tap(*Rows(*popup)[4]);
    ASSERT_EQ(taken_.size(), 1u);
    EXPECT_EQ(taken_[0]->GetName(), "C21");
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

TEST_F(StoragePopupTest, CloseRunsTheHideActionWhenSetAndTheTextsFollowTheLanguageOnlyOnceShown) {
    storage_->maxStorage = 2;
    storage_->packages.emplace_back(Parcel(u'D', 1, DeliveryOrderType::DeliveryToCity, 2));
    ui_->ShowPackagesStorage(storage_, nullptr);
    auto* popup = Popup<PackagesStoragePopup>(ui_->packagesStoragePopup);
    ASSERT_NE(popup, nullptr);
    // No frame passes between the opening and this raise, so the popup is not listening yet and
    // keeps the text it was filled with, without brackets.
    GameText::SetLookup([](std::string_view key) { return "<" + std::string(key) + ">"; });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->header), "UI_CAPACITY 1/2") << "still showing";
    Settle();
    // The live list: a parcel that arrived meanwhile is counted at the next rendering.
    storage_->packages.emplace_back(Parcel(u'D', 2, DeliveryOrderType::PickupFromCity, 2));
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->header), "<UI_CAPACITY> 2/2");
    EXPECT_EQ(TextOf(popup->pickups), "<UI_PICKUPS> 1");

    auto* close = popup->transform().Find("Content/Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    Tap(*close);
    EXPECT_FALSE(Shown(ui_->packagesStoragePopup)) << "the facade's hide action";
    Settle();
    // With the lookup gone, a popup that still listened would write the header without brackets.
    // The old bracketed text therefore proves that the handler was removed.
    GameText::SetLookup(nullptr);
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->header), "<UI_CAPACITY> 2/2") << "hidden: no longer listening";

    ui_->ShowPackagesStorage(storage_, nullptr);
    Settle();
    // Showing through the facade has just set a hide action again, so it must be cleared after the
    // opening, not before.
    popup->SetHideAction(nullptr);
    Tap(*close);
    EXPECT_TRUE(Shown(ui_->packagesStoragePopup)) << "no hide action: nothing happens";
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

// A parcel row on its own objects, drawing parcels of each kind.
TEST_F(ListsAndDialogsTest, AParcelRowShowsItsSizeKindAndDueDayRibbon) {
    auto& object = host_.CreateObject("Row");
    auto& row = object.AddComponent<PackageElementUI>();
    auto child = [&](const char* name) -> Engine::SceneObject& {
        return Engine::SceneObject::Create(name, object.transform());
    };
    row.filledContainer = Engine::Ref<Engine::SceneObject>(child("Filled"));
    row.emptyContainer = Engine::Ref<Engine::SceneObject>(child("Empty"));
    row.nameLabel = Engine::Ref<Engine::UI::Text>(child("Name").AddComponent<Engine::UI::Text>());
    row.packageImage = Engine::Ref<Engine::UI::Image>(child("Icon").AddComponent<Engine::UI::Image>());
    row.backgroundImage = Engine::Ref<Engine::UI::Image>(child("Background").AddComponent<Engine::UI::Image>());
    row.button = Engine::Ref<UIButton>(child("Button").AddComponent<UIButton>());
    row.ribbonImage = Engine::Ref<Engine::UI::Image>(child("Ribbon").AddComponent<Engine::UI::Image>());
    row.ribbonInfo = Engine::Ref<Engine::UI::Text>(child("RibbonText").AddComponent<Engine::UI::Text>());
    // Each field gets its own new sprite, so comparing pointers tells exactly which of the five
    // the row chose.
    for (auto* sprite : {&row.backgroundDeliverySprite, &row.backgroundPickupSprite, &row.bigPackageIcon,
                         &row.mediumPackageIcon, &row.smallPackageIcon})
        *sprite = std::make_shared<Engine::Render::Sprite>();
    row.ribbonPriorityColor = Engine::Color(1, 0.5f, 0, 1);
    row.ribbonDelayedColor = Engine::Color(1, 0, 0, 1);

    // Today is day 0 here: 0 gives the priority ribbon, -1 the delayed one and 1 none. The order
    // matters, because one row draws all the cases and the last must hide the ribbon the second
    // left on.
    struct Case {
        const char* name;
        PackageSize size;
        DeliveryOrderType type;
        int expireDay;
        const char* ribbon;  // none: hidden
    } cases[] = {
        {"due today", PackageSize::Big, DeliveryOrderType::DeliveryToCity, 0, "UI_PRIORITY"},
        {"expired yesterday", PackageSize::Medium, DeliveryOrderType::PickupFromCity, -1, "UI_PACKAGE_LABEL_DELAYED"},
        {"due later", PackageSize::Small, DeliveryOrderType::DeliveryToCity, 1, nullptr},
    };
    int number = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package& parcel = Parcel(u'A', number, c.type, c.expireDay, c.size);
        row.SetData(Engine::Ref<Package>(parcel));
        row.Render();
        EXPECT_EQ(TextOf(row.nameLabel), "A" + std::to_string(number++));
        const auto& icon = c.size == PackageSize::Big      ? row.bigPackageIcon
                           : c.size == PackageSize::Medium ? row.mediumPackageIcon
                                                           : row.smallPackageIcon;
        EXPECT_EQ(row.packageImage->sprite, icon);
        EXPECT_EQ(row.backgroundImage->sprite, c.type == DeliveryOrderType::DeliveryToCity
                                                   ? row.backgroundDeliverySprite
                                                   : row.backgroundPickupSprite);
        EXPECT_EQ(row.ribbonImage->sceneObject().activeSelf(), c.ribbon != nullptr);
        if (c.ribbon) {
            EXPECT_EQ(row.ribbonInfo->text, c.ribbon);
            EXPECT_EQ(row.ribbonImage->color, c.expireDay == 0 ? row.ribbonPriorityColor : row.ribbonDelayedColor);
        }
        EXPECT_TRUE(row.button->interactable());
    }
    // An empty reference stands for a free place. The row was just drawn filled, so this also
    // checks that it switches both containers over.
    row.SetData({});
    row.Render();
    EXPECT_FALSE(row.filledContainer->activeSelf());
    EXPECT_TRUE(row.emptyContainer->activeSelf());
    EXPECT_FALSE(row.button->interactable());
    int takes = 0;
    row.SetTakeAction([&](Package*) { ++takes; });
    row.OnTakeButtonClick();
    EXPECT_EQ(takes, 1) << "the callback itself; the button of an empty row cannot be pressed";
}

// ---- delivery orders popup ----

TEST_F(ListsAndDialogsTest, TheOrdersPopupListsOneRowPerOrderInTheCurrentCulture) {
    // Opened through the canvas and not through UIManager's own show methods, so no hide action is
    // set. The first tap on the close button relies on that.
    auto* popup = built_.canvas->ShowPopup<DeliveryOrdersPopup>(ui_->deliveryOrdersPopup);
    ASSERT_NE(popup, nullptr);
    Settle();
    popup->SetDeliveryOrders({});
    EXPECT_TRUE(popup->deliveryOrdersList->Elements().empty());
    auto* close = popup->transform().Find("Content/Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    Tap(*close);
    EXPECT_TRUE(Shown(ui_->deliveryOrdersPopup)) << "no hide action: nothing happens";

    const auto& saved = Engine::CultureInfo::CurrentCulture();
    // German number format uses a decimal comma, so 12.5 becomes 12,5 and 0.25 becomes 0,25, while
    // the whole number 3 stays 3. The rows must take the culture in force while SetDeliveryOrders
    // runs.
    Engine::CultureInfo::SetCurrentCulture(Engine::CultureInfo::GetCultureInfo("de-DE"));
    // Destination 7, base reward 12.5, extra reward 3 and expire day 4 all differ, so a label that
    // showed a neighbouring field would fail.
    DeliveryOrder first(u'A', 123, DeliveryOrderType::DeliveryToCity, 0, 7, 12.5f, 3, 4, 0,
                        DeliveryOrderState::WaitToBeDelivery, false, "c");
    DeliveryOrder second(u'B', 5, DeliveryOrderType::PickupFromCity, 1, 9, 20, 0.25f, 6, 0,
                         DeliveryOrderState::WaitToBePickup, false, "c");
    popup->SetDeliveryOrders({first, second});
    Engine::CultureInfo::SetCurrentCulture(saved);
    auto& rows = popup->deliveryOrdersList->Elements();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(TextOf(rows[0]->nameLabel), "Package no. A123");
    EXPECT_EQ(TextOf(rows[0]->orderTypeLabel), "Type: DeliveryToCity");
    EXPECT_EQ(TextOf(rows[0]->destinationLabel), "Destination: 7");
    EXPECT_EQ(TextOf(rows[0]->baseRewardLabel), "Base reward: 12,5");
    EXPECT_EQ(TextOf(rows[0]->extraRewardLabel), "Extra reward: 3");
    EXPECT_EQ(TextOf(rows[0]->expireDayLabel), "Expire day: 4");
    EXPECT_EQ(TextOf(rows[1]->orderTypeLabel), "Type: PickupFromCity");
    EXPECT_EQ(TextOf(rows[1]->extraRewardLabel), "Extra reward: 0,25");
    EXPECT_NE(ScreenCenter(*rows[0]), ScreenCenter(*rows[1]));

    int hides = 0;
    popup->SetHideAction([&] { ++hides; });
    Tap(*close);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

// ---- context menu ----

TEST_F(ListsAndDialogsTest, TheMenuShowsOneSlotPerChoiceAndAReopeningLeavesNoEarlierAction) {
    std::vector<std::string> ran;
    // Each callback keeps its key by value, as the parameter is gone by the time a button is
    // tapped. ran is captured by reference and collects the calls in order.
    auto choice = [&](const char* key) { return ButtonInfo{key, [&ran, key] { ran.push_back(key); }}; };
    ui_->ShowContextMenu({choice("UI_SHIP_TRUCK"), choice("UI_UPGRADE_CONTRACT")});
    Settle();
    auto* menu = Tollmere::Testing::ShownPopup<ContextMenuPopup>(built_, ui_->contextMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->buttons.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(menu->buttons[i]->sceneObject().activeSelf(), i < 2) << i;
    EXPECT_EQ(TextOf(menu->buttonsTexts[0]), "UI_SHIP_TRUCK");
    EXPECT_EQ(TextOf(menu->buttonsTexts[1]), "UI_UPGRADE_CONTRACT");
    Tap(*menu->buttons[1]);
    EXPECT_EQ(ran, std::vector<std::string>{"UI_UPGRADE_CONTRACT"});

    GameText::SetLookup([](std::string_view key) { return "<" + std::string(key) + ">"; });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(menu->buttonsTexts[0]), "<UI_SHIP_TRUCK>");
    GameText::SetLookup(nullptr);

    // Reopened with other choices: each slot runs only its new choice.
    ran.clear();
    ui_->HideContextMenu();
    Settle();
    ui_->ShowContextMenu({choice("UI_UNLOAD_TRUCK")});
    Settle();
    EXPECT_TRUE(menu->buttons[0]->sceneObject().activeSelf());
    EXPECT_FALSE(menu->buttons[1]->sceneObject().activeSelf());
    Tap(*menu->buttons[0]);
    EXPECT_EQ(ran, std::vector<std::string>{"UI_UNLOAD_TRUCK"});
    // A switched-off button gets no touch, so its click event is raised directly. Had the slot
    // kept UI_UPGRADE_CONTRACT from the first opening, ran would now hold two entries.
    menu->buttons[1]->onClick().Invoke();
    EXPECT_EQ(ran.size(), 1u) << "the hidden slot kept no action";

    // More choices than slots: the first four.
    ui_->ShowContextMenu({choice("A"), choice("B"), choice("C"), choice("D"), choice("E")});
    Settle();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(menu->buttons[i]->sceneObject().activeSelf()) << i;
    EXPECT_EQ(TextOf(menu->buttonsTexts[3]), "D");

    auto* close = menu->transform().Find("Content/Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    Tap(*close);
    EXPECT_FALSE(Shown(ui_->contextMenu));
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

TEST_F(ListsAndDialogsTest, TheMechanicsMenuOpensTheRepairOfferByTap) {
    // A frame passes before Interact, so the new component can start first. Settle then lets the
    // menu finish opening before a button is tapped at its screen position.
    auto& mechanic = host_.CreateObject("Mechanic").AddComponent<MechanicInteractable>();
    host_.Step();
    mechanic.Interact();
    Settle();
    auto* menu = Tollmere::Testing::ShownPopup<ContextMenuPopup>(built_, ui_->contextMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(TextOf(menu->buttonsTexts[0]), "UI_REPAIR_VEHICLE");
    EXPECT_EQ(TextOf(menu->buttonsTexts[1]), "UI_UPGRADE_VEHICLE");
    Tap(*menu->buttons[0]);
    EXPECT_FALSE(Shown(ui_->contextMenu));
    EXPECT_TRUE(Shown(ui_->buyCarRepair));
}

// ---- dialog ----

TEST_F(ListsAndDialogsTest, TheDialogsButtonsRunTheirActionsOnlyAndItsTextsFollowTheLanguage) {
    // The dialog is given functions, not strings, and title is captured by reference. Assigning it
    // later changes what the function returns when a language change makes the dialog ask again.
    std::string title = "Title";
    int accepted = 0, rejected = 0;
    ui_->ShowDialog([&] { return title; }, [] { return std::string("Body"); }, [] { return std::string("OK"); },
                    nullptr, false, [&] { ++accepted; }, [&] { ++rejected; });
    Settle();
    auto* dialog = Tollmere::Testing::ShownPopup<DialogPopup>(built_, ui_->dialogPopup);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->acceptButton->sceneObject().activeSelf());
    EXPECT_FALSE(dialog->rejectButton->sceneObject().activeSelf());
    EXPECT_EQ(TextOf(dialog->rejectButtonLabel), "");
    EXPECT_EQ(TextOf(dialog->titleLabel), "Title");
    EXPECT_EQ(TextOf(dialog->bodyLabel), "Body");
    EXPECT_EQ(TextOf(dialog->acceptButtonLabel), "OK");
    Tap(*dialog->acceptButton);
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(Shown(ui_->dialogPopup)) << "the action decides";
    title = "Titel";
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(dialog->titleLabel), "Titel");
    ui_->HideDialog();
    Settle();

    // The opposite set-up: no texts but the reject one, the reject button on and no accept action.
    // As the dialog was used before, this also shows that an absent function clears what the first
    // opening left.
    ui_->ShowDialog(
        nullptr, nullptr, nullptr, [] { return std::string("No"); }, true, nullptr, [&] { ++rejected; });
    Settle();
    dialog = Tollmere::Testing::ShownPopup<DialogPopup>(built_, ui_->dialogPopup);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->rejectButton->sceneObject().activeSelf());
    EXPECT_EQ(TextOf(dialog->titleLabel), "");
    EXPECT_EQ(TextOf(dialog->rejectButtonLabel), "No");
    Tap(*dialog->rejectButton);
    Tap(*dialog->acceptButton);
    EXPECT_EQ(rejected, 1);
    EXPECT_EQ(accepted, 1) << "no accept action this time, and the earlier one is gone";
    EXPECT_TRUE(Shown(ui_->dialogPopup));
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

// ---- end of day ----

// With a parcel manager, the ads facade over a scripted ads service, and a game manager that is not
// started (only its end of day is used).
class EndOfDayPopupsTest : public ListsAndDialogsTest {
protected:
    void SetUp() override {
        // Set before the ads facade's Init below, so that Init finds the scripted service.
        Vantorin::Core::SetServices({service_});
        packages_ = &host_.CreateObject("Packages").AddComponent<PackagesManager>();
        host_.CreateObject("Ads").AddComponent<VorlGames::VorlAds::Runtime::AdsManager>().Init();
        auto& gameObject = host_.CreateObject("Game");
        // The manager is added while its object is off and disabled before the object goes on, so
        // the frames that follow do not start it.
        gameObject.SetActive(false);
        auto& manager = gameObject.AddComponent<GameManager>();
        manager.SetEnabled(false);
        gameObject.SetActive(true);
        host_.Step();
        // due_ expires today and later_ in three days. Only later_ enters the manager's list, so
        // by default nothing is due; a test that wants the prolong offer adds due_ itself.
        due_ = &Parcel(u'A', 1, DeliveryOrderType::DeliveryToCity, 0);
        later_ = &Parcel(u'A', 2, DeliveryOrderType::DeliveryToCity, 3);
        packages_->packages.emplace_back(*later_);
    }
    void TearDown() override { Vantorin::Core::ClearServices(); }

    void OpenEndDay() {
        ui_->ShowEndDay();
        Settle();
        ASSERT_TRUE(Shown(ui_->endDay));
    }
    // Finds the button by name below Content/Panel, so the popups used here must keep that layout.
    // A failed ASSERT leaves only this helper, and the calling test goes on without the tap.
    void TapOn(const UIManager::PopupId& id, const char* button) {
        auto* popup = built_.canvas->GetPopup(id);
        ASSERT_NE(popup, nullptr);
        auto* target = popup->transform().Find(std::string("Content/Panel/") + button);
        ASSERT_NE(target, nullptr) << button;
        Tap(*target);
    }
    // The end-of-day sequence puts up the night screen first.
    bool DayEnding() const { return Shown(ui_->nightBackground); }

    // Held by the fixture as well as handed to the services, so a test can answer the ad itself
    // through Finish and read how often one was shown.
    std::shared_ptr<Vantorin::Advertisements::Testing::ScriptedAdsService> service_ =
        std::make_shared<Vantorin::Advertisements::Testing::ScriptedAdsService>();
    PackagesManager* packages_ = nullptr;
    Package* due_ = nullptr;
    Package* later_ = nullptr;
};

// later_ is the only parcel listed, so accept ends the day with no offer in between. Closing is
// tried first, since it leaves the day running and the question can be asked again.
TEST_F(EndOfDayPopupsTest, WithoutParcelsDueTodayAcceptEndsTheDayAndCloseLetsItGoOn) {
    OpenEndDay();
    auto* acceptLabel = built_.canvas->GetPopup(ui_->endDay)->transform().Find("Content/Panel/AcceptButton/Label");
    ASSERT_NE(acceptLabel, nullptr);
    EXPECT_EQ(acceptLabel->GetComponent<Engine::UI::Text>()->text, "UI_GO_SLEEP")
        << "the template's fixed labels are keys";
    TapOn(ui_->endDay, "CloseButton");
    EXPECT_FALSE(Shown(ui_->endDay));
    EXPECT_FALSE(DayEnding());
    Settle();

    OpenEndDay();
    TapOn(ui_->endDay, "AcceptButton");
    EXPECT_FALSE(Shown(ui_->endDay));
    EXPECT_FALSE(Shown(ui_->packagesProlongPriority));
    EXPECT_TRUE(DayEnding());
}

TEST_F(EndOfDayPopupsTest, ParcelsDueTodayAreOfferedOneMoreDayForARewardedAdAndAFailedAdChangesNothing) {
    packages_->packages.emplace_back(*due_);
    // The failed ad must come first: it leaves due_ at day 0, so the second pass gets the offer
    // again. After a reward due_ stands at day 1 and is no longer due today.
    for (bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "ad failed");
        OpenEndDay();
        TapOn(ui_->endDay, "AcceptButton");
        Settle();
        ASSERT_TRUE(Shown(ui_->packagesProlongPriority));
        EXPECT_TRUE(Shown(ui_->endDay)) << "the prolong offer comes over it";
        EXPECT_FALSE(DayEnding());

        TapOn(ui_->packagesProlongPriority, "AcceptButton");
        // Both passes use the same service, so the count adds up: 1 after the first ad, 2 after
        // the second.
        EXPECT_EQ(service_->rewarded->shows, rewarded ? 2 : 1);
        EXPECT_TRUE(Shown(ui_->packagesProlongPriority)) << "until the ad answers";
        service_->rewarded->Finish(rewarded);
        EXPECT_FALSE(Shown(ui_->packagesProlongPriority));
        EXPECT_EQ(Shown(ui_->endDay), !rewarded) << "a failed ad leaves the question open";
        EXPECT_EQ(DayEnding(), rewarded);
        EXPECT_EQ(due_->DeliveryOrder->ExpireDay, rewarded ? 1 : 0);
        EXPECT_EQ(later_->DeliveryOrder->ExpireDay, 3) << "only parcels due today";
        // The failed pass leaves the end-of-day question open, so it is closed before the next
        // pass opens it again.
        if (!rewarded) ui_->HideEndDay();
        Settle();
    }
}

// Declining differs from a failed ad: closing the offer ends the day, while a failed ad returns to
// the question. No ad is shown and due_ stays at day 0.
TEST_F(EndOfDayPopupsTest, ClosingTheProlongOfferEndsTheDayWithNothingProlonged) {
    packages_->packages.emplace_back(*due_);
    OpenEndDay();
    TapOn(ui_->endDay, "AcceptButton");
    Settle();
    ASSERT_TRUE(Shown(ui_->packagesProlongPriority));
    TapOn(ui_->packagesProlongPriority, "CloseButton");
    EXPECT_EQ(service_->rewarded->shows, 0);
    EXPECT_FALSE(Shown(ui_->packagesProlongPriority));
    EXPECT_FALSE(Shown(ui_->endDay));
    EXPECT_TRUE(DayEnding());
    EXPECT_EQ(due_->DeliveryOrder->ExpireDay, 0);
}

TEST_F(EndOfDayPopupsTest, WithoutARewardedUnitTheProlongOfferGoesAndTheQuestionStays) {
    // SetUp has already initialised the facade with a rewarded unit, so Init has to run again
    // after the unit is removed. With no ad to wait for, the offer goes on the tap itself and the
    // question stays, as after a failed ad.
    service_->rewarded.reset();
    VorlGames::VorlAds::Runtime::AdsManager::Instance()->Init();
    packages_->packages.emplace_back(*due_);
    OpenEndDay();
    TapOn(ui_->endDay, "AcceptButton");
    Settle();
    TapOn(ui_->packagesProlongPriority, "AcceptButton");
    EXPECT_FALSE(Shown(ui_->packagesProlongPriority));
    EXPECT_TRUE(Shown(ui_->endDay));
    EXPECT_FALSE(DayEnding());
    EXPECT_EQ(due_->DeliveryOrder->ExpireDay, 0);
}

}  // namespace
