// The tester's stored settings, and the console's records and bounded collections.
#include "platform/runtime/Exceptions.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/tester/overlay/Buffer.h"
#include "sdk/tester/overlay/ConsoleMessage.h"
#include "sdk/tester/overlay/PrefsParam.h"
#include "sdk/tester/overlay/PrefsToggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorin::TesterGUI {
namespace {

using Prefs = ::Engine::Storage::Preferences;

// A fresh persistent folder, so the preference store starts empty on a real file.
class PrefsParamTest : public ::testing::Test {
protected:
    ::Engine::Testing::TestHost host_;
    // Tests open a second store on this file to see what has reached the disk, apart from what
    // Preferences holds in memory.
    std::filesystem::path PrefsFile() const { return host_.dataPath() / std::string(Prefs::FileName); }
};

// Setting the value already in effect is no change, even when that value is only the default, so
// the key stays absent. The move to 0.1 is the first one that writes.
TEST_F(PrefsParamTest, AKeyNeverStoredHasNoValueAndTheDefaultAndIsWrittenOnlyOnAChange) {
    FloatParam param("Line numbers", 2.5f);
    EXPECT_EQ(param.Key(), "TesterGuiPrefs_Line numbers");
    EXPECT_FALSE(param.HasValue());
    EXPECT_EQ(param.Value(), 2.5f);
    int changes = 0;
    param.onChanged = [&] { ++changes; };
    param.SetValue(2.5f);
    EXPECT_FALSE(Prefs::HasKey("TesterGuiPrefs_Line numbers"));
    EXPECT_EQ(changes, 0);

    param.SetValue(0.1f);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(param.HasValue());
    // Flushed at once: a store reading the file now sees it.
    ::Engine::Storage::PreferenceStore fresh(PrefsFile());
    // The float is stored in its short form, without the extra digits a widened 0.1f would show.
    EXPECT_EQ(fresh.GetString("TesterGuiPrefs_Line numbers"), "0.1");
    // A stored value wins over the default of 7.
    EXPECT_EQ(FloatParam("Line numbers", 7).Value(), 0.1f);
}

TEST_F(PrefsParamTest, StoredTextIsReadInvariantlyAndBadTextFallsBackToTheDefaultWithALogLine) {
    struct Case {
        const char* stored;
        bool expected;
    };
    // The words are read in any letter case. The default is true, so "False" proves the text is
    // really parsed, while "nope" ends at true only through the fallback.
    for (const Case c : {Case{"true", true}, Case{"TRUE", true}, Case{"False", false}, Case{"nope", true}}) {
        SCOPED_TRACE(c.stored);
        Prefs::SetString("TesterGuiPrefs_b", c.stored);
        EXPECT_EQ(BoolParam("b", true).Value(), c.expected);
    }

    // A decimal comma is not a number in the invariant culture. The first holder falls back to its
    // default of 3, the second, given none, to 0.
    Prefs::SetString("TesterGuiPrefs_k", "0,5");
    ::Engine::Testing::LogCapture log;
    FloatParam param("k", 3);
    EXPECT_EQ(param.Value(), 3.0f);
    EXPECT_EQ(FloatParam("k").Value(), 0.0f);
    const auto lines = log.messages(::Engine::LogType::Error);
    // One line for each of the two holders that failed to read the text.
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 is a test for a prefix; the exception's own text, which follows the
    // quote, is left open.
    EXPECT_EQ(
        lines[0].rfind(
            "[TesterGUI:PrefsParam] Failed to parse stored value for key TesterGuiPrefs_k=0,5 with exception '", 0),
        0u)
        << lines[0];
    EXPECT_NE(lines[0].find("'. This issue should be transient - will dissapear when new values are serialized"),
              std::string::npos);
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_k"), "0,5");  // kept until a new value is set
}

// Setting nullopt stores an empty text but leaves the holder without a value, so the next nullopt
// counts as a change again. "a" then replaces an absent value, and the second "a" is no change:
// three in all.
TEST_F(PrefsParamTest, AnAbsentStringWritesOnEverySetAndAPresentOneOnlyOnAChange) {
    StringParam param("s");
    EXPECT_FALSE(param.Value().has_value());
    int changes = 0;
    param.onChanged = [&] { ++changes; };
    param.SetValue(std::nullopt);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Prefs::HasKey("TesterGuiPrefs_s"));
    // The fallback "x" would come back if the key were missing, so this shows that an empty text
    // was stored.
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_s", "x"), "");
    param.SetValue(std::nullopt);
    EXPECT_EQ(changes, 2);
    param.SetValue("a");
    param.SetValue("a");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(StringParam("s").Value(), "a");
}

// A holder reads the store when it is made and keeps that value. The second one misses the later
// write; a fresh holder sees it.
TEST_F(PrefsParamTest, TwoHoldersOfOneKeyKeepTheirOwnValues) {
    BoolParam first("shared");
    BoolParam second("shared");
    first.SetValue(true);
    EXPECT_FALSE(second.Value());
    EXPECT_TRUE(BoolParam("shared").Value());
}

TEST_F(PrefsParamTest, APrefsToggleStartsAtTheStoredStateAndWritesOnlyOnAChange) {
    Prefs::SetString("TesterGuiPrefs_Line numbers", "TRUE");
    PrefsToggle toggle("Line numbers", false);
    EXPECT_EQ(toggle.label, "Line numbers");
    EXPECT_TRUE(toggle.value());
    toggle.SetValue(true);
    EXPECT_EQ(Prefs::GetString("TesterGuiPrefs_Line numbers"), "TRUE");  // never rewritten
    toggle.SetValue(false);
    // Read through a new store on the file, so the toggle must have flushed its write.
    EXPECT_EQ(::Engine::Storage::PreferenceStore(PrefsFile()).GetString("TesterGuiPrefs_Line numbers"), "False");
}

// ---- records and collections ----

TEST(ConsoleCollections, LimitedListsTrimInChunksAboveCapacityPlusTheChunk) {
    // Trimming starts when the count exceeds capacity plus chunk and takes a chunk off the front:
    // at 3101 items 100 go, leaving 3001 with 101 as the oldest. A capacity of 0 or less means no
    // limit. A chunk of 0 or less acts as 1, so capacity 5 settles at 6 items, 95 to 100 after 100
    // additions.
    struct Case {
        int capacity, chunk, additions, expectedCount, expectedOldest;
    };
    for (const Case c : {Case{3000, 100, 3100, 3100, 1}, Case{3000, 100, 3101, 3001, 101}, Case{0, 0, 5000, 5000, 1},
                         Case{-1, 10, 500, 500, 1}, Case{5, 0, 100, 6, 95}, Case{5, -3, 7, 6, 2}}) {
        SCOPED_TRACE(testing::Message() << c.capacity << "/" << c.chunk << " after " << c.additions);
        LimitedList<int> list(c.capacity, c.chunk);
        for (int i = 1; i <= c.additions; ++i) list.Add(i);
        EXPECT_EQ(list.Count(), c.expectedCount);
        EXPECT_EQ(list[0], c.expectedOldest);
    }
}

// An empty line still becomes a record and takes a number, so numbers match line positions counted
// from 1.
TEST(ConsoleCollections, MessageRecordsComeFromLinesAndKeepTheStackOfExceptionsOnly) {
    const MessageList list(std::vector<std::string>{"first", "", "third"});
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->sequenceNumber, i + 1);
        EXPECT_EQ(list[i]->type, ::Engine::LogMessageType::Log);
    }
    EXPECT_EQ(list[1]->message, "");

    using Type = ::Engine::LogMessageType;
    // Only an exception gets its stack appended, after a line break. An empty stack adds no break,
    // and a warning drops its stack.
    EXPECT_EQ(ConsoleMessage("boom", "at A()", Type::Exception).message, "boom\nat A()");
    EXPECT_EQ(ConsoleMessage("boom", "", Type::Exception).message, "boom");
    EXPECT_EQ(ConsoleMessage("careful", "at A()", Type::Warning).message, "careful");
}

TEST(ConsoleCollections, ABufferOverwritesItsOldestAndTakesEveryIndexModuloItsSize) {
    Buffer<std::string> ring(4);
    for (const char* v : {"a", "b", "c"}) ring.Add(v);
    EXPECT_EQ(ring.Count(), 3);
    EXPECT_EQ(ring[0], "a");
    EXPECT_EQ(ring[2], "c");
    // Only three of the four slots are filled, so slot 3 holds an empty value. Index -1 wraps to
    // that same slot.
    EXPECT_EQ(ring[3], "");
    EXPECT_EQ(ring[-1], "");

    // The fifth value overwrites "a", and index 0 moves on to the oldest one left, "b". Index -1
    // wraps to 3 and index 4 to 0.
    ring.Add("d");
    ring.Add("e");
    EXPECT_EQ(ring.Count(), 4);
    EXPECT_EQ(ring[0], "b");
    EXPECT_EQ(ring[3], "e");
    EXPECT_EQ(ring[-1], "e");
    EXPECT_EQ(ring[4], "b");
    EXPECT_EQ(std::vector<std::string>(ring.begin(), ring.end()), (std::vector<std::string>{"b", "c", "d", "e"}));

    ring.Clear();
    ring.Add("x");
    EXPECT_EQ(ring[0], "x");
    EXPECT_EQ(ring.Count(), 1);
    // Clearing empties the ring but keeps the last added value readable.
    ring.Clear();
    EXPECT_EQ(ring.LastAddedValue(), "x");

    // Seen through the untyped interface the buffer reports itself read-only and of fixed size,
    // and adding or removing there throws.
    ObjectList& untyped = ring;
    EXPECT_TRUE(untyped.IsReadOnly());
    EXPECT_TRUE(untyped.IsFixedSize());
    try {
        untyped.AddObject(std::string("y"));
        FAIL() << "the untyped Add should fail";
    } catch (const ::Engine::NotImplementedException& error) {
        EXPECT_STREQ(error.what(), "Please use a typed Add (this overload takes an object and is not implemented)");
    }
    EXPECT_THROW(untyped.RemoveAt(0), ::Engine::NotImplementedException);
}

}  // namespace
}  // namespace Vantorin::TesterGUI
