#pragma once

#include "platform/runtime/TextInfo.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Symbols and patterns used when numbers are written or read under a culture.
struct NumberFormatInfo {
    std::string NegativeSign = "-";
    std::string PositiveSign = "+";
    std::string NumberDecimalSeparator = ".";
    std::string NumberGroupSeparator = ",";
    std::vector<int> NumberGroupSizes{3};
    int NumberDecimalDigits = 2;
    int NumberNegativePattern = 1;  // 0 "(n)", 1 "-n", 2 "- n", 3 "n-", 4 "n -"
    std::string PercentSymbol = "%";
    std::string PerMilleSymbol = "\u2030";
    std::string PercentDecimalSeparator = ".";
    std::string PercentGroupSeparator = ",";
    std::vector<int> PercentGroupSizes{3};
    int PercentDecimalDigits = 2;
    int PercentPositivePattern = 0;  // 0 "n %", 1 "n%", 2 "%n", 3 "% n"
    int PercentNegativePattern = 0;  // 0 "-n %", 1 "-n%", 2 "-%n", ... as the platform numbers them
    std::string CurrencySymbol = "\u00A4";
    std::string NaNSymbol = "NaN";
    std::string PositiveInfinitySymbol = "Infinity";
    std::string NegativeInfinitySymbol = "-Infinity";

    static const NumberFormatInfo& InvariantInfo();
};

// Separators, designators, names and standard patterns used for dates and times under a culture.
// ':' in a custom pattern stands for TimeSeparator and '/' for DateSeparator.
struct DateTimeFormatInfo {
    std::string TimeSeparator = ":";
    std::string DateSeparator = "/";
    std::string AMDesignator = "AM";
    std::string PMDesignator = "PM";
    std::string ShortDatePattern = "MM/dd/yyyy";
    std::string LongDatePattern = "dddd, dd MMMM yyyy";
    std::string ShortTimePattern = "HH:mm";
    std::string LongTimePattern = "HH:mm:ss";
    std::string MonthDayPattern = "MMMM dd";
    std::string YearMonthPattern = "yyyy MMMM";
    std::array<std::string, 12> MonthNames{"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 12> AbbreviatedMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The form a month name takes next to a day number ("5 марта"); the same as MonthNames in most languages.
    std::array<std::string, 12> MonthGenitiveNames = MonthNames;
    std::array<std::string, 7> DayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> AbbreviatedDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

    static const DateTimeFormatInfo& InvariantInfo();
};

// A culture from the built-in table (invariant, neutral languages and the common specific cultures).
// Instances live for the whole run, so references to them may be kept.
class CultureInfo {
public:
    struct Data;
    explicit CultureInfo(const Data& data);
    CultureInfo(const CultureInfo&) = delete;
    CultureInfo& operator=(const CultureInfo&) = delete;

    const std::string& Name() const { return name_; }                          // "en-US"; "" for invariant
    const std::string& TwoLetterISOLanguageName() const { return language_; }  // "en"; "iv" for invariant
    // ISO 639-2 (terminology form where it has two): "eng", "deu"; "ivl" for invariant.
    const std::string& ThreeLetterISOLanguageName() const { return threeLetterLanguage_; }
    const std::string& EnglishName() const { return englishName_; }  // "English (United States)"
    const std::string& RegionName() const { return region_; }        // "US"; "" for invariant and neutral
    bool IsNeutralCulture() const { return !name_.empty() && region_.empty(); }
    const NumberFormatInfo& NumberFormat() const { return numberFormat_; }
    const DateTimeFormatInfo& DateTimeFormat() const { return dateTimeFormat_; }
    const Engine::TextInfo& TextInfo() const { return textInfo_; }

    static const CultureInfo& InvariantCulture();
    // Names are matched without regard to case ("de-de" finds "de-DE"). Throws CultureNotFoundException.
    static const CultureInfo& GetCultureInfo(std::string_view name);
    static const CultureInfo* TryGetCultureInfo(std::string_view name);
    // Every culture of the table, invariant first.
    static std::vector<const CultureInfo*> GetCultures();

    // The culture that "current culture" formatting and casing use. It starts as the culture of the
    // process locale (FromPosixLocale of LC_ALL, LC_MESSAGES or LANG) and can be replaced, e.g. by tests.
    static const CultureInfo& CurrentCulture();
    static void SetCurrentCulture(const CultureInfo& culture);
    // Maps a POSIX locale name ("de_DE.UTF-8", "tr_TR", "C") to a culture: the specific culture when known,
    // else the language's neutral culture, else invariant ("C" and "POSIX" are invariant).
    static const CultureInfo& FromPosixLocale(std::string_view locale);

private:
    std::string name_;
    std::string language_;
    std::string threeLetterLanguage_;
    std::string englishName_;
    std::string region_;
    NumberFormatInfo numberFormat_;
    DateTimeFormatInfo dateTimeFormat_;
    Engine::TextInfo textInfo_;
};

}  // namespace Engine
