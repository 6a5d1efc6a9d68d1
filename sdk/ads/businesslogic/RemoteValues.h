#pragma once

#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <optional>
#include <set>
#include <string>

// Reading the business logic's remote-configuration keys.
namespace Vantorin::BusinessLogic::RemoteValues {

// The key's value, when the map exists and holds it.
std::optional<std::string> Find(const Firebase::RemoteConfigValues* config, const std::string& key);
// Present and "TRUE" / "FALSE" in any letter case.
bool IsTrue(const Firebase::RemoteConfigValues* config, const std::string& key);
bool IsFalse(const Firebase::RemoteConfigValues* config, const std::string& key);
// Refills the set from the key's comma-separated list, pieces trimmed, empty ones dropped.
void FillList(std::set<std::string>& list, const Firebase::RemoteConfigValues* config, const std::string& key);

}  // namespace Vantorin::BusinessLogic::RemoteValues
