#pragma once

namespace VorlGames::VorlUI::Runtime::Scripts::Enums {

// Where an animation's value comes from.
enum class ReferenceValue {
    StartValue = 0,    // the element's captured start value plus an offset
    CustomValue = 1,   // a value set in data
    CurrentValue = 2,  // the element's value when the animation computes it
};

// One parent-size step off a side, or a position.
enum class MoveDirection {
    Left = 0,
    Top = 1,
    Right = 2,
    Bottom = 3,
    CustomPosition = 4,
    StartPosition = 5,
    CurrentPosition = 6
};

// Its zero value is Visible: a panel never shown or hidden reports Visible.
enum class VisibilityState { Visible = 0, NotVisible = 1, Hiding = 2, Showing = 3 };

enum class UIViewStartBehavior { DoNothing = 0, InstantHide = 1, PlayShow = 2 };

enum class UIPopupHideBehaviour { Stay = 0, Destroy = 1 };

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Enums

namespace VorlGames::VorlUI::Runtime::Scripts::Transitions {

enum class Transition { Show = 0, Hide = 1 };

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Transitions
