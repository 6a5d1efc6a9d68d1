/*
 * Registers the UI framework's enums, plain records, components and two text asset kinds with the
 * engine, so that scene data can be matched to C++ members by name. RegisterSceneTypes is the one
 * function visible outside and runs the three internal steps in turn: enums, then the records,
 * then the components that hold both. Field lists shared by several types are templates on the
 * concrete type, which call each other from the general list to the special one. Objects held by
 * pointer are not created here: InPlace and the moveAnimation reader fill whatever object the
 * owner already has, so an owner must build it before its data is read.
 */
#include "game/ui/framework/SceneTypes.h"

#include "game/ui/framework/PanelFields.h"
#include "game/ui/framework/UIAnimator.h"
#include "game/ui/framework/UIBackInput.h"
#include "game/ui/framework/UIButton.h"
#include "game/ui/framework/UIButtonPlaySound.h"
#include "game/ui/framework/UISelectableAnimator.h"
#include "game/ui/framework/UIToggle.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPopupIdentifier.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/ResourceAssets.h"
#include "studio/audio/Sound.h"

namespace VorlGames::VorlUI::Runtime::Scripts {
namespace {

using Engine::ComponentRegistry;
using Engine::FieldReader;
using Engine::SceneValue;
using namespace Animations;
using namespace Components;
using Transitions::UITransition;

// The list common to the animation types. Taking the members through A lets one list serve each
// concrete animation, whether a member is declared in A or in a base of it. F is deduced from
// whatever object the registry passes to the generic lambdas below.
template <class A, class F>
void AnimationFields(F& f) {
    f.Field("Enabled", &A::Enabled).Field("duration", &A::duration).Field("delay", &A::delay).Field("ease", &A::ease);
}

// Shared by the show and hide moves: the four common entries plus six for the two ends of the
// move, ten in all. A member renamed in just one of the two types stops this from compiling for
// that type.
template <class A, class F>
void MoveFields(F& f) {
    AnimationFields<A>(f);
    f.Field("from", &A::from)
        .Field("customFromPosition", &A::customFromPosition)
        .Field("offsetFromPosition", &A::offsetFromPosition)
        .Field("to", &A::to)
        .Field("customToPosition", &A::customToPosition)
        .Field("offsetToPosition", &A::offsetToPosition);
}

// Same shape as MoveFields, but the data names end in Value instead of Position, so the two lists
// can't be merged without changing the names the data is read by. Rotate, scale and fade use it.
template <class A, class F>
void ValueFields(F& f) {
    AnimationFields<A>(f);
    f.Field("from", &A::from)
        .Field("customFromValue", &A::customFromValue)
        .Field("offsetFromValue", &A::offsetFromValue)
        .Field("to", &A::to)
        .Field("customToValue", &A::customToValue)
        .Field("offsetToValue", &A::offsetToValue);
}

// An object behind a pointer, read in place.
template <class Owner, class A>
auto InPlace(std::unique_ptr<A> Owner::*member) {
    // The member pointer is captured by value because the lambda outlives this call: it is handed
    // to Custom and run later, once for each owner being read.
    return [member](Owner& owner, const SceneValue& value, FieldReader& reader) {
        // A null pointer means the entry is skipped and the owner stays without that object;
        // nothing is allocated. Otherwise the existing object is filled and not replaced, so other
        // pointers to it remain valid.
        if (owner.*member) Engine::SceneFields::ReadValue(value, *(owner.*member), reader);
    };
}

// Shared by UIButton and UIToggle, ten entries in all. S must offer SetInteractable besides the
// named members.
template <class S, class F>
void SelectableFields(F& f) {
    // Goes through the setter instead of binding a member, so that whatever SetInteractable does
    // besides storing the flag also happens on load.
    f.Custom("interactable",
             [](S& s, const SceneValue& v, FieldReader& r) {
                 // Only a starting value for the read. If the read reports failure, the setter is
                 // not called and the component keeps the state it had, so this true is never
                 // applied by itself.
                 bool on = true;
                 if (Engine::SceneFields::ReadValue(v, on, r)) s.SetInteractable(on);
             })
        .Field("targetGraphic", &S::targetGraphic)
        .Field("deselectAfterPress", &S::deselectAfterPress)
        .Field("stateNormalEvent", &S::stateNormalEvent)
        .Field("stateHighlightedEvent", &S::stateHighlightedEvent)
        .Field("statePressedEvent", &S::statePressedEvent)
        .Field("stateSelectedEvent", &S::stateSelectedEvent)
        .Field("stateDisabledEvent", &S::stateDisabledEvent)
        .Field("selectableAnimator", &S::selectableAnimator)
        .Field("buttonPlaySound", &S::buttonPlaySound);
}

// Each pair ties a name to an enumerator and not to a number, so reordering an enum needs no
// change here. A new enumerator has no name until a pair is added.
void RegisterEnums() {
    using namespace Enums;
    ComponentRegistry::RegisterEnum<ReferenceValue>("ReferenceValue", {{"StartValue", ReferenceValue::StartValue},
                                                                       {"CustomValue", ReferenceValue::CustomValue},
                                                                       {"CurrentValue", ReferenceValue::CurrentValue}});
    ComponentRegistry::RegisterEnum<MoveDirection>("MoveDirection",
                                                   {{"Left", MoveDirection::Left},
                                                    {"Top", MoveDirection::Top},
                                                    {"Right", MoveDirection::Right},
                                                    {"Bottom", MoveDirection::Bottom},
                                                    {"CustomPosition", MoveDirection::CustomPosition},
                                                    {"StartPosition", MoveDirection::StartPosition},
                                                    {"CurrentPosition", MoveDirection::CurrentPosition}});
    ComponentRegistry::RegisterEnum<UIViewStartBehavior>("UIViewStartBehavior",
                                                         {{"DoNothing", UIViewStartBehavior::DoNothing},
                                                          {"InstantHide", UIViewStartBehavior::InstantHide},
                                                          {"PlayShow", UIViewStartBehavior::PlayShow}});
    ComponentRegistry::RegisterEnum<UIPopupHideBehaviour>(
        "UIPopupHideBehaviour", {{"Stay", UIPopupHideBehaviour::Stay}, {"Destroy", UIPopupHideBehaviour::Destroy}});
    ComponentRegistry::RegisterEnum<Common::GetAssetMethod>(
        "GetAssetMethod", {{"DirectReference", Common::GetAssetMethod::DirectReference},
                           {"ByResources", Common::GetAssetMethod::ByResources},
                           {"ByAddressable", Common::GetAssetMethod::ByAddressable}});
    using Engine::Tweening::Ease;
    // Unset and Linear, then ten curve families with an In, Out and InOut form each: 2 + 10 * 3 =
    // 32 names.
    ComponentRegistry::RegisterEnum<Ease>("Ease",
                                          {{"Unset", Ease::Unset},           {"Linear", Ease::Linear},
                                           {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
                                           {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
                                           {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
                                           {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
                                           {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
                                           {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
                                           {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
                                           {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
                                           {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
                                           {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
                                           {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},
                                           {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
                                           {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
                                           {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},
                                           {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce}});
    using Engine::Tweening::RotateMode;
    ComponentRegistry::RegisterEnum<RotateMode>(
        "RotateMode", {{"Fast", RotateMode::Fast}, {"FastBeyond360", RotateMode::FastBeyond360}});
}

// Goes from the inner types to the outer ones: GetAsset comes before the identifier that holds it,
// and the animations before UITransition.
void RegisterRecords() {
    // The plain name GetAsset stands for this one instantiation of the template; another
    // instantiation would need a registration and a name of its own.
    ComponentRegistry::RegisterStruct<Common::GetAsset<Common::TemplateAsset>>("GetAsset", [](auto& f) {
        using G = Common::GetAsset<Common::TemplateAsset>;
        f.Field("getAssetMethod", &G::getAssetMethod).Field("assetPath", &G::assetPath);
    });
    ComponentRegistry::RegisterStruct<Misc::UIPopupIdentifier>("UIPopupIdentifier", [](auto& f) {
        f.Field("prefabGetAsset", &Misc::UIPopupIdentifier::prefabGetAsset)
            .Field("releaseAsset", &Misc::UIPopupIdentifier::releaseAsset);
    });
    // Show and hide moves are separate C++ types, so each is registered although the field list is
    // the same. The moveAnimation reader below relies on telling them apart.
    ComponentRegistry::RegisterStruct<UIMoveShowAnimation>("UIMoveShowAnimation",
                                                           [](auto& f) { MoveFields<UIMoveShowAnimation>(f); });
    ComponentRegistry::RegisterStruct<UIMoveHideAnimation>("UIMoveHideAnimation",
                                                           [](auto& f) { MoveFields<UIMoveHideAnimation>(f); });
    // Rotation is the one value animation with an extra entry, which makes eleven: four common,
    // six for the ends, and mode.
    ComponentRegistry::RegisterStruct<UIRotateAnimation>("UIRotateAnimation", [](auto& f) {
        ValueFields<UIRotateAnimation>(f);
        f.Field("mode", &UIRotateAnimation::mode);
    });
    ComponentRegistry::RegisterStruct<UIScaleAnimation>("UIScaleAnimation",
                                                        [](auto& f) { ValueFields<UIScaleAnimation>(f); });
    ComponentRegistry::RegisterStruct<UIFadeAnimation>("UIFadeAnimation",
                                                       [](auto& f) { ValueFields<UIFadeAnimation>(f); });
    ComponentRegistry::RegisterStruct<UITransition>("UITransition", [](auto& f) {
        // InPlace reads an object as the pointer's declared type, which is not enough for
        // moveAnimation since it may hold either of two types. The casts find the real one: for a
        // hide move the first cast gives null, the second matches, and the ten move entries go
        // into that object. A null pointer fails both casts, so its data is skipped.
        f.Field("ignoredByPanel", &UITransition::ignoredByPanel)
            .Custom("moveAnimation",
                    [](UITransition& t, const SceneValue& value, FieldReader& reader) {
                        // The kind of the transition decides which move it holds.
                        if (auto* show = dynamic_cast<UIMoveShowAnimation*>(t.moveAnimation.get()))
                            Engine::SceneFields::ReadValue(value, *show, reader);
                        else if (auto* hide = dynamic_cast<UIMoveHideAnimation*>(t.moveAnimation.get()))
                            Engine::SceneFields::ReadValue(value, *hide, reader);
                    })
            .Custom("rotateAnimation", InPlace(&UITransition::rotateAnimation))
            .Custom("scaleAnimation", InPlace(&UITransition::scaleAnimation))
            .Custom("fadeAnimation", InPlace(&UITransition::fadeAnimation))
            .Field("onStart", &UITransition::onStart)
            .Field("onComplete", &UITransition::onComplete);
    });
}

void RegisterComponents() {
    // Registered by name alone, with no field list.
    ComponentRegistry::Register<UIMasterCanvas>("UIMasterCanvas");
    // Seven entries: the six that panels share and _startBehaviour.
    ComponentRegistry::Register<UIView>("UIView", [](auto& f) { ViewFields<UIView>(f); });
    // Nine entries: the six that panels share and three of the popup's own.
    ComponentRegistry::Register<UIPopup>("UIPopup", [](auto& f) { PopupFields<UIPopup>(f); });
    // Both transitions are read into objects the animator already owns, so they must exist by the
    // time its fields are read. Each then passes through the UITransition list above, down to the
    // single animations.
    ComponentRegistry::Register<UIAnimator>("UIAnimator", [](auto& f) {
        f.Custom("showTransition", InPlace(&UIAnimator::showTransition))
            .Custom("hideTransition", InPlace(&UIAnimator::hideTransition));
    });
    ComponentRegistry::Register<Misc::UIBackInput>("UIBackInput",
                                                   [](auto& f) { f.Field("cooldown", &Misc::UIBackInput::cooldown); });
    // One transition for each of the five states that also have an event in SelectableFields; a
    // new state needs an entry in both lists.
    ComponentRegistry::Register<UISelectableAnimator>("UISelectableAnimator", [](auto& f) {
        f.Field("normalTransition", &UISelectableAnimator::normalTransition)
            .Field("highlightedTransition", &UISelectableAnimator::highlightedTransition)
            .Field("pressedTransition", &UISelectableAnimator::pressedTransition)
            .Field("selectedTransition", &UISelectableAnimator::selectedTransition)
            .Field("disabledTransition", &UISelectableAnimator::disabledTransition);
    });
    ComponentRegistry::Register<UIButtonPlaySound>(
        "UIButtonPlaySound", [](auto& f) { f.Field("onPressSound", &UIButtonPlaySound::onPressSound); });
    ComponentRegistry::Register<UIButton>("UIButton", [](auto& f) {
        SelectableFields<UIButton>(f);
        f.Field("m_OnClick", &UIButton::m_OnClick);
    });
    ComponentRegistry::Register<UIToggle>("UIToggle", [](auto& f) {
        SelectableFields<UIToggle>(f);
        // m_IsOn is bound as a plain member, unlike interactable, which goes through a setter.
        f.Field("m_IsOn", &UIToggle::m_IsOn)
            .Field("onToggleOn", &UIToggle::onToggleOn)
            .Field("onInstantToggleOn", &UIToggle::onInstantToggleOn)
            .Field("onToggleOff", &UIToggle::onToggleOff)
            .Field("onInstantToggleOff", &UIToggle::onInstantToggleOff);
    });
}

}  // namespace

// Must run before any scene or asset that uses these types is loaded.
void RegisterSceneTypes() {
    RegisterEnums();
    RegisterRecords();
    RegisterComponents();
    // Loaders are chosen by file extension. Both convert their result to a shared pointer to the
    // base asset type, so the two lambdas return the same type.
    Engine::ResourceAssets::RegisterLoader(".panelid", [](std::string_view text, const std::string& path) {
        return std::shared_ptr<Engine::ResourceAsset>(Misc::UIPanelIdentifier::FromText(text, path));
    });
    // UIPopupIdentifier can be filled in two ways: from a text asset here, or field by field
    // through its record registration. A new member may need support in both.
    Engine::ResourceAssets::RegisterLoader(".popupid", [](std::string_view text, const std::string& path) {
        return std::shared_ptr<Engine::ResourceAsset>(Misc::UIPopupIdentifier::FromText(text, path));
    });
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts
