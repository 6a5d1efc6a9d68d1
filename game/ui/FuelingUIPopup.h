#pragma once

#include "game/ui/LanguageFollowingPopup.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"
#include "platform/runtime/Decimal.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <memory>

namespace Tollmere {

class GasPump;

// Buying fuel at a pump: a slider picks the litres, paid in full with money or, a few times a day,
// at a discount after a rewarded ad. Fuel, tank and price are read once when it opens.
class FuelingUIPopup : public LanguageFollowingPopup {
public:
    // Raised after each paid refill.
    static inline Engine::Event<> OnRefuelComplete;

    // Scene settings.
    Engine::Ref<Engine::UI::Text> carFuelStatusLabel, maxToFuelLabel, fuelPriceLabel, fuelPriceLabelReal;
    Engine::Ref<Engine::UI::Text> sliderMinToFuelLabel, sliderMaxToFuelLabel, sliderValueLabel;
    Engine::Ref<Engine::UI::Text> sliderPriceValueLabel, sliderPriceValueLabelReal;
    Engine::Ref<Engine::UI::Slider> slider;
    Engine::Ref<Engine::UI::Text> discountRatioLabel, discountedPriceLabel;
    Engine::Ref<Engine::UI::Image> discountButtonBg;
    Engine::Ref<Engine::UI::Text> availableDiscountsLabel;
    std::shared_ptr<Engine::Render::Sprite> orangeButtonSprite, grayButtonSprite;
    float minToFuel = 0.1f;

    float currentFuel = 0.0f, maxFuel = 0.0f, maxToFill = 0.0f;
    float fuelPrice = 0.0f;
    float buyingValue = 0.0f;
    Engine::Decimal toPay;
    Engine::Ref<GasPump> clickedGasPump;

    void SetGasPump(GasPump* pump);
    void OnSliderValueChanged(float value);
    void OnAcceptClick();
    void OnAdDiscountClick();
    void OnCloseClick();
    // Closes the window; after a purchase the pump rests a moment, so its "enough fuel" hint does not
    // show at once.
    void HidePopup(bool setCooldown);

protected:
    void OnShowEnumeratorStart() override;
    void OnLanguageChanged() override;

private:
    void RenderMain();
    void UpdateSliderValues();
    // What a paid refill does, whichever price was paid.
    void CompleteRefuel(double pay);
};

}  // namespace Tollmere
