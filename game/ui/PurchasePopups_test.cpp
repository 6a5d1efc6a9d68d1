// The purchase popups: what they show, buying, auto GPS and the truck summon.

#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrency.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTestSupport_test.h"
#include "game/core/GameplaySetting.h"
#include "game/core/LevelManager.h"
#include "game/ui/AutoGpsAndSummonPopups.h"
#include "game/ui/PurchasePopups.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/UIButton.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/city/CityManager.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/minimap/MinimapRouteServices.h"
#include "game/world/city/NpcCityPoint.h"
#include "game/world/parcels/Package.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "platform/core/Transform.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputInjection.h"
#include "platform/minimap/MinimapRoute.h"
#include "platform/render/Sprite.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "studio/analytics/AnalyticsManager.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/AudioManager.h"
#include "studio/audio/SceneTypes.h"
#include "studio/audio/Sound.h"
#include "studio/localization/GameText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

namespace Audio = VorlGames::VorlAudio::Runtime::Scripts;
using Engine::Input::InputInjection;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;
using VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState;

// The van's hold for the route planner, and nothing else of the world.
class HoldOnlyRouteServices final : public Engine::SceneBehaviour, public IMinimapRouteServices {
public:
    // Set by the fixture right after the component is added; the same hold is the one
    // ParcelForTheSpot() fills.
    Engine::Ref<PackagesStorage> hold;
    PackagesStorage* GetDeliveryCarPackagesStorage() override { return hold.get(); }
    GameMinimapItem* GetGasStationMinimapItem() override { return nullptr; }
    void UpdateGasStationMinimapPointActive() override {}
    // False reports that there is no reset point, and the two output parameters are left as the
    // caller passed them.
    bool GetBestResetPoint(const Engine::Vector3&, bool, Engine::Vector3&, Engine::Quaternion&) override {
        return false;
    }
    void FastTravelTo(const Engine::Vector3&, const Engine::Quaternion&, bool, bool) override {}
};

// The game's canvas with the shipped popup templates, an event system for taps, the currencies on a
// fresh save, a recording analytics plug-in, one sound channel for the payment sounds, and the
// contract and truck managers. The game manager is there for its sounds only (its start-up never runs).
class PurchasePopupsTest : public ::testing::Test {
protected:
    // Runs in a fixed order: texts and currency formats first, then the objects with their fields,
    // then the game manager, and last the loading and initialising, closed by one host step. Tests
    // therefore start with the save loaded and the currencies ready.
    PurchasePopupsTest() {
        VorlGames::VorlAudio::RegisterSceneTypes();
        // The lookup is global state, so the one it replaces is kept and the destructor puts it
        // back for the next test. The three info texts repeat their key and add {0}, which makes
        // the inserted argument visible in the result.
        previousLookup_ = GameText::SetLookup([](std::string_view key) {
            static const std::map<std::string, std::string, std::less<>> texts = {
                {"DAY_3", "Wednesday"},
                {"UI_UNLOCK_DELIVERY_CONTRACT_INFO_1", "UI_UNLOCK_DELIVERY_CONTRACT_INFO_1 {0}"},
                {"UI_UNLOCK_DELIVERY_CONTRACT_INFO_2", "UI_UNLOCK_DELIVERY_CONTRACT_INFO_2 {0}"},
                {"UI_UPGRADE_DELIVERY_CONTRACT_INFO", "UI_UPGRADE_DELIVERY_CONTRACT_INFO {0}"},
            };
            auto it = texts.find(key);
            // A key without an entry comes back as itself, so most expectations below compare keys
            // and do not depend on real translations.
            return it != texts.end() ? it->second : std::string(key);
        });
        // The two formats differ on purpose of the checks: money keeps a fraction, as in "30.5
        // <sprite=0>", while premium is shown as a whole number, as in "60 <sprite=1>".
        money_->currencyFormat = CurrencyFormat::Float;
        money_->textIconTag = "<sprite=0>";
        premium_->currencyFormat = CurrencyFormat::Int;
        premium_->textIconTag = "<sprite=1>";
        {
            // Everything in this block gets its fields, such as the plug-in list and the two
            // currencies, while the scope is open. The calls that use those fields, LoadData() and
            // the two Initialize() calls, come after it has closed.
            Engine::ObjectBuildScope scope;
            auto& uiObject = host_.CreateObject("UIManager");
            ui_ = &uiObject.AddComponent<UIManager>();
            built_ = Testing::BuildGameUI(*ui_);
            auto& events = host_.CreateObject("EventSystem");
            events.AddComponent<Engine::Input::EventSystem>();
            events.AddComponent<Engine::Input::InputModule>();

            auto& core = host_.CreateObject("Core");
            saver_ = &core.AddComponent<GameDataSaver>();
            analytics_ = &core.AddComponent<VorlGames::VorlAnalytics::Scripts::AnalyticsManager>();
            analytics_->plugins = {recording_};
            core.AddComponent<VorlGames::VorlGameResources::GameCurrencyManager>();
            currencies_ = &core.AddComponent<GameCurrencies>();
            currencies_->moneyCurrency = money_;
            currencies_->premiumCurrency = premium_;
            levels_ = &core.AddComponent<LevelManager>();
            auto& audio = core.AddComponent<Audio::AudioManager>();
            // The default one-shot category and the single channel's category are the same object.
            // A payment sound therefore lands on channel 0, which is the one Sounds() reads.
            audio.defaultOneShotSfxCategory = &sfx_;
            audio.channels.resize(1);
            audio.channels[0].category = &sfx_;

            auto& world = host_.CreateObject("World");
            world.AddComponent<ContractManager>();
            upgrades_ = &world.AddComponent<UpgradesContractsManager>();
            trucks_ = &world.AddComponent<DeliveryTrucksManager>();
        }
        game_ = &host_.CreateObject("GameManager").AddComponent<GameManager>();
        // Disabled before the first host step, so the component exists and can hand out its two
        // sounds while didStart() stays false.
        game_->SetEnabled(false);
        game_->completePaymentSound = MakeSound("payment");
        game_->wrongPaymentSound = MakeSound("wrong");
        // The save is loaded before the currencies initialise; the balances a test needs are then
        // written with Set().
        saver_->LoadData(true);
        analytics_->Initialize();
        currencies_->Initialize();
        host_.Step();
    }
    // Puts back what outlives the fixture: the text lookup, the two static currencies and the
    // panel lists. Left in place, they would carry this test's objects into the next one.
    ~PurchasePopupsTest() override {
        GameText::SetLookup(previousLookup_);
        GameCurrencies::MoneyCurrency = previousMoney_;
        GameCurrencies::PremiumCurrency = previousPremium_;
        Testing::ClearPanelLists();
    }

    static std::shared_ptr<Audio::Sound> MakeSound(const char* name) {
        auto sound = std::make_shared<Audio::Sound>();
        // Long enough to stay listed on the channel for a whole test.
        sound->audioClipGetAsset.directAsset = std::make_shared<Audio::AudioClip>(name, 600.0f);
        return sound;
    }
    // The payment sounds played so far (the buttons' press sound left out).
    std::vector<std::string> Sounds() const {
        std::vector<std::string> names;
        for (const auto& shot : Audio::AudioManager::Instance()->channels[0].source->oneShots())
            if (shot.clip->name() == "payment" || shot.clip->name() == "wrong") names.push_back(shot.clip->name());
        return names;
    }
    // Keeps the recorded calls that start with the prefix, since rfind() with position 0 can match
    // only at the start. The recorded strings are compared whole, in the order they were made.
    std::vector<std::string> SpendEvents() const {
        std::vector<std::string> spends;
        for (const std::string& call : *recording_->calls)
            if (call.rfind("PREMIUM_SPEND_", 0) == 0) spends.push_back(call);
        return spends;
    }
    // A finger down and up on the middle of the object's rectangle, a frame each.
    void Tap(const Engine::Component& target, float frame = Engine::Testing::TestHost::kDefaultDelta) {
        const auto* rect = dynamic_cast<const Engine::UI::RectTransform*>(&target.transform());
        ASSERT_NE(rect, nullptr) << target.sceneObject().name();
        // The middle is taken in screen space: a rectangle at x = 100 with a width of 40 is
        // touched at x = 120.
        const Engine::Rect area = rect->screenRect();
        const Engine::Vector2 at(area.x + area.width / 2, area.y + area.height / 2);
        InputInjection::TouchDown(0, at);
        host_.Step(1, frame);
        InputInjection::TouchUp(0, at);
        host_.Step(1, frame);
    }
    template <class T>
    T* Shown(const UIManager::PopupId& id) const {
        // Looks the popup up among the built UI's panels, so it is called after the UI manager's
        // show call; callers check the result for null.
        return Testing::ShownPopup<T>(built_, id);
    }
    // Asks for the exact state, so a popup that is still fading out (Hiding) does not count as
    // visible, and neither does a null pointer.
    static bool Visible(const UIPanel* popup) { return popup && popup->Visibility == VisibilityState::Visible; }
    static std::string TextOf(const Engine::Ref<Engine::UI::Text>& label) { return label->text; }
    template <class C>
    static bool Active(const Engine::Ref<C>& component) {
        // Reads the object's own flag and not that of its parents, so a button can count as active
        // inside a hidden popup.
        return component->sceneObject().activeSelf();
    }
    double Amount(const std::shared_ptr<MyGameCurrencyType>& currency) const {
        return currencies_->GetAmount(currency.get());
    }

    // A delivery contract "Truck X" whose level i costs 100 × (i + 1) of money from player level
    // minLevels[i], pays 10 + 2i, 20 + 2i and 30 + 2i for the three sizes and ships 5 + i parcels.
    std::shared_ptr<DeliveryContract> Delivery(std::vector<int> minLevels, bool unlocked, int level) {
        auto contract = std::make_shared<DeliveryContract>();
        contract->id = "x";
        contract->truckName = "Truck X";
        contract->descriptionLocalizedKey = "UI_DELIVERY_CONTRACT_X_DESCRIPTION";
        // The unlock message names a day on which parcels come; the unlock test expects
        // "Wednesday", the one day name the fixture's lookup translates.
        contract->newPackagesDays = {DayType::Wednesday, DayType::Friday};
        for (std::size_t i = 0; i < minLevels.size(); ++i) {
            DeliveryContractLevel row;
            const float step = static_cast<float>(i);
            row.buyPrice = 100 * (step + 1);
            row.minPlayerLevel = minLevels[i];
            row.maxShipmentPackagesCount = 5 + static_cast<int>(i);
            row.PackageBaseRewardPerSize.Set(PackageSize::Small, 10 + 2 * step);
            row.PackageBaseRewardPerSize.Set(PackageSize::Medium, 20 + 2 * step);
            // The half gives the big reward a fraction: at level 1 it is 30.5 + 2 = 32.5, which
            // shows that the money format keeps its decimals.
            row.PackageBaseRewardPerSize.Set(PackageSize::Big, 30.5f + 2 * step);
            contract->levels.push_back(row);
        }
        contract->isUnlocked = unlocked;
        contract->level = level;
        return contract;
    }
    // The van's cargo upgrade: 8, 10 and 12 places for 50, 60 and 70 premium, from player level 0.
    std::shared_ptr<UpgradeContract> Cargo(bool unlocked, int level) {
        auto contract = std::make_shared<UpgradeContract>();
        contract->id = "cargo";
        contract->nameLocalizedString = "UI_UPGRADE_CARGO_NAME";
        contract->upgradeLocalizedString = "UI_UPGRADE_CARGO_UPGRADE";
        contract->iconSprite = Engine::Render::Sprite::Create("cargo");
        contract->currency = ContractCurrency::Premium;
        for (int price : {50, 60, 70}) {
            UpgradeContractLevel row;
            row.buyPrice = price;
            contract->levels.push_back(row);
        }
        contract->isUnlocked = unlocked;
        contract->level = level;
        auto& table = host_.CreateObject("CargoLevels").AddComponent<PackagesStorageCapacityLevels>();
        table.levels = {8, 10, 12};
        // The upgrades manager must know both the contract and its table, because the popup is
        // given the contract alone and still shows the places.
        upgrades_->deliveryCarPackagesStorageCapacityLevels = Engine::Ref<PackagesStorageCapacityLevels>(table);
        upgrades_->deliveryCarPackagesStorageCapacityContract = contract;
        return contract;
    }
    DeliveryContractUpgradeBuyPopup& OpenDelivery(const std::shared_ptr<DeliveryContract>& contract) {
        ui_->ShowDeliveryContractUpgradeBuy(contract.get());
        auto* popup = Shown<DeliveryContractUpgradeBuyPopup>(ui_->deliveryContractUpgradeBuy);
        EXPECT_NE(popup, nullptr);
        host_.Step(30);  // the show's fade
        return *popup;
    }
    // A truck of the contract whose seller stands at the base until the contract is bought.
    Engine::SceneObject& TruckWithSeller(const std::shared_ptr<DeliveryContract>& contract) {
        auto& object = host_.CreateObject("Truck");
        auto& truck = object.AddComponent<DeliveryTruck>();
        truck.deliveryContract = contract;
        auto& seller = Engine::SceneObject::Create("Seller", object.transform());
        truck.contractSellerNpc = Engine::Ref<Engine::SceneObject>(seller);
        trucks_->deliveryTrucks = {Engine::Ref<DeliveryTruck>(truck)};
        return seller;
    }

    // Declared before the host, so it is constructed earlier and destroyed later; messages logged
    // while the host is torn down are still captured.
    Engine::Testing::LogCapture log_;
    Engine::Testing::TestHost host_;
    GameText::Lookup previousLookup_;
    // Member initialisers run before the constructor's body, so these two hold the values from
    // before this fixture creates its GameCurrencies component.
    std::shared_ptr<const MyGameCurrencyType> previousMoney_ = GameCurrencies::MoneyCurrency;
    std::shared_ptr<const MyGameCurrencyType> previousPremium_ = GameCurrencies::PremiumCurrency;
    std::shared_ptr<MyGameCurrencyType> money_ = std::make_shared<MyGameCurrencyType>();
    std::shared_ptr<MyGameCurrencyType> premium_ = std::make_shared<MyGameCurrencyType>();
    std::shared_ptr<Testing::RecordingAnalyticsSettings> recording_ =
        std::make_shared<Testing::RecordingAnalyticsSettings>();
    Audio::AudioCategory sfx_{"Sfx"};
    UIManager* ui_ = nullptr;
    Testing::GameUI built_;
    GameDataSaver* saver_ = nullptr;
    VorlGames::VorlAnalytics::Scripts::AnalyticsManager* analytics_ = nullptr;
    GameCurrencies* currencies_ = nullptr;
    LevelManager* levels_ = nullptr;
    UpgradesContractsManager* upgrades_ = nullptr;
    DeliveryTrucksManager* trucks_ = nullptr;
    GameManager* game_ = nullptr;
};

// Guards an assumption of the fixture: the other tests would run in a different UI state if the
// game manager had started and brought up the splash screen.
TEST_F(PurchasePopupsTest, TheGameManagerIsThereForItsSoundsOnly) {
    EXPECT_FALSE(game_->didStart());
    EXPECT_FALSE(UIPanel::IsVisible(ui_->splashScreen));
}

// ---- what the purchase popups show ----

TEST_F(PurchasePopupsTest, ADeliveryContractShowsItsLevelDotsPriceRequiredLevelAndRewards) {
    const struct Case {
        const char* name;
        bool unlocked;
        int level;
        const char* price;  // none: the last level
        const char* required;
        const char* small;
        const char* big;
        const char* parcels;
    } cases[] = {
        {"locked", false, 0, "100 <sprite=0>", "UI_REQUIRED_LEVEL 5", "10 <sprite=0>", "30.5 <sprite=0>", "5"},
        {"unlocked", true, 1, "300 <sprite=0>", "UI_REQUIRED_LEVEL 8", "12 <sprite=0> <color=#008000>(+2)</color>",
         "32.5 <sprite=0> <color=#008000>(+2)</color>", "6 <color=#008000>(+1)</color>"},
        {"last level", true, 4, nullptr, nullptr, "18 <sprite=0>", "38.5 <sprite=0>", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto contract = Delivery({4, 5, 7, 8, 9}, c.unlocked, c.level);
        auto& popup = OpenDelivery(contract);
        EXPECT_EQ(TextOf(popup.headerLabel), "UI_DELIVERY_CONTRACT Truck X");
        EXPECT_EQ(TextOf(popup.descriptionLabel), "UI_DELIVERY_CONTRACT_X_DESCRIPTION");
        ASSERT_EQ(popup.levelsDots.size(), 6u) << "the shipped template";
        ASSERT_TRUE(popup.activateDotSprite && popup.inactivateDotSprite);
        // If both sprites were the same, the comparison of the dots below would pass whatever the
        // popup drew.
        ASSERT_NE(popup.activateDotSprite, popup.inactivateDotSprite);
        // The template has six dots and the contract five levels, so dot 5 is hidden. Dots are lit
        // up to and including the current level; at level 0 the first dot is lit even while the
        // contract is locked.
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Active(popup.levelsDots[i]), i <= 4);
            if (i <= 4) {
                EXPECT_EQ(popup.levelsDots[i]->sprite,
                          i <= c.level ? popup.activateDotSprite : popup.inactivateDotSprite);
            }
        }
        // The buy button and the "max level" label exclude each other: exactly one of them is
        // active in each case.
        EXPECT_EQ(Active(popup.unlockButton), c.price != nullptr);
        EXPECT_EQ(Active(popup.maxLevelLabel), c.price == nullptr);
        if (c.price) {
            EXPECT_EQ(TextOf(popup.unlockButtonLabel), c.price);
        }
        EXPECT_EQ(Active(popup.requiredLevelLabel), c.required != nullptr);
        if (c.required) {
            EXPECT_EQ(TextOf(popup.requiredLevelLabel), c.required);
        }
        EXPECT_EQ(TextOf(popup.smallPackageRewardLabel), c.small);
        EXPECT_EQ(TextOf(popup.bigPackageRewardLabel), c.big);
        EXPECT_EQ(TextOf(popup.numberOfPackagesToSendLabel), c.parcels);
        Tap(*popup.sceneObject().transform().Find("Content/Window/CloseButton"));
        EXPECT_FALSE(UIPanel::IsVisible(ui_->deliveryContractUpgradeBuy)) << "the close button";
        // Lets the hide run to its end, so the next case opens from a closed popup.
        host_.Step(90);
    }
    // Counted after all three cases, so an error logged by any showing or closing fails the test.
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

TEST_F(PurchasePopupsTest, AnUpgradeShowsWhatItGivesNowAndNextAndFollowsTheLanguage) {
    auto contract = Cargo(true, 0);
    ui_->ShowUpgrade(contract.get());
    auto* popup = Shown<UpgradePopup>(ui_->upgrade);
    ASSERT_NE(popup, nullptr);
    // Checked without a host step in between, so the texts must already be rendered when the show
    // call returns.
    EXPECT_EQ(TextOf(popup->headerLabel), "UI_UPGRADE_CARGO_NAME");
    // Level 0 gives 8 places and level 1 gives 10, hence 8 (+2). The price below is that of level
    // 1, since the contract is already unlocked.
    EXPECT_EQ(TextOf(popup->upgradeStatusLabel), "UI_UPGRADE_CARGO_UPGRADE 8 <color=#008000>(+2)</color>");
    EXPECT_EQ(TextOf(popup->unlockButtonLabel), "60 <sprite=1>");
    EXPECT_EQ(popup->iconImage->sprite, contract->iconSprite);
    // The upgrade's rows leave the minimum player level at its default of 0, which is shown as 1.
    EXPECT_EQ(TextOf(popup->requiredLevelLabel), "UI_REQUIRED_LEVEL 1");
    EXPECT_EQ(
        std::count_if(popup->levelsDots.begin(), popup->levelsDots.end(), [](const auto& dot) { return Active(dot); }),
        3);

    // The angle brackets mark texts looked up after the switch. Raising the event must render the
    // label again, while the numbers, which do not come from the lookup, stay as they were.
    auto previous = GameText::SetLookup([](std::string_view key) { return "<" + std::string(key) + ">"; });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->upgradeStatusLabel), "<UI_UPGRADE_CARGO_UPGRADE> 8 <color=#008000>(+2)</color>");
    // Only the lookup goes back here; the label keeps its bracketed text until RenderAll() runs
    // below.
    GameText::SetLookup(previous);

    // Writing the field directly tells the popup nothing, so it has to be rendered by hand. Index
    // 2 is the last of three levels: 12 places, no gain and no price.
    contract->level = 2;
    popup->RenderAll();
    EXPECT_EQ(TextOf(popup->upgradeStatusLabel), "UI_UPGRADE_CARGO_UPGRADE 12");
    EXPECT_FALSE(Active(popup->unlockButton));
    EXPECT_TRUE(Active(popup->maxLevelLabel));
    EXPECT_EQ(TextOf(popup->maxLevelLabel), "UI_MAX_LEVEL");
    EXPECT_FALSE(Active(popup->requiredLevelLabel));

    // Hidden, it no longer follows the language.
    ui_->HideUpgradeContract();
    GameText::SetLookup([](std::string_view key) { return "<" + std::string(key) + ">"; });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->upgradeStatusLabel), "UI_UPGRADE_CARGO_UPGRADE 12");
    GameText::SetLookup(previous);
}

// ---- buying ----

TEST_F(PurchasePopupsTest, UnlockingADeliveryContractPaysRegistersTheTruckSaysWhenItComesRendersAndHides) {
    auto contract = Delivery({0, 0, 0}, false, 0);
    Engine::SceneObject& seller = TruckWithSeller(contract);
    // Unlocking takes the price of row 0, so 250 - 100 leaves 150.
    currencies_->Set(money_.get(), 250);
    auto& popup = OpenDelivery(contract);
    Tap(*popup.unlockButton);
    EXPECT_TRUE(contract->IsUnlocked());
    EXPECT_DOUBLE_EQ(Amount(money_), 150);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"payment"});
    EXPECT_FALSE(seller.activeSelf()) << "the trucks manager heard of the unlock";
    EXPECT_EQ(Testing::QuickInfoText(built_),
              "UI_UNLOCK_DELIVERY_CONTRACT_INFO_1 UI_DELIVERY_CONTRACT Truck X\nUI_UNLOCK_DELIVERY_CONTRACT_INFO_2 "
              "Wednesday");
    EXPECT_FLOAT_EQ(built_.quickInfo->hideDelay, 5.0f);
    // The state is read right after the tap, while the fade still runs, so it is Hiding and not
    // yet hidden.
    EXPECT_EQ(popup.Visibility, VisibilityState::Hiding);
    // The contract is now unlocked at level 0, so the button already offers row 1 for 200. This
    // text can only be there if the popup rendered after the purchase.
    EXPECT_EQ(TextOf(popup.unlockButtonLabel), "200 <sprite=0>") << "rendered before it hid";
    EXPECT_EQ(popup.levelsDots[0]->sprite, popup.activateDotSprite);
    host_.Step(90);

    // Its next level: another message, no second registration.
    seller.SetActive(true);
    // Exactly the price of row 1: a balance equal to the price is enough, and nothing remains.
    currencies_->Set(money_.get(), 200);
    auto& again = OpenDelivery(contract);
    Tap(*again.unlockButton);
    EXPECT_EQ(contract->Level(), 1);
    EXPECT_DOUBLE_EQ(Amount(money_), 0);
    EXPECT_TRUE(seller.activeSelf());
    EXPECT_EQ(Testing::QuickInfoText(built_), "UI_UPGRADE_DELIVERY_CONTRACT_INFO UI_DELIVERY_CONTRACT Truck X");
    EXPECT_FLOAT_EQ(built_.quickInfo->hideDelay, 5.0f);
    EXPECT_FALSE(UIPanel::IsVisible(ui_->deliveryContractUpgradeBuy));
}

// The delivery popup's counterpart: payment, sound, rendering and hiding are the same, but the
// quick info stays closed and empty.
TEST_F(PurchasePopupsTest, BuyingAnUpgradeShowsNoMessage) {
    auto contract = Cargo(true, 0);
    // An unlocked contract at level 0 buys row 1, which costs 60, so the whole balance is used.
    currencies_->Set(premium_.get(), 60);
    ui_->ShowUpgrade(contract.get());
    auto* popup = Shown<UpgradePopup>(ui_->upgrade);
    ASSERT_NE(popup, nullptr);
    host_.Step(30);
    Tap(*popup->unlockButton);
    EXPECT_EQ(contract->Level(), 1);
    EXPECT_DOUBLE_EQ(Amount(premium_), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"payment"});
    // Rendered with the new level: 10 places now and 12 next, hence 10 (+2).
    EXPECT_EQ(TextOf(popup->upgradeStatusLabel), "UI_UPGRADE_CARGO_UPGRADE 10 <color=#008000>(+2)</color>");
    EXPECT_FALSE(UIPanel::IsVisible(ui_->upgrade));
    EXPECT_FALSE(UIPanel::IsVisible(ui_->quickInfoView));
    EXPECT_EQ(Testing::QuickInfoText(built_), "");
}

// Runs both kinds of purchase with 99 of money. The locked contract needs 100 and misses by one;
// the unlocked one needs 200 for its next level.
TEST_F(PurchasePopupsTest, TooLittleCurrencyClosesWithTheWrongSoundAndBuysNothing) {
    for (bool upgrade : {false, true}) {
        SCOPED_TRACE(upgrade ? "upgrade" : "delivery");
        auto delivery = Delivery({0, 0}, upgrade, 0);
        currencies_->Set(money_.get(), 99);
        auto& popup = OpenDelivery(delivery);
        Tap(*popup.unlockButton);
        // The flag must be as it was before the tap: still locked in the first round, still
        // unlocked in the second.
        EXPECT_EQ(delivery->IsUnlocked(), upgrade);
        EXPECT_EQ(delivery->Level(), 0);
        EXPECT_DOUBLE_EQ(Amount(money_), 99);
        // The sounds of the first round are still listed in the second, so only the newest is
        // compared here; the full list follows after the loop.
        EXPECT_EQ(Sounds().back(), "wrong");
        EXPECT_FALSE(UIPanel::IsVisible(ui_->deliveryContractUpgradeBuy));
        EXPECT_EQ(Testing::QuickInfoText(built_), "");
        host_.Step(90);
    }
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"wrong", "wrong"}));
}

TEST_F(PurchasePopupsTest, TooLowALevelKeepsThePopupAndFlashesTheRequiredLevelAgainOnEachTap) {
    // Player level 2 is one below the required 3, and 1000 of money covers the price of 100, so
    // the level is the only thing that can stop the purchase.
    auto contract = Delivery({3, 3}, false, 0);
    currencies_->Set(money_.get(), 1000);
    levels_->SetLevel(2);
    auto& popup = OpenDelivery(contract);
    const Engine::Color wrong(1, 0, 0, 1);
    popup.requiredLevelLabelWrongColor = wrong;  // the shipped template's is a red as well
    Engine::UI::Text& label = *popup.requiredLevelLabel;
    // Read through lambdas so that each call gives the label's state at that moment; the punch is
    // followed on the x axis.
    const auto scale = [&] { return label.transform().localScale().x; };
    // How far the label is on its way to the wrong colour (its green falls from 1 to 0).
    const auto towardsWrong = [&] { return 1.0f - label.color.g; };
    // With a hundredth of a second per frame, an index into the samples reads directly as a time.
    constexpr float frame = 0.01f;

    // The click falls on the second of the tap's two frames, the release, so the flash has barely
    // begun when the tap returns and the label is still close to its default colour.
    Tap(*popup.unlockButton, frame);
    EXPECT_FALSE(contract->IsUnlocked());
    EXPECT_DOUBLE_EQ(Amount(money_), 1000);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"wrong"});
    EXPECT_TRUE(Visible(&popup)) << "the popup stays";
    EXPECT_LT(towardsWrong(), 0.15f);
    // Frame i ends (i + 1) hundredths of a second after the click's frame.
    std::vector<float> scales, wrongness;
    for (int i = 0; i < 45; ++i) {
        host_.Step(1, frame);
        scales.push_back(scale());
        wrongness.push_back(towardsWrong());
    }
    // Sample 18 is taken at 0.19 s, just before the peak; sample 30 at 0.31 s lies about halfway
    // back, and sample 38 at 0.39 s just before the end.
    EXPECT_GT(wrongness[18], 0.9f) << "the wrong colour after 0.2 s";
    EXPECT_GT(wrongness[30], 0.1f) << "on its way back";
    EXPECT_LT(wrongness[30], 0.9f);
    EXPECT_LT(wrongness[38], 0.1f) << "back after 0.4 s";
    // The punch: out to about 1.08, back past 1 once (two swings), and over by 0.3 s.
    const float widest = *std::max_element(scales.begin(), scales.begin() + 29);
    const float narrowest = *std::min_element(scales.begin(), scales.begin() + 29);
    EXPECT_GT(widest, 1.06f);
    EXPECT_LE(widest, 1.1f);
    EXPECT_LT(narrowest, 0.99f);
    EXPECT_GE(narrowest, 0.9f);
    // Counts how often the scale crosses 1. For 1.05, 1.00, 0.97 the middle frame is passed over,
    // and 0.05 × -0.03 is negative, which makes one turn.
    int turns = 0;
    float side = 0;  // the side of 1 last seen, passing frames that land on 1
    for (std::size_t i = 0; i < 29; ++i) {
        const float now = scales[i] - 1.0f;
        // Without this skip a frame landing on 1 would set side to zero, the next product would be
        // zero as well, and the crossing would go uncounted.
        if (std::abs(now) < 1e-4f) continue;
        if (side * now < 0) ++turns;
        side = now;
    }
    EXPECT_EQ(turns, 1);
    // Sample 31 is at 0.32 s, when the punch is over although the colour is still on its way back.
    EXPECT_FLOAT_EQ(scales[31], 1.0f);
    EXPECT_EQ(label.color, popup.requiredLevelLabelDefaultColor);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    // Colour and scale are animated on different targets, the label and its transform, so each is
    // asked separately whether anything still runs.
    EXPECT_FALSE(Engine::Tweening::Tweens::IsTweening(label));
    EXPECT_FALSE(Engine::Tweening::Tweens::IsTweening(label.transform()));

    // A second tap in the middle of a flash starts it again from the default colour and scale.
    Tap(*popup.unlockButton, frame);
    host_.Step(12, frame);
    // Makes sure that the flash is well under way, about 0.12 s in, in both colour and scale.
    // Otherwise the restart below could not be told from a flash that was just beginning.
    ASSERT_GT(towardsWrong(), 0.3f);
    ASSERT_NE(scale(), 1.0f);
    Tap(*popup.unlockButton, frame);
    // Had the first flash gone on, the label would be about two thirds of the way to the wrong
    // colour by now.
    EXPECT_LT(towardsWrong(), 0.15f) << "restarted from the default colour";
    // Another 19 frames bring the restarted flash to 0.19 s, the same point as sample 18 of the
    // first one.
    host_.Step(19, frame);
    EXPECT_GT(towardsWrong(), 0.9f) << "a whole flash from the second tap";
    // Makes 0.49 s since the last tap, past the 0.4 s that the whole flash takes.
    host_.Step(30, frame);
    EXPECT_EQ(label.color, popup.requiredLevelLabelDefaultColor);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    // One sound per tap, three in all, including the tap that interrupted a running flash.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"wrong", "wrong", "wrong"}));
    EXPECT_TRUE(Visible(&popup));
}

// ---- auto GPS ----

// A city point with a map marker, and a van hold with one parcel for it when asked.
class AutoGpsPopupTest : public PurchasePopupsTest {
protected:
    // The base fixture's constructor has already run, so currencies, UI and trucks exist. Each
    // manager here gets its lists filled before its Initialize() call.
    AutoGpsPopupTest() {
        auto& city = host_.CreateObject("City").AddComponent<CityManager>();
        auto& spot = host_.CreateObject("Spot");
        spot.transform().SetPosition({10, 0, 0});
        auto& point = spot.AddComponent<NpcCityPoint>();
        // The parcel's order carries the same number as its CityPointId; this is what ties the
        // parcel to this place.
        point.id = 1;
        auto& item = spot.AddComponent<GameMinimapItem>();
        item.type = GameMinimapItemTypes::Delivery;
        point.gameMinimapItem = Engine::Ref<GameMinimapItem>(item);
        city.npcPoints.emplace_back(point);
        city.Initialize();
        auto& servicesObject = host_.CreateObject("Driving");
        hold_ = &Engine::SceneObject::Create("Hold", servicesObject.transform()).AddComponent<PackagesStorage>();
        hold_->SetMaxStorage(4);
        // Hands the hold to the route services, so parcels put into it later by a test are seen by
        // the planner through the same object.
        servicesObject.AddComponent<HoldOnlyRouteServices>().hold = Engine::Ref<PackagesStorage>(hold_);
        auto& minimapObject = host_.CreateObject("Minimap");
        minimap_ = &minimapObject.AddComponent<MinimapManager>();
        for (int i = 0; i < 3; ++i)
            minimap_->minimapRoutes.emplace_back(Engine::SceneObject::Create("Route", minimapObject.transform())
                                                     .AddComponent<Engine::Minimap::MinimapRoute>());
        minimap_->Initialize();
        host_.Step();
    }
    // Called by the tests and not by the constructor, so a test can first try a hold with nothing
    // to deliver. The order waits for delivery to city point 1, which is the fixture's only point.
    void ParcelForTheSpot() {
        auto& parcel = host_.CreateObject("Parcel").AddComponent<Package>();
        DeliveryOrder order;
        order.Number = 101;
        order.Type = DeliveryOrderType::DeliveryToCity;
        order.State = DeliveryOrderState::WaitToBeDelivery;
        order.CityPointId = 1;
        parcel.SetDeliveryOrder(order);
        // Put straight into the list, without going through a method of the storage.
        hold_->packages.emplace_back(parcel);
    }
    // The caller sets the price here, whereas the summon popup takes its price from the game's
    // tuning.
    BuyAutoGPSConfirmPopup& Open(int price) {
        ui_->ShowBuyAutoGpsConfirm(price);
        auto* popup = Shown<BuyAutoGPSConfirmPopup>(ui_->buyAutoGpsConfirm);
        EXPECT_NE(popup, nullptr);
        host_.Step(30);
        return *popup;
    }
    Engine::Component& Accept(const PremiumPurchaseConfirmPopup& popup) {
        return *popup.sceneObject().transform().Find("Content/Window/AcceptButton");
    }

    PackagesStorage* hold_ = nullptr;
    MinimapManager* minimap_ = nullptr;
};

// Walks one price through three outcomes in turn: no tour possible, too little premium, and
// success. Balance, sounds and events carry over from one to the next.
TEST_F(AutoGpsPopupTest, ATourIsPaidOnlyWhenPlannedAndTooLittlePremiumClosesWithTheWrongSound) {
    // Covers the price of 5 exactly, so the first tap can only fail for want of a destination.
    currencies_->Set(premium_.get(), 5);
    auto& popup = Open(5);
    EXPECT_EQ(TextOf(popup.premiumValueLabel), "5 <sprite=1>");

    // Nothing to route to: nothing changes and the popup stays.
    Tap(Accept(popup));
    EXPECT_TRUE(Visible(&popup));
    EXPECT_DOUBLE_EQ(Amount(premium_), 5);
    EXPECT_TRUE(minimap_->RouteDestinations().empty());
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(SpendEvents().empty());

    // Too little: it closes with the wrong-payment sound, and plans nothing.
    ParcelForTheSpot();
    // Raises the price of the popup that is still open to one more than the balance; the label
    // must follow without reopening.
    popup.SetPremiumCost(6);
    EXPECT_EQ(TextOf(popup.premiumValueLabel), "6 <sprite=1>");
    Tap(Accept(popup));
    EXPECT_FALSE(UIPanel::IsVisible(ui_->buyAutoGpsConfirm));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"wrong"});
    // A parcel is waiting now, so a tour could have been planned; the missing premium alone must
    // keep the route list empty.
    EXPECT_TRUE(minimap_->RouteDestinations().empty());
    EXPECT_DOUBLE_EQ(Amount(premium_), 5);
    host_.Step(90);

    // Enough: planned, paid, reported, closed.
    auto& paid = Open(5);
    Tap(Accept(paid));
    // The hold has one parcel, so the tour has one destination. The exact balance of 5 is then
    // used up.
    EXPECT_EQ(minimap_->RouteDestinations().size(), 1u);
    EXPECT_DOUBLE_EQ(Amount(premium_), 0);
    EXPECT_EQ(SpendEvents(), std::vector<std::string>{"PREMIUM_SPEND_AUTO_GPS"});
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"wrong", "payment"}));
    EXPECT_FALSE(UIPanel::IsVisible(ui_->buyAutoGpsConfirm));
}

// The test sets no premium balance: a free tour needs none. It still goes through the whole
// purchase, including the spend event.
TEST_F(AutoGpsPopupTest, AtAPriceOfZeroTheTourIsPlannedAndASpendOfZeroReported) {
    ParcelForTheSpot();
    auto& popup = Open(0);
    EXPECT_EQ(TextOf(popup.premiumValueLabel), "0 <sprite=1>");
    Tap(Accept(popup));
    EXPECT_EQ(minimap_->RouteDestinations().size(), 1u);
    EXPECT_EQ(SpendEvents(), std::vector<std::string>{"PREMIUM_SPEND_AUTO_GPS"});
    EXPECT_FALSE(UIPanel::IsVisible(ui_->buyAutoGpsConfirm));

    // The close button closes and buys nothing.
    minimap_->ClearRoutes();
    auto& again = Open(0);
    Tap(*again.sceneObject().transform().Find("Content/Window/CloseButton"));
    EXPECT_FALSE(UIPanel::IsVisible(ui_->buyAutoGpsConfirm));
    EXPECT_TRUE(minimap_->RouteDestinations().empty());
    // Still the one event from the first purchase; the parcel is in the hold, so accepting would
    // have added a second.
    EXPECT_EQ(SpendEvents().size(), 1u);
}

// ---- truck summon ----

TEST_F(AutoGpsPopupTest, TheSummonPriceIsReadAtEveryOpeningAndAPaidSummonStartsTheSequence) {
    auto& truckObject = host_.CreateObject("Truck");
    auto& truck = truckObject.AddComponent<DeliveryTruck>();
    // One short of the default price of 10, yet enough for the 7 that is set further down, so the
    // balance needs no change in between.
    currencies_->Set(premium_.get(), 9);

    ui_->ShowBuyDeliveryTruckSummon(&truck);
    auto* popup = Shown<BuyDeliveryTruckSummonPopup>(ui_->buyDeliveryTruckSummon);
    ASSERT_NE(popup, nullptr);
    // There is no GameplaySetting object at this point, so the popup has to fall back on the
    // default value.
    EXPECT_EQ(popup->premiumCost, 10) << "the tuning's default";
    EXPECT_EQ(TextOf(popup->premiumValueLabel), "10 <sprite=1>");
    host_.Step(30);

    // Short of premium: closed with the wrong-payment sound, and no truck comes.
    Tap(Accept(*popup));
    EXPECT_FALSE(UIPanel::IsVisible(ui_->buyDeliveryTruckSummon));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"wrong"});
    EXPECT_FALSE(trucks_->IsSummonSequenceRunning());
    EXPECT_TRUE(SpendEvents().empty());
    EXPECT_DOUBLE_EQ(Amount(premium_), 9);
    host_.Step(90);

    // A changed tuning value applies at the next opening.
    auto& settings = host_.CreateObject("Settings").AddComponent<GameplaySetting>();
    settings.Premium.PremiumCostForSummonDeliveryTruck = 7;
    // Opening again is what reads the new price; 9 - 7 leaves the balance of 2 checked below.
    ui_->ShowBuyDeliveryTruckSummon(&truck);
    popup = Shown<BuyDeliveryTruckSummonPopup>(ui_->buyDeliveryTruckSummon);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup->premiumValueLabel), "7 <sprite=1>");
    host_.Step(30);
    Tap(Accept(*popup));
    EXPECT_FALSE(UIPanel::IsVisible(ui_->buyDeliveryTruckSummon));
    EXPECT_EQ(SpendEvents(), std::vector<std::string>{"PREMIUM_SPEND_DELIVERY_TRUCK_SUMMON"});
    EXPECT_DOUBLE_EQ(Amount(premium_), 2);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"wrong", "payment"}));
    EXPECT_TRUE(trucks_->IsSummonSequenceRunning());
}

// The counterpart to the tour that cannot be planned: here too nothing is charged or reported, but
// the popup closes.
TEST_F(AutoGpsPopupTest, ASummonThatCannotStartTakesNothing) {
    auto& truck = host_.CreateObject("Truck").AddComponent<DeliveryTruck>();
    // More than the default price of 10, so an unchanged balance cannot be put down to a lack of
    // premium.
    currencies_->Set(premium_.get(), 30);
    trucks_->StartSummonDeliveryTruckSequence(truck);  // one already under way
    ASSERT_TRUE(trucks_->IsSummonSequenceRunning());
    ui_->ShowBuyDeliveryTruckSummon(&truck);
    auto* popup = Shown<BuyDeliveryTruckSummonPopup>(ui_->buyDeliveryTruckSummon);
    ASSERT_NE(popup, nullptr);
    host_.Step(30);
    Tap(Accept(*popup));
    EXPECT_FALSE(UIPanel::IsVisible(ui_->buyDeliveryTruckSummon));
    EXPECT_DOUBLE_EQ(Amount(premium_), 30);
    EXPECT_TRUE(SpendEvents().empty());
}

}  // namespace
}  // namespace Tollmere
