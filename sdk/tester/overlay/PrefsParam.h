#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace Vantorin::TesterGUI {

// One tester setting bound to one key of the app's preference store. The stored text is read once, when
// the holder is made; after that only the holder's own copy is read, and a changed value is written and
// flushed to disk at once. Two holders of one key each keep their own value. Main thread.
//
// T is bool, float or std::string; a string setting may be absent (held as std::nullopt), and an absent
// one is written on every set, stored as the empty text.
template <class T>
class PrefsParam {
public:
    using ValueType = std::conditional_t<std::is_same_v<T, std::string>, std::optional<std::string>, T>;

    static constexpr const char* KeyPrefix = "TesterGuiPrefs_";

    explicit PrefsParam(const std::string& prefsKey);
    PrefsParam(const std::string& prefsKey, ValueType defaultValue);
    virtual ~PrefsParam() = default;

    const ValueType& Value() const { return lastValue; }
    // Writes and calls onChanged only when the value differs from the one held.
    void SetValue(ValueType value);
    // Whether the store holds the key right now.
    bool HasValue() const;
    const std::string& Key() const { return key; }

    static std::string GetKey(const std::string& incomingKey) { return KeyPrefix + incomingKey; }

    std::function<void()> onChanged;

protected:
    virtual void SaveValue(ValueType newValue);
    // The stored text as T; throws on text that does not convert.
    ValueType ReadValue() const;

private:
    void Load(ValueType fallback);

    std::string key;
    ValueType lastValue{};
};

class BoolParam : public PrefsParam<bool> {
public:
    using PrefsParam<bool>::PrefsParam;
};
class FloatParam : public PrefsParam<float> {
public:
    using PrefsParam<float>::PrefsParam;
};
class StringParam : public PrefsParam<std::string> {
public:
    using PrefsParam<std::string>::PrefsParam;
};

extern template class PrefsParam<bool>;
extern template class PrefsParam<float>;
extern template class PrefsParam<std::string>;

// A simpler holder under another prefix that reads the store on every read and writes on every write,
// in the current culture, logging both to the engine console. Read failures reach the caller.
template <class T>
class PrefsParamPrefs {
public:
    explicit PrefsParamPrefs(const std::string& prefsKey);
    PrefsParamPrefs(const std::string& prefsKey, T defaultValue);

    bool IsSet() const;
    bool HasValue() const { return IsSet(); }
    T Value();
    void SetValue(T newValue);

    std::function<void()> onChanged;

private:
    std::string key;
    T value{};
};

extern template class PrefsParamPrefs<bool>;
extern template class PrefsParamPrefs<float>;
extern template class PrefsParamPrefs<std::string>;

}  // namespace Vantorin::TesterGUI
