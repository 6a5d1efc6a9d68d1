#pragma once

#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "platform/runtime/Format.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine::Localization {

// One language the game ships texts for. Its sort order is its position in the available list.
struct Locale {
    std::string code;  // identifier code, for example "en"
    int sortOrder = 0;
};

// The texts of one table in one locale.
struct StringTable {
    std::string name;
    std::string localeCode;
    std::unordered_map<std::string, std::string> entries;
};

// Locales, string tables and the selected locale. Data lives in the built-in resources:
// "Localization/Locales.json" lists the locale codes in order and "Localization/<table>/<code>.json"
// holds one table's texts for one locale as an object of key to text.
class LocalizationSettings {
public:
    // Raised after the selected locale changed, with the new one.
    static inline Event<const Locale*> SelectedLocaleChanged;

    // The preference that keeps the locale selected last, across runs.
    static constexpr std::string_view SelectedLocaleKey = "Localization_SelectedLocale";

    // Reads the locales and tables, then selects the locale selected last time, else the device
    // culture's language when a table has it, else English. Completes one frame later, as loading would.
    static Task<> InitializeAsync();
    static bool IsInitialized();
    // Sets up from given data at once (tests and tools).
    static void Initialize(std::vector<std::string> localeCodes, std::vector<StringTable> tables);
    static void Reset();

    static const std::vector<std::shared_ptr<Locale>>& AvailableLocales();
    static const Locale* SelectedLocale();
    // Selecting the selected locale again raises nothing. The choice is kept in the preference store.
    static void SetSelectedLocale(const Locale* locale);
    static const Locale* FindLocale(std::string_view code);

    static const StringTable* FindTable(std::string_view table, std::string_view localeCode);
};

// A text by table and key that resolves in the selected locale at once. A missing entry reads as
// its key, with one warning per key.
class LocalizedString {
public:
    LocalizedString(std::string table, std::string key) : table_(std::move(table)), key_(std::move(key)) {}

    const std::string& TableReference() const { return table_; }
    const std::string& EntryReference() const { return key_; }

    std::string GetLocalizedString() const;
    // The text with "{0}", "{1}", ... formatted in the runtime's composite format, under the
    // selected locale's culture.
    std::string GetLocalizedString(std::span<const FormatArg> args) const;

private:
    std::string table_;
    std::string key_;
};

}  // namespace Engine::Localization
