/*
 * Prepares the configured delivery contracts at start, answers lookups over them and writes their
 * progress. Initialize rebuilds each contract's tables, logs content errors and then applies the
 * saved records. Saving goes the other way, turning the unlocked contracts back into records for
 * GameDataSaver. Null entries in the list are tolerated and skipped throughout.
 */
#include "game/world/contracts/DeliveryContractsManager.h"

#include "game/core/GameDataSaver.h"
#include "platform/core/Debug.h"

#include <set>

namespace Tollmere {

void DeliveryContractsManager::Initialize() {
    // This must come before Validate, which looks sizes up in the rebuilt tables and would
    // otherwise report them as missing.
    for (const auto& contract : contracts)
        if (contract) contract->OnAfterLoad();
    // Errors are logged but do not stop the start; loading goes on with the same list.
    for (const std::string& error : Validate()) Engine::Debug::LogError(error);
    auto* saver = GameDataSaver::Instance();
    // Without a saver an empty record list is passed, so the load step still runs.
    LoadContractsFromRecords(contracts, saver ? saver->GetDeliveryContractsData() : GameDataSaver::ContractList{});
}

std::vector<std::string> DeliveryContractsManager::Validate() const {
    std::vector<std::string> errors;
    std::set<std::string> ids;
    std::set<char16_t> letters;
    for (const auto& contract : contracts) {
        if (!contract) {
            errors.emplace_back("DeliveryContractsManager: a listed contract did not load");
            continue;
        }
        for (auto& line : contract->Validate()) errors.push_back(std::move(line));
        // insert() returns false in second when the value is already there, so an id used three
        // times gives two errors.
        if (!ids.insert(contract->id).second)
            errors.push_back("DeliveryContractsManager: the id '" + contract->id + "' is used twice");
        if (!letters.insert(contract->letter).second)
            errors.push_back("DeliveryContractsManager: the letter " + LetterText(contract->letter) + " is used twice");
    }
    return errors;
}

std::vector<DeliveryContractsManager::ContractPtr> DeliveryContractsManager::GetUnlockedContracts() const {
    std::vector<ContractPtr> unlocked;
    for (const auto& contract : contracts)
        if (contract && contract->IsUnlocked()) unlocked.push_back(contract);
    return unlocked;
}

DeliveryContractsManager::ContractPtr DeliveryContractsManager::GetRandomUnlockedContracts() const {
    return MyExtensions::PickUpRandom(GetUnlockedContracts());
}

DeliveryContractsManager::ContractPtr DeliveryContractsManager::Find(std::string_view id) const {
    // With a repeated id, the first contract in the list is returned.
    for (const auto& contract : contracts)
        if (contract && contract->id == id) return contract;
    return nullptr;
}

void DeliveryContractsManager::SaveData(bool force) {
    auto* saver = GameDataSaver::Instance();
    if (!saver) return;
    GameDataSaver::ContractList records;
    // Locked contracts get no record. The list is built anew on each save from the current levels.
    for (const auto& contract : GetUnlockedContracts()) records.push_back(contract->ToDatabox());
    saver->SetDeliveryContractsData(records, force);
}

}  // namespace Tollmere
