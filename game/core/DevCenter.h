#pragma once

#include "studio/common/Singleton.h"

namespace Tollmere {

// Developer controls bind to these: every change goes through the normal currency and level
// operations, so it raises the same events and is saved the same way as in play.
class DevCenter final : public VorlGames::Common::PersistentSingleton<DevCenter> {
public:
    void AddMoney(float value);
    bool TrySpendMoney(float value);
    void SetMoney(float value);
    void AddPremium(int value);
    bool TrySpendPremium(int value);
    void SetPremium(int value);
    // Experience is reset to 0; no level-up event unless the table is reached.
    void AddLevel(int value);
    void SetLevel(int value);
    void AddExp(int value);
    void SetExp(int value);
};

}  // namespace Tollmere
