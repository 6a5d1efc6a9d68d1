#pragma once

#include <string>

namespace Vantorin::BusinessLogic {

// The ad revenue of this installation in US dollars, kept in the preference store as invariant text.
// Main thread.
class LifetimeRevenue {
public:
    static constexpr const char* DefaultPrefsKey = "QM_LIFETIME_REVENUE";

    // Loads the stored value; text that does not read as a number counts as 0.
    explicit LifetimeRevenue(std::string playerPrefsKey);

    double Revenue() const { return lifetimeRevenue; }
    // Adds and saves.
    void Increase(double revenue);
    void SaveLifetimeRevenue() const;

private:
    void GetLifetimeRevenue();

    double lifetimeRevenue = 0;
    std::string prefsKey;
};

}  // namespace Vantorin::BusinessLogic
