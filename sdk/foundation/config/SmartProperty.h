#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/utility/OnDemandEvent.h"
#include "platform/runtime/Number.h"

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Vantorin {

// The untyped view of an observable value cell.
class ISmartProperty {
public:
    virtual ~ISmartProperty() = default;
    virtual std::any GetBoxedValue() const = 0;
    // Converts to the cell's type: a value of another type is a bad cast, an empty one a null error.
    virtual void SetBoxedValue(const std::any& value) = 0;
    virtual ::Engine::EventToken AddValueChanged(std::function<void(ISmartProperty&)> handler) = 0;
    virtual bool RemoveValueChanged(::Engine::EventToken token) = 0;
    virtual std::string ToString() const = 0;
};

// A value with change notification: every writer goes through Value, readers subscribe.
template <class T>
class SmartProperty : public ISmartProperty {
public:
    SmartProperty() = default;
    explicit SmartProperty(T initial) : storedValue(std::move(initial)) {}
    // The value built in place from what constructs a T: a reader makes many cells.
    template <class... A>
    explicit SmartProperty(std::in_place_t, A&&... args) : storedValue(std::forward<A>(args)...) {}
    SmartProperty(const SmartProperty&) = delete;
    SmartProperty& operator=(const SmartProperty&) = delete;

private:
    T storedValue{};

public:
    using Events = OnDemandEvents<::Engine::Event<const T&>, ::Engine::Event<const T&, const T&>,
                                  ::Engine::Event<ISmartProperty&>>;

private:
    // Made together when first subscribed: most cells are never watched.
    Events events_;

public:
    typename Events::template View<0> ValueChanged() noexcept { return events_.template Get<0>(); }
    // New value, previous value.
    typename Events::template View<1> ValueChangedFrom() noexcept { return events_.template Get<1>(); }
    typename Events::template View<2> SmartPropertyValueChanged() noexcept { return events_.template Get<2>(); }

    const T& Value() const { return storedValue; }
    void SetValue(T value) {
        if (value == storedValue) return;
        T previous = std::exchange(storedValue, std::move(value));
        OnValueChanged(previous);
    }
    // Stores without notifying; true when the value differed.
    bool Update(T value) {
        if (value == storedValue) return false;
        storedValue = std::move(value);
        return true;
    }
    void SendUpdateEvent(const T& previous) { OnValueChanged(previous); }
    std::any ContentObject() const { return storedValue; }
    operator const T&() const { return storedValue; }

    std::any GetBoxedValue() const override { return storedValue; }
    void SetBoxedValue(const std::any& value) override {
        if (!value.has_value()) {
            if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
                throw std::invalid_argument("Value cannot be null. (Parameter 'value')");
            SetValue(T{});
            return;
        }
        SetValue(std::any_cast<T>(value));  // std::bad_any_cast for another type
    }
    ::Engine::EventToken AddValueChanged(std::function<void(ISmartProperty&)> handler) override {
        return SmartPropertyValueChanged().Add(std::move(handler));
    }
    bool RemoveValueChanged(::Engine::EventToken token) override { return SmartPropertyValueChanged().Remove(token); }
    std::string ToString() const override {
        if constexpr (std::is_same_v<T, std::string>)
            return storedValue;
        else if constexpr (std::is_same_v<T, bool>)
            return storedValue ? "True" : "False";
        else if constexpr (std::is_arithmetic_v<T>)
            return ::Engine::Number::ToString(storedValue);
        else
            return "null";
    }

protected:
    // Runs before the events, in the cell that changed.
    virtual void ValueChange() {}

private:
    void OnValueChanged(const T& previous) {
        ValueChange();
        ValueChanged().Raise(storedValue);
        ValueChangedFrom().Raise(storedValue, previous);
        SmartPropertyValueChanged().Raise(*this);
    }
};

// The value of a cell; a missing cell gives the default.
template <class T>
T ValueOf(const std::shared_ptr<SmartProperty<T>>& cell) {
    return cell ? cell->Value() : T{};
}

}  // namespace Vantorin
