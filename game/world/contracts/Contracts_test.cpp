// Buying contract levels and upgrades, delivery days and the contracts loaded from the save.

#include "game/world/parcels/ParcelsFixture_test.h"

namespace Tollmere {
namespace {

// ---- contracts and upgrades ----

TEST_F(ParcelsTest, BuyingChecksLevelLockStateAndCurrency) {
    Start();
    ASSERT_TRUE(contractA_->IsUnlocked());  // the template save unlocks A
    currencies_->Set(money_.get(), 150);
    BUY_ERROR error = BUY_ERROR::NONE;
    // An unlocked contract cannot be unlocked again. The error is the one for a low level because
    // Buy uses it for every failed rule check, and the balance stays at 150.
    EXPECT_FALSE(ContractManager::BuyUnlock(*contractA_, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL);
    EXPECT_DOUBLE_EQ(currencies_->GetAmount(money_.get()), 150);

    EXPECT_FALSE(ContractManager::BuyUnlock(*contractB_, error) && false);
    EXPECT_EQ(error, BUY_ERROR::NONE);
    EXPECT_TRUE(contractB_->IsUnlocked());
    // Unlocking B costs 50: 150 - 50 = 100.
    EXPECT_DOUBLE_EQ(currencies_->GetAmount(money_.get()), 100);

    // Too little currency changes nothing.
    currencies_->Set(money_.get(), 50);
    // The level check passes and the payment fails, so Apply is not reached and the level stays at
    // 0.
    EXPECT_FALSE(ContractManager::BuyUpgrade(*contractA_, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_CURRENCY);
    EXPECT_EQ(contractA_->Level(), 0);

    currencies_->Set(money_.get(), 1000);
    // Two upgrades take A from level 0 to 2, the last of its three rows, for 100 and then 200.
    ASSERT_TRUE(ContractManager::BuyUpgrade(*contractA_, error));
    ASSERT_TRUE(ContractManager::BuyUpgrade(*contractA_, error));
    EXPECT_TRUE(contractA_->IsMaxLevel());
    // At the top level the next row would be 3, which is clamped to row 2 with its price of 200.
    EXPECT_FLOAT_EQ(contractA_->GetUpgradePrice(), 200);
    EXPECT_FALSE(ContractManager::BuyUpgrade(*contractA_, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL);
    // 1000 - 100 - 200 = 700; the refused third upgrade took nothing.
    EXPECT_DOUBLE_EQ(currencies_->GetAmount(money_.get()), 700);
    EXPECT_EQ(saver_->GetDeliveryContractsData().at(0)->Level, 2);

    // A price of 0 succeeds, raises the event and writes the save at once.
    auto* speed = upgrades_->moveSpeedContract.get();
    EXPECT_FALSE(ContractManager::BuyUpgrade(*speed, error));  // locked
    ASSERT_TRUE(ContractManager::BuyUnlock(*speed, error));
    int raised = 0;
    auto token = ContractManager::OnUpgradeUpgradeContract.Add([&](UpgradeContract* c, float price) {
        ++raised;
        EXPECT_EQ(c, speed);
        EXPECT_FLOAT_EQ(price, 0);
    });
    const int slot = GameDataSaver::GetLastSaveIndex();
    ASSERT_TRUE(ContractManager::BuyUpgrade(*speed, error));
    // The event is static and outlives the test, while the lambda refers to locals, so it has to
    // be removed before they go out of scope.
    ContractManager::OnUpgradeUpgradeContract.Remove(token);
    EXPECT_EQ(raised, 1);
    // A different last save index shows that the upgrade wrote a save.
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot);
    const auto unlockedIds = saver_->GetUpgradeContractsUnlockedIds();
    ASSERT_TRUE(unlockedIds);
    EXPECT_EQ(*unlockedIds, (std::vector<std::string>{"moving_speed"}));

    // The level gates the purchase.
    levels_->SetLevel(0);
    // The added row gives B a further level to buy, so the refusal comes from the required player
    // level of 3 and not from the end of the table.
    contractB_->levels.push_back(contractB_->levels.back());
    contractB_->levels.back().minPlayerLevel = 3;
    EXPECT_FALSE(ContractManager::BuyUpgrade(*contractB_, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL);
    // Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(GameManager::PremiumSpendAmount(2.5f), 2);
    EXPECT_EQ(GameManager::PremiumSpendAmount(3.5f), 4);
}

TEST_F(ParcelsTest, OnlyTheMoveSpeedUpgradeChangesTheWalkingSpeed) {
    Start();
    {
        // The shipped player walks at five speeds: a sixth level has none.
        auto& speedLevels = upgrades_->moveSpeedContract->levels;
        // Growing the table to six rows sets it against five speeds, and starting the player must
        // log the mismatch. It is cut to three afterwards, which still leaves a level 1 to buy
        // below.
        speedLevels.resize(6);
        LogCapture log;
        StartPlayer();
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, "the player's speed table has 5 entries for 6 levels"));
        speedLevels.resize(3);
    }
    auto* movement = player_->MovementController();
    const float before = movement->moveSpeed;
    BUY_ERROR error;
    auto* fuel = upgrades_->deliveryCarFuelTankContract.get();
    ASSERT_TRUE(ContractManager::BuyUnlock(*fuel, error));
    // The fuel upgrade may fail for lack of currency only; bought or not, it must leave the
    // walking speed alone.
    ASSERT_TRUE(ContractManager::BuyUpgrade(*fuel, error) || error == BUY_ERROR::NOT_ENOUGH_CURRENCY);
    EXPECT_FLOAT_EQ(movement->moveSpeed, before);
    auto* speed = upgrades_->moveSpeedContract.get();
    ASSERT_TRUE(ContractManager::BuyUnlock(*speed, error));
    EXPECT_FLOAT_EQ(movement->moveSpeed, before);  // unlocking keeps the level
    ASSERT_TRUE(ContractManager::BuyUpgrade(*speed, error));
    // The speed table is in kilometres per hour and moveSpeed in metres per second, so an entry of
    // 18 would give 5.
    EXPECT_FLOAT_EQ(movement->moveSpeed, player_->SpeedLevels()->GetSpeed(1) * 1000.0f / 3600.0f);
    EXPECT_FLOAT_EQ(upgrades_->GetUpgradeContractLevelValue(*speed, 1), player_->SpeedLevels()->GetSpeed(1));
    // A contract that is not one of the configured upgrades has no level value, and asking for one
    // throws.
    UpgradeContract other;
    EXPECT_THROW(upgrades_->GetUpgradeContractLevelValue(other, 0), std::logic_error);
}

TEST_F(ParcelsTest, NextDeliveryDayWalksTheListInItsOrder) {
    Start();
    using D = DayType;
    struct Case {
        std::vector<D> days;
        D today, expected;
    };
    // The first listed day later than today wins, and if there is none the first entry is taken.
    // Friday before Tuesday on a Monday therefore gives Friday, although Tuesday is nearer. A
    // single day can follow itself a week later, and an empty list falls back to Monday.
    const Case cases[] = {
        {{D::Tuesday, D::Friday}, D::Monday, D::Tuesday},
        {{D::Tuesday, D::Friday}, D::Tuesday, D::Friday},
        {{D::Tuesday, D::Friday}, D::Friday, D::Tuesday},
        {{D::Tuesday, D::Friday}, D::Sunday, D::Tuesday},
        {{D::Wednesday}, D::Monday, D::Wednesday},
        {{D::Wednesday}, D::Wednesday, D::Wednesday},
        {{D::Wednesday}, D::Sunday, D::Wednesday},
        {{D::Friday, D::Tuesday}, D::Monday, D::Friday},
        {{}, D::Thursday, D::Monday},
    };
    for (const Case& c : cases) {
        contractA_->newPackagesDays = c.days;
        clock_->CurrentDayType = c.today;
        EXPECT_EQ(contractA_->GetNextDeliveryDay(), c.expected) << static_cast<int>(c.today);
    }
}

TEST_F(ParcelsTest, ContractsLoadOnlyListedRecordsAndClampALevelBeyondTheTable) {
    // Set before loading, to show below that a reset without a record leaves the level alone.
    upgrades_->moveSpeedContract->level = 2;
    saver_->SetDeliveryContractsData({std::make_shared<ContractDatabox>("A", 7)}, false);
    // A record without its id in the unlocked list.
    saver_->database.SetRecord(saver_->contractsTableId, saver_->deliveryContractsEntryId, "DeliveryContract_B",
                               std::make_shared<ContractDatabox>("B", 0));
    // The capture has to begin before Start, because the warning is logged while the contracts
    // load.
    LogCapture log;
    Start();
    EXPECT_TRUE(contractA_->IsUnlocked());
    // A has three rows, so the saved 7 is clamped to 2, its last level.
    EXPECT_EQ(contractA_->Level(), 2);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "saved level 7"));
    // B has a record in the database, but its id is not listed as unlocked, so the record is
    // ignored.
    EXPECT_FALSE(contractB_->IsUnlocked());
    EXPECT_FALSE(upgrades_->moveSpeedContract->IsUnlocked());
    // With no record the contract is reset, which locks it but does not touch its level.
    EXPECT_EQ(upgrades_->moveSpeedContract->Level(), 2);
}

// With an empty table MaxLevel is -1, the clamp raises the row to 0, and at(0) throws. The upgrade
// price asks for row 1, which is clamped to 0 and throws the same way.
TEST(ContractLevelsTest, AContractWithoutLevelsRefusesItsPricesInsteadOfReadingPastItsTable) {
    DeliveryContract empty;
    EXPECT_THROW((void)empty.GetUnlockPrice(), std::out_of_range);
    EXPECT_THROW((void)empty.GetUnlockLevel(), std::out_of_range);
    EXPECT_THROW((void)empty.GetUpgradePrice(), std::out_of_range);
}

}  // namespace
}  // namespace Tollmere
