#pragma once

#include "game/core/GameCurrencyType.h"

#include <string>

namespace Tollmere {

enum class CurrencyFormat { Float = 0, Int = 1 };

// The game's currency asset: its display name is a localization key, and it prints amounts in its
// own format with an inline icon tag.
class MyGameCurrencyType final : public VorlGames::VorlGameResources::GameCurrencyType {
public:
    CurrencyFormat currencyFormat = CurrencyFormat::Float;
    std::string textIconTag;

    std::string GetDisplayName() const override;
    const std::string& GetTextIconTag() const { return textIconTag; }
    // Int: the nearest whole number; Float: "0.##" with optionalDigits, else "0.00"; with addIcon
    // followed by a space and the icon tag.
    std::string GetText(float amount, bool addIcon, bool optionalDigits) const;
};

}  // namespace Tollmere
