// Invariant number formatting and parsing, composite formats, and rounding of floats and decimals.
#include "platform/runtime/Decimal.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Number.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Engine;

namespace {

const CultureInfo& Culture(const char* name) { return CultureInfo::GetCultureInfo(name); }

// One row of the table below; the expected text is compared exactly, so signs, zeros and exponent
// width all count.
struct DoubleCase {
    double value;
    const char* format;
    const char* expected;
};

// The double nearest 1.005 lies slightly below it, so rounding the exact value to two places would
// give 1.00. Cutting to 15 digits first restores 1.00500000000000, a tie that then goes away from
// zero to 1.01.
TEST(NumberFormat, DoublesCutTo15DigitsThenRoundHalfAwayFromZero) {
    // Rows also pin less obvious rules. A negative value that rounds to zero loses its sign, and
    // 0.01 under "0.0;(0.0);zero" takes the zero section because it rounds to zero. "R" keeps 15
    // digits if they read back to the same double and otherwise uses 17, which is why 0.1 stays
    // short while one third ends in 31. Without a format, 1e15 and 1e-5 switch to an exponent,
    // while 123456789012345 and 0.0001 do not.
    const DoubleCase cases[] = {
        {6.125, "0.00", "6.13"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {12.5, "0.##", "12.5"},
        {3.0, "0.##", "3"},
        {0.0, "0.##", "0"},
        {1234.5678, "#,##0.00", "1,234.57"},
        {-1.5, "0.0", "-1.5"},
        {-0.001, "0.00", "0.00"},
        {0.4, "#", ""},
        {0.5, "#", "1"},
        {99.995, "0.00", "100.00"},
        {12345.0, "0.0E+0", "1.2E+4"},
        {0.000123, "0.00e-00", "1.23e-04"},
        {0.0125, "0.0\u2030", "12.5\u2030"},
        {0.256, "0%", "26%"},
        {-1.25, "0.0;(0.0);zero", "(1.3)"},
        {0.01, "0.0;(0.0);zero", "zero"},
        {5.0, "0' items'", "5 items"},
        {5.0, "\\#0", "#5"},
        {2.675, "F2", "2.68"},
        {3.14159, "F", "3.14"},
        {3.14159, "f3", "3.142"},
        {-0.004, "F2", "0.00"},
        {1234.5, "N2", "1,234.50"},
        {-1234.5, "N1", "-1,234.5"},
        {1234.5678, "E2", "1.23E+003"},
        {0.5, "P0", "50 %"},
        {0.1234, "P1", "12.3 %"},
        {1.0 / 3.0, "", "0.333333333333333"},
        {0.1 + 0.2, "", "0.3"},
        {0.1 + 0.2, "R", "0.30000000000000004"},
        {0.1 + 0.2, "G17", "0.30000000000000004"},
        {1.0 / 3.0, "R", "0.33333333333333331"},
        {1.0 / 3.0, "G", "0.333333333333333"},
        {0.1, "R", "0.1"},
        {1e23, "R", "1E+23"},
        {123456789012345678.0, "R", "1.2345678901234568E+17"},
        {std::numeric_limits<double>::max(), "R", "1.7976931348623157E+308"},
        {std::numeric_limits<double>::max(), "", "1.79769313486232E+308"},
        {5e-324, "R", "4.94065645841247E-324"},
        {-1.5, "r", "-1.5"},
        {0.0, "R", "0"},
        {123456789012345.0, "", "123456789012345"},
        {1e15, "", "1E+15"},
        {1e-5, "G", "1E-05"},
        {0.0001, "", "0.0001"},
        {-0.0, "", "0"},
        {std::numeric_limits<double>::quiet_NaN(), "", "NaN"},
        {std::numeric_limits<double>::infinity(), "0.00", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "", "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number::ToString(c.value, c.format), c.expected) << c.value << " with \"" << c.format << '"';
}

// The float counterpart uses 7 digits, or 9 for "R" when 7 do not read back. 1234567.8f with "F2"
// becomes 1234568.00, since the cut to 7 digits leaves no fraction. The literal 16777217.0f has no
// exact float and is already 16777216 before formatting.
TEST(NumberFormat, FloatsPrintAtSinglePrecision) {
    const struct {
        float value;
        const char* format;
        const char* expected;
    } cases[] = {
        {0.7f, "", "0.7"},
        {0.1f + 0.2f, "", "0.3"},
        {1.0000001f, "", "1"},
        {1.0000001f, "G", "1"},
        {12345678.0f, "", "1.234568E+07"},
        {std::numeric_limits<float>::max(), "", "3.402823E+38"},
        {1e-45f, "", "1.401298E-45"},
        {1.0f / 3.0f, "", "0.3333333"},
        {-0.1f, "G", "-0.1"},
        {1234567.0f, "", "1234567"},
        {0.0001f, "g", "0.0001"},
        {0.00001f, "g", "1e-05"},
        {1.0000001f, "R", "1.00000012"},
        {std::numeric_limits<float>::max(), "R", "3.40282347E+38"},
        {1.0f / 3.0f, "R", "0.333333343"},
        {12345678.0f, "R", "12345678"},
        {16777217.0f, "R", "16777216"},
        {0.1f, "R", "0.1"},
        {1.0000001f, "0.0000000", "1.0000000"},
        {1.0000001f, "F7", "1.0000000"},
        {16777216.0f, "", "1.677722E+07"},
        {1e7f, "", "1E+07"},
        {0.125f, "0.00", "0.13"},
        {1.005f, "0.00", "1.01"},
        {1234567.8f, "F2", "1234568.00"},
        {0.7f, "R", "0.7"},
        {0.7f, "G9", "0.699999988"},
    };
    // The member is a float, so the single-precision conversion is chosen; a double member would
    // print 0.7f as 0.699999988079071.
    for (const auto& c : cases)
        EXPECT_EQ(Number::ToString(c.value, c.format), c.expected) << c.value << " with \"" << c.format << '"';
}

TEST(NumberFormat, Integers) {
    EXPECT_EQ(Number::ToString(255, "x4"), "00ff");
    EXPECT_EQ(Number::ToString(255, "X"), "FF");
    // Negative values in hex show their two's complement at the width of the argument's type: 8
    // digits for int, 16 for int64 and 4 for int16.
    EXPECT_EQ(Number::ToString(-1, "X"), "FFFFFFFF");
    EXPECT_EQ(Number::ToString(std::int64_t{-1}, "x"), "ffffffffffffffff");
    EXPECT_EQ(Number::ToString(std::int16_t{-2}, "X"), "FFFE");
    EXPECT_EQ(Number::ToString(42, "D5"), "00042");
    // The precision of "D" counts digits only, so the minus sign comes on top of the five.
    EXPECT_EQ(Number::ToString(-42, "D5"), "-00042");
    EXPECT_EQ(Number::ToString(1234567, "N0"), "1,234,567");
    EXPECT_EQ(Number::ToString(1234567, "#,0"), "1,234,567");
    // The trailing comma divides by 1000 before rounding: 1234567 becomes 1234.567, then 1235,
    // which the other comma groups as 1,235.
    EXPECT_EQ(Number::ToString(1234567, "#,0,"), "1,235");
    EXPECT_EQ(Number::ToString(5, "00"), "05");
    EXPECT_EQ(Number::ToString(12345, "G3"), "1.23E+04");
    // The magnitude of this value does not fit a signed 64-bit integer, so plain negation would
    // overflow on the way to the text.
    EXPECT_EQ(Number::ToString(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Number::ToString(std::numeric_limits<std::uint64_t>::max(), "N0"), "18,446,744,073,709,551,615");
    EXPECT_EQ(Number::ToString(7, "F1"), "7.0");
    // "R" is refused for integers and "X" for floating point, both as format errors rather than by
    // falling back to another form.
    EXPECT_THROW(Number::ToString(7, "R"), FormatException);
    EXPECT_THROW(Number::ToString(7.5, "X"), FormatException);
}

TEST(NumberFormat, CultureSeparators) {
    EXPECT_EQ(Number::ToString(1234567, "N0", Culture("de-DE")), "1.234.567");
    EXPECT_EQ(Number::ToString(1234.5, "N2", Culture("de-DE")), "1.234,50");
    // The group separator here is U+202F, a narrow no-break space, so a comparison with an
    // ordinary space would fail. The Finnish case below likewise expects U+2212 instead of an
    // ASCII hyphen.
    EXPECT_EQ(Number::ToString(1234.5, "N2", Culture("fr-FR")), "1\u202F234,50");
    EXPECT_EQ(Number::ToString(0.5, "0.00", Culture("tr-TR")), "0,50");
    EXPECT_EQ(Number::ToString(0.5, "P0", Culture("en-US")), "50%");
    EXPECT_EQ(Number::ToString(0.5, "P0", Culture("tr-TR")), "%50");
    EXPECT_EQ(Number::ToString(-2.5, "", Culture("fi-FI")), "\u22122,5");
    // Group sizes come from the culture: three digits next to the decimal point, then twos. The
    // custom pattern on the next line follows the same sizes although its comma shows only one
    // position.
    EXPECT_EQ(Number::ToString(123456789, "N0", Culture("en-IN")), "12,34,56,789");
    EXPECT_EQ(Number::ToString(123456789, "#,0", Culture("en-IN")), "12,34,56,789");
    EXPECT_EQ(Number::ToString(std::numeric_limits<double>::infinity(), "", Culture("en-US")), "\u221E");

    // "N0" where the caller names the current culture: it follows whatever that is set to.
    const CultureInfo& saved = CultureInfo::CurrentCulture();
    for (auto [name, expected] :
         {std::pair{"", "1,234,567"}, std::pair{"en-US", "1,234,567"}, std::pair{"de-DE", "1.234.567"}}) {
        CultureInfo::SetCurrentCulture(Culture(name));
        EXPECT_EQ(Number::ToString(1234567, "N0", CultureInfo::CurrentCulture()), expected) << '"' << name << '"';
        EXPECT_EQ(Format(CultureInfo::CurrentCulture(), "{0:N0}", 1234567), expected) << '"' << name << '"';
        EXPECT_EQ(Number::ToString(1234567, "N0"), "1,234,567");  // the plain form stays invariant
    }
    // The current culture outlives this test, so it is put back for the tests that follow. EXPECT
    // macros record a failure and continue, so a mismatch in the loop still reaches this line.
    CultureInfo::SetCurrentCulture(saved);
}

TEST(CompositeFormat, ItemsAlignmentAndEscapes) {
    EXPECT_EQ(Format("time: {0:0.00}", 1.234f), "time: 1.23");
    EXPECT_EQ(Format("{0} :: {1}", "a", 3), "a :: 3");
    // Argument 0 is never used, which is allowed; only an index without an argument is an error.
    EXPECT_EQ(Format("{1:0}", 0, 2.6), "3");
    EXPECT_EQ(Format("{0:F2}", 1.005), "1.01");
    EXPECT_EQ(Format("{0:x4}", 255), "00ff");
    EXPECT_EQ(Format("{0}", 0.7f), "0.7");
    EXPECT_EQ(Format("{0} {1}", true, false), "True False");
    // The first two braces give a literal one, {0} becomes 5, and since the item has no format
    // part it closes at the first brace after the index. The remaining pair gives the closing
    // literal.
    EXPECT_EQ(Format("{{{0}}}", 5), "{5}");
    EXPECT_EQ(Format("[{0,5}]", 42), "[   42]");
    EXPECT_EQ(Format("[{0,-5}]", 42), "[42   ]");
    // The letter takes two bytes in UTF-8 but one UTF-16 unit, so three spaces are added; counting
    // bytes would add only two.
    EXPECT_EQ(Format("[{0,4}]", "\u00E9"), "[   \u00E9]");
    EXPECT_EQ(Format("{0}{1}", 'B', 417), "B417");
    EXPECT_EQ(Format("{0}", std::string("text")), "text");
    // The cast selects the pointer branch of FormatArg, where a null must be caught before a
    // string_view is built from it.
    EXPECT_EQ(Format("{0}", static_cast<const char*>(nullptr)), "");
    // This has 19 significant digits, more than a double can hold exactly, so the value has to
    // stay an integer all the way.
    EXPECT_EQ(Format("{0}", std::int64_t{5242508834427387904}), "5242508834427387904");
    EXPECT_EQ(Format("{0}{0}", 1), "11");
    EXPECT_EQ(Format(Culture("de-DE"), "{0:N0} / {1}", 1234567, 2.5), "1.234.567 / 2,5");
    EXPECT_EQ(Format("{0:N0}", 1234567), "1,234,567");
}

TEST(CompositeFormat, MalformedFormatsThrow) {
    // Each text breaks the grammar in its own place, except "{1}", which is well formed but has no
    // second argument. Spaces may follow an index but not precede it, hence "{ 0}".
    for (const char* bad : {"{", "}", "{0", "{a}", "{ 0}", "{1}", "{0:{}", "{0,}", "x}y"})
        EXPECT_THROW(Format(bad, 1), FormatException) << bad;
}

TEST(CompositeFormat, WriteAsIsKeepsMalformedItemsAndFormatsTheRest) {
    // The array is built by hand because Format always uses the throwing mode. Both arguments
    // remain valid afterwards: the number is copied and the literal has static storage. An object
    // with its own ToString is held by address and would have to outlive the array.
    const std::array<FormatArg, 2> args{FormatArg(1.5), FormatArg("b")};
    struct Case {
        const char* format;
        const char* expected;
    };
    // A bad item must not disturb its neighbours: in "{a} {0}" the scan resumes after the first
    // closing brace and still formats 1.5. Where no closing brace exists, as in "{0} {1", the tail
    // is copied to the end.
    for (const auto& c : {Case{"{0:0.00} {1} {2}", "1.50 b {2}"}, Case{"x}y {1}", "x}y b"}, Case{"{a} {0}", "{a} 1.5"},
                          Case{"{0} {1", "1.5 {1"}, Case{"{{{1}}}", "{b}"}, Case{"{0:0.00", "{0:0.00"}})
        EXPECT_EQ(FormatComposite(CultureInfo::InvariantCulture(), c.format, args, FormatErrors::WriteAsIs), c.expected)
            << c.format;
}

// Offers only a ToString without parameters, so an item format for it would be dropped.
struct Reading {
    int value = 7;
    std::string ToString() const { return "reading " + std::to_string(value); }
};

// Takes the format and culture itself. An item without a format part arrives as an empty format,
// which this type replaces with its own two-decimal default.
struct Money {
    double amount;
    std::string ToString(std::string_view format, const CultureInfo& culture) const {
        return Number::ToString(amount, format.empty() ? "0.00" : format, culture) + " c";
    }
};

enum class Fruit { Apple, Pear };
// Must stay in the same namespace as Fruit, because FormatArg finds it by argument-dependent
// lookup; moved elsewhere, the Fruit argument would fail to compile.
std::string ToString(Fruit fruit) { return fruit == Fruit::Apple ? "Apple" : "Pear"; }

TEST(CompositeFormat, UserTypes) {
    EXPECT_EQ(Format("{0}", Reading{}), "reading 7");
    // One argument serves both items: the first takes the default, while "0.#" rounds the tie 2.25
    // away from zero to 2.3.
    EXPECT_EQ(Format("{0} / {0:0.#}", Money{2.25}), "2.25 c / 2.3 c");
    EXPECT_EQ(Format("PREMIUM_SPEND_{0}", Fruit::Pear), "PREMIUM_SPEND_Pear");
}

// These results match scaling in binary and then rounding. 6.125 times 100 is exactly 612.5, a tie
// that goes to the even 612. 2.675 times 100 comes out as 267.5 and goes to 268, but 1.005 times
// 100 stays just below 100.5 and gives 1.0, where formatting gives 1.01.
TEST(Rounding, MathRoundIsHalfToEvenInBinary) {
    EXPECT_EQ(Math::Round(6.125, 2), 6.12);
    EXPECT_EQ(Math::Round(2.675, 2), 2.68);
    EXPECT_EQ(Math::Round(1.005, 2), 1.0);
    EXPECT_EQ(Math::Round(2.5), 2.0);
    EXPECT_EQ(Math::Round(3.5), 4.0);
    EXPECT_EQ(Math::Round(-2.5), -2.0);
    EXPECT_EQ(Math::Round(2.5, MidpointRounding::AwayFromZero), 3.0);
    EXPECT_EQ(Math::Round(-2.5, 0, MidpointRounding::AwayFromZero), -3.0);
    EXPECT_EQ(Math::Round(6.125f, 2), 6.12f);
    EXPECT_EQ(Math::Round(0.125f, 2), 0.12f);
    // Doubles of this size are whole numbers, so rounding to two places has to return the value
    // untouched.
    EXPECT_EQ(Math::Round(1e20, 2), 1e20);
    EXPECT_THROW(Math::Round(1.0, 16), ArgumentOutOfRangeException);
}

TEST(Rounding, FloatToDecimalKeepsSevenDigitsBeforeRounding) {
    const Decimal quarter = Decimal::FromFloat(0.00025f);
    EXPECT_EQ(quarter.ToString(), "0.00025");
    EXPECT_EQ(Decimal::Round(quarter, 4).ToString(), "0.0002");
    EXPECT_EQ(Decimal::Round(quarter, 4, MidpointRounding::AwayFromZero).ToString(), "0.0003");
    // Rounding the float's exact value instead would go up.
    EXPECT_EQ(Math::Round(static_cast<double>(0.00025f), 4), 0.0003);

    // The float is about 2.34500003, above the tie, so binary rounding would give 2.35. Seven
    // digits make it exactly 2.345, and half to even picks 2.34.
    EXPECT_EQ(Decimal::Round(Decimal::FromFloat(2.345f), 2).ToFloat(), 2.34f);
    EXPECT_EQ(Decimal::Round(Decimal::FromFloat(0.625f), 2).ToFloat(), 0.62f);
    EXPECT_EQ(Decimal::Round(Decimal::FromFloat(0.125f), 2).ToFloat(), 0.12f);
    EXPECT_EQ(Decimal::FromFloat(0.1f).ToString(), "0.1");
    // The seven digits kept by the conversion do not show up as trailing zeros in the scale.
    EXPECT_EQ(Decimal::FromFloat(100.0f).ToString(), "100");
    EXPECT_EQ(Decimal::FromFloat(1.0f / 3.0f).ToString(), "0.3333333");
    EXPECT_EQ(Decimal::FromDouble(1.0 / 3.0).ToString(), "0.333333333333333");
    EXPECT_EQ(Decimal::FromDouble(0.1 + 0.2).ToString(), "0.3");
    EXPECT_EQ(Decimal::FromFloat(-12.5f).ToDouble(), -12.5);
    EXPECT_THROW(Decimal::FromFloat(std::numeric_limits<float>::infinity()), OverflowException);
}

TEST(Rounding, DecimalTextAndComparison) {
    EXPECT_EQ(Decimal::Parse("1.50").ToString(), "1.50");
    EXPECT_EQ(Decimal::Parse("0.00").ToString(), "0.00");
    // Formatting rounds ties away from zero, giving -3.3, whereas Decimal::Round with its default
    // mode would give -3.2.
    EXPECT_EQ(Decimal::Parse("-3.25").ToString("0.0"), "-3.3");
    EXPECT_EQ(Decimal::Parse("1234.5").ToString("N2", Culture("de-DE")), "1.234,50");
    EXPECT_EQ(Decimal::Parse("2.5").ToString("F3"), "2.500");
    // Equality goes by value, not by stored digits, even though the two print differently.
    EXPECT_EQ(Decimal::Parse("1.50"), Decimal::Parse("1.5"));
    EXPECT_LT(Decimal::Parse("-1"), Decimal::Parse("0.001"));
    // Both share the digits of 2^96 - 1 and differ only in scale, 0 against 1, so comparing
    // magnitudes without aligning the scales would call them equal.
    EXPECT_GT(Decimal::Parse("79228162514264337593543950335"), Decimal::Parse("7922816251426433759354395033.5"));
    Decimal d;
    // This is 2^96, one more than the largest magnitude, and it has no fractional digits that
    // could be dropped to make it fit.
    EXPECT_FALSE(Decimal::TryParse("79228162514264337593543950336", d));
    EXPECT_FALSE(Decimal::TryParse("1.2.3", d));
    // The text has 31 fractional digits; the three beyond the 28th are 901, so the last kept digit
    // goes from 8 to 9.
    EXPECT_TRUE(Decimal::TryParse("0.1234567890123456789012345678901", d));
    EXPECT_EQ(d.ToString(), "0.1234567890123456789012345679");
}

TEST(Rounding, DecimalProductIsExactUpToTwentyEightPlacesThenHalfToEven) {
    // In units of the 28th place, the small products are 2.5, 3.5 and 2.51: the ties go to 2 and
    // 4, and 2.51 goes to 3 because digits after the first dropped one count too. In the last row
    // the exact product ends in .0 and its magnitude exceeds 96 bits; removing that one digit
    // brings it to exactly 2^96 - 1.
    const struct {
        const char* a;
        const char* b;
        const char* product;
    } cases[] = {
        {"1.50", "2.0", "3.000"},  // the scales add up, trailing zeros kept
        {"15.38", "0.5", "7.690"},
        {"-1.5", "2", "-3.0"},
        {"-0.25", "-4", "1.00"},
        {"0.1", "0.1", "0.01"},
        {"123456789.123456789", "987654321.987654321", "121932631356500531.34720316911"},
        // Beyond 28 places: half to even on the whole dropped part.
        {"0.00000000000001", "0.000000000000025", "0.0000000000000000000000000002"},
        {"0.00000000000001", "0.000000000000035", "0.0000000000000000000000000004"},
        {"0.00000000000001", "0.0000000000000251", "0.0000000000000000000000000003"},
        {"0.0000000000000001", "0.0000000000000005", "0.0000000000000000000000000000"},
        // Beyond 96 bits: fractional digits go first.
        {"1.0000000000000000000000000001", "1.0000000000000000000000000001", "1.0000000000000000000000000002"},
        {"7922816251426433759354395033.5", "10", "79228162514264337593543950335"},
    };
    for (const auto& c : cases) {
        const Decimal a = Decimal::Parse(c.a), b = Decimal::Parse(c.b);
        EXPECT_EQ((a * b).ToString(), c.product) << c.a << " x " << c.b;
        // The swapped order must give the same text, scale included, so neither operand may have a
        // special role.
        EXPECT_EQ((b * a).ToString(), c.product) << c.b << " x " << c.a;
    }
    // The float product is 15.375 at seven digits; half to even makes it 15.38, and halving that
    // gives 7.690, printed as 7.69.
    EXPECT_EQ((Decimal::Round(Decimal::FromFloat(12.3f * 1.25f), 2) * Decimal::FromFloat(0.5f)).ToString("0.00"),
              "7.69");
    EXPECT_THROW(Decimal::Parse("79228162514264337593543950335") * Decimal::Parse("2"), OverflowException);
    // The product is 10^29, above 2^96 (about 7.9 x 10^28), and both scales are 0, so no
    // fractional digit can be given up.
    EXPECT_THROW(Decimal::Parse("10000000000000000") * Decimal::Parse("10000000000000"), OverflowException);
}

TEST(NumberParse, IntegersAndFloatingPoint) {
    int i = 0;
    EXPECT_TRUE(Number::TryParse("42", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(Number::TryParse("  -17 ", i));
    EXPECT_EQ(i, -17);
    EXPECT_TRUE(Number::TryParse("-2147483648", i));
    EXPECT_EQ(i, std::numeric_limits<int>::min());
    // The default integer style accepts surrounding spaces and a leading sign directly before the
    // digits, but no grouping, fraction, prefix or trailing sign. 2147483648 is one past the
    // largest int.
    for (const char* bad : {"", " ", "2147483648", "1,000", "12.5", "0x10", "- 5", "5-", "abc"})
        EXPECT_FALSE(Number::TryParse(bad, i)) << bad;
    // Parse separates the two failures: digits that do not fit raise OverflowException, text that
    // is no number raises FormatException. TryParse reports both as false.
    EXPECT_THROW(Number::Parse<int>("2147483648"), OverflowException);
    EXPECT_THROW(Number::Parse<int>("x"), FormatException);
    // A fraction is accepted for an integer here because its digits are all zero.
    EXPECT_EQ(Number::Parse<int>("1,000.00", NumberStyles::Any), 1000);
    EXPECT_EQ(Number::Parse<int>("(5)", NumberStyles::Any), -5);
    EXPECT_EQ(Number::Parse<int>("ff", NumberStyles::HexNumber), 255);
    // Hex digits are read as the bit pattern of the target type, so eight Fs become -1 instead of
    // overflowing.
    EXPECT_EQ(Number::Parse<int>("FFFFFFFF", NumberStyles::HexNumber), -1);
    EXPECT_EQ(Number::Parse<std::int64_t>("5242508834427387904"), 5242508834427387904);
    std::uint32_t u = 0;
    EXPECT_FALSE(Number::TryParse("-1", u));

    double d = 0;
    EXPECT_TRUE(Number::TryParse("12.5", d));
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(Number::Parse<double>("1,234.5"), 1234.5);
    EXPECT_EQ(Number::Parse<double>("-1e3"), -1000.0);
    EXPECT_EQ(Number::Parse<double>("0.30000000000000004"), 0.1 + 0.2);
    // Unlike integers, a double that is too large becomes infinity and does not throw.
    EXPECT_EQ(Number::Parse<double>("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(Number::Parse<double>("nan")));
    EXPECT_EQ(Number::Parse<double>("-Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Number::Parse<float>("0.7"), 0.7f);
    EXPECT_EQ(Number::Parse<double>("1,5", NumberStyles::Float, Culture("de-DE")), 1.5);
    // The Float style does not allow grouping, so the comma is rejected under the invariant
    // culture; the default style accepts it, as "1,234.5" above shows.
    EXPECT_FALSE(Number::TryParse("1,5", NumberStyles::Float, CultureInfo::InvariantCulture(), d));
    EXPECT_FALSE(Number::TryParse("1.5.", d));
    EXPECT_FALSE(Number::TryParse("e5", d));
}

// Exact equality is intended: "R" must give enough digits to recover the same value, including at
// the extremes, such as the smallest subnormals and the largest float.
TEST(NumberParse, RoundTripsItsOwnText) {
    for (double value : {0.1, 1.0 / 3.0, 6.02214076e23, -5e-324, 123456.789, 1e-7}) {
        EXPECT_EQ(Number::Parse<double>(Number::ToString(value, "R")), value) << value;
    }
    for (float value : {0.7f, 1.0f / 3.0f, 3.4028235e38f, 1e-45f, 1.0000001f, 16777217.0f, -2.5e-38f}) {
        // The text is read back as a float, since the digits written are only enough to identify a
        // value at single precision.
        EXPECT_EQ(Number::Parse<float>(Number::ToString(value, "R")), value) << value;
    }
}

}  // namespace
