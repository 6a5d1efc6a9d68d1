/*
 * Builds readable sources from an action's bindings and turns their values, frame by frame, into
 * its value, phase and events. AddBinding rebuilds the sources, Enable resets their remembered
 * values and registers with InputSystem, and Evaluate compares each source with its last value,
 * doing nothing when none differs. Handlers run synchronously inside Evaluate and Disable and may
 * call back into the action, so the order of state changes and raises matters.
 */
#include "platform/input/InputAction.h"

#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/input/InputControls.h"
#include "platform/input/InputSystem.h"

namespace Engine::Input {
namespace {
constexpr float kPressPoint = 0.5f;

bool SameName(std::string_view a, std::string_view b) {
    return InputControls::Normalize(a) == InputControls::Normalize(b);
}
}  // namespace

Vector2 InputAction::Source::Read() const {
    if (!composite) return InputControls::Read(path);
    // Opposite buttons cancel out: left and right held together give x = 0. Right and up give (1,
    // 1), which normalizes to about (0.71, 0.71).
    Vector2 v(InputControls::ReadButton(right) - InputControls::ReadButton(left),
              InputControls::ReadButton(up) - InputControls::ReadButton(down));
    return v.normalized();  // diagonals are as long as straight moves
}

InputAction::InputAction(std::string name, InputActionType type, std::string expectedControlType)
    : name_(std::move(name)), type_(type), expectedControlType_(std::move(expectedControlType)) {}

// Only unregisters; unlike Disable, it does not raise canceled.
InputAction::~InputAction() { InputSystem::Unregister(this); }

void InputAction::AddBinding(InputBinding binding) {
    bindings_.push_back(std::move(binding));
    // The rebuild sets every source's last value to zero, so on an enabled action, controls being
    // held count as changed at the next Evaluate.
    BuildSources();
}

// The order of bindings matters: a part belongs to the composite before it, and a plain binding
// ends that composite. A 2DVector, its four parts and then a stick path give two sources.
void InputAction::BuildSources() {
    sources_.clear();
    // Points into sources_, whose elements may move when it grows, so it is cleared or set anew
    // whenever a source is added.
    Source* composite = nullptr;
    for (const InputBinding& b : bindings_) {
        if (b.isComposite) {
            // Cleared before the kind is checked, so the parts of an unsupported composite are
            // skipped instead of overwriting those of the previous one.
            composite = nullptr;
            if (!SameName(b.path, "2DVector")) {
                Debug::LogWarning("InputAction " + name_ + ": unsupported composite '" + b.path + "' ignored");
                continue;
            }
            sources_.push_back({});
            sources_.back().composite = true;
            composite = &sources_.back();
        } else if (b.isPartOfComposite) {
            if (!composite) continue;
            if (SameName(b.name, "up"))
                composite->up = b.path;
            else if (SameName(b.name, "down"))
                composite->down = b.path;
            else if (SameName(b.name, "left"))
                composite->left = b.path;
            else if (SameName(b.name, "right"))
                composite->right = b.path;
            else
                Debug::LogWarning("InputAction " + name_ + ": unknown composite part '" + b.name + "' ignored");
        } else {
            composite = nullptr;
            Source s;
            s.path = b.path;
            sources_.push_back(std::move(s));
        }
    }
}

void InputAction::Enable() {
    // A repeated call must leave a running action alone; resetting the last values would report
    // held controls a second time.
    if (enabled_) return;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    value_ = Vector2::zero();
    // Controls already held show up as a change at the next read.
    for (Source& s : sources_) s.last = Vector2::zero();
    InputSystem::Register(this);
}

void InputAction::Disable() {
    if (!enabled_) return;
    InputSystem::Unregister(this);
    bool wasActive = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
    // Cleared before the raise, so a canceled handler sees a disabled action with a zero value,
    // and a Disable call from it returns at once. A pass-through action gets no canceled here,
    // just as Evaluate raises none for it.
    enabled_ = false;
    value_ = Vector2::zero();
    if (wasActive && type_ != InputActionType::PassThrough) Raise(canceled, InputActionPhase::Canceled);
    phase_ = InputActionPhase::Waiting;
}

// Comparing frame numbers means no flag has to be reset each frame, but Evaluate must be given the
// same count that Time::frameCount() reports.
bool InputAction::triggered() const { return enabled_ && performedFrame_ == Time::frameCount(); }

void InputAction::Raise(Event<const CallbackContext&>& event, InputActionPhase phase) {
    // Captures value_ as it is now, so callers update it before raising.
    CallbackContext context{this, phase, value_};
    event.Raise(context);
}

void InputAction::Evaluate(std::int64_t frame) {
    if (!enabled_) return;
    if (type_ == InputActionType::PassThrough) {
        // Every change counts, a release to zero included, in binding order.
        for (Source& s : sources_) {
            Vector2 v = s.Read();
            if (v == s.last) continue;
            s.last = v;
            value_ = v;
            phase_ = InputActionPhase::Performed;
            performedFrame_ = frame;
            Raise(performed, InputActionPhase::Performed);
            // The handler may have disabled the action, which zeroed the value; going on would
            // overwrite it from the remaining sources.
            if (!enabled_) return;
        }
        return;
    }
    bool changed = false;
    Vector2 strongest;
    // Every source is read with no early exit, so each change is noticed once. The comparison is
    // strict, so the earlier binding wins a tie: a stick at (0.6, 0) loses to keys at (0, 1).
    for (Source& s : sources_) {
        Vector2 v = s.Read();
        if (v != s.last) changed = true;
        s.last = v;
        if (v.sqrMagnitude() > strongest.sqrMagnitude()) strongest = v;
    }
    // A change in a weaker source is enough: with keys held at (1, 0), a stick moving from 0.2 to
    // 0.3 still raises performed on a Value action.
    if (!changed) return;
    Vector2 previous = value_;
    value_ = strongest;
    if (type_ == InputActionType::Button) {
        // The press point is inclusive: going from 0.4 to 0.5 performs, 0.5 to 0.7 only updates
        // the value, and 0.7 to 0.3 cancels.
        bool was = previous.magnitude() >= kPressPoint, now = strongest.magnitude() >= kPressPoint;
        if (now && !was) {
            Raise(started, InputActionPhase::Started);
            phase_ = InputActionPhase::Performed;
            performedFrame_ = frame;
            Raise(performed, InputActionPhase::Performed);
        } else if (!now && was) {
            phase_ = InputActionPhase::Waiting;
            Raise(canceled, InputActionPhase::Canceled);
        }
        return;
    }
    if (strongest.sqrMagnitude() == 0.0f) {
        if (phase_ != InputActionPhase::Waiting) {
            // Set before the raise, so a canceled handler that calls Disable does not cause a
            // second canceled.
            phase_ = InputActionPhase::Waiting;
            Raise(canceled, InputActionPhase::Canceled);
        }
        return;
    }
    if (phase_ == InputActionPhase::Waiting) {
        phase_ = InputActionPhase::Started;
        Raise(started, InputActionPhase::Started);
        // A Disable from the started handler has already raised canceled, so performed must not
        // follow it.
        if (!enabled_) return;
    }
    phase_ = InputActionPhase::Performed;
    performedFrame_ = frame;
    Raise(performed, InputActionPhase::Performed);
}

template <>
Vector2 InputAction::ReadValue<Vector2>() const {
    return enabled_ ? value_ : Vector2::zero();
}

template <>
float InputAction::ReadValue<float>() const {
    if (!enabled_) return 0.0f;
    // A value of (0.6, 0.8) reads as its length 1 when the expected type is Vector2, and as 0.6
    // for any other type.
    return SameName(expectedControlType_, "Vector2") ? value_.magnitude() : value_.x;
}

template <>
Vector2 InputAction::CallbackContext::ReadValue<Vector2>() const {
    return value;
}

template <>
float InputAction::CallbackContext::ReadValue<float>() const {
    // Works on the value captured at the raise, so it needs no enabled test; a context without an
    // action gives x.
    return action && SameName(action->expectedControlType(), "Vector2") ? value.magnitude() : value.x;
}

}  // namespace Engine::Input
