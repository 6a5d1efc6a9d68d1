#include "platform/runtime/CultureInfo.h"

#include "platform/runtime/Exceptions.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace Engine {

namespace {

constexpr const char* NoBreakSpace = "\u00A0";
constexpr const char* NarrowNoBreakSpace = "\u202F";
constexpr const char* MinusSign = "\u2212";

struct NumberStyle {
    const char* decimal = ".";
    const char* group = ",";
    int percentPositive = 1;
    int percentNegative = 1;
    const char* negativeSign = "-";
    const char* percentSymbol = "%";
};

struct DateStyle {
    const char* shortDate;
    const char* longDate;
    const char* shortTime;
    const char* longTime;
    const char* dateSeparator;
    const char* timeSeparator = ":";
    const char* am = "AM";
    const char* pm = "PM";
};

}  // namespace

struct CultureInfo::Data {
    const char* name;
    const char* language;
    const char* englishName;
    const char* region;
    NumberStyle number;
    DateStyle date;
    bool rightToLeft = false;
};

namespace {

constexpr NumberStyle PointComma{};
constexpr NumberStyle CommaPoint{",", ".", 0, 0};
constexpr NumberStyle CommaPointTight{",", ".", 1, 1};

constexpr DateStyle UsDates{"M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "/"};
constexpr DateStyle GbDates{"dd/MM/yyyy", "dddd, d MMMM yyyy", "HH:mm", "HH:mm:ss", "/", ":", "am", "pm"};
constexpr DateStyle DeDates{"dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm", "HH:mm:ss", "."};
constexpr DateStyle FrDates{"dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "/"};
constexpr DateStyle EsDates{"d/M/yyyy", "dddd, d 'de' MMMM 'de' yyyy", "H:mm", "H:mm:ss", "/", ":", "a. m.", "p. m."};
constexpr DateStyle ItDates{"dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "/"};
constexpr DateStyle PtDates{"dd/MM/yyyy", "dddd, d 'de' MMMM 'de' yyyy", "HH:mm", "HH:mm:ss", "/"};
constexpr DateStyle NlDates{"d-M-yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "-", ":", "a.m.", "p.m."};
constexpr DateStyle RuDates{"dd.MM.yyyy", "dddd, d MMMM yyyy 'г.'", "HH:mm", "HH:mm:ss", "."};
constexpr DateStyle TrDates{"d.MM.yyyy", "d MMMM yyyy dddd", "HH:mm", "HH:mm:ss", ".", ":", "\u00D6\u00D6", "\u00D6S"};
constexpr DateStyle FiDates{"d.M.yyyy", "dddd d. MMMM yyyy", "H.mm", "H.mm.ss", ".", ".", "ap.", "ip."};
constexpr DateStyle SvDates{"yyyy-MM-dd", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "-", ":", "fm", "em"};
constexpr DateStyle JaDates{"yyyy/MM/dd", "yyyy'年'M'月'd'日'dddd", "H:mm", "H:mm:ss", "/", ":", "午前", "午後"};
constexpr DateStyle ZhDates{"yyyy/M/d", "yyyy'年'M'月'd'日' dddd", "HH:mm", "HH:mm:ss", "/", ":", "上午", "下午"};
constexpr DateStyle KoDates{"yyyy-MM-dd", "yyyy'년' M'월' d'일' dddd", "tt h:mm", "tt h:mm:ss", "-", ":", "오전", "오후"};
constexpr DateStyle ArDates{"d/M/yyyy", "dddd، d MMMM yyyy", "h:mm tt", "h:mm:ss tt", "/", ":", "ص", "م"};
constexpr DateStyle HeDates{"dd/MM/yyyy", "dddd, d MMMM yyyy", "H:mm", "H:mm:ss", "/", ":", "לפנה״צ", "אחה״צ"};
constexpr DateStyle CaDates{"yyyy-MM-dd", "dddd d MMMM yyyy", "HH 'h' mm", "HH 'h' mm 'min' ss 's'", "-"};

constexpr NumberStyle FrNumbers{",", NarrowNoBreakSpace, 0, 0};
constexpr NumberStyle SpaceGroupNumbers{",", NoBreakSpace, 0, 0};
constexpr NumberStyle MinusNumbers{",", NoBreakSpace, 0, 0, MinusSign};
constexpr NumberStyle TrNumbers{",", ".", 2, 2};
constexpr NumberStyle ChNumbers{".", "\u2019", 1, 1};
constexpr NumberStyle ArNumbers{"\u066B", "\u066C", 1, 1, "\u061C-", "\u066A\u061C"};
constexpr NumberStyle HeNumbers{".", ",", 1, 1, "\u200E-"};

constexpr CultureInfo::Data Table[] = {
    {"", "iv", "Invariant Language (Invariant Country)", "", PointComma, {}, false},
    {"en", "en", "English", "", PointComma, UsDates},
    {"en-US", "en", "English (United States)", "US", PointComma, UsDates},
    {"en-GB", "en", "English (United Kingdom)", "GB", PointComma, GbDates},
    {"en-AU", "en", "English (Australia)", "AU", PointComma, {"d/MM/yyyy", "dddd, d MMMM yyyy", "h:mm tt", "h:mm:ss tt", "/", ":", "am", "pm"}},
    {"en-CA", "en", "English (Canada)", "CA", PointComma, {"yyyy-MM-dd", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "-", ":", "a.m.", "p.m."}},
    {"en-IN", "en", "English (India)", "IN", PointComma, {"dd-MM-yyyy", "dddd, d MMMM, yyyy", "h:mm tt", "h:mm:ss tt", "-", ":", "am", "pm"}},
    {"de", "de", "German", "", CommaPoint, DeDates},
    {"de-DE", "de", "German (Germany)", "DE", CommaPoint, DeDates},
    {"de-AT", "de", "German (Austria)", "AT", {",", NoBreakSpace, 0, 0}, DeDates},
    {"de-CH", "de", "German (Switzerland)", "CH", ChNumbers, DeDates},
    {"fr", "fr", "French", "", FrNumbers, FrDates},
    {"fr-FR", "fr", "French (France)", "FR", FrNumbers, FrDates},
    {"fr-CA", "fr", "French (Canada)", "CA", {",", NoBreakSpace, 0, 0}, CaDates},
    {"fr-CH", "fr", "French (Switzerland)", "CH", ChNumbers, {"dd.MM.yyyy", "dddd, d MMMM yyyy", "HH:mm", "HH:mm:ss", "."}},
    {"es", "es", "Spanish", "", CommaPoint, EsDates},
    {"es-ES", "es", "Spanish (Spain)", "ES", CommaPoint, EsDates},
    {"es-MX", "es", "Spanish (Mexico)", "MX", PointComma, {"dd/MM/yyyy", "dddd, d 'de' MMMM 'de' yyyy", "H:mm", "H:mm:ss", "/", ":", "a. m.", "p. m."}},
    {"it", "it", "Italian", "", CommaPointTight, ItDates},
    {"it-IT", "it", "Italian (Italy)", "IT", CommaPointTight, ItDates},
    {"pt", "pt", "Portuguese", "", CommaPointTight, PtDates},
    {"pt-BR", "pt", "Portuguese (Brazil)", "BR", CommaPointTight, PtDates},
    {"pt-PT", "pt", "Portuguese (Portugal)", "PT", {",", NoBreakSpace, 1, 1}, PtDates},
    {"nl", "nl", "Dutch", "", CommaPointTight, NlDates},
    {"nl-NL", "nl", "Dutch (Netherlands)", "NL", CommaPointTight, NlDates},
    {"ru", "ru", "Russian", "", SpaceGroupNumbers, RuDates},
    {"ru-RU", "ru", "Russian (Russia)", "RU", SpaceGroupNumbers, RuDates},
    {"uk", "uk", "Ukrainian", "", SpaceGroupNumbers, RuDates},
    {"uk-UA", "uk", "Ukrainian (Ukraine)", "UA", SpaceGroupNumbers, RuDates},
    {"pl", "pl", "Polish", "", SpaceGroupNumbers, RuDates},
    {"pl-PL", "pl", "Polish (Poland)", "PL", SpaceGroupNumbers, RuDates},
    {"tr", "tr", "Turkish", "", TrNumbers, TrDates},
    {"tr-TR", "tr", "Turkish (T\u00FCrkiye)", "TR", TrNumbers, TrDates},
    {"az", "az", "Azerbaijani", "", SpaceGroupNumbers, {"dd.MM.yyyy", "d MMMM yyyy, dddd", "HH:mm", "HH:mm:ss", "."}},
    {"fi", "fi", "Finnish", "", MinusNumbers, FiDates},
    {"fi-FI", "fi", "Finnish (Finland)", "FI", MinusNumbers, FiDates},
    {"sv", "sv", "Swedish", "", MinusNumbers, SvDates},
    {"sv-SE", "sv", "Swedish (Sweden)", "SE", MinusNumbers, SvDates},
    {"ja", "ja", "Japanese", "", PointComma, JaDates},
    {"ja-JP", "ja", "Japanese (Japan)", "JP", PointComma, JaDates},
    {"zh", "zh", "Chinese", "", PointComma, ZhDates},
    {"zh-CN", "zh", "Chinese (Simplified, China)", "CN", PointComma, ZhDates},
    {"ko", "ko", "Korean", "", PointComma, KoDates},
    {"ko-KR", "ko", "Korean (Korea)", "KR", PointComma, KoDates},
    {"ar", "ar", "Arabic", "", ArNumbers, ArDates, true},
    {"ar-SA", "ar", "Arabic (Saudi Arabia)", "SA", ArNumbers, ArDates, true},
    {"ar-AE", "ar", "Arabic (United Arab Emirates)", "AE", ArNumbers, ArDates, true},
    {"he", "he", "Hebrew", "", HeNumbers, HeDates, true},
    {"he-IL", "he", "Hebrew (Israel)", "IL", HeNumbers, HeDates, true},
};

// Built once; entries are never moved or destroyed before exit, so references handed out stay valid.
const std::deque<CultureInfo>& Cultures() {
    static const std::deque<CultureInfo> cultures = [] {
        std::deque<CultureInfo> all;
        for (const auto& data : Table) all.emplace_back(data);
        return all;
    }();
    return cultures;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x == '_') x = '-';
        if (y == '_') y = '-';
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

const CultureInfo& CultureFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return CultureInfo::FromPosixLocale(value);
    }
    return CultureInfo::InvariantCulture();
}

std::atomic<const CultureInfo*>& CurrentCultureSlot() {
    static std::atomic<const CultureInfo*> slot{&CultureFromEnvironment()};
    return slot;
}

}  // namespace

CultureInfo::CultureInfo(const Data& data)
    : name_(data.name),
      language_(data.language),
      englishName_(data.englishName),
      region_(data.region),
      textInfo_(data.name, data.rightToLeft,
                name_.empty()                                  ? TextInfo::Casing::Invariant
                : (language_ == "tr" || language_ == "az") ? TextInfo::Casing::Turkic
                                                               : TextInfo::Casing::Default) {
    if (!name_.empty()) {
        auto& n = numberFormat_;
        n.NumberDecimalSeparator = n.PercentDecimalSeparator = data.number.decimal;
        n.NumberGroupSeparator = n.PercentGroupSeparator = data.number.group;
        n.PercentPositivePattern = data.number.percentPositive;
        n.PercentNegativePattern = data.number.percentNegative;
        n.NegativeSign = data.number.negativeSign;
        n.PercentSymbol = data.number.percentSymbol;
        n.PositiveInfinitySymbol = "\u221E";
        n.NegativeInfinitySymbol = n.NegativeSign + "\u221E";
        if (name_ == "en-IN") n.NumberGroupSizes = n.PercentGroupSizes = {3, 2};  // lakh and crore grouping
        auto& d = dateTimeFormat_;
        d.ShortDatePattern = data.date.shortDate;
        d.LongDatePattern = data.date.longDate;
        d.ShortTimePattern = data.date.shortTime;
        d.LongTimePattern = data.date.longTime;
        d.DateSeparator = data.date.dateSeparator;
        d.TimeSeparator = data.date.timeSeparator;
        d.AMDesignator = data.date.am;
        d.PMDesignator = data.date.pm;
    }
}

const NumberFormatInfo& NumberFormatInfo::InvariantInfo() { return CultureInfo::InvariantCulture().NumberFormat(); }

const DateTimeFormatInfo& DateTimeFormatInfo::InvariantInfo() {
    return CultureInfo::InvariantCulture().DateTimeFormat();
}

const CultureInfo& CultureInfo::InvariantCulture() { return Cultures().front(); }

const CultureInfo* CultureInfo::TryGetCultureInfo(std::string_view name) {
    for (const auto& culture : Cultures())
        if (NamesEqual(culture.Name(), name)) return &culture;
    return nullptr;
}

const CultureInfo& CultureInfo::GetCultureInfo(std::string_view name) {
    const CultureInfo* culture = TryGetCultureInfo(name);
    if (culture == nullptr) throw CultureNotFoundException(std::string(name));
    return *culture;
}

std::vector<const CultureInfo*> CultureInfo::GetCultures() {
    std::vector<const CultureInfo*> all;
    for (const auto& culture : Cultures()) all.push_back(&culture);
    return all;
}

const CultureInfo& CultureInfo::CurrentCulture() { return *CurrentCultureSlot().load(std::memory_order_acquire); }

void CultureInfo::SetCurrentCulture(const CultureInfo& culture) {
    CurrentCultureSlot().store(&culture, std::memory_order_release);
}

const CultureInfo& CultureInfo::FromPosixLocale(std::string_view locale) {
    // "de_DE.UTF-8@euro" -> "de_DE"
    const std::size_t cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    if (locale.empty() || locale == "C" || locale == "POSIX") return InvariantCulture();
    if (const CultureInfo* culture = TryGetCultureInfo(locale)) return *culture;
    const std::size_t separator = locale.find_first_of("_-");
    if (separator != std::string_view::npos) {
        if (const CultureInfo* culture = TryGetCultureInfo(locale.substr(0, separator))) return *culture;
    }
    return InvariantCulture();
}

}  // namespace Engine
