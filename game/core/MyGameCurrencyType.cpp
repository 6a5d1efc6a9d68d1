/*
 * Turns a currency amount into display text in the asset's own number format, adding its icon tag
 * on request, and looks up the localized name.
 */
#include "game/core/MyGameCurrencyType.h"

#include "game/ui/UIManager.h"
#include "platform/runtime/Exceptions.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

std::string MyGameCurrencyType::GetDisplayName() const { return GameText::Localize(displayName); }

std::string MyGameCurrencyType::GetText(float amount, bool addIcon, bool optionalDigits) const {
    std::string text;
    switch (currencyFormat) {
        case CurrencyFormat::Int: text = UIManager::IntPriceFormat(amount); break;
        case CurrencyFormat::Float: text = UIManager::FloatPriceFormat(amount, optionalDigits); break;
        // A format value outside the two cases throws here instead of yielding blank text.
        default: throw Engine::ArgumentOutOfRangeException("currencyFormat", "Unknown currency format");
    }
    if (addIcon) {
        text += ' ';
        text += textIconTag;
    }
    return text;
}

}  // namespace Tollmere
