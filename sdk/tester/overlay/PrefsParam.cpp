/*
 * Converts bool, float and string settings to and from the text kept in the preference store, on
 * behalf of two kinds of holder. The caching holder reads its text in the constructor through
 * Load, and a changed value goes through SetValue to SaveValue, which updates the copy, writes the
 * text and flushes. The other holder converts the stored text anew on each read. Both share TextOf
 * and FromText but pass different cultures, so a float's text depends on which holder wrote it.
 * The template bodies live here, so a further value type needs its own instantiation line.
 */
#include "sdk/tester/overlay/PrefsParam.h"

#include "platform/core/Debug.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Number.h"
#include "platform/storage/Preferences.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace Vantorin::TesterGUI {

namespace {

using Prefs = ::Engine::Storage::Preferences;

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, so a char goes
               // through unsigned char first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Accepts the two words in any case with blanks around them: " TRUE " gives true, while "1", "yes"
// and blank text throw. The message quotes the text untrimmed.
bool ParseBool(std::string_view text) {
    const auto word = Trimmed(text);
    if (EqualsIgnoringCase(word, "true")) return true;
    if (EqualsIgnoringCase(word, "false")) return false;
    throw ::Engine::FormatException("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
}

// No thousands separators: "0,5" is a comma where a point belongs, not five.
float ParseFloat(std::string_view text, const ::Engine::CultureInfo& culture) {
    return ::Engine::Number::Parse<float>(text, ::Engine::NumberStyles::Float, culture);
}

// An absent string becomes empty text, so the difference is lost in the store: std::nullopt
// written now is read back as a present, empty string.
template <class T>
std::string TextOf(const T& value, const ::Engine::CultureInfo& culture) {
    if constexpr (std::is_same_v<T, bool>)
        return value ? "True" : "False";
    else if constexpr (std::is_same_v<T, float>)
        return ::Engine::Number::ToString(value, "R", culture);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return value.value_or(std::string());
    else
        return value;
}

template <class T>
T FromText(const std::string& text, const ::Engine::CultureInfo& culture) {
    if constexpr (std::is_same_v<T, bool>)
        return ParseBool(text);
    else if constexpr (std::is_same_v<T, float>)
        return ParseFloat(text, culture);
    else
        return text;
}

}  // namespace

// ---- PrefsParam ----

template <class T>
PrefsParam<T>::PrefsParam(const std::string& prefsKey) : key(GetKey(prefsKey)) {
    Load(ValueType{});
}

template <class T>
PrefsParam<T>::PrefsParam(const std::string& prefsKey, ValueType defaultValue) : key(GetKey(prefsKey)) {
    Load(std::move(defaultValue));
}

template <class T>
void PrefsParam<T>::Load(ValueType fallback) {
    // The fallback goes in first, so it stands both when the key is missing and when ReadValue
    // throws before its result is assigned. The unreadable text stays in the store until a later
    // set replaces it.
    lastValue = std::move(fallback);
    if (!Prefs::HasKey(key)) return;
    try {
        lastValue = ReadValue();
    } catch (const std::exception& error) {
        Log::Error("[TesterGUI:PrefsParam] Failed to parse stored value for key " + key + "=" + Prefs::GetString(key) +
                   " with exception '" + error.what() +
                   "'. This issue should be transient - will dissapear when new values are serialized");
    }
}

template <class T>
void PrefsParam<T>::SetValue(ValueType value) {
    if constexpr (std::is_same_v<T, std::string>) {
        // Comparing alone would find two absent strings equal and skip the write, hence the test
        // for a held value first.
        if (lastValue && lastValue == value) return;
    } else {
        if (lastValue == value) return;
    }
    // Saved before the callback runs, so a listener that reads Value() gets the new value.
    SaveValue(std::move(value));
    if (onChanged) onChanged();
}

template <class T>
bool PrefsParam<T>::HasValue() const {
    return Prefs::HasKey(key);
}

template <class T>
void PrefsParam<T>::SaveValue(ValueType newValue) {
    lastValue = std::move(newValue);
    // The text is made from lastValue because newValue has been moved from.
    Prefs::SetString(key, TextOf(lastValue, ::Engine::CultureInfo::InvariantCulture()));
    (void)Prefs::Save();  // a failed write is logged by the store
}

template <class T>
typename PrefsParam<T>::ValueType PrefsParam<T>::ReadValue() const {
    return FromText<ValueType>(Prefs::GetString(key), ::Engine::CultureInfo::InvariantCulture());
}

// The header declares these instantiations extern, so they have to be defined here for users to
// link.
template class PrefsParam<bool>;
template class PrefsParam<float>;
template class PrefsParam<std::string>;

// ---- PrefsParamPrefs ----

template <class T>
PrefsParamPrefs<T>::PrefsParamPrefs(const std::string& prefsKey) : key("PrefsParam_" + prefsKey) {}

template <class T>
PrefsParamPrefs<T>::PrefsParamPrefs(const std::string& prefsKey, T defaultValue)
    : key("PrefsParam_" + prefsKey), value(std::move(defaultValue)) {}

template <class T>
bool PrefsParamPrefs<T>::IsSet() const {
    return Prefs::HasKey(key);
}

template <class T>
T PrefsParamPrefs<T>::Value() {
    const auto& culture = ::Engine::CultureInfo::CurrentCulture();
    // Without a stored key the held value, a default or the last one set, is returned. Text that
    // does not convert throws here and leaves the held value as it was.
    if (IsSet()) value = FromText<T>(Prefs::GetString(key), culture);
    ::Engine::Debug::Log(::Engine::Format("returning Value {0}", TextOf(value, culture)));
    return value;
}

template <class T>
void PrefsParamPrefs<T>::SetValue(T newValue) {
    const auto& culture = ::Engine::CultureInfo::CurrentCulture();
    ::Engine::Debug::Log(::Engine::Format("Writing {0} = {1}", key, TextOf(newValue, culture)));
    value = std::move(newValue);
    Prefs::SetString(key, TextOf(value, culture));
    (void)Prefs::Save();
    // Runs on every set, even when the value is the same as before.
    if (onChanged) onChanged();
}

template class PrefsParamPrefs<bool>;
template class PrefsParamPrefs<float>;
template class PrefsParamPrefs<std::string>;

}  // namespace Vantorin::TesterGUI
