/*
 * Supplies the number, date and name formats of a fixed set of cultures. The rows of Table, joined
 * with the names in Languages, are turned into CultureInfo objects once, on first use, and lookups
 * hand out references or pointers to those shared objects. The current culture is one atomic
 * pointer, which starts from the environment's locale settings and changes through
 * SetCurrentCulture. A new culture needs a row in Table; a new language also needs entries in
 * Languages and ThreeLetterCodeOf.
 */
#include "platform/runtime/CultureInfo.h"

#include "platform/runtime/Exceptions.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>

namespace Engine {

namespace {

// Separators and signs are strings, not single characters: in UTF-8 these three take two, three
// and three bytes. The first two look like a plain space but do not compare equal to one, which
// matters to code that searches or parses formatted text.
constexpr const char* NoBreakSpace = "\u00A0";
constexpr const char* NarrowNoBreakSpace = "\u202F";
constexpr const char* MinusSign = "\u2212";

// How a culture writes numbers and percentages. The defaults are the point-and-comma style, and a
// style may stop after the last member in which it differs.
struct NumberStyle {
    const char* decimal = ".";
    const char* group = ",";
    // This and the next number are passed on unchanged as PercentPositivePattern and
    // PercentNegativePattern; the code here only carries them.
    int percentPositive = 1;
    int percentNegative = 1;
    const char* negativeSign = "-";
    const char* percentSymbol = "%";
};

// How a culture writes dates and times. The members up to dateSeparator have no default and are
// null when left out, so a style that is to be read must give those five; the rest fall back to
// ':' and AM/PM.
struct DateStyle {
    const char* shortDate;
    const char* longDate;
    const char* shortTime;
    const char* longTime;
    // The separator also stands inside shortDate itself, as "." does in "dd.MM.yyyy", so the two
    // have to be changed together.
    const char* dateSeparator;
    const char* timeSeparator = ":";
    const char* am = "AM";
    const char* pm = "PM";
};

}  // namespace

// One row of Table. It stands outside the unnamed namespaces because a nested class can only be
// defined in a namespace that encloses its own class.
struct CultureInfo::Data {
    const char* name;
    // The key into Languages and ThreeLetterCodeOf. Cultures of one language share it, as de-AT
    // and de-CH share "de".
    const char* language;
    const char* englishName;
    const char* region;
    NumberStyle number;
    DateStyle date;
    bool rightToLeft = false;
};

namespace {

constexpr NumberStyle PointComma{};
// This style and the next separate digits alike and differ only in their percent patterns, so a
// culture has to pick by how it writes percentages.
constexpr NumberStyle CommaPoint{",", ".", 0, 0};
constexpr NumberStyle CommaPointTight{",", ".", 1, 1};

constexpr DateStyle UsDates{"M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "/"};
constexpr DateStyle GbDates{"dd/MM/yyyy", "dddd, d MMMM yyyy", "HH:mm", "HH:mm:ss", "/", ":", "am", "pm"};
// No day-half markers are given, so the defaults AM and PM apply, though these 24-hour patterns do
// not show them.
constexpr DateStyle DeDates{"dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm", "HH:mm:ss", "."};
constexpr DateStyle FrDates{"dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "/"};
// Text in single quotes is literal. Without the quotes the d of "de" would be taken for the day.
constexpr DateStyle EsDates{"d/M/yyyy", "dddd, d 'de' MMMM 'de' yyyy", "H:mm", "H:mm:ss", "/", ":", "a. m.", "p. m."};
constexpr DateStyle ItDates{"dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "/"};
constexpr DateStyle PtDates{"dd/MM/yyyy", "dddd, d 'de' MMMM 'de' yyyy", "HH:mm", "HH:mm:ss", "/"};
constexpr DateStyle NlDates{"d-M-yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "-", ":", "a.m.", "p.m."};
constexpr DateStyle RuDates{"dd.MM.yyyy", "dddd, d MMMM yyyy 'г.'", "HH:mm", "HH:mm:ss", "."};
constexpr DateStyle TrDates{"d.MM.yyyy", "d MMMM yyyy dddd", "HH:mm", "HH:mm:ss", ".", ":", "\u00D6\u00D6", "\u00D6S"};
// Finnish puts a point between hours and minutes too, so the time separator is given explicitly in
// place of the default ':'.
constexpr DateStyle FiDates{"d.M.yyyy", "dddd d. MMMM yyyy", "H.mm", "H.mm.ss", ".", ".", "ap.", "ip."};
constexpr DateStyle SvDates{"yyyy-MM-dd", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "-", ":", "fm", "em"};
constexpr DateStyle JaDates{"yyyy/MM/dd", "yyyy'年'M'月'd'日'dddd", "H:mm", "H:mm:ss", "/", ":", "午前", "午後"};
constexpr DateStyle ZhDates{"yyyy/M/d", "yyyy'年'M'月'd'日' dddd", "HH:mm", "HH:mm:ss", "/", ":", "上午", "下午"};
// The day-half marker tt comes before the hour here, unlike in the English patterns.
constexpr DateStyle KoDates{"yyyy-MM-dd", "yyyy'년' M'월' d'일' dddd", "tt h:mm", "tt h:mm:ss", "-", ":", "오전",
                            "오후"};
constexpr DateStyle ArDates{"d/M/yyyy", "dddd، d MMMM yyyy", "h:mm tt", "h:mm:ss tt", "/", ":", "ص", "م"};
constexpr DateStyle HeDates{"dd/MM/yyyy", "dddd, d MMMM yyyy", "H:mm", "H:mm:ss", "/", ":", "לפנה״צ", "אחה״צ"};
// The units are quoted because a bare h would be read as an hour and a bare s as a second; five
// past two in the afternoon becomes "14 h 05".
constexpr DateStyle CaDates{"yyyy-MM-dd", "dddd d MMMM yyyy", "HH 'h' mm", "HH 'h' mm 'min' ss 's'", "-"};

// French groups with the narrow space U+202F, while fr-CA takes U+00A0. Both show 1234567 as 1 234
// 567, but the strings are not equal.
constexpr NumberStyle FrNumbers{",", NarrowNoBreakSpace, 0, 0};
constexpr NumberStyle SpaceGroupNumbers{",", NoBreakSpace, 0, 0};
// Negative numbers get U+2212 instead of the ASCII hyphen, and so does the negative infinity
// symbol derived from it.
constexpr NumberStyle MinusNumbers{",", NoBreakSpace, 0, 0, MinusSign};
constexpr NumberStyle TrNumbers{",", ".", 2, 2};
// Groups with the right single quotation mark U+2019, not with the ASCII apostrophe.
constexpr NumberStyle ChNumbers{".", "\u2019", 1, 1};
// Uses the Arabic decimal and thousands separators and percent sign. U+061C is the invisible
// Arabic letter mark, which influences on which side of the digits the minus and percent sign
// appear in mixed-direction text.
constexpr NumberStyle ArNumbers{"\u066B", "\u066C", 1, 1, "\u061C-", "\u066A\u061C"};
// An invisible left-to-right mark, U+200E, precedes the minus, so the sign is two characters long
// and does not equal a bare "-".
constexpr NumberStyle HeNumbers{".", ",", 1, 1, "\u200E-"};

// The first row must stay first, as InvariantCulture() returns the front of the list built from
// here. Lookups scan from the top, and GetCultures() keeps this order. Each language after the
// first also has a row without a region, which FromPosixLocale falls back to when a region is not
// listed.
constexpr CultureInfo::Data Table[] = {
    {"", "iv", "Invariant Language (Invariant Country)", "", PointComma, {}, false},
    {"en", "en", "English", "", PointComma, UsDates},
    {"en-US", "en", "English (United States)", "US", PointComma, UsDates},
    {"en-GB", "en", "English (United Kingdom)", "GB", PointComma, GbDates},
    {"en-AU",
     "en",
     "English (Australia)",
     "AU",
     PointComma,
     {"d/MM/yyyy", "dddd, d MMMM yyyy", "h:mm tt", "h:mm:ss tt", "/", ":", "am", "pm"}},
    {"en-CA",
     "en",
     "English (Canada)",
     "CA",
     PointComma,
     {"yyyy-MM-dd", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "-", ":", "a.m.", "p.m."}},
    {"en-IN",
     "en",
     "English (India)",
     "IN",
     PointComma,
     {"dd-MM-yyyy", "dddd, d MMMM, yyyy", "h:mm tt", "h:mm:ss tt", "-", ":", "am", "pm"}},
    {"de", "de", "German", "", CommaPoint, DeDates},
    {"de-DE", "de", "German (Germany)", "DE", CommaPoint, DeDates},
    {"de-AT", "de", "German (Austria)", "AT", {",", NoBreakSpace, 0, 0}, DeDates},
    {"de-CH", "de", "German (Switzerland)", "CH", ChNumbers, DeDates},
    {"fr", "fr", "French", "", FrNumbers, FrDates},
    {"fr-FR", "fr", "French (France)", "FR", FrNumbers, FrDates},
    {"fr-CA", "fr", "French (Canada)", "CA", {",", NoBreakSpace, 0, 0}, CaDates},
    {"fr-CH",
     "fr",
     "French (Switzerland)",
     "CH",
     ChNumbers,
     {"dd.MM.yyyy", "dddd, d MMMM yyyy", "HH:mm", "HH:mm:ss", "."}},
    {"es", "es", "Spanish", "", CommaPoint, EsDates},
    {"es-ES", "es", "Spanish (Spain)", "ES", CommaPoint, EsDates},
    {"es-MX",
     "es",
     "Spanish (Mexico)",
     "MX",
     PointComma,
     {"dd/MM/yyyy", "dddd, d 'de' MMMM 'de' yyyy", "H:mm", "H:mm:ss", "/", ":", "a. m.", "p. m."}},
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

// Month and day names of a language, and its month-day and year-month patterns. Missing genitive
// names mean the language writes the nominative form next to a day number too.
struct LanguageNames {
    // Compared exactly with the language of a Table row, so the spelling and case must be the same
    // in both.
    const char* language;
    std::array<const char*, 12> months;
    std::array<const char*, 12> abbreviatedMonths;
    // Both day lists begin with Sunday, so index 0 is Sunday and index 6 is Saturday for every
    // language.
    std::array<const char*, 7> days;
    std::array<const char*, 7> abbreviatedDays;
    // Applies to the language as a whole; MonthDayPatternOf replaces it for some regions.
    const char* monthDay;
    const char* yearMonth;
    // The form used beside a day number: Russian May is "май" alone but "мая" in "5 мая". When
    // left out, the entries are null, which the constructor detects by the first one.
    std::array<const char*, 12> genitiveMonths{};
};

// Names are held per language, not per culture, so de-AT and de-CH get the same ones as de-DE. A
// list shorter than its array still compiles and leaves null pointers at its end, so each list
// given has to be complete.
const LanguageNames Languages[] = {
    {"en",
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
      "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
     {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
     "MMMM d",
     "MMMM yyyy"},
    {"de",
     {"Januar", "Februar", "M\u00E4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
      "Dezember"},
     {"Jan", "Feb", "M\u00E4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
     {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
     {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
     "d. MMMM",
     "MMMM yyyy"},
    {"fr",
     {"janvier", "f\u00E9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\u00FBt", "septembre", "octobre",
      "novembre", "d\u00E9cembre"},
     {"janv.", "f\u00E9vr.", "mars", "avr.", "mai", "juin", "juil.", "ao\u00FBt", "sept.", "oct.", "nov.", "d\u00E9c."},
     {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
     {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
     "d MMMM",
     "MMMM yyyy"},
    {"es",
     {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
      "diciembre"},
     {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
     {"domingo", "lunes", "martes", "mi\u00E9rcoles", "jueves", "viernes", "s\u00E1bado"},
     {"dom", "lun", "mar", "mi\u00E9", "jue", "vie", "s\u00E1b"},
     "d 'de' MMMM",
     "MMMM 'de' yyyy"},
    {"it",
     {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
      "novembre", "dicembre"},
     {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
     {"domenica", "luned\u00EC", "marted\u00EC", "mercoled\u00EC", "gioved\u00EC", "venerd\u00EC", "sabato"},
     {"dom", "lun", "mar", "mer", "gio", "ven", "sab"},
     "d MMMM",
     "MMMM yyyy"},
    {"pt",
     {"janeiro", "fevereiro", "mar\u00E7o", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro",
      "novembro", "dezembro"},
     {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
     {"domingo", "segunda-feira", "ter\u00E7a-feira", "quarta-feira", "quinta-feira", "sexta-feira", "s\u00E1bado"},
     {"dom", "seg", "ter", "qua", "qui", "sex", "s\u00E1b"},
     "d 'de' MMMM",
     "MMMM 'de' yyyy"},
    {"nl",
     {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september", "oktober", "november",
      "december"},
     {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     {"zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag"},
     {"zo", "ma", "di", "wo", "do", "vr", "za"},
     "d MMMM",
     "MMMM yyyy"},
    {"ru",
     {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
      "декабрь"},
     {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"},
     {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"},
     {"вс", "пн", "вт", "ср", "чт", "пт", "сб"},
     "d MMMM",
     "MMMM yyyy",
     {"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября", "ноября",
      "декабря"}},
    {"uk",
     {"січень", "лютий", "березень", "квітень", "травень", "червень", "липень", "серпень", "вересень", "жовтень",
      "листопад", "грудень"},
     {"січ", "лют", "бер", "кві", "тра", "чер", "лип", "сер", "вер", "жов", "лис", "гру"},
     {"неділя", "понеділок", "вівторок", "середа", "четвер", "пʼятниця", "субота"},
     {"нд", "пн", "вт", "ср", "чт", "пт", "сб"},
     "d MMMM",
     "MMMM yyyy",
     {"січня", "лютого", "березня", "квітня", "травня", "червня", "липня", "серпня", "вересня", "жовтня", "листопада",
      "грудня"}},
    {"pl",
     {"stycze\u0144", "luty", "marzec", "kwiecie\u0144", "maj", "czerwiec", "lipiec", "sierpie\u0144", "wrzesie\u0144",
      "pa\u017Adziernik", "listopad", "grudzie\u0144"},
     {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "pa\u017A", "lis", "gru"},
     {"niedziela", "poniedzia\u0142ek", "wtorek", "\u015Broda", "czwartek", "pi\u0105tek", "sobota"},
     {"niedz.", "pon.", "wt.", "\u015Br.", "czw.", "pt.", "sob."},
     "d MMMM",
     "MMMM yyyy",
     {"stycznia", "lutego", "marca", "kwietnia", "maja", "czerwca", "lipca", "sierpnia", "wrze\u015Bnia",
      "pa\u017Adziernika", "listopada", "grudnia"}},
    {"tr",
     {"Ocak", "\u015Eubat", "Mart", "Nisan", "May\u0131s", "Haziran", "Temmuz", "A\u011Fustos", "Eyl\u00FCl", "Ekim",
      "Kas\u0131m", "Aral\u0131k"},
     {"Oca", "\u015Eub", "Mar", "Nis", "May", "Haz", "Tem", "A\u011Fu", "Eyl", "Eki", "Kas", "Ara"},
     {"Pazar", "Pazartesi", "Sal\u0131", "\u00C7ar\u015Famba", "Per\u015Fembe", "Cuma", "Cumartesi"},
     {"Paz", "Pzt", "Sal", "\u00C7ar", "Per", "Cum", "Cmt"},
     "d MMMM",
     "MMMM yyyy"},
    {"az",
     {"yanvar", "fevral", "mart", "aprel", "may", "iyun", "iyul", "avqust", "sentyabr", "oktyabr", "noyabr", "dekabr"},
     {"yan", "fev", "mar", "apr", "may", "iyn", "iyl", "avq", "sen", "okt", "noy", "dek"},
     {"bazar", "bazar ert\u0259si", "\u00E7\u0259r\u015F\u0259nb\u0259 ax\u015Fam\u0131",
      "\u00E7\u0259r\u015F\u0259nb\u0259", "c\u00FCm\u0259 ax\u015Fam\u0131", "c\u00FCm\u0259", "\u015F\u0259nb\u0259"},
     {"B.", "B.E.", "\u00C7.A.", "\u00C7.", "C.A.", "C.", "\u015E."},
     "d MMMM",
     "MMMM yyyy"},
    {"fi",
     {"tammikuu", "helmikuu", "maaliskuu", "huhtikuu", "toukokuu", "kes\u00E4kuu", "hein\u00E4kuu", "elokuu", "syyskuu",
      "lokakuu", "marraskuu", "joulukuu"},
     {"tammi", "helmi", "maalis", "huhti", "touko", "kes\u00E4", "hein\u00E4", "elo", "syys", "loka", "marras",
      "joulu"},
     {"sunnuntai", "maanantai", "tiistai", "keskiviikko", "torstai", "perjantai", "lauantai"},
     {"su", "ma", "ti", "ke", "to", "pe", "la"},
     "d. MMMM",
     "MMMM yyyy",
     {"tammikuuta", "helmikuuta", "maaliskuuta", "huhtikuuta", "toukokuuta", "kes\u00E4kuuta", "hein\u00E4kuuta",
      "elokuuta", "syyskuuta", "lokakuuta", "marraskuuta", "joulukuuta"}},
    {"sv",
     {"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september", "oktober", "november",
      "december"},
     {"jan.", "feb.", "mars", "apr.", "maj", "juni", "juli", "aug.", "sep.", "okt.", "nov.", "dec."},
     {"s\u00F6ndag", "m\u00E5ndag", "tisdag", "onsdag", "torsdag", "fredag", "l\u00F6rdag"},
     {"s\u00F6n", "m\u00E5n", "tis", "ons", "tors", "fre", "l\u00F6r"},
     "d MMMM",
     "MMMM yyyy"},
    {"ja",
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"},
     {"日", "月", "火", "水", "木", "金", "土"},
     "M'月'd'日'",
     "yyyy'年'M'月'"},
    {"zh",
     {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
     {"周日", "周一", "周二", "周三", "周四", "周五", "周六"},
     "M'月'd'日'",
     "yyyy'年'M'月'"},
    {"ko",
     {"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"},
     {"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"},
     {"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"},
     {"일", "월", "화", "수", "목", "금", "토"},
     "MMMM d'일'",
     "yyyy'년' MMMM"},
    {"ar",
     {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"},
     {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"},
     {"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت"},
     {"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت"},
     "d MMMM",
     "MMMM yyyy"},
    {"he",
     {"ינואר", "פברואר", "מרץ", "אפריל", "מאי", "יוני", "יולי", "אוגוסט", "ספטמבר", "אוקטובר", "נובמבר", "דצמבר"},
     {"ינו׳", "פבר׳", "מרץ", "אפר׳", "מאי", "יוני", "יולי", "אוג׳", "ספט׳", "אוק׳", "נוב׳", "דצמ׳"},
     {"יום ראשון", "יום שני", "יום שלישי", "יום רביעי", "יום חמישי", "יום שישי", "שבת"},
     {"יום א׳", "יום ב׳", "יום ג׳", "יום ד׳", "יום ה׳", "יום ו׳", "שבת"},
     "d MMMM",
     "MMMM yyyy"},
};

// Where a region writes the month and the day the other way round from its language.
const char* MonthDayPatternOf(std::string_view culture, const LanguageNames& names) {
    // The "en" entry has the order of "May 5", while these regions write "5 May"; en-CA is not
    // listed and keeps the language's order. An exact comparison is enough, since the name comes
    // from Table.
    if (culture == "en-GB" || culture == "en-AU" || culture == "en-IN") return "d MMMM";
    return names.monthDay;
}

// Both arrays share the length N, so lists of different sizes do not compile. No element may be
// null, because a std::string cannot be assigned from a null pointer.
template <std::size_t N>
void CopyNames(std::array<std::string, N>& to, const std::array<const char*, N>& from) {
    for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
}

// Null means the language has no entry; the constructor then leaves the month and day names and
// their patterns at the defaults.
const LanguageNames* NamesOf(std::string_view language) {
    for (const auto& names : Languages)
        if (language == names.language) return &names;
    return nullptr;
}

// Built once; entries are never moved or destroyed before exit, so references handed out stay valid.
const std::deque<CultureInfo>& Cultures() {
    // A deque leaves earlier entries where they are as it grows at the end, which a vector would
    // not. The static is initialised once, even when several threads ask for it first at the same
    // time.
    static const std::deque<CultureInfo> cultures = [] {
        std::deque<CultureInfo> all;
        for (const auto& data : Table) all.emplace_back(data);
        return all;
    }();
    return cultures;
}

// Compares culture names with '-' and '_' taken as the same and ASCII letters in either case, so
// "DE_de" equals "de-DE". The case is folded by hand, so the result does not depend on the C
// library's current locale.
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x == '_') x = '-';
        if (y == '_') y = '-';
        // In ASCII a small letter lies 32 above its capital: 'D' is 68 and 'd' is 100.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Asks the variables in the order of precedence POSIX gives them. The first that is set and not
// empty decides, even if its locale is unknown and leads to the invariant culture; the later ones
// are not tried then.
const CultureInfo& CultureFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return CultureInfo::FromPosixLocale(value);
    }
    return CultureInfo::InvariantCulture();
}

// The static is initialised on the first call, so the environment is read once, at first use, and
// later changes to the variables have no effect. If SetCurrentCulture is the first caller, the
// environment's culture is stored and then replaced.
std::atomic<const CultureInfo*>& CurrentCultureSlot() {
    static std::atomic<const CultureInfo*> slot{&CultureFromEnvironment()};
    return slot;
}

// Where a language has two three-letter codes, this list has the one formed from its own name,
// such as "deu" and not "ger". The codes are literals, so the returned pointer stays valid.
const char* ThreeLetterCodeOf(std::string_view language) {
    static constexpr std::pair<std::string_view, const char*> codes[] = {
        {"iv", "ivl"}, {"ar", "ara"}, {"az", "aze"}, {"de", "deu"}, {"en", "eng"}, {"es", "spa"}, {"fi", "fin"},
        {"fr", "fra"}, {"he", "heb"}, {"it", "ita"}, {"ja", "jpn"}, {"ko", "kor"}, {"nl", "nld"}, {"pl", "pol"},
        {"pt", "por"}, {"ru", "rus"}, {"sv", "swe"}, {"tr", "tur"}, {"uk", "ukr"}, {"zh", "zho"}};
    for (const auto& [two, three] : codes)
        if (two == language) return three;
    return "";
}

}  // namespace

// Fills one culture from its row. The initialiser of textInfo_ reads name_ and language_, so the
// class has to declare both before it: members are initialised in declaration order, not in the
// order written here. Turkish and Azerbaijani need their own casing because they pair i with a
// dotted capital and the dotless ı with I.
CultureInfo::CultureInfo(const Data& data)
    : name_(data.name),
      language_(data.language),
      threeLetterLanguage_(ThreeLetterCodeOf(data.language)),
      englishName_(data.englishName),
      region_(data.region),
      textInfo_(data.name, data.rightToLeft,
                name_.empty()                              ? TextInfo::Casing::Invariant
                : (language_ == "tr" || language_ == "az") ? TextInfo::Casing::Turkic
                                                           : TextInfo::Casing::Default) {
    // A culture with an empty name keeps the default contents of both format objects.
    if (!name_.empty()) {
        auto& n = numberFormat_;
        // Percentages take the same separators as plain numbers; a row has no separate setting for
        // them.
        n.NumberDecimalSeparator = n.PercentDecimalSeparator = data.number.decimal;
        n.NumberGroupSeparator = n.PercentGroupSeparator = data.number.group;
        n.PercentPositivePattern = data.number.percentPositive;
        n.PercentNegativePattern = data.number.percentNegative;
        n.NegativeSign = data.number.negativeSign;
        n.PercentSymbol = data.number.percentSymbol;
        n.PositiveInfinitySymbol = "\u221E";
        // Built from NegativeSign, so it has to follow that assignment. Swedish gets U+2212 before
        // the infinity sign, and Hebrew its direction mark as well.
        n.NegativeInfinitySymbol = n.NegativeSign + "\u221E";
        // Three digits form the group at the decimal separator and two each further one, so
        // 12345678 is written 1,23,45,678.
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
        // The names come from the language and the patterns above from the culture, so en-GB has
        // English month names in British dates.
        if (const LanguageNames* names = NamesOf(language_)) {
            CopyNames(d.MonthNames, names->months);
            CopyNames(d.AbbreviatedMonthNames, names->abbreviatedMonths);
            CopyNames(d.DayNames, names->days);
            CopyNames(d.AbbreviatedDayNames, names->abbreviatedDays);
            // Only the first name is tested, so a genitive list is given in full or not at all.
            // Without one the nominative names are copied, so MonthGenitiveNames is filled for
            // every language that has an entry.
            if (names->genitiveMonths[0] != nullptr)
                CopyNames(d.MonthGenitiveNames, names->genitiveMonths);
            else
                d.MonthGenitiveNames = d.MonthNames;
            // Goes by the culture's name, because the order of day and month can differ within a
            // language; the year-month pattern has no such exception.
            d.MonthDayPattern = MonthDayPatternOf(name_, *names);
            d.YearMonthPattern = names->yearMonth;
        }
    }
}

// The invariant formats belong to the invariant culture and are no separate objects, so the first
// call builds the whole list.
const NumberFormatInfo& NumberFormatInfo::InvariantInfo() { return CultureInfo::InvariantCulture().NumberFormat(); }

const DateTimeFormatInfo& DateTimeFormatInfo::InvariantInfo() {
    return CultureInfo::InvariantCulture().DateTimeFormat();
}

const CultureInfo& CultureInfo::InvariantCulture() { return Cultures().front(); }

// Returns null for an unknown name. There is no step from region to language: "de-LU" finds
// nothing although "de" is listed. The pointer refers to the shared list, so the caller must not
// delete it.
const CultureInfo* CultureInfo::TryGetCultureInfo(std::string_view name) {
    for (const auto& culture : Cultures())
        if (NamesEqual(culture.Name(), name)) return &culture;
    return nullptr;
}

// For callers that need the culture to exist: it throws, with the name as it was given, where
// TryGetCultureInfo returns null.
const CultureInfo& CultureInfo::GetCultureInfo(std::string_view name) {
    const CultureInfo* culture = TryGetCultureInfo(name);
    if (culture == nullptr) throw CultureNotFoundException(std::string(name));
    return *culture;
}

// The pointers refer to the shared entries, so the vector owns no cultures. Those without a region
// are included.
std::vector<const CultureInfo*> CultureInfo::GetCultures() {
    std::vector<const CultureInfo*> all;
    for (const auto& culture : Cultures()) all.push_back(&culture);
    return all;
}

// The acquire load pairs with the release store in SetCurrentCulture, so a thread that sees a new
// pointer also sees what was written to that culture before it was set.
const CultureInfo& CultureInfo::CurrentCulture() { return *CurrentCultureSlot().load(std::memory_order_acquire); }

// Keeps only the address, so the culture has to outlive every later use, as those from
// GetCultureInfo do. The setting holds for the whole process, not for one thread.
void CultureInfo::SetCurrentCulture(const CultureInfo& culture) {
    CurrentCultureSlot().store(&culture, std::memory_order_release);
}

// Ends with a culture for any input: it tries the name, then the language alone, then settles for
// the invariant culture. "de_AT.UTF-8" gives de-AT, "de_LU" gives de, and "da_DK" gives the
// invariant culture.
const CultureInfo& CultureInfo::FromPosixLocale(std::string_view locale) {
    // "de_DE.UTF-8@euro" -> "de_DE"
    const std::size_t cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    // "C" and "POSIX" name the neutral locale of the standard. The test comes after the cut, so
    // "C.UTF-8" is caught too.
    if (locale.empty() || locale == "C" || locale == "POSIX") return InvariantCulture();
    if (const CultureInfo* culture = TryGetCultureInfo(locale)) return *culture;
    // Both separators are accepted: "pt_AO" and "pt-AO" are each cut to "pt".
    const std::size_t separator = locale.find_first_of("_-");
    if (separator != std::string_view::npos) {
        if (const CultureInfo* culture = TryGetCultureInfo(locale.substr(0, separator))) return *culture;
    }
    return InvariantCulture();
}

}  // namespace Engine
