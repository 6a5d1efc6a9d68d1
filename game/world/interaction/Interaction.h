#pragma once

#include "platform/core/Bounds.h"
#include "platform/core/Color.h"
#include "studio/common/Asset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {

enum class InteractionsIcons : std::int32_t { None = 0, Hand = 1, Cant = 2 };

// What a tap on an object would do, as the label near the crosshair shows it. An empty text shows no
// label.
struct InteractionInfo {
    bool CanInteract = false;
    std::string Text;
    InteractionsIcons Icon = InteractionsIcons::None;

    static const InteractionInfo Default;
    static const InteractionInfo DefaultCanInteract;
    static const InteractionInfo DefaultCannotInteract;
    static InteractionInfo CanInteractInfo(std::string text) {
        return {true, std::move(text), InteractionsIcons::Hand};
    }
    static InteractionInfo CannotInteractInfo(std::string text) {
        return {false, std::move(text), InteractionsIcons::Cant};
    }
};

// Colour and width of the outline of a focused object.
class OutlineSetting : public VorlGames::Common::Asset {
public:
    Engine::Color Color = Engine::Color::white();
    float Width = 0.2f;
};

// An action button's action (throw the carried object, say). Assets are compared by identity.
class ActionBase : public VorlGames::Common::Asset {
public:
    // The button caption's text key.
    std::string LocalizationKey;

    virtual bool CanPerform() = 0;
    virtual void Perform() = 0;
};

using ActionList = std::vector<std::shared_ptr<ActionBase>>;

// Actions offered while an object is merely focused.
class IFocusActions {
public:
    virtual ~IFocusActions() = default;
    virtual ActionList GetFocusActions() = 0;
};

// Actions offered while an object is carried.
class IGrabbedActions {
public:
    virtual ~IGrabbedActions() = default;
    virtual ActionList GetActions() = 0;
};

// A local box (centre relative to the object's position, half-extents) that stacking uses.
class IHasBounds {
public:
    virtual ~IHasBounds() = default;
    virtual Engine::Bounds GetBounds(bool withUpdate) = 0;
};

}  // namespace Tollmere
