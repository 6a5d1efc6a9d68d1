// Runtime helpers: thread pool, worker tasks, GUID, GZip, Base64, MD5, UTF-8, URL texts, cultures, casing.
#include "platform/core/Debug.h"
#include "platform/runtime/Base64.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/GZip.h"
#include "platform/runtime/Guid.h"
#include "platform/runtime/Md5.h"
#include "platform/runtime/RegionInfo.h"
#include "platform/runtime/StablePriorityQueue.h"
#include "platform/runtime/TextInfo.h"
#include "platform/runtime/ThreadPool.h"
#include "platform/runtime/UrlEscape.h"
#include "platform/runtime/Utf8.h"
#include "platform/runtime/WorkerTask.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Engine;

namespace {

const CultureInfo& Culture(const char* name) { return CultureInfo::GetCultureInfo(name); }

// Restores the current culture after a test that changes it.
class CurrentCultureGuard {
public:
    // Keeps a reference, not a copy, so the culture that was current must outlive the guard. The
    // destructor puts that same object back even when an assertion leaves the test early.
    CurrentCultureGuard() : saved_(CultureInfo::CurrentCulture()) {}
    ~CurrentCultureGuard() { CultureInfo::SetCurrentCulture(saved_); }

private:
    const CultureInfo& saved_;
};

TEST(Culture, FactsOfTheTable) {
    const CultureInfo& us = Culture("en-US");
    EXPECT_EQ(us.Name(), "en-US");
    EXPECT_EQ(us.TwoLetterISOLanguageName(), "en");
    EXPECT_EQ(us.EnglishName(), "English (United States)");
    EXPECT_FALSE(us.TextInfo().IsRightToLeft());
    EXPECT_TRUE(Culture("ar-SA").TextInfo().IsRightToLeft());
    EXPECT_TRUE(Culture("he-IL").TextInfo().IsRightToLeft());
    EXPECT_EQ(Culture("de-DE").NumberFormat().NumberDecimalSeparator, ",");
    EXPECT_EQ(Culture("de-DE").NumberFormat().NumberGroupSeparator, ".");
    EXPECT_EQ(Culture("fi-FI").DateTimeFormat().TimeSeparator, ".");
    EXPECT_EQ(Culture("tr-TR").TwoLetterISOLanguageName(), "tr");

    const CultureInfo& invariant = CultureInfo::InvariantCulture();
    EXPECT_EQ(invariant.Name(), "");
    EXPECT_EQ(invariant.TwoLetterISOLanguageName(), "iv");
    EXPECT_EQ(invariant.EnglishName(), "Invariant Language (Invariant Country)");
    // Addresses are compared, not contents: the empty name must give the one invariant instance.
    EXPECT_EQ(&Culture(""), &invariant);

    // Lookup ignores case and still returns the same instance as the exact spelling.
    EXPECT_EQ(&Culture("DE-de"), &Culture("de-DE"));
    EXPECT_TRUE(Culture("de").IsNeutralCulture());
    EXPECT_FALSE(Culture("de-DE").IsNeutralCulture());
    EXPECT_EQ(CultureInfo::TryGetCultureInfo("xx-YY"), nullptr);
    // A language followed by a bare hyphen is not read as the neutral culture "en".
    EXPECT_EQ(CultureInfo::TryGetCultureInfo("en-"), nullptr);
    EXPECT_THROW(Culture("en-XX"), CultureNotFoundException);
    // Every specific culture has a known region.
    for (const CultureInfo* culture : CultureInfo::GetCultures()) {
        // Cultures without a region name are passed over. For the others, the full name such as
        // "de-DE" is too long to be a code, so the lookup goes through the culture to its region;
        // a culture whose region has no row in the region table fails here.
        if (!culture->RegionName().empty()) {
            EXPECT_NE(RegionInfo::TryGetRegionInfo(culture->Name()), nullptr) << culture->Name();
        }
    }
}

TEST(Culture, PosixLocaleNamesAndCurrentCulture) {
    EXPECT_EQ(CultureInfo::FromPosixLocale("de_DE.UTF-8").Name(), "de-DE");
    EXPECT_EQ(CultureInfo::FromPosixLocale("tr_TR").Name(), "tr-TR");
    // The encoding and the modifier are dropped, and since pt-AO is not a known culture the result
    // falls back to the neutral "pt".
    EXPECT_EQ(CultureInfo::FromPosixLocale("pt_AO.UTF-8@latin").Name(), "pt");
    EXPECT_EQ(CultureInfo::FromPosixLocale("C.UTF-8").Name(), "");
    EXPECT_EQ(CultureInfo::FromPosixLocale("POSIX").Name(), "");
    // With an unknown language there is nothing to fall back to but the invariant culture, the
    // same result as for "C" and "POSIX".
    EXPECT_EQ(CultureInfo::FromPosixLocale("xx_YY").Name(), "");

    CurrentCultureGuard guard;
    CultureInfo::SetCurrentCulture(Culture("de-DE"));
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "de-DE");
    EXPECT_EQ(Format(CultureInfo::CurrentCulture(), "{0:0.00}", 2.5), "2,50");
    EXPECT_EQ(Format("{0:0.00}", 2.5), "2.50");  // the plain form stays invariant
}

TEST(Region, FactsAndCurrentRegion) {
    const RegionInfo& us = RegionInfo::GetRegionInfo("US");
    EXPECT_EQ(us.Name(), "US");
    EXPECT_EQ(us.TwoLetterISORegionName(), "US");
    EXPECT_EQ(us.EnglishName(), "United States");
    // Both the lower-case code and the culture name must lead to the very same object, which is
    // why addresses are compared.
    EXPECT_EQ(&RegionInfo::GetRegionInfo("us"), &us);
    EXPECT_EQ(&RegionInfo::GetRegionInfo("en-US"), &us);
    EXPECT_EQ(RegionInfo::GetRegionInfo("de-AT").EnglishName(), "Austria");
    // The empty text is the invariant culture's name, yet it gives no region: that culture has no
    // region name to look up. GetRegionInfo turns the same null into an exception.
    EXPECT_EQ(RegionInfo::TryGetRegionInfo(""), nullptr);
    EXPECT_EQ(RegionInfo::TryGetRegionInfo("XX"), nullptr);
    EXPECT_THROW(RegionInfo::GetRegionInfo(""), ArgumentException);

    CurrentCultureGuard guard;
    CultureInfo::SetCurrentCulture(Culture("fr-CA"));
    EXPECT_EQ(RegionInfo::CurrentRegion().Name(), "CA");
    // A neutral culture names no region of its own, so the language table supplies one: ja leads
    // to JP.
    CultureInfo::SetCurrentCulture(Culture("ja"));
    EXPECT_EQ(RegionInfo::CurrentRegion().Name(), "JP");
    CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture());
    EXPECT_EQ(RegionInfo::CurrentRegion().Name(), "IV");
    EXPECT_EQ(RegionInfo::CurrentRegion().EnglishName(), "Invariant Country");
}

TEST(Casing, TurkishAndInvariantRules) {
    const TextInfo& turkish = Culture("tr-TR").TextInfo();
    EXPECT_EQ(turkish.ToUpper("istanbul ılık"), "\u0130STANBUL ILIK");
    EXPECT_EQ(turkish.ToLower("ISPARTA \u0130Z"), "\u0131sparta iz");
    EXPECT_EQ(turkish.ToTitleCase("istanbul"), "\u0130stanbul");

    EXPECT_EQ(TextInfo::ToUpperInvariant("istanbul"), "ISTANBUL");
    EXPECT_EQ(TextInfo::ToUpperInvariant("\u0131"), "\u0131");
    EXPECT_EQ(TextInfo::ToLowerInvariant("\u0130"), "\u0130");
    EXPECT_EQ(Culture("en-US").TextInfo().ToLower("\u0130"), "i");
    EXPECT_EQ(Culture("en-US").TextInfo().ToUpper("\u0131"), "I");

    // Casing maps one code point to one code point: the sharp s stays instead of becoming SS.
    // U+00FF has its capital outside Latin-1, at U+0178.
    EXPECT_EQ(TextInfo::ToUpperInvariant("stra\u00DFe caf\u00E9 \u00FF"), "STRA\u00DFE CAF\u00C9 \u0178");
    EXPECT_EQ(TextInfo::ToLowerInvariant("\u00C0\u00DE \u0141\u00D3D\u0179"), "\u00E0\u00FE \u0142\u00F3d\u017A");
    // The final sigma U+03C2 shares the capital U+03A3 with the ordinary sigma. Hebrew letters and
    // digits, in the next check, have no case and come back unchanged.
    EXPECT_EQ(TextInfo::ToUpperInvariant("\u03B1\u03B2\u03C2 \u043F\u0440\u0438\u0432\u0435\u0442"),
              "\u0391\u0392\u03A3 \u041F\u0420\u0418\u0412\u0415\u0422");
    EXPECT_EQ(TextInfo::ToUpperInvariant("\u05E9\u05DC\u05D5\u05DD 42"), "\u05E9\u05DC\u05D5\u05DD 42");
    // The literal is split because a hex escape takes as many hex digits as follow, so "\xFFb"
    // would read b as part of the number. The stray byte must pass through unchanged while the
    // letters on both sides are still cased.
    const std::string broken =
        "a\xFF"
        "b";
    EXPECT_EQ(TextInfo::ToUpperInvariant(broken),
              "A\xFF"
              "B");

    // A word wholly in capitals is kept as it is, so NASA survives while wORLD becomes World. A
    // hyphen starts a new word, and the double space is preserved.
    EXPECT_EQ(Culture("en-US").TextInfo().ToTitleCase("hello wORLD, NASA  day-one"), "Hello World, NASA  Day-One");
    EXPECT_TRUE(TextInfo::EqualsIgnoreCaseInvariant("Stra\u00DFe", "STRA\u00DFE"));
    EXPECT_TRUE(TextInfo::EqualsIgnoreCaseInvariant("en", "EN"));
    EXPECT_FALSE(TextInfo::EqualsIgnoreCaseInvariant("en", "e"));
    // Follows from the invariant casing above: U+0130 is not folded to i, so the two differ.
    EXPECT_FALSE(TextInfo::EqualsIgnoreCaseInvariant("i", "\u0130"));

    // The invariant functions must not look at the current culture: with Turkish set, the
    // culture's own casing gives U+0130 for i while the invariant one still gives I.
    CurrentCultureGuard guard;
    CultureInfo::SetCurrentCulture(Culture("tr-TR"));
    EXPECT_EQ(CultureInfo::CurrentCulture().TextInfo().ToUpper("i"), "\u0130");
    EXPECT_EQ(TextInfo::ToUpperInvariant("i"), "I");
}

TEST(Utf8Text, DecodesAndCountsUnits) {
    // The first three characters take one UTF-16 unit each and the emoji, being above U+FFFF,
    // takes a surrogate pair: 1 + 1 + 1 + 2 = 5.
    EXPECT_EQ(Utf8::Utf16Length("a\u00E9\u20AC\U0001F600"), 5u);
    EXPECT_TRUE(Utf8::IsValid("a\u00E9\u20AC\U0001F600"));
    // In order: an overlong form of the slash, an encoded surrogate, a three-byte sequence cut
    // short, a value above U+10FFFF and a continuation byte with no lead.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "\x80"})
        EXPECT_FALSE(Utf8::IsValid(bad));
    std::string out;
    Utf8::Append(out, 0x1F600);
    std::size_t pos = 0;
    EXPECT_EQ(Utf8::Next(out, pos), 0x1F600u);
    // Next moves the position past the bytes it decoded, four for this code point.
    EXPECT_EQ(pos, 4u);
}

TEST(Utf8Text, AppendWritesTheShortestFormAndReplacesWhatIsNoScalarValue) {
    struct Case {
        char32_t codePoint;
        std::string_view bytes;
    };
    // The values sit on both sides of each length change: 7F and 80, 7FF and 800, FFFF and 10000.
    // Surrogates and values above 10FFFF come out as U+FFFD, the bytes EF BF BD. The zero case
    // gives its length explicitly because a view made from the plain literal would stop at the
    // null byte and be empty.
    const Case cases[] = {
        {0x00, {"\0", 1}},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},  // a lone surrogate half
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        // Starting with a character already in place shows that Append adds to the text and does
        // not replace it.
        std::string out = "x";
        Utf8::Append(out, c.codePoint);
        EXPECT_EQ(out, "x" + std::string(c.bytes));
    }
}

TEST(GuidText, FormsAndParsing) {
    const Guid a = Guid::NewGuid();
    const Guid b = Guid::NewGuid();
    EXPECT_NE(a, b);
    const std::string text = a.ToString();
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The groups have 8, 4, 4, 4 and 12 digits, which puts the hyphens at 8, 13, 18 and 23.
        // The remaining positions must be lower-case hex digits.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(text[i], '-');
        else
            EXPECT_TRUE((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')) << text;
    }
    // The first digit of the third group is the version, 4 for random GUIDs. The first digit of
    // the fourth group carries the variant in its top two bits, 10 in binary, which leaves 8, 9, a
    // or b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);
    EXPECT_EQ(a.ToString("N").size(), 32u);
    EXPECT_EQ(Format("{0}", a), text);

    const Guid known = Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(known.ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(known.ToString("N"), "0f8fad5bd9cb469fa16570867728950e");
    EXPECT_EQ(known.ToString("B"), "{0f8fad5b-d9cb-469f-a165-70867728950e}");
    EXPECT_EQ(Guid::Parse(known.ToString("N")), known);
    // Parsing accepts the form with parentheses and ignores surrounding spaces.
    EXPECT_EQ(Guid::Parse(" " + known.ToString("P") + " "), known);
    EXPECT_EQ(Guid::Empty().ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(Guid().IsEmpty());
    Guid ignored;
    // In order: empty text, one digit short, a wrong separator, a letter that is not hex, and an
    // opening brace closed by a parenthesis.
    for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b_d9cb-469f-a165-70867728950e",
                            "0f8fad5b-d9cb-469f-a165-70867728950g", "{0f8fad5b-d9cb-469f-a165-70867728950e)"})
        EXPECT_FALSE(Guid::TryParse(bad, ignored)) << bad;
    EXPECT_THROW(known.ToString("X"), FormatException);
}

TEST(ThreadPoolTest, RunsEveryItemAndDrainsOnShutdown) {
    // Declared before the pool, because the queued items hold a reference to it and must not
    // outlive it.
    std::atomic<int> count{0};
    ThreadPool pool(4);
    EXPECT_EQ(pool.WorkerCount(), 4);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(pool.Queue([&count] { count.fetch_add(1); }));
    // Shutdown returns only after the accepted items have run, so the count can be read right
    // afterwards without further waiting. From then on Queue refuses work and returns false.
    pool.Shutdown();
    EXPECT_EQ(count.load(), 200);
    EXPECT_FALSE(pool.Queue([&count] { count.fetch_add(1); }));
    pool.Shutdown();  // again: nothing happens
    EXPECT_EQ(count.load(), 200);
}

TEST(ThreadPoolTest, FailingItemsAreLoggedAndTheWorkersGoOn) {
    std::mutex mutex;
    std::vector<std::string> errors;
    const Debug::Sink previous = Debug::SetSink([&](LogType type, const std::string& message, const Object*) {
        // The sink is called from the worker thread, hence the lock around the shared vector.
        // Plain log messages are left out so that only the failures are counted.
        std::lock_guard lock(mutex);
        if (type != LogType::Log) errors.push_back(message);
    });
    std::atomic<int> done{0};
    {
        // A single worker takes the items in order, which makes "boom" the first error. The inner
        // block destroys the pool before the sink, which refers to this test's locals, is
        // replaced.
        ThreadPool pool(1);
        pool.Queue([] { throw std::runtime_error("boom"); });
        // Something that is not a std::exception must be caught and logged too. It carries no
        // message text, so the test checks only that a second error arrived.
        pool.Queue([] { throw 42; });
        pool.Queue([&done] { done = 1; });
        // A worker may stop its own pool without waiting on itself.
        pool.Queue([&pool] { pool.Shutdown(); });
        pool.Queue([&done] { done = 2; });  // queued before the stop, so it still runs
    }
    Debug::SetSink(previous);
    EXPECT_EQ(done.load(), 2);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "boom");
}

TEST(ThreadPoolTest, DefaultPoolRunsWorkOffTheCallingThread) {
    std::promise<std::thread::id> ran;
    ASSERT_TRUE(ThreadPool::QueueUserWorkItem([&ran] { ran.set_value(std::this_thread::get_id()); }));
    // Waiting on the future blocks until the item has run and hands over the worker's thread id,
    // so no sleep or polling is needed.
    EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
    EXPECT_GE(ThreadPool::Default().WorkerCount(), 2);
}

// ---- work on a worker, continuation on the main thread ----

Task<int> DoubledOnTheMainThread(Task<int> work, std::thread::id* resumedOn) {
    // Suspends until the worker is done. What follows runs on whichever thread resumes the
    // coroutine, and that thread's id is recorded through the pointer, whose target must outlive
    // the coroutine.
    const int value = co_await work;
    *resumedOn = std::this_thread::get_id();
    co_return value * 2;
}

// Frames until the worker's result has reached the main thread; the wait is for a thread, not the clock.
bool StepUntilCompleted(Testing::TestHost& host, const Task<>& task) {
    // Up to 5000 rounds with a sleep of at least one millisecond give a slow worker about five
    // seconds or more. A task that never completes ends in a false result instead of a hanging
    // test.
    for (int i = 0; i < 5000 && !task.IsCompleted(); ++i) {
        host.Step();
        if (!task.IsCompleted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return task.IsCompleted();
}

TEST(WorkerTaskTest, WorkRunsOnAWorkerAndItsAwaiterContinuesOnTheMainThread) {
    Testing::TestHost host;
    // Both ids are written through references or pointers held by the tasks, so they are declared
    // before them.
    std::thread::id workedOn, resumedOn;
    Task<int> work = Tasks::RunOnWorker([&workedOn] {
        workedOn = std::this_thread::get_id();
        return 21;
    });
    Task<int> doubled = DoubledOnTheMainThread(work, &resumedOn);
    // The continuation needs frames of the host to run, so blocking on the result here instead of
    // stepping would leave it waiting.
    ASSERT_TRUE(StepUntilCompleted(host, doubled));
    EXPECT_EQ(doubled.Result(), 42);
    EXPECT_NE(workedOn, std::this_thread::get_id());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST(WorkerTaskTest, FailuresAndCancellationsOfTheWorkBecomeTheTasks) {
    Testing::TestHost host;
    // An exception cannot cross from the worker thread by itself; it is stored in the task and
    // thrown again by GetResult. OperationCanceledException is the special case that ends as
    // canceled, not faulted.
    Task<> failing = Tasks::RunOnWorker([] { throw std::runtime_error("bad bytes"); });
    Task<> canceled = Tasks::RunOnWorker([] { throw OperationCanceledException(); });
    ASSERT_TRUE(StepUntilCompleted(host, failing));
    ASSERT_TRUE(StepUntilCompleted(host, canceled));
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_THROW(failing.GetResult(), std::runtime_error);
    EXPECT_TRUE(canceled.IsCanceled());

    // A pool that stopped taking work (quitting) never runs it.
    ThreadPool stopped(1);
    stopped.Shutdown();
    bool ran = false;
    Task<> refused = Tasks::RunOnWorker([&ran] { ran = true; }, stopped);
    // Checked without stepping the host: the refusal must show at once, or a caller awaiting the
    // task would wait for work that will not start.
    EXPECT_TRUE(refused.IsCanceled());
    EXPECT_FALSE(ran);
}

TEST(Md5Digest, Rfc1321Vectors) {
    const struct {
        const char* input;
        const char* digest;
    } vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Each input goes through both the text and the byte overload. The 62-character input fits one
    // 64-byte block but leaves no room for padding and length, so it needs a second one; the
    // 80-character input spans two blocks by itself.
    for (const auto& v : vectors) {
        EXPECT_EQ(Md5::HashHex(v.input), v.digest) << v.input;
        const std::string text = v.input;
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(Md5::HashHex(bytes), v.digest);
    }
    EXPECT_EQ(Md5::HashHex("\u00FC"), Md5::HashHex(std::string("\xC3\xBC")));  // UTF-8 bytes
}

// A scratch folder for files handed to the gzip tool.
class GZipTool : public testing::Test {
protected:
    void SetUp() override {
        // When the tool is missing, the skip leaves folder_ empty, and TearDown relies on that to
        // know there is nothing to delete.
        if (access("/bin/gzip", X_OK) != 0) GTEST_SKIP() << "no gzip tool on this machine";
        std::random_device random;
        // The process id and a random number keep test processes running at the same time out of
        // each other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("tollmere_gzip_" + std::to_string(getpid()) + "_" + std::to_string(random()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed cleanup does not fail the
        // test.
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path Path(const char* name) const { return folder_ / name; }

    // Binary mode keeps the bytes as they are, and the stream closes on return, so the file is
    // complete before the tool is started.
    static void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Zero means that the shell ran and the tool reported success, which is what the callers
    // compare with.
    static int Run(const std::string& command) { return std::system(command.c_str()); }

    static std::vector<std::uint8_t> SampleData() {
        std::vector<std::uint8_t> data;
        // The fixed seed makes the data the same in every run, so a failure can be repeated.
        std::mt19937 random(7);
        // Each stretch of 97 bytes starts with 60 letters cycling through a to g, followed by 37
        // random bytes. At i = 97 the letter is 'a' + 6 = 'g'; at i = 60 the first random byte
        // comes. The mix gives the compressor both repetitive and nearly incompressible input, and
        // 300000 bytes are well beyond the 32 KiB window of DEFLATE.
        for (int i = 0; i < 300000; ++i)
            data.push_back(static_cast<std::uint8_t>(i % 97 < 60 ? 'a' + i % 7 : random() & 0xFF));
        return data;
    }

    std::filesystem::path folder_;
};

TEST_F(GZipTool, OurOutputDecompressesWithTheTool) {
    const std::vector<std::uint8_t> data = SampleData();
    Write(Path("ours.gz"), GZip::Compress(data));
    ASSERT_EQ(Run("/bin/gzip -dc '" + Path("ours.gz").string() + "' > '" + Path("ours.out").string() + "'"), 0);
    EXPECT_EQ(Read(Path("ours.out")), data);

    // Empty input must still produce a complete gzip member, since the tool would reject an empty
    // or cut file.
    Write(Path("empty.gz"), GZip::Compress(std::string_view()));
    ASSERT_EQ(Run("/bin/gzip -dc '" + Path("empty.gz").string() + "' > '" + Path("empty.out").string() + "'"), 0);
    EXPECT_TRUE(Read(Path("empty.out")).empty());
}

TEST_F(GZipTool, TheToolsOutputDecompressesIncludingConcatenatedMembers) {
    const std::vector<std::uint8_t> data = SampleData();
    Write(Path("plain"), data);
    ASSERT_EQ(Run("/bin/gzip -9 -c '" + Path("plain").string() + "' > '" + Path("tool.gz").string() + "'"), 0);
    const GZipResult single = GZip::Decompress(Read(Path("tool.gz")));
    ASSERT_TRUE(single.Ok) << single.Error;
    EXPECT_EQ(single.Data, data);

    Write(Path("second"), {'t', 'a', 'i', 'l'});
    // The double arrow appends, so the file now holds two complete gzip members. The format allows
    // this, and the decompressed result is the data of both in order, not just of the first.
    ASSERT_EQ(Run("/bin/gzip -c '" + Path("second").string() + "' >> '" + Path("tool.gz").string() + "'"), 0);
    const GZipResult both = GZip::Decompress(Read(Path("tool.gz")));
    ASSERT_TRUE(both.Ok) << both.Error;
    std::vector<std::uint8_t> expected = data;
    expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
    EXPECT_EQ(both.Data, expected);
}

TEST(GZipData, RoundTripAndBrokenInput) {
    const std::string text = "time: 1.23 :: the quick brown fox";
    const std::vector<std::uint8_t> packed = GZip::Compress(text, 9);
    // A gzip member has a header of at least 10 bytes and a trailer of 8, so nothing valid is
    // shorter than 18.
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1F);
    EXPECT_EQ(packed[1], 0x8B);
    const GZipResult unpacked = GZip::Decompress(packed);
    ASSERT_TRUE(unpacked.Ok);
    EXPECT_EQ(std::string(unpacked.Data.begin(), unpacked.Data.end()), text);

    std::vector<std::uint8_t> padded = packed;
    // Zero bytes after the last member count as padding and are accepted, unlike the single 'x'
    // appended further down.
    padded.insert(padded.end(), 16, 0);
    EXPECT_TRUE(GZip::Decompress(padded).Ok);

    // Cuts of 1 and 4 bytes damage only the 8-byte trailer, a cut of 10 removes it together with
    // the end of the compressed data, and half the size cuts deeper still. Each must fail with a
    // message and without handing out partial data.
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, packed.size() / 2, std::size_t{10}}) {
        const std::vector<std::uint8_t> truncated(packed.begin(), packed.end() - static_cast<std::ptrdiff_t>(cut));
        const GZipResult result = GZip::Decompress(truncated);
        EXPECT_FALSE(result.Ok) << "cut " << cut;
        EXPECT_FALSE(result.Error.empty());
        EXPECT_TRUE(result.Data.empty());
    }
    std::vector<std::uint8_t> badChecksum = packed;
    // The last eight bytes are the CRC-32 and then the length, four bytes each. Counting 6 from
    // the end lands on the third CRC byte, so the length still matches and only the checksum can
    // reveal the change.
    badChecksum[badChecksum.size() - 6] ^= 0xFF;
    EXPECT_FALSE(GZip::Decompress(badChecksum).Ok);
    std::vector<std::uint8_t> trailingGarbage = packed;
    trailingGarbage.push_back('x');
    EXPECT_FALSE(GZip::Decompress(trailingGarbage).Ok);
    // No input at all is an error, not an empty result.
    EXPECT_FALSE(GZip::Decompress({}).Ok);
    const std::string notGzip = "plain text, not compressed";
    EXPECT_FALSE(GZip::Decompress(std::vector<std::uint8_t>(notGzip.begin(), notGzip.end())).Ok);
}

TEST(Base64Text, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // Three bytes become four characters; one byte left over ends in two padding signs and two
    // left over end in one. Each pair is checked in both directions.
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::Encode(std::string_view(plain)), encoded);
        const auto decoded = Base64::Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    const std::vector<std::uint8_t> binary{0x00, 0xFF, 0xFE, 0x80};
    // Decode returns an optional, so this holds only if decoding succeeded and the bytes match,
    // including the zero byte and those above 0x7F.
    EXPECT_EQ(Base64::Decode(Base64::Encode(binary)), binary);
    // Line breaks are skipped: the eight remaining characters decode to six bytes.
    EXPECT_EQ(Base64::Decode("Zm9v\r\nYmFy").value().size(), 6u);
    // Covers missing padding, a foreign character, and padding that is too long, misplaced or
    // without data. In the last one the line break is skipped and does not count as the fourth
    // character.
    for (const char* bad : {"Zm9", "Zm9v!", "Z===", "Zm=v", "====", "Zg=\n"})
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
}

TEST(UrlText, EscapingForms) {
    // Escaping works on UTF-8 bytes, so the u with diaeresis becomes two escapes, %C3%BC. The
    // marks ~ - . _ stay as they are.
    EXPECT_EQ(UrlEscape::EscapeDataString("a b&c=\u00FC~-._"), "a%20b%26c%3D%C3%BC~-._");
    EXPECT_EQ(UrlEscape::UnescapeDataString("a%20b%26c%3D%C3%BC~"), "a b&c=\u00FC~");
    // A percent sign without two hex digits after it is kept as text, including one too close to
    // the end of the input.
    EXPECT_EQ(UrlEscape::UnescapeDataString("100% %G1 %4"), "100% %G1 %4");
    EXPECT_EQ(UrlEscape::FormEncode("Tollmere Feedback"), "Tollmere+Feedback");
    // A space is written as a plus sign in form encoding, so a real plus has to become %2B to
    // survive the way back.
    EXPECT_EQ(UrlEscape::FormEncode("a+b/c?(x)!*"), "a%2Bb%2Fc%3F(x)!*");
    // The plus must be turned into a space before the escapes are decoded; the other way round,
    // the plus that comes from %2B would be lost as well.
    EXPECT_EQ(UrlEscape::FormDecode("a+b%2Bc"), "a b+c");
}

// Equal priorities leave in insertion order, whatever the priority type; an update reorders.
TEST(StablePriorityQueueOrder, EqualPrioritiesKeepInsertionOrderAndUpdatesReorder) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, int>> enqueued;
        std::vector<std::pair<char, int>> updates;
        std::string expected;
    };
    // The lowest priority leaves first. In the third case c drops to 1 and ties with x; c was
    // enqueued earlier, so it goes first and the order is c, x, a, b. In the fourth, a and b both
    // rise to 5 and follow c in their original order, so an update does not give an item a new
    // place among its equals.
    const std::vector<Case> cases = {
        {"equal priorities", {{'a', 2}, {'b', 2}, {'c', 2}, {'d', 2}}, {}, "abcd"},
        {"lowest first", {{'a', 3}, {'b', 1}, {'c', 2}, {'d', 1}}, {}, "bdca"},
        {"lowered to 1 ahead of the 2s, at its first place",
         {{'a', 2}, {'b', 2}, {'c', 2}, {'x', 1}},
         {{'c', 1}},
         "cxab"},
        {"raised behind its equals", {{'a', 1}, {'b', 1}, {'c', 1}}, {{'a', 5}, {'b', 5}}, "cab"},
        {"negative priorities", {{'w', -99}, {'a', -100}}, {}, "aw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StablePriorityQueue<char, int> ints;
        StablePriorityQueue<char, float> floats;
        for (auto [item, priority] : c.enqueued) {
            ints.Enqueue(item, priority);
            // Halving is exact in binary floating point, so equal priorities stay equal and the
            // order stays the same as for the integers.
            floats.Enqueue(item, static_cast<float>(priority) * 0.5f);
        }
        for (auto [item, priority] : c.updates) {
            EXPECT_TRUE(ints.UpdatePriority(item, priority));
            EXPECT_TRUE(floats.UpdatePriority(item, static_cast<float>(priority) * 0.5f));
        }
        // An update moves an item and must not add a second entry for it.
        EXPECT_EQ(ints.Count(), c.enqueued.size());
        const auto ordered = ints.Ordered();
        EXPECT_EQ(std::string(ordered.begin(), ordered.end()), c.expected);
        // The integer queue was checked through its ordered listing; this one is emptied item by
        // item, so both ways of reading the order must agree.
        std::string drained;
        while (!floats.Empty()) drained += floats.Dequeue();
        EXPECT_EQ(drained, c.expected);
    }
}

TEST(StablePriorityQueueOrder, ContainsRemoveClearAndTheEmptyQueue) {
    StablePriorityQueue<int, float> queue;
    // Both reading and removing the first item throw on an empty queue, whereas updating an item
    // that is not queued only returns false.
    EXPECT_THROW(queue.Dequeue(), std::out_of_range);
    EXPECT_THROW((void)queue.First(), std::out_of_range);
    EXPECT_FALSE(queue.UpdatePriority(7, 1.0f));
    queue.Enqueue(7, 2.0f);
    queue.Enqueue(8, 1.0f);
    EXPECT_TRUE(queue.Contains(7));
    EXPECT_FALSE(queue.Contains(9));
    EXPECT_EQ(queue.First(), 8);
    EXPECT_TRUE(queue.Remove(8));
    // Removing an item a second time reports false. The next Dequeue then yields 7, the only item
    // left.
    EXPECT_FALSE(queue.Remove(8));
    EXPECT_EQ(queue.Dequeue(), 7);
    EXPECT_FALSE(queue.Contains(7));
    queue.Enqueue(1, 0.0f);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
    // After Clear the queue behaves like a new one, down to the exception on Dequeue.
    EXPECT_THROW(queue.Dequeue(), std::out_of_range);
}

}  // namespace
