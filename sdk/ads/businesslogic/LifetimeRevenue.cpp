/*
 * Keeps a running revenue total in memory and mirrors it in the preference store under one key.
 * The store is read once, in the constructor; after that the member is the truth and every
 * increase overwrites the stored text.
 */
#include "sdk/ads/businesslogic/LifetimeRevenue.h"

#include "platform/runtime/Number.h"
#include "platform/storage/Preferences.h"

#include <cmath>
#include <utility>

namespace Vantorin::BusinessLogic {

using ::Engine::Storage::Preferences;

LifetimeRevenue::LifetimeRevenue(std::string playerPrefsKey) : prefsKey(std::move(playerPrefsKey)) {
    GetLifetimeRevenue();
}

void LifetimeRevenue::GetLifetimeRevenue() {
    lifetimeRevenue = 0;
    if (!Preferences::HasKey(prefsKey)) return;
    double stored = 0;
    // "NaN" or "Infinity" would stop every threshold for good: a broken value, like unreadable text.
    if (::Engine::Number::TryParse(Preferences::GetString(prefsKey), ::Engine::NumberStyles::Any,
                                   ::Engine::CultureInfo::InvariantCulture(), stored) &&
        std::isfinite(stored))
        lifetimeRevenue = stored;
}

void LifetimeRevenue::Increase(double revenue) {
    lifetimeRevenue += revenue;
    SaveLifetimeRevenue();
}

void LifetimeRevenue::SaveLifetimeRevenue() const {
    // The invariant-culture parse must be able to read this text at the next start, or the total
    // begins again at 0.
    Preferences::SetString(prefsKey, ::Engine::Number::ToString(lifetimeRevenue));
}

}  // namespace Vantorin::BusinessLogic
