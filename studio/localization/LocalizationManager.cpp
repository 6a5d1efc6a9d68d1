/*
 * Serves texts by key from one process-wide cache of handles and lends the same lookup to GameText
 * while the installing manager exists. Awake installs the lookup and starts the package if it is
 * not yet initialised; Start launches a routine that waits for the package, indexes localeData by
 * locale code and marks GameText ready. OnDestroy hands the earlier lookup back. A language change
 * travels from the package's event through the manager to GameText's own event.
 */
#include "studio/localization/LocalizationManager.h"

#include "platform/core/Waits.h"
#include "studio/common/EditorLists.h"

#include <algorithm>

namespace VorlGames::VorlLocalization::Runtime::Scripts {

namespace {
using Settings = Engine::Localization::LocalizationSettings;

std::map<std::string, std::shared_ptr<LocalizedString>, std::less<>>& Dictionary() {
    static std::map<std::string, std::shared_ptr<LocalizedString>, std::less<>> dictionary;
    return dictionary;
}
}  // namespace

// The cache is asked before the manager, so a key already used keeps its handle after the manager
// is gone. The table name is read only when a handle is made, so localizationTable has to be set
// before the first lookup.
std::shared_ptr<LocalizedString> LocalizationManager::FindLocalizedString(std::string_view key) {
    auto& dictionary = Dictionary();
    if (auto found = dictionary.find(key); found != dictionary.end()) return found->second;
    LocalizationManager* manager = Instance();
    if (!manager) return nullptr;
    auto handle = std::make_shared<LocalizedString>(manager->localizationTable, std::string(key));
    dictionary.emplace(std::string(key), handle);
    return handle;
}

std::size_t LocalizationManager::CachedHandleCount() { return Dictionary().size(); }

std::string LocalizationManager::GetLocalizedString(std::string_view key) {
    auto handle = FindLocalizedString(key);
    return handle ? handle->GetLocalizedString() : std::string(key);
}

std::string LocalizationManager::GetLocalizedStringParams(std::string_view key,
                                                          std::span<const Engine::FormatArg> paramVal) {
    auto handle = FindLocalizedString(key);
    return handle ? handle->GetLocalizedString(paramVal) : std::string(key);
}

// data is cleared first: it comes back null when no locale is selected, when the locale has no
// entry, and until FillLocaleData has run.
const Locale* LocalizationManager::GetSelectedLocale(std::shared_ptr<LocaleData>& data) const {
    const Locale* locale = Settings::SelectedLocale();
    data = nullptr;
    if (locale)
        if (auto found = localeDataPerLocaleId.find(locale->code); found != localeDataPerLocaleId.end())
            data = found->second;
    return locale;
}

const std::vector<std::shared_ptr<Locale>>& LocalizationManager::GetAllLocales() const {
    return Settings::AvailableLocales();
}

int LocalizationManager::GetAllLocalesCount() const { return static_cast<int>(Settings::AvailableLocales().size()); }

void LocalizationManager::SetLocale(const Locale* locale) { Settings::SetSelectedLocale(locale); }

void LocalizationManager::LocaleDataValueChanged() { Common::RemoveRepeatedEntries(localeData); }

void LocalizationManager::Awake() {
    PersistentSingleton::Awake();
    // A duplicate leaves with lookupInstalled_ still false, so its OnDestroy does not take down
    // the first manager's lookup.
    if (IsDuplicate()) return;
    previousLookup_ = Tollmere::GameText::SetLookup([](std::string_view key) { return GetLocalizedString(key); });
    lookupInstalled_ = true;
    // The package is set up once per run; a manager made after that finds it ready.
    if (!Settings::IsInitialized()) {
        // FillLocaleData reads this flag at its end: only a start that found the package not ready
        // raises LanguageChanged there.
        Tollmere::GameText::SetReady(false);
        packageLoading_.emplace(Settings::InitializeAsync());
    }
    LanguageChanged.Add(this, &LocalizationManager::OnSelectedLocaleChanged);
}

void LocalizationManager::Start() { StartRoutine(FillLocaleData()); }

void LocalizationManager::OnDestroy() {
    if (!lookupInstalled_) return;
    LanguageChanged.Remove(this, &LocalizationManager::OnSelectedLocaleChanged);
    Tollmere::GameText::SetLookup(std::move(previousLookup_));
    Tollmere::GameText::SetReady(true);
    lookupInstalled_ = false;
}

void LocalizationManager::OnSelectedLocaleChanged(const Locale*) { Tollmere::GameText::LanguageChanged.Raise(); }

Engine::Routine LocalizationManager::FillLocaleData() {
    co_await Engine::Tasks::WaitUntilTrue([] { return Settings::IsInitialized(); });
    const auto& locales = Settings::AvailableLocales();
    for (std::size_t i = 0; i < locales.size(); ++i) {
        const Locale* locale = locales[i].get();
        if (!locale) continue;
        // Null entries are skipped and the first match wins: with two entries for "en", the
        // earlier one in localeData is indexed.
        auto match = std::find_if(
            localeData.begin(), localeData.end(),
            [locale](const std::shared_ptr<LocaleData>& data) { return data && data->localeCode == locale->code; });
        if (match != localeData.end()) localeDataPerLocaleId.emplace(locale->code, *match);
    }
    if (!Tollmere::GameText::IsReady()) {
        // The texts put up before the language was chosen are put up again in it.
        Tollmere::GameText::SetReady(true);
        Tollmere::GameText::LanguageChanged.Raise();
    }
}

}  // namespace VorlGames::VorlLocalization::Runtime::Scripts
