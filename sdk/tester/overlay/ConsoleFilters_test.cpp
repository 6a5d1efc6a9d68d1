// The console's text matcher and the colour rule for its lines.
#include "sdk/tester/overlay/ConsoleMessageFilter.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorin::TesterGUI {
namespace {

// One row of the matcher table: the filter setup, a message and whether it should be shown.
struct MatchCase {
    const char* name;
    std::vector<std::string> filters;
    bool ignoreCase;
    bool invert;
    std::string message;
    bool shown;
};

// Any one text found anywhere in the message is enough to match, and invert flips the outcome: "an
// error" holds "error", so it is shown normally and hidden when inverted. An empty entry counts as
// no match, which is why it hides the message alone and shows it when inverted.
TEST(ConsoleMessageFilterTest, MatchesAnyTextByOrdinalSearchWithCaseAndInversion) {
    const std::vector<MatchCase> cases = {
        {"case-sensitive prefix", {"Ad", "error"}, false, false, "AdLoaded", true},
        {"case-sensitive inside", {"Ad", "error"}, false, false, "an error", true},
        {"case-sensitive other case", {"Ad", "error"}, false, false, "ERROR", false},
        {"case-insensitive", {"ad", "error"}, true, false, "ERROR", true},
        {"inverted, holds neither", {"Ad", "error"}, false, true, "loaded", true},
        {"inverted, holds one", {"Ad", "error"}, false, true, "an error", false},
        {"empty entry alone", {""}, false, false, "anything", false},
        {"empty entry, inverted", {""}, false, true, "anything", true},
        {"no filters", {}, false, false, "anything", false},
    };
    // A new filter for each row keeps settings from carrying over, and the trace names the row
    // that failed.
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleMessageFilter filter;
        filter.ignoreCase = c.ignoreCase;
        filter.SetFilters(c.filters, c.invert);
        EXPECT_EQ(filter.ShouldDisplayMessage(c.message), c.shown);
    }
}

// The second call must replace both the text and the invert flag. Adding "later" to the caller's
// vector afterwards shows that the filter holds its own list.
TEST(ConsoleMessageFilterTest, SetFiltersReplacesTheListWithACopy) {
    ConsoleMessageFilter filter;
    filter.SetFilters({"old"}, true);
    std::vector<std::string> next{"new"};
    filter.SetFilters(next, false);
    next.push_back("later");
    EXPECT_EQ(filter.filterStrings, std::vector<std::string>{"new"});
    EXPECT_FALSE(filter.invert);
}

// Compares channel by channel with float tolerance, alpha included.
void ExpectColor(const ::Engine::Color& actual, const ::Engine::Color& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// Position in the list decides, not position in the line. Lines that no enabled filter matches get
// dimColor.
TEST(ConsoleLineColorTest, TheFirstEnabledFilterThatOccursGivesTheColour) {
    std::vector<ColorFilterConfiguration> filters = DefaultColorFilters();
    {
        SCOPED_TRACE("all off");
        ExpectColor(ColorForLine("Advertisements loaded the ad", filters, false), Styles::UIStyles::dimColor);
    }
    // The first line below contains both texts, so index 1 must win over index 4; "on the road"
    // contains only the second.
    filters[1].enabled = true;  // "Advertisements"
    filters[4].enabled = true;  // "the"
    {
        SCOPED_TRACE("earlier wins");
        ExpectColor(ColorForLine("Advertisements loaded the ad", filters, false), {0.6f, 0.4f, 0.8f, 1});
    }
    {
        SCOPED_TRACE("later one alone");
        ExpectColor(ColorForLine("on the road", filters, false), {0.6f, 0.7f, 0.4f, 1});
    }
    {
        SCOPED_TRACE("no match");
        ExpectColor(ColorForLine("nothing here", filters, false), {0.7f, 0.7f, 0.7f, 0.7f});
    }
    {
        SCOPED_TRACE("case-insensitive");
        ExpectColor(ColorForLine("ADVERTISEMENTS", filters, true), {0.6f, 0.4f, 0.8f, 1});
        ExpectColor(ColorForLine("ADVERTISEMENTS", filters, false), Styles::UIStyles::dimColor);
    }
}

// Unlike the message matcher, where an empty text matches nothing, an empty colour filter matches
// every line, even an empty one.
TEST(ConsoleLineColorTest, AnEmptyFilterTextColoursEveryLine) {
    const std::vector<ColorFilterConfiguration> filters{{"", {0.1f, 0.2f, 0.3f, 1}, true}};
    ExpectColor(ColorForLine("any line", filters, false), {0.1f, 0.2f, 0.3f, 1});
    ExpectColor(ColorForLine("", filters, true), {0.1f, 0.2f, 0.3f, 1});
}

TEST(ConsoleFilterDefaultsTest, ShippedFiltersAreInOrderAndOff) {
    const std::vector<ColorFilterConfiguration> colors = DefaultColorFilters();
    // Stops the test on a size mismatch, before the loop indexes names by the size of colors.
    ASSERT_EQ(colors.size(), 5u);
    const std::vector<std::string> names{"QmsdkSelector", "Advertisements", "Engine", "CrossPromotion", "the"};
    for (size_t i = 0; i < colors.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(colors[i].filterString, names[i]);
        EXPECT_FALSE(colors[i].enabled);
    }
    // The predefined texts are a separate list with its own order, and end in "error" where the
    // colour filters end in "the".
    EXPECT_EQ(DefaultPredefinedFilters(),
              (std::vector<std::string>{"QmsdkSelector", "Advertisements", "CrossPromotion", "Engine", "error"}));
    // A default-constructed entry is enabled, so the shipped ones have to be switched off
    // explicitly.
    const ColorFilterConfiguration fresh;
    EXPECT_EQ(fresh.filterString, "QmsdkSelector");
    ExpectColor(fresh.color, {0, 1, 0, 1});
    EXPECT_TRUE(fresh.enabled);
}

}  // namespace
}  // namespace Vantorin::TesterGUI
