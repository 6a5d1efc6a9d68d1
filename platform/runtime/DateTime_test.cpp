// Dates and times: binary form, custom and standard patterns, cultures, and time spans.
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TimeSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace Engine;

namespace {

// Returns a reference to what GetCultureInfo hands out, so the table tests can name a culture by
// its tag and pass it on without a copy.
const CultureInfo& Culture(const char* name) { return CultureInfo::GetCultureInfo(name); }

// Pins the local zone to a fixed offset and the clock to nothing; both are restored afterwards.
class DateTimeTest : public testing::Test {
protected:
    // The expected values count on this +02:00: a Local hour is two ahead of its UTC hour, so
    // 14:07 UTC reads as 16:07 local time.
    void SetUp() override { DateTime::SetLocalTimeZoneOffset(TimeSpan(2, 0, 0)); }
    void TearDown() override {
        // Offset and clock are static state that outlives the fixture; left set, the zone or fixed
        // time of one test would leak into the tests that run after it.
        DateTime::SetLocalTimeZoneOffset(std::nullopt);
        DateTime::SetClockSource({});
    }

    // 2024-03-05 (a Tuesday) 14:07:09.1234567
    static DateTime Sample(DateTimeKind kind = DateTimeKind::Unspecified) {
        // A tick is 100 ns, so 1234567 ticks fill all seven decimals with different digits, and a
        // lost or shifted digit shows. The sum is bare ticks, so the kind has to be passed again.
        return DateTime(DateTime(2024, 3, 5, 14, 7, 9).Ticks() + 1234567, kind);
    }
};

TEST_F(DateTimeTest, BinaryFormMatchesTheKnownVector) {
    const DateTime utc(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    // The kind sits above the low 62 bits that hold the ticks: this number is 2^62, the mark for
    // Utc, plus 630822816000000000, the ticks of 2000-01-01.
    EXPECT_EQ(utc.ToBinary(), 5242508834427387904);
    const DateTime back = DateTime::FromBinary(5242508834427387904);
    EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(back.Ticks(), utc.Ticks());
    EXPECT_EQ(back.ToString("o"), "2000-01-01T00:00:00.0000000Z");

    const DateTime unspecified(2000, 1, 1);
    // Unspecified has both kind bits clear, so the binary form is the tick count itself.
    EXPECT_EQ(unspecified.ToBinary(), unspecified.Ticks());
    EXPECT_EQ(DateTime::FromBinary(unspecified.Ticks()).Kind(), DateTimeKind::Unspecified);

    // Local stores the instant; read under another zone it shows that zone's wall time.
    const DateTime local(2000, 1, 1, 2, 0, 0, DateTimeKind::Local);
    const std::int64_t binary = local.ToBinary();
    EXPECT_LT(binary, 0);
    // Local sets the top bit, which makes the number negative. The mask removes both kind bits and
    // leaves UTC ticks: 02:00 at +02:00 is midnight UTC.
    EXPECT_EQ(static_cast<std::uint64_t>(binary) & ((std::uint64_t{1} << 62) - 1),
              static_cast<std::uint64_t>(utc.Ticks()));
    EXPECT_EQ(DateTime::FromBinary(binary).Ticks(), local.Ticks());
    EXPECT_EQ(DateTime::FromBinary(binary).Kind(), DateTimeKind::Local);
    DateTime::SetLocalTimeZoneOffset(TimeSpan(-5, 0, 0));
    // The stored instant is midnight UTC on 1 January, which at -05:00 is 19:00 on the day before.
    EXPECT_EQ(DateTime::FromBinary(binary).Hour(), 19);

    // One past MaxTicks still fits in 62 bits, so it doesn't disturb the kind bits; a range check
    // on the ticks has to reject it.
    EXPECT_THROW(DateTime::FromBinary(DateTime::MaxTicks + 1), ArgumentException);
}

TEST_F(DateTimeTest, CustomAndStandardPatterns) {
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-03-05 14:07:09"},
        {"yyyy-MM-dd  : HH:mm:ss", "2024-03-05  : 14:07:09"},
        {"yy-MM-dd HH-mm-ss", "24-03-05 14-07-09"},
        {"HH:mm:ss", "14:07:09"},
        {"HH:mm", "14:07"},
        {"dd.MM.yyyy", "05.03.2024"},
        {"hh:mm tt", "02:07 PM"},
        {"h:mm t", "2:07 P"},
        {"'Day' d 'of' MMMM", "Day 5 of March"},
        {"ddd, dd MMM yyyy", "Tue, 05 Mar 2024"},
        {"dddd", "Tuesday"},
        {"HH:mm:ss.fff", "14:07:09.123"},
        {"ss.FFFFFFF", "09.1234567"},
        {"%d", "5"},
        {"\\d\\a\\y d", "day 5"},
        {"s", "2024-03-05T14:07:09"},
        {"o", "2024-03-05T14:07:09.1234567"},
        {"", "03/05/2024 14:07:09"},
        {"d", "03/05/2024"},
        {"t", "14:07"},
        {"u", "2024-03-05 14:07:09Z"},
        {"R", "Tue, 05 Mar 2024 14:07:09 GMT"},
        {"M", "March 05"},
        {"m", "March 05"},
        {"Y", "2024 March"},
        {"y", "2024 March"},
    };
    // A pattern of one letter is a standard pattern, and a leading % makes it a custom one: "d"
    // gives 03/05/2024 while "%d" gives 5. The pattern is added to the failure message because the
    // rows share this line.
    for (const auto& c : cases) EXPECT_EQ(Sample().ToString(c.format), c.expected) << '"' << c.format << '"';

    // F drops trailing zeros, and when no fraction is left the point before it goes too; f would
    // print .000.
    EXPECT_EQ(DateTime(2024, 3, 5, 14, 7, 9).ToString("HH:mm:ss.FFF"), "14:07:09");
    EXPECT_EQ(Sample(DateTimeKind::Utc).ToString("o"), "2024-03-05T14:07:09.1234567Z");
    EXPECT_EQ(Sample(DateTimeKind::Local).ToString("o"), "2024-03-05T14:07:09.1234567+02:00");
    // Both parts carry the sign: -5 hours and -30 minutes make -05:30, while -5 and +30 would make
    // -04:30.
    DateTime::SetLocalTimeZoneOffset(TimeSpan(0, -5, -30, 0));
    // Just zzz shows the minutes; zz and z give the hour with and without padding.
    EXPECT_EQ(Sample(DateTimeKind::Local).ToString("zzz|zz|z"), "-05:30|-05|-5");
    // K prints nothing for Unspecified, Z for Utc. Here it needs the % because a lone K would be
    // looked up as a standard pattern.
    EXPECT_EQ(Sample().ToString("%K"), "");
    EXPECT_EQ(Sample(DateTimeKind::Utc).ToString("HH:mmK"), "14:07Z");
    // Seven decimals reach down to a single tick, so an eighth f has nothing to show and is
    // refused. The next two fail on an unknown standard letter and on a quote that is never
    // closed.
    EXPECT_THROW(Sample().ToString("ffffffff"), FormatException);
    EXPECT_THROW(Sample().ToString("Q"), FormatException);
    EXPECT_THROW(Sample().ToString("'open"), FormatException);
}

TEST_F(DateTimeTest, CultureSeparatorsAndPatterns) {
    // A colon in a pattern stands for the culture's time separator, a dot in Finnish, while the
    // hyphen is copied as it is. The slash below likewise becomes the German date separator.
    EXPECT_EQ(Sample().ToString("yyyy-MM-dd HH:mm:ss", Culture("fi-FI")), "2024-03-05 14.07.09");
    EXPECT_EQ(Sample().ToString("yyyy/MM/dd", Culture("de-DE")), "2024.03.05");
    EXPECT_EQ(Sample().ToString("G", Culture("en-US")), "3/5/2024 2:07:09 PM");
    EXPECT_EQ(Sample().ToString("G", Culture("de-DE")), "05.03.2024 14:07:09");
    // The sortable form keeps its colons under a culture whose time separator is a dot, so its
    // text doesn't depend on the culture.
    EXPECT_EQ(Sample().ToString("s", Culture("fi-FI")), "2024-03-05T14:07:09");
}

TEST_F(DateTimeTest, NamesAndMonthPatternsInTheCulturesLanguage) {
    const struct {
        const char* culture;
        const char* format;
        const char* expected;
    } cases[] = {
        {"de-DE", "dddd", "Dienstag"},
        {"de-DE", "D", "Dienstag, 5. M\u00E4rz 2024"},
        {"de-DE", "M", "5. M\u00E4rz"},
        {"de-DE", "Y", "M\u00E4rz 2024"},
        {"de-DE", "ddd MMM", "Di M\u00E4r"},
        {"en-US", "M", "March 5"},
        {"en-US", "y", "March 2024"},
        {"en-GB", "m", "5 March"},
        {"fr-FR", "dddd d MMMM", "mardi 5 mars"},
        {"es-ES", "M", "5 de marzo"},
        {"es-ES", "Y", "marzo de 2024"},
        {"it-IT", "dddd", "marted\u00EC"},
        {"pt-BR", "dddd", "ter\u00E7a-feira"},
        {"nl-NL", "dddd d MMMM", "dinsdag 5 maart"},
        {"tr-TR", "dddd MMMM", "Sal\u0131 Mart"},
        {"sv-SE", "dddd", "tisdag"},
        {"ja-JP", "dddd", "火曜日"},
        {"ja-JP", "M", "3月5日"},
        {"zh-CN", "Y", "2024年3月"},
        {"ko-KR", "dddd", "화요일"},
        // Next to a day number the month takes its genitive form; alone, or next to a day name, it does not.
        {"ru-RU", "d MMMM", "5 марта"},
        {"ru-RU", "MMMM yyyy", "март 2024"},
        {"ru-RU", "dddd MMMM", "вторник март"},
        {"ru-RU", "dddd", "вторник"},
        {"pl-PL", "M", "5 marca"},
        {"pl-PL", "Y", "marzec 2024"},
        {"uk-UA", "d MMMM", "5 березня"},
        {"fi-FI", "M", "5. maaliskuuta"},
        {"fi-FI", "Y", "maaliskuu 2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sample().ToString(c.format, Culture(c.culture)), c.expected) << c.culture << " \"" << c.format << '"';

    // Names read back in their own language, the genitive form included.
    for (const char* culture : {"de-DE", "fr-FR", "ru-RU", "pl-PL"}) {
        // The first pattern puts the month next to a day number and the second leaves it alone, so
        // for Russian and Polish the parser meets both the genitive and the plain form.
        for (const char* pattern : {"dddd, d MMMM yyyy", "MMMM yyyy", "ddd dd MMM yyyy"}) {
            const DateTime value(2024, 3, 5);
            const std::string text = value.ToString(pattern, Culture(culture));
            DateTime parsed;
            // Just the month is compared, because "MMMM yyyy" carries no day to read back. The &&
            // keeps a failed parse from being judged by its month.
            EXPECT_TRUE(DateTime::TryParseExact(text, pattern, parsed, Culture(culture)) && parsed.Month() == 3)
                << culture << ' ' << pattern << ": " << text;
        }
    }
}

TEST_F(DateTimeTest, PatternsRoundTrip) {
    // Whole seconds, since none of the patterns below writes a fraction; Sample() would lose its
    // ticks and fail the comparison.
    const DateTime value(2024, 3, 5, 14, 7, 9);
    for (const char* pattern :
         {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd  : HH:mm:ss", "yy-MM-dd HH-mm-ss", "dd.MM.yyyy HH:mm:ss",
          "ddd, dd MMM yyyy hh:mm:ss tt", "dddd d MMMM yyyy H:m:s", "s", "G", "yyyyMMddHHmmss"}) {
        const std::string text = value.ToString(pattern);
        DateTime parsed;
        // ASSERT leaves the test here, so a failed parse is not followed by comparisons on a value
        // that was never read. The last pattern has no separators, so the digits must be split by
        // field width alone.
        ASSERT_TRUE(DateTime::TryParseExact(text, pattern, parsed)) << pattern << ": " << text;
        EXPECT_EQ(parsed, value) << pattern;
        // Equality looks at ticks alone, so the kind needs its own check. These patterns write no
        // zone, hence Unspecified.
        EXPECT_EQ(parsed.Kind(), DateTimeKind::Unspecified);
    }
    const DateTime utc = Sample(DateTimeKind::Utc);
    // RoundtripKind takes the kind from the zone suffix: the Z brings back Utc with the same ticks
    // instead of a time moved to the local zone.
    const DateTime back =
        DateTime::ParseExact(utc.ToString("o"), "o", CultureInfo::InvariantCulture(), DateTimeStyles::RoundtripKind);
    EXPECT_EQ(back.Ticks(), utc.Ticks());
    EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
    const DateTime local = Sample(DateTimeKind::Local);
    // The text ends in +02:00, which is also the local offset, so the wall time and ticks come
    // back unchanged and the kind is Local.
    const DateTime localBack =
        DateTime::ParseExact(local.ToString("o"), "o", CultureInfo::InvariantCulture(), DateTimeStyles::RoundtripKind);
    EXPECT_EQ(localBack.Ticks(), local.Ticks());
    EXPECT_EQ(localBack.Kind(), DateTimeKind::Local);

    DateTime ignored;
    // Exact parsing is strict: MM wants two digits, a trailing space is not skipped, a day name
    // must agree with the date, and 30 February is refused.
    EXPECT_FALSE(DateTime::TryParseExact("2024-3-05", "yyyy-MM-dd", ignored));
    EXPECT_FALSE(DateTime::TryParseExact("2024-03-05 ", "yyyy-MM-dd", ignored));
    EXPECT_FALSE(DateTime::TryParseExact("Mon, 05 Mar 2024", "ddd, dd MMM yyyy", ignored));  // a Tuesday
    EXPECT_THROW(DateTime::ParseExact("2024-02-30", "yyyy-MM-dd"), FormatException);
}

TEST_F(DateTimeTest, GeneralParser) {
    const DateTime expected(2024, 3, 5, 14, 7, 9);
    const struct {
        const char* text;
        const char* culture;
    } cases[] = {
        {"2024-03-05 14:07:09", ""},      {"2024-03-05T14:07:09", ""},      {" 2024-3-5 14:07:09 ", ""},
        {"03/05/2024 14:07:09", ""},      {"2024-03-05 14.07.09", "fi-FI"}, {"5.3.2024 14.07.09", "fi-FI"},
        {"3/5/2024 2:07:09 PM", "en-US"}, {"05.03.2024 14:07:09", "de-DE"},
    };
    // The culture decides the order of day and month: 03/05 is month first in the first set, 5.3
    // is day first in Finnish, and both mean 5 March. Unlike the exact parser, this one accepts
    // single digits and outer spaces.
    for (const auto& c : cases) {
        DateTime parsed;
        ASSERT_TRUE(DateTime::TryParse(c.text, parsed, Culture(c.culture))) << c.text;
        EXPECT_EQ(parsed, expected) << c.text;
        EXPECT_EQ(parsed.Kind(), DateTimeKind::Unspecified) << c.text;
    }
    // The digits after the point are a fraction of a second, so .25 is 250 ms and not 25.
    EXPECT_EQ(DateTime::Parse("2024-03-05 14:07:09.25").Millisecond(), 250);
    EXPECT_EQ(DateTime::Parse("2024-03-05"), DateTime(2024, 3, 5));

    // A zone makes it local time unless asked otherwise.
    const DateTime zoned = DateTime::Parse("2024-03-05T14:07:09Z");
    // Z marks the text as UTC, and the result is moved to the local zone: 14:07 becomes 16:07 at
    // +02:00.
    EXPECT_EQ(zoned.Kind(), DateTimeKind::Local);
    EXPECT_EQ(zoned.Hour(), 16);
    const DateTime universal = DateTime::Parse("2024-03-05T14:07:09+01:00", CultureInfo::InvariantCulture(),
                                               DateTimeStyles::AdjustToUniversal);
    // The offset is subtracted to reach UTC, so 14:07 at +01:00 is 13:07; the local +02:00 plays
    // no part.
    EXPECT_EQ(universal.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(universal.Hour(), 13);
    EXPECT_EQ(DateTime::Parse("Tue, 05 Mar 2024 14:07:09 GMT").Hour(), 16);
    // The first flag reads text without a zone as UTC and the second gives the result in UTC, so
    // the hour stays 14.
    const DateTime assumed = DateTime::Parse("2024-03-05 14:07:09", CultureInfo::InvariantCulture(),
                                             DateTimeStyles::AssumeUniversal | DateTimeStyles::AdjustToUniversal);
    EXPECT_EQ(assumed.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(assumed.Hour(), 14);

    // A time alone is on today's date.
    DateTime::SetClockSource([] { return DateTime(2030, 6, 1, 8, 0, 0, DateTimeKind::Utc); });
    // The clock supplies the date and nothing else; its 08:00 does not show in the result.
    EXPECT_EQ(DateTime::Parse("09:30"), DateTime(2030, 6, 1, 9, 30, 0));

    DateTime ignored;
    // The texts fail for different reasons: nothing to read, no such day, month or hour, text left
    // over after a full date, and a zone offset out of range.
    for (const char* bad : {"", "hello", "2024-02-30", "2024-13-01", "25:00", "2024-03-05 14:07:09 trailing",
                            "2024-03-05T14:07:09+25:00"})
        EXPECT_FALSE(DateTime::TryParse(bad, ignored)) << bad;
    EXPECT_THROW(DateTime::Parse("nope"), FormatException);
}

TEST_F(DateTimeTest, ClockSourceIsSettableAndRestorable) {
    // Thirty seconds before the UTC year ends, so at +02:00 the local time is already 01:59:30 on
    // 1 January 2032, and Now and Today must move the day, month and year along.
    const DateTime fixed(2031, 12, 31, 23, 59, 30, DateTimeKind::Utc);
    // SetClockSource returns the source it replaces, which is empty here because none was
    // installed.
    EXPECT_FALSE(DateTime::SetClockSource([fixed] { return fixed; }));
    EXPECT_EQ(DateTime::UtcNow(), fixed);
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::Now(), DateTime(2032, 1, 1, 1, 59, 30));
    EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::Today(), DateTime(2032, 1, 1));

    // An empty source puts the system clock back, and the fixed one is handed over to the caller,
    // still callable.
    const DateTime::ClockSource previous = DateTime::SetClockSource({});
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous(), fixed);
    const std::int64_t systemSeconds = static_cast<std::int64_t>(std::time(nullptr));
    // The two clock reads happen at different moments, so a gap of up to five seconds is accepted.
    EXPECT_NEAR(static_cast<double>(DateTime::UtcNow().ToUnixTimeSeconds()), static_cast<double>(systemSeconds), 5.0);
}

TEST_F(DateTimeTest, SystemZoneRulesApplyWhenNoOffsetIsSet) {
    // Without this the fixture's +02:00 would hide the zone rules that the test is about.
    DateTime::SetLocalTimeZoneOffset(std::nullopt);
    const char* old = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // POSIX counts offsets west of Greenwich, so CET-1 is UTC+1. Summer time runs from the last
    // Sunday of March to the last Sunday of October, ending at 03:00.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // a rule string, no zone database needed
    // Makes the C library read TZ again.
    tzset();
    // The checks from here on are EXPECT and not ASSERT: an ASSERT that failed would return before
    // TZ is put back.
    EXPECT_EQ(DateTime::GetLocalUtcOffset(DateTime(2024, 1, 15, 12, 0, 0, DateTimeKind::Utc)), TimeSpan(1, 0, 0));
    EXPECT_EQ(DateTime::GetLocalUtcOffset(DateTime(2024, 7, 15, 12, 0, 0, DateTimeKind::Utc)), TimeSpan(2, 0, 0));
    const DateTime summer(2024, 7, 15, 14, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(summer.ToUniversalTime(), DateTime(2024, 7, 15, 12, 0, 0));
    // The binary form stores 12:00 UTC, and reading it applies the July offset of two hours to get
    // 14:00 again.
    EXPECT_EQ(DateTime::FromBinary(summer.ToBinary()), summer);
    // A variable that did not exist is removed, not set to an empty text, which is a different
    // state.
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(DateTimeTest, ArithmeticAndParts) {
    const DateTime start(2024, 1, 31, 12, 0, 0);
    // A day the target month lacks is cut to its last day: 31 January goes to 29 February in leap
    // year 2024, and two months back to 30 November 2023.
    EXPECT_EQ(start.AddMonths(1), DateTime(2024, 2, 29, 12, 0, 0));
    EXPECT_EQ(start.AddMonths(-2), DateTime(2023, 11, 30, 12, 0, 0));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    // Half a day from noon reaches midnight, so 1.5 days after 31 January 12:00 is exactly the
    // start of 2 February.
    EXPECT_EQ(start.AddDays(1.5), DateTime(2024, 2, 2));
    // 0.3 has no exact binary form, yet the result must be exactly 3,000,000 ticks.
    EXPECT_EQ(start.AddSeconds(0.3).Ticks() - start.Ticks(), 3'000'000);
    EXPECT_EQ(start.AddHours(-12).Hour(), 0);
    EXPECT_EQ(start.AddMinutes(90).Minute(), 30);
    // The half millisecond is kept as 5,000 ticks, unlike TimeSpan::FromMilliseconds(1.5), which
    // gives 20,000 ticks.
    EXPECT_EQ(start.AddMilliseconds(1.5).Ticks() - start.Ticks(), 15'000);
    EXPECT_DOUBLE_EQ((DateTime(2024, 2, 1) - start).TotalHours(), 12.0);
    EXPECT_EQ(DateTime(2024, 3, 5).DayOfWeek(), DayOfWeek::Tuesday);
    EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), DayOfWeek::Monday);
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59).Year(), 9999);
    EXPECT_EQ(start.Date(), DateTime(2024, 1, 31));
    EXPECT_EQ(start.TimeOfDay(), TimeSpan(12, 0, 0));
    // Comparisons look at the ticks only.
    EXPECT_EQ(DateTime(2024, 1, 1, DateTimeKind::Utc), DateTime(2024, 1, 1, DateTimeKind::Local));
    EXPECT_LT(DateTime(2024, 1, 1), DateTime(2024, 1, 2));
    // SpecifyKind relabels the value without moving it, so noon counts as noon UTC and ToLocalTime
    // then adds the two hours.
    EXPECT_EQ(DateTime::SpecifyKind(start, DateTimeKind::Utc).ToLocalTime(), DateTime(2024, 1, 31, 14, 0, 0));
    EXPECT_EQ(DateTime(start.Ticks(), DateTimeKind::Local).ToUniversalTime(), DateTime(2024, 1, 31, 10, 0, 0));

    // Both ends of the range are closed: one tick past the maximum or a day before the minimum
    // throws instead of wrapping.
    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime::MinValue().AddDays(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(2023, 2, 29), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(-1), ArgumentOutOfRangeException);
}

TEST_F(DateTimeTest, UnixTime) {
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0), DateTime::UnixEpoch());
    EXPECT_EQ(DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc).ToUnixTimeSeconds(), 946684800);
    // The kind is honoured: 02:00 local time at +02:00 is the same instant as midnight UTC.
    EXPECT_EQ(DateTime(2000, 1, 1, 2, 0, 0, DateTimeKind::Local).ToUnixTimeSeconds(), 946684800);
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(4102444800).Year(), 2100);  // past 2038
    EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(-1).ToUnixTimeMilliseconds(), -1);
    // One tick before the epoch counts as second -1: the division rounds down, where plain integer
    // division would cut toward zero and give 0.
    EXPECT_EQ(DateTime(DateTime::UnixEpochTicks - 1, DateTimeKind::Utc).ToUnixTimeSeconds(), -1);
    EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(1709647629123).ToString("o"), "2024-03-05T14:07:09.1230000Z");
    // This is the first second of the year 10000, one past the last that a DateTime can hold.
    EXPECT_THROW(DateTime::FromUnixTimeSeconds(253402300800), ArgumentOutOfRangeException);
}

TEST(TimeSpanTest, TextForms) {
    const TimeSpan span(1, 2, 3, 4, 500);
    EXPECT_EQ(span.ToString(), "1.02:03:04.5000000");
    EXPECT_EQ((-span).ToString("c"), "-1.02:03:04.5000000");
    EXPECT_EQ(TimeSpan(0, 5, 0).ToString(), "00:05:00");
    // "g" drops padding and trailing zeros, while "G" writes the days and all seven decimals. The
    // point follows the culture, hence the German comma.
    EXPECT_EQ(span.ToString("g"), "1:2:03:04.5");
    EXPECT_EQ(span.ToString("G"), "1:02:03:04.5000000");
    EXPECT_EQ(span.ToString("g", Culture("de-DE")), "1:2:03:04,5");
    EXPECT_EQ(span.ToString("hh\\:mm\\:ss"), "02:03:04");
    EXPECT_EQ(span.ToString("d'd 'h'h'"), "1d 2h");
    EXPECT_EQ(span.ToString("ss\\.FFF"), "04.5");
    // Separators are not implied in custom patterns: the colon must be escaped or quoted, as in
    // the patterns above.
    EXPECT_THROW(span.ToString("hh:mm"), FormatException);
    // The magnitude of MinValue is 2^63 ticks, one more than a signed 64-bit integer can hold, so
    // it can't be printed by simply negating it first.
    EXPECT_EQ(TimeSpan::MinValue().ToString(), "-10675199.02:48:05.4775808");

    EXPECT_EQ(TimeSpan::Parse("1.02:03:04.5"), span);
    EXPECT_EQ(TimeSpan::Parse(" 00:05 "), TimeSpan(0, 5, 0));
    EXPECT_EQ(TimeSpan::Parse("-00:00:01"), TimeSpan(0, 0, -1));
    // A lone number is days, two parts are hours and minutes, and four parts start with days.
    EXPECT_EQ(TimeSpan::Parse("5"), TimeSpan(5, 0, 0, 0));
    EXPECT_EQ(TimeSpan::Parse("1:02:03:04.5"), span);
    EXPECT_EQ(TimeSpan::Parse(TimeSpan::MaxValue().ToString()), TimeSpan::MaxValue());
    TimeSpan ignored;
    // The last text is well formed but too long: the maximum ends at 10675199.02:48:05.4775807.
    for (const char* bad : {"", "24:00", "1:60", "1:2:3:4:5", "a", "1.", "10675199.23:59:59"})
        EXPECT_FALSE(TimeSpan::TryParse(bad, ignored)) << bad;
}

TEST(TimeSpanTest, ArithmeticAndTotals) {
    // Whole milliseconds, midpoints away from zero.
    EXPECT_EQ(TimeSpan::FromSeconds(0.3).Ticks(), 3'000'000);
    // 1234.56789 ms rounds to 1235 ms, which is 12,350,000 ticks.
    EXPECT_EQ(TimeSpan::FromSeconds(1.23456789).Ticks(), 12'350'000);
    EXPECT_EQ(TimeSpan::FromSeconds(0.0004).Ticks(), 0);
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.5).Ticks(), 10'000);
    EXPECT_EQ(TimeSpan::FromMilliseconds(-0.5).Ticks(), -10'000);
    EXPECT_EQ(TimeSpan::FromMilliseconds(1.5).Ticks(), 20'000);
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.49).Ticks(), 0);
    EXPECT_EQ(TimeSpan::FromMinutes(0.0001).Ticks(), 60'000);
    EXPECT_EQ(TimeSpan::FromDays(-1).Ticks(), -TimeSpan::TicksPerDay);
    // 9.3e14 ms times 10,000 is 9.3e18 ticks, just above the 64-bit limit of about 9.22e18.
    EXPECT_THROW(TimeSpan::FromMilliseconds(9.3e14), OverflowException);
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), ArgumentException);
    EXPECT_DOUBLE_EQ(TimeSpan::FromHours(1.5).TotalMinutes(), 90.0);
    EXPECT_DOUBLE_EQ(TimeSpan(1, 0, 0, 0).TotalSeconds(), 86400.0);
    const TimeSpan span(1, 2, 3, 4, 500);
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 2);
    EXPECT_EQ(span.Minutes(), 3);
    EXPECT_EQ(span.Seconds(), 4);
    EXPECT_EQ(span.Milliseconds(), 500);
    // Each part carries the sign of the span, so -1.02:03:04.5 has -2 hours.
    EXPECT_EQ((-span).Hours(), -2);
    EXPECT_EQ((-span).Duration(), span);
    EXPECT_EQ(span + span - span, span);
    EXPECT_LT(TimeSpan(0, 0, 1), TimeSpan(0, 1, 0));
    EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), OverflowException);
    // The positive counterpart of MinValue would be one tick above MaxValue.
    EXPECT_THROW(TimeSpan::MinValue().Duration(), OverflowException);
    EXPECT_THROW(TimeSpan::FromDays(1e300), OverflowException);
}

}  // namespace
