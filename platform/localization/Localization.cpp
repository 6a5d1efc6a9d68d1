/*
 * Loads the locale list and the string tables, picks a language and looks up texts by table and
 * key. InitializeAsync reads the resources and hands them to Initialize, which replaces the shared
 * state and selects the starting locale. GetLocalizedString then reads the selected locale's table
 * on each call, so a language change shows the next time a text is asked for. The state has no
 * lock, so loading, selecting and reading must not overlap on different threads.
 */
#include "platform/localization/Localization.h"

#include "platform/core/Debug.h"
#include "platform/core/Waits.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace Engine::Localization {

namespace {

struct State {
    bool initialized = false;
    std::vector<std::shared_ptr<Locale>> locales;
    std::vector<StringTable> tables;
    // Points at an entry of `locales`, so it has to be chosen again when that list is rebuilt.
    const Locale* selected = nullptr;
    std::unordered_set<std::string> warnedKeys;
};

State& Current() {
    static State state;
    return state;
}

const char* const kLocalesResource = "Localization/Locales.json";
const char* const kDefaultTable = "Strings";

std::vector<std::string> ReadLocaleCodes() {
    std::vector<std::string> codes;
    auto text = Storage::Resources::LoadText(kLocalesResource);
    if (!text) {
        Debug::LogError(std::string("Localization: no locale list in ") + kLocalesResource);
        return codes;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which has to be tested
    // before use.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.contains("locales") || !json["locales"].is_array()) {
        Debug::LogError(std::string("Localization: the locale list in ") + kLocalesResource + " cannot be read");
        return codes;
    }
    for (const auto& code : json["locales"])
        if (code.is_string() && !code.get<std::string>().empty()) codes.push_back(code.get<std::string>());
    return codes;
}

bool ReadTable(const std::string& table, const std::string& code, StringTable& out) {
    // Table Strings with code de reads Localization/Strings/de.json. A missing resource returns
    // false without a log line, leaving the message to the caller.
    const std::string resource = "Localization/" + table + "/" + code + ".json";
    auto text = Storage::Resources::LoadText(resource);
    if (!text) return false;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Debug::LogError("Localization: the string table " + resource + " cannot be read");
        return false;
    }
    out.name = table;
    out.localeCode = code;
    // Values that are not strings are skipped, so a lookup of such a key finds no entry.
    for (const auto& [key, value] : json.items())
        if (value.is_string()) out.entries[key] = value.get<std::string>();
    return true;
}

bool HasTexts(const Locale* locale) { return locale && LocalizationSettings::FindTable(kDefaultTable, locale->code); }

void SelectStartLocale() {
    State& state = Current();
    // The player's own choice first; the device's language only when there is none (or it has gone).
    const Locale* chosen =
        LocalizationSettings::FindLocale(Storage::Preferences::GetString(LocalizationSettings::SelectedLocaleKey));
    if (!HasTexts(chosen))
        chosen = LocalizationSettings::FindLocale(CultureInfo::CurrentCulture().TwoLetterISOLanguageName());
    // English is not checked for texts afterwards. If the device asks for de, which has no table,
    // en is taken when listed, and otherwise the first locale in the list. An empty list selects
    // nothing.
    if (!HasTexts(chosen)) chosen = LocalizationSettings::FindLocale("en");
    if (!chosen && !state.locales.empty()) chosen = state.locales.front().get();
    // Set directly, so no change event is raised, and a language taken from the device is not
    // saved as the player's own choice.
    state.selected = chosen;
}

}  // namespace

void LocalizationSettings::Initialize(std::vector<std::string> localeCodes, std::vector<StringTable> tables) {
    State& state = Current();
    state.locales.clear();
    for (auto& code : localeCodes) {
        // Repeated codes are dropped before an order is given: en, de, en, fr become en 0, de 1,
        // fr 2.
        if (FindLocale(code)) continue;
        auto locale = std::make_shared<Locale>();
        locale->code = std::move(code);
        locale->sortOrder = static_cast<int>(state.locales.size());
        state.locales.push_back(std::move(locale));
    }
    // The tables must be in place before SelectStartLocale, which passes over locales without
    // texts.
    state.tables = std::move(tables);
    state.warnedKeys.clear();
    SelectStartLocale();
    state.initialized = true;
}

Task<> LocalizationSettings::InitializeAsync() {
    // A repeated load reads as not initialized too, while the earlier locales and tables stay
    // usable until Initialize replaces them.
    Current().initialized = false;
    co_await Tasks::NextFrame();
    std::vector<std::string> codes = ReadLocaleCodes();
    std::vector<StringTable> tables;
    for (const auto& code : codes) {
        StringTable table;
        // A locale without this table is still listed and can be selected by hand; its texts then
        // come out as their keys.
        if (ReadTable(kDefaultTable, code, table))
            tables.push_back(std::move(table));
        else
            Debug::LogWarning("Localization: no string table " + std::string(kDefaultTable) + " for locale " + code);
    }
    Initialize(std::move(codes), std::move(tables));
}

bool LocalizationSettings::IsInitialized() { return Current().initialized; }

// Releases the locales as well, so do not keep a plain Locale pointer across this call.
void LocalizationSettings::Reset() { Current() = State{}; }

const std::vector<std::shared_ptr<Locale>>& LocalizationSettings::AvailableLocales() { return Current().locales; }

const Locale* LocalizationSettings::SelectedLocale() { return Current().selected; }

void LocalizationSettings::SetSelectedLocale(const Locale* locale) {
    State& state = Current();
    if (locale == state.selected) return;
    // Stored before the event, so listeners that ask for SelectedLocale get the new one. Null
    // clears the selection and is raised too, but the saved code stays.
    state.selected = locale;
    if (locale) Storage::Preferences::SetString(SelectedLocaleKey, locale->code);
    SelectedLocaleChanged.Raise(locale);
}

const Locale* LocalizationSettings::FindLocale(std::string_view code) {
    for (const auto& locale : Current().locales)
        if (locale->code == code) return locale.get();
    return nullptr;
}

const StringTable* LocalizationSettings::FindTable(std::string_view table, std::string_view localeCode) {
    for (const auto& candidate : Current().tables)
        if (candidate.name == table && candidate.localeCode == localeCode) return &candidate;
    return nullptr;
}

std::string LocalizedString::GetLocalizedString() const { return GetLocalizedString({}); }

std::string LocalizedString::GetLocalizedString(std::span<const FormatArg> args) const {
    State& state = Current();
    const Locale* locale = state.selected;
    const StringTable* table = locale ? LocalizationSettings::FindTable(table_, locale->code) : nullptr;
    const std::string* text = nullptr;
    if (table) {
        auto found = table->entries.find(key_);
        if (found != table->entries.end()) text = &found->second;
    }
    if (!text) {
        // The insert succeeds once per table and key, so a text drawn each frame warns a single
        // time until the next Initialize or Reset, whatever the locale.
        if (state.warnedKeys.insert(table_ + "/" + key_).second)
            Debug::LogWarning("Localization: no entry " + key_ + " in table " + table_ +
                              (locale ? " for locale " + locale->code : std::string(" (no locale selected)")));
        return key_;
    }
    // Without arguments nothing is formatted, so a {0} in the text comes back unchanged.
    if (args.empty()) return *text;
    // The locale cannot be null here: a text was found, which takes a table, which takes a locale.
    const CultureInfo* culture = CultureInfo::TryGetCultureInfo(locale->code);
    // A damaged translation must not take the screen down: its items are written as they stand.
    return FormatComposite(culture ? *culture : CultureInfo::InvariantCulture(), *text, args, FormatErrors::WriteAsIs);
}

}  // namespace Engine::Localization
