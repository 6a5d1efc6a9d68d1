#pragma once

#include "platform/core/Routine.h"
#include "platform/localization/Localization.h"
#include "platform/render/Sprite.h"
#include "studio/common/Singleton.h"
#include "studio/localization/GameText.h"

#include <map>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VorlGames::VorlLocalization::Runtime::Scripts {

using Engine::Localization::Locale;
using Engine::Localization::LocalizedString;

// One language as the player sees it in the language rows.
class LocaleData {
public:
    std::string localeCode;
    LocalizedString displayName{"Strings", ""};
    std::shared_ptr<Engine::Render::Sprite> displayIcon;

    const std::string& LocaleCode() const { return localeCode; }
    const LocalizedString& DisplayName() const { return displayName; }
    const std::shared_ptr<Engine::Render::Sprite>& DisplayIcon() const { return displayIcon; }
};

// Gives the game its texts by key in the selected language and switches the language. While it
// lives, the game core's texts come from it too.
class LocalizationManager final : public Common::PersistentSingleton<LocalizationManager> {
public:
    std::string localizationTable = "Strings";
    std::vector<std::shared_ptr<LocaleData>> localeData;

    // The package's own event: a handler added here is added there.
    static inline Engine::Event<const Locale*>& LanguageChanged =
        Engine::Localization::LocalizationSettings::SelectedLocaleChanged;

    static std::string GetLocalizedString(std::string_view key);
    static std::string GetLocalizedStringParams(std::string_view key, std::span<const Engine::FormatArg> paramVal);
    template <class... Args>
    static std::string GetLocalizedStringParams(std::string_view key, const Args&... args) {
        const std::array<Engine::FormatArg, sizeof...(Args)> list{Engine::FormatArg(args)...};
        return GetLocalizedStringParams(key, std::span<const Engine::FormatArg>(list));
    }
    // One handle per key, made on first use and kept for the run; none while no manager exists.
    static std::shared_ptr<LocalizedString> FindLocalizedString(std::string_view key);
    static std::size_t CachedHandleCount();

    const Locale* GetSelectedLocale(std::shared_ptr<LocaleData>& data) const;
    const std::vector<std::shared_ptr<Locale>>& GetAllLocales() const;
    int GetAllLocalesCount() const;
    void SetLocale(const Locale* locale);

    // Drops repeated entries of localeData (the same asset twice), keeping the first.
    void LocaleDataValueChanged();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine FillLocaleData();
    void OnSelectedLocaleChanged(const Locale* locale);

    std::map<std::string, std::shared_ptr<LocaleData>, std::less<>> localeDataPerLocaleId;
    Tollmere::GameText::Lookup previousLookup_;
    bool lookupInstalled_ = false;
    std::optional<Engine::Task<>> packageLoading_;
};

}  // namespace VorlGames::VorlLocalization::Runtime::Scripts
