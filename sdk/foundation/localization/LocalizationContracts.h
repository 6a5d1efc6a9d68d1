/*
 * Abstract interfaces between code that shows text and whatever translates it, with no behaviour
 * of their own. LocalizedText asks the service for the text of a key, and languages are handed
 * around as shared pointers or by name. A language change can be followed in two ways: as a
 * registered observer or as a subscriber to the service's event. Fonts cross the boundary as
 * non-owning pointers to const engine objects.
 */
#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
// Forward declarations suffice because the interfaces use these types by reference or pointer;
// code that reads their members needs the full definitions.
class CultureInfo;
class Object;
}  // namespace Engine

namespace Vantorin::Localization {

class ILanguage {
public:
    virtual ~ILanguage() = default;
    virtual std::string Name() const = 0;
    virtual std::string TranslatedName() const = 0;
    virtual bool RightToLeft() const = 0;
    // Returned by reference, so the culture object has to outlive the caller's use of it.
    virtual const ::Engine::CultureInfo& CultureInfo() const = 0;
};

class ILanguageChangeObserver {
public:
    virtual ~ILanguageChangeObserver() = default;
    virtual void OnRegisteredToLanguageChanges() = 0;
    virtual void OnUnregisteredFromLanguageChanges() = 0;
    // Both overloads are pure, so an observer has to implement the pair; overriding just one in a
    // class hides the other for calls made through that class.
    virtual void OnLanguageChanged(const std::shared_ptr<ILanguage>& language) = 0;
    virtual void OnLanguageChanged(const std::string& languageName) = 0;
};

// Fonts are engine assets; the contract passes them as engine objects.
using FontHandle = const ::Engine::Object*;

// What a label that localizes itself offers the localization service.
class ILocalizedLabel {
public:
    virtual ~ILocalizedLabel() = default;
    // A non-const reference, so that callers subscribe to the label's own event.
    virtual ::Engine::Event<>& FontChanged() = 0;
    virtual float MaximumWidth() const = 0;
    virtual float MaximumHeight() const = 0;
    virtual float LineSpacing() const = 0;
    virtual float FontSize() const = 0;
    virtual bool Resize() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool SupportRichText() const = 0;
    virtual bool AlwaysApplyBiDi() const = 0;
    virtual void SetAlwaysApplyBiDi(bool value) = 0;
    virtual FontHandle Font() const = 0;
    virtual void SetFont(FontHandle font) = 0;
    virtual int FontStyle() const = 0;
    virtual const ::Engine::Object* Context() const = 0;
    virtual float FontPixelScale() const = 0;
    virtual void ApplyScale(float scale) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void Updated() = 0;
};

// The localization service; the program ships none, so Core's slot stays empty unless one is supplied.
class ILocalizationService : public virtual ICoreService {
public:
    virtual std::shared_ptr<ILanguage> ActiveLanguage() = 0;
    virtual std::shared_ptr<ILanguage> GetLanguage(const std::string& languageName) = 0;
    virtual std::string GetString(const std::string& key) = 0;
    virtual std::string GetString(const std::string& key, const std::string& languageName) = 0;
    virtual std::string GetString(const std::string& key, const std::shared_ptr<ILanguage>& language) = 0;
    // LocalizedText catches an ::Engine::FormatException from this call and falls back to
    // GetString(key); unrelated exception types pass through it.
    virtual std::string GetStringFormat(const std::string& key, const std::vector<std::string>& parameters) = 0;
    // LocalizedEntry passes in an empty text and ignores the returned bool, so whatever an
    // implementation leaves in text on failure is what gets shown.
    virtual bool TryGetString(const std::string& key, std::string& text) = 0;
    virtual bool TryGetString(const std::string& key, const std::string& languageName, std::string& text) = 0;
    virtual bool TryGetString(const std::string& key, const std::shared_ptr<ILanguage>& language,
                              std::string& text) = 0;
    virtual bool TryGetStringFormat(const std::string& key, std::string& text,
                                    const std::vector<std::string>& parameters) = 0;
    virtual std::string ApplyBiDi(const std::string& text) = 0;
    virtual std::string ApplyBiDi(const std::string& text, const std::shared_ptr<ILanguage>& language) = 0;
    virtual void SetActiveLanguage(const std::string& languageName) = 0;
    virtual void SetActiveLanguage(const std::shared_ptr<ILanguage>& language) = 0;
    virtual std::vector<std::string> GetAllLanguageNames() = 0;
    virtual std::vector<std::shared_ptr<ILanguage>> GetAllLanguages() = 0;
    virtual std::vector<std::string> GetAllLocales(const std::string& languageName) = 0;
    virtual std::vector<std::string> GetAllLocales() = 0;
    virtual std::map<std::string, std::string> GetAllStrings(const std::shared_ptr<ILanguage>& language) = 0;
    virtual std::map<std::string, std::string> GetAllStrings() = 0;
    virtual FontHandle ValidateFont(FontHandle font, const std::string& languageName) = 0;
    virtual bool FontSupportsLanguage(FontHandle font, const std::shared_ptr<ILanguage>& language) = 0;
    virtual FontHandle ValidateFontForCurrentLanguage(FontHandle font) = 0;
    // The raw pointer carries no ownership, so an observer has to stay alive until it is
    // unregistered.
    virtual void RegisterILanguageChangeObserver(ILanguageChangeObserver* observer) = 0;
    virtual void UnregisterILanguageChangeObserver(ILanguageChangeObserver* observer) = 0;
    virtual ::Engine::Event<std::shared_ptr<ILanguage>>& LanguageChanged() = 0;
};

// Markers of earlier versions of the module.
class ILocaleService {
public:
    // The virtual destructor makes the type polymorphic, so dynamic_cast can test an object for
    // this marker.
    virtual ~ILocaleService() = default;
};
class ILocaleModule {
public:
    virtual ~ILocaleModule() = default;
};

}  // namespace Vantorin::Localization
