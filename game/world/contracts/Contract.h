#pragma once

#include "game/core/MyGameCurrencyType.h"
#include "game/core/SaveRecords.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {

// Why a purchase failed.
enum class BUY_ERROR : std::int32_t { NONE = 0, NOT_ENOUGH_CURRENCY = 1, NOT_ENOUGH_PLAYER_LEVEL = 2 };

// Which of the game's currencies a contract is paid in, as its data names it.
enum class ContractCurrency : std::int32_t { Money = 0, Premium = 1 };

// Anything bought level by level: a configured asset shared by the whole scene, with two live values.
class Contract {
public:
    virtual ~Contract() = default;

    // Configured.
    std::string id;
    bool isUnlocked = false;

    const std::string& Id() const { return id; }
    void Unlock() { isUnlocked = true; }
    virtual bool IsUnlocked() const { return isUnlocked; }
    virtual void ResetToDefault() { isUnlocked = false; }
    virtual std::string GetDisplayName() const = 0;
    virtual std::string GetDisplayDescription() const = 0;
    virtual bool PlayerCanUnlock() const = 0;
    virtual bool PlayerCanUpgrade() const = 0;
    virtual void SaveData(bool force) = 0;
};

class ILevel {
public:
    virtual ~ILevel() = default;
    virtual float BuyPrice() const = 0;
    virtual int MinPlayerLevel() const = 0;
};

// The player's level, for the buying rules; 0 without a level manager.
int CurrentPlayerLevel();
void WarnLevelClamped(const std::string& contractId, int savedLevel, int clampedLevel);
const MyGameCurrencyType* CurrencyOf(ContractCurrency currency);

// The level table and the buying rules shared by both kinds of contract.
template <class T>
class ContractLevels : public Contract {
public:
    int level = 0;
    std::vector<T> levels;
    ContractCurrency currency = ContractCurrency::Money;
    // Set to pay in another currency type than the two of the game (none: the one `currency` names).
    std::shared_ptr<const MyGameCurrencyType> currencyType;

    int Level() const { return level; }
    int MaxLevel() const { return static_cast<int>(levels.size()) - 1; }
    const T& CurrentLevel() const {
        return levels.at(static_cast<std::size_t>(std::clamp(level, 0, std::max(MaxLevel(), 0))));
    }
    bool IsMaxLevel() const { return static_cast<int>(levels.size()) == level + 1; }
    void Upgrade() {
        if (!IsMaxLevel()) ++level;
    }
    float GetUnlockPrice() const { return Row(0).BuyPrice(); }
    int GetUnlockLevel() const { return Row(0).MinPlayerLevel(); }
    float GetUpgradePrice() const { return Row(level + 1).BuyPrice(); }
    int GetUpgradeLevel() const { return Row(level + 1).MinPlayerLevel(); }
    float GetUpgradePrice(int row) const { return levels.at(static_cast<std::size_t>(row)).BuyPrice(); }
    bool HavePlayerEnoughLevelToUnlock() const { return CurrentPlayerLevel() >= GetUnlockLevel(); }
    bool HavePlayerEnoughLevelToUpgrade() const { return !IsMaxLevel() && CurrentPlayerLevel() >= GetUpgradeLevel(); }
    bool CanBeUnlock() const { return !IsUnlocked(); }
    bool PlayerCanUnlock() const override { return !IsUnlocked() && HavePlayerEnoughLevelToUnlock(); }
    bool CanBeUpgrade() const { return IsUnlocked() && !IsMaxLevel(); }
    bool PlayerCanUpgrade() const override { return IsUnlocked() && !IsMaxLevel() && HavePlayerEnoughLevelToUpgrade(); }
    const MyGameCurrencyType* GetUpgradeCurrency() const;

    // A saved level beyond the table is taken as the last level, with a warning.
    void Load(const std::shared_ptr<ContractDatabox>& record) {
        if (!record) {
            ResetToDefault();
            return;
        }
        isUnlocked = true;
        level = record->Level;
        if (level < 0 || level > MaxLevel()) {
            const int clamped = std::clamp(level, 0, std::max(MaxLevel(), 0));
            WarnLevelClamped(id, level, clamped);
            level = clamped;
        }
    }

private:
    const T& Row(int row) const {
        return levels.at(static_cast<std::size_t>(std::clamp(row, 0, std::max(MaxLevel(), 0))));
    }
};

template <class T>
const MyGameCurrencyType* ContractLevels<T>::GetUpgradeCurrency() const {
    return currencyType ? currencyType.get() : CurrencyOf(currency);
}

// Each configured contract loads the first record of its id, or none (and is reset).
template <class Contracts, class Records>
void LoadContractsFromRecords(const Contracts& contracts, const Records& records) {
    for (const auto& contract : contracts) {
        if (!contract) continue;
        std::shared_ptr<ContractDatabox> found;
        for (const auto& record : records)
            if (record && record->Id == contract->id) {
                found = record;
                break;
            }
        contract->Load(found);
    }
}

}  // namespace Tollmere
