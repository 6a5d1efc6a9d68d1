// The log facade and the logger: severities, category filters, builders, outputs, call sites, threads.

#include "sdk/foundation/logging/Log.h"

#include "platform/core/Debug.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/logging/BuiltInOutputConfig.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/logging/LoggerOutputs.h"
#include "platform/core/Event.h"
#include "platform/testing/Scopes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Vantorin;
using namespace Vantorin::FilteredLogger;

namespace {

struct Line {
    Engine::LogType type;
    std::string text;
};

// Captures the engine console for the life of the object.
class ConsoleCapture {
public:
    // The sink captures this, so the object must stay put while it is installed; the mutex member
    // rules out copies and moves. SetSink hands back the sink that was there, and the destructor
    // reinstates it.
    ConsoleCapture() {
        previous_ =
            Engine::Debug::SetSink([this](Engine::LogType type, const std::string& text, const Engine::Object*) {
                std::lock_guard lock(mutex_);
                lines_.push_back({type, text});
            });
    }
    ~ConsoleCapture() { Engine::Debug::SetSink(previous_); }
    std::vector<Line> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& line : Lines()) texts.push_back(line.text);
        return texts;
    }

private:
    std::mutex mutex_;
    std::vector<Line> lines_;
    Engine::Debug::Sink previous_;
};

// Outputs record into a shared list per class so tests can read what the logger's own instances wrote.
template <int Id>
class RecordingOutput : public ILoggerOutput {
public:
    // Empties the list as it returns it. The list is static and outlives a single test, so tests
    // call this before the part they check, to drop leftovers, and again to read the result.
    static std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
    void Log(const std::string& message, std::uint32_t, Severity severity, const Engine::Object*) override {
        Log(message, 0, severity);
    }
    void Log(const std::string& message, std::uint32_t, Severity) override {
        std::lock_guard lock(mutex);
        lines.push_back(message);
    }

private:
    static inline std::mutex mutex;
    static inline std::vector<std::string> lines;
};
using OutputA = RecordingOutput<1>;
using OutputB = RecordingOutput<2>;

class CountingOutput : public ILoggerOutput {
public:
    static inline std::atomic<long> count{0};
    void Log(const std::string& message, std::uint32_t priority, Severity severity, const Engine::Object*) override {
        Log(message, priority, severity);
    }
    void Log(const std::string&, std::uint32_t, Severity) override { ++count; }
};

class TestConfig : public ILoggerOutputConfig {
public:
    std::optional<std::vector<CategoryConfig>> categories;
    Severity typeFilter = SeverityFilterAll;
    // Null unless MakeConfig sets it; a bare TestConfig therefore names no output class, which one
    // test uses to provoke an error.
    const Engine::TypeInfo* outputType = nullptr;
    bool disableBuiltIn = false;

    std::optional<std::vector<CategoryConfig>> Categories() const override { return categories; }
    Severity TypeFilter() const override { return typeFilter; }
    const Engine::TypeInfo* OutputProviderType() const override { return outputType; }
    bool DisableBuiltInOutput() const override { return disableBuiltIn; }
};

class TestLoader : public ILoggerOutputConfigLoader {
public:
    std::shared_ptr<ILoggerOutputConfig> config;
    bool autogenerate = true;
    // Public so that a test can raise a change as a loader would, and count the handlers still
    // attached once the logger is gone.
    Engine::Event<const ConfigPointer&, const ConfigPointer&> changed;

    Token AddLoggerOutputConfigChangedFrom(ChangedHandler handler) override { return changed.Add(std::move(handler)); }
    void RemoveLoggerOutputConfigChangedFrom(Token token) override { changed.Remove(token); }
    bool AutogenerateCategories() const override { return autogenerate; }
    ConfigPointer Load() override { return config; }
};

const Engine::TypeInfo* TypeOf(const std::type_info& type) { return Engine::TypeRegistry::Instance().Of(type); }

// Test outputs are registered, test loaders are not: the facade's logger must not discover them.
void RegisterTestTypes() {
    RegisterFoundationTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly("LoggerTests", [](Engine::TypeRegistry::Unit& unit) {
        unit.Class<OutputA>("LoggerTests.OutputA").Implements<ILoggerOutput>();
        unit.Class<OutputB>("LoggerTests.OutputB").Implements<ILoggerOutput>();
        unit.Class<CountingOutput>("LoggerTests.CountingOutput").Implements<ILoggerOutput>();
        unit.Class<TestConfig>("LoggerTests.TestConfig").Implements<ILoggerOutputConfig>();
    });
}

std::shared_ptr<TestConfig> MakeConfig(const std::type_info& output,
                                       std::optional<std::vector<CategoryConfig>> categories = {},
                                       bool disableBuiltIn = false, Severity filter = SeverityFilterAll) {
    RegisterTestTypes();
    auto config = std::make_shared<TestConfig>();
    config->outputType = TypeOf(output);
    config->categories = std::move(categories);
    config->disableBuiltIn = disableBuiltIn;
    config->typeFilter = filter;
    return config;
}

std::shared_ptr<TestLoader> MakeLoader(std::shared_ptr<ILoggerOutputConfig> config, bool autogenerate = true) {
    auto loader = std::make_shared<TestLoader>();
    loader->config = std::move(config);
    loader->autogenerate = autogenerate;
    return loader;
}

void Write(Logger& logger, std::string_view text, CallSite site, std::uint32_t priority = 0,
           Severity severity = Severity::Info) {
    LogCategories categories(site);
    logger.Log({text, site}, priority, severity, nullptr, categories);
}

}  // namespace

// Callers in real namespaces, so categories come from the compiler's call-site information.
namespace Vantorin::Advertisements {
// The names matter: a call from Y yields the categories Vantorin, Vantorin.Advertisements,
// Vantorin.Advertisements.X and Vantorin.Advertisements.X.Y, and the tests filter on the first
// two. Renaming the namespace changes what they check.
struct X {
    static void Y() { Log::Info("from advertisements"); }
    static void AddConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config) {
        Log::AddConfig(config);
    }
    // A lambda's signature is cut back to the function around it, so this call falls under the
    // same advertisements category as Y.
    static void Lambda() {
        [] { Log::InfoFormat("from a lambda in {0}", "advertisements"); }();
    }
};
}  // namespace Vantorin::Advertisements
namespace Vantorin {
// Sits directly in Vantorin, so it matches a filter on the SDK as a whole but not the one on
// Vantorin.Advertisements.
struct Other {
    static void M() { Log::Info("from other"); }
    static void AddConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config) {
        Log::AddConfig(config);
    }
};
}  // namespace Vantorin

TEST(Log, WritesExactlyTheMessageToTheEngineConsoleByDefault) {
    ConsoleCapture console;
    // Info takes the text as it is, so the placeholder and the brackets survive; the Format
    // variant in the last call does substitute its arguments.
    Log::Info("plain {0} text [tag]");
    Log::Warning(std::string("warned"));
    Log::Error([] { return std::string("built"); });
    Log::ErrorFormat("{0}-{1}", 1, "two");
    ASSERT_TRUE(Log::IsCreated());
    const auto lines = console.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "plain {0} text [tag]");
    EXPECT_EQ(lines[0].type, Engine::LogType::Log);
    EXPECT_EQ(lines[1].text, "warned");
    EXPECT_EQ(lines[1].type, Engine::LogType::Warning);
    EXPECT_EQ(lines[2].text, "built");
    EXPECT_EQ(lines[2].type, Engine::LogType::Error);
    EXPECT_EQ(lines[3].text, "1-two");
}

TEST(Log, SeverityNoneAndCombinedSeveritiesAreNeverWritten) {
    ConsoleCapture console;
    LogCategories none;
    Log::Logger().Log({"none", CallSite()}, 0, Severity::None, nullptr, none);
    // The two flags together equal none of the single values EngineOutput switches on, so the
    // message would be dropped there even if the filters let it pass.
    Log::Logger().Log({"both", CallSite()}, 0, Severity::Warning | Severity::Error, nullptr, none);
    EXPECT_TRUE(console.Lines().empty());

    Output::ConsoleOutput output;
    testing::internal::CaptureStdout();
    // Called directly, without a logger and its filters, to show that the output itself refuses
    // None and All. The last call uses the overload with a context, which forwards to the other.
    output.Log("none", 0, Severity::None);
    output.Log("all", 0, Severity::All);
    output.Log("info", 0, Severity::Info, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info\n");
}

TEST(Log, DeeperCategoryWinsWhateverTheConfiguredOrderFromRealCallSites) {
    const CategoryConfig silenceSdk{"Vantorin", Severity::None};
    const CategoryConfig allowAds{"Vantorin.Advertisements", Severity::All};
    // Y matches both filters. Vantorin.Advertisements is one level deeper, so its All beats the
    // None on Vantorin in either list order; M matches only Vantorin and is silenced.
    for (const auto& categories : {std::vector{silenceSdk, allowAds}, std::vector{allowAds, silenceSdk}}) {
        auto config = MakeConfig(typeid(OutputA), categories, true);
        // The facade's logger is shared by the tests in this program, so the setting is saved here
        // and restored after the config is removed. With autogeneration off no categories would be
        // derived and M's message would pass as well.
        const bool autogenerate = Log::AutogenerateCategories();
        Log::SetAutogenerateCategories(true);
        Log::AddConfig(config);
        OutputA::Take();
        Advertisements::X::Y();
        Advertisements::X::Lambda();
        Other::M();
        EXPECT_TRUE(Log::CanDisplayLog(config.get(), Severity::Info));  // no configured category matches this test
        Log::RemoveConfig(config);
        Log::SetAutogenerateCategories(autogenerate);
        EXPECT_EQ(OutputA::Take(),
                  (std::vector<std::string>{"from advertisements", "from a lambda in advertisements"}));
    }
}

TEST(Log, TheLoggersOwnWarningsCarryTheirCallersCategories) {
    auto config = MakeConfig(
        typeid(OutputA),
        std::vector<CategoryConfig>{{"Vantorin", Severity::None}, {"Vantorin.Advertisements", Severity::All}}, true);
    const bool autogenerate = Log::AutogenerateCategories();
    Log::SetAutogenerateCategories(true);
    Log::AddConfig(config);
    OutputA::Take();
    Advertisements::X::AddConfig(config);  // already loaded: warned, in the advertisements' categories
    Other::AddConfig(config);              // the same warning, silenced with the rest of the SDK
    Log::RemoveConfig(config);
    Log::SetAutogenerateCategories(autogenerate);
    EXPECT_EQ(OutputA::Take(), std::vector<std::string>{"You are trying to load already loaded config."});

    // The same for the logger used directly, and for the duplicate-categories warning.
    Logger logger(
        {MakeLoader(MakeConfig(typeid(OutputA), std::vector<CategoryConfig>{{"Game.Tools", Severity::None}}, true))});
    OutputA::Take();
    auto duplicated =
        MakeConfig(typeid(OutputB), std::vector<CategoryConfig>{{"X", Severity::All}, {"X", Severity::All}});
    logger.AddConfig(duplicated, CallSite("Game.Tools", "Setup", "Run"));
    EXPECT_TRUE(OutputA::Take().empty());
    logger.AddConfig(duplicated, CallSite("Game.Tools", "Setup", "Run"));
    // Of the two repeated adds only this one comes from outside Game.Tools, so OutputA records a
    // single warning.
    logger.AddConfig(duplicated, CallSite("Game.Screens", "Setup", "Run"));
    EXPECT_EQ(OutputA::Take(), std::vector<std::string>{"You are trying to load already loaded config."});
    OutputB::Take();
}

TEST(Logger, CategoryFiltersPriorityAndDepthOrder) {
    const auto ads = CallSite("Vantorin.Advertisements", "AdvertisementsService", "Initialize");
    const auto other = CallSite("Vantorin.Other", "Thing", "Run");
    const auto outside = CallSite("Game", "Screen", "Show");
    for (bool reversed : {false, true}) {
        std::vector<CategoryConfig> categories{{"Vantorin", Severity::None},
                                               {"Vantorin.Advertisements", Severity::All}};
        if (reversed) std::swap(categories[0], categories[1]);
        Logger logger({MakeLoader(MakeConfig(typeid(OutputA), categories))});
        OutputA::Take();
        Write(logger, "ads", ads);
        Write(logger, "other", other);
        Write(logger, "outside", outside);
        // A message that matches no configured category passes, and so does one like this that has
        // no categories at all.
        Write(logger, "no site", CallSite());
        EXPECT_EQ(OutputA::Take(), (std::vector<std::string>{"ads", "outside", "no site"})) << reversed;
    }

    Logger logger({MakeLoader(
        MakeConfig(typeid(OutputA), std::vector<CategoryConfig>{{"Vantorin.Advertisements", SeverityFilterAll, 1}}))});
    OutputA::Take();
    // The 1 in the filter is the lowest priority it lets through: 0 is dropped, 1 and 5 pass. It
    // says nothing about messages outside its category, so the last one passes at priority 0.
    Write(logger, "ads p0", ads, 0);
    Write(logger, "ads p1", ads, 1);
    Write(logger, "ads p5", ads, 5);
    Write(logger, "other p0", other, 0);
    EXPECT_EQ(OutputA::Take(), (std::vector<std::string>{"ads p1", "ads p5", "other p0"}));

    // Without autogeneration no categories are derived, so category filters never apply.
    Logger plain(
        {MakeLoader(MakeConfig(typeid(OutputA), std::vector<CategoryConfig>{{"Vantorin", Severity::None}}), false)});
    EXPECT_FALSE(plain.AutogenerateCategories());
    OutputA::Take();
    // With autogeneration on, the None filter on Vantorin would stop this message.
    Write(plain, "passes", ads);
    EXPECT_EQ(OutputA::Take(), std::vector<std::string>{"passes"});
    // Categories given by the caller are used even then.
    LogCategories given(std::vector<std::string>{"Vantorin"});
    plain.Log({"blocked", CallSite()}, 0, Severity::Info, nullptr, given);
    EXPECT_TRUE(OutputA::Take().empty());
}

TEST(Logger, BuildersRunOncePerAcceptingOutputAndNeverWhenNoneAccepts) {
    Logger logger({MakeLoader(MakeConfig(typeid(OutputA))), MakeLoader(MakeConfig(typeid(OutputB))),
                   MakeLoader(MakeConfig(typeid(OutputB), {}, false, Severity::Error))});
    int built = 0;
    auto builder = [&] {
        ++built;
        return std::string("lazy");
    };
    LogCategories categories;
    // The first two configurations take every severity and the third takes Error only: an Info
    // message builds its text twice, an Error message three times.
    logger.Log({builder, CallSite()}, 0, Severity::Info, nullptr, categories);
    EXPECT_EQ(built, 2);
    built = 0;
    logger.Log({builder, CallSite()}, 0, Severity::Error, nullptr, categories);
    // Counted per configuration, not per output object: OutputB serves two of them and the text is
    // still built for each.
    EXPECT_EQ(built, 3);
    // All three share two output instances: one per output class.
    const auto configurations = logger.OutputConfigurations();
    ASSERT_EQ(configurations.size(), 3u);
    EXPECT_EQ(configurations[1]->output, configurations[2]->output);
    EXPECT_NE(configurations[0]->output, configurations[1]->output);

    Logger silent({MakeLoader(MakeConfig(typeid(OutputA), {}, false, Severity::Warning))});
    built = 0;
    silent.Log({builder, CallSite()}, 0, Severity::Info, nullptr, categories);
    EXPECT_EQ(built, 0);
    OutputA::Take();
    OutputB::Take();
}

TEST(Logger, DisablingConfigurationReplacesTheBuiltInOutputUntilRemoved) {
    ConsoleCapture console;
    Logger logger({std::make_shared<BuiltInOutputConfigLoader>()});
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    // Kept to check later that the very same object comes back, not a newly built one.
    const auto builtIn = logger.OutputConfigurations()[0];
    EXPECT_NE(dynamic_cast<const BuiltInOutputConfig*>(builtIn->config.get()), nullptr);
    EXPECT_FALSE(logger.AutogenerateCategories());

    auto disabling = MakeConfig(typeid(OutputA), {}, true);
    logger.AddConfig(disabling);
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    EXPECT_EQ(logger.OutputConfigurations()[0]->config, disabling);
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, disabling);

    // The warning goes through the logger itself, which now writes to OutputA only.
    OutputA::Take();
    logger.AddConfig(disabling);
    EXPECT_EQ(OutputA::Take(), std::vector<std::string>{"You are trying to load already loaded config."});
    EXPECT_EQ(logger.OutputConfigurations().size(), 1u);

    logger.RemoveConfig(disabling);
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    EXPECT_EQ(logger.OutputConfigurations()[0], builtIn);
    EXPECT_EQ(logger.DefaultOutputConfiguration(), builtIn);
    // The built-in config is listed again, so adding it is a duplicate and only brings a warning,
    // which shows that the logger writes to the console once more.
    logger.AddConfig(builtIn->config);
    LogCategories none;
    logger.Log({"back on the console", CallSite()}, 0, Severity::Warning, nullptr, none);
    // Two lines in all: the warning raised while the built-in output was replaced never reached
    // the console.
    EXPECT_EQ(console.Texts(),
              (std::vector<std::string>{"You are trying to load already loaded config.", "back on the console"}));
    logger.RemoveConfig(disabling);  // no longer listed: nothing happens
    EXPECT_EQ(logger.OutputConfigurations().size(), 1u);

    // A disabling configuration loaded before the built-in one still removes it.
    Logger early(
        {MakeLoader(MakeConfig(typeid(OutputA), {}, true), false), std::make_shared<BuiltInOutputConfigLoader>()});
    ASSERT_EQ(early.OutputConfigurations().size(), 1u);
    EXPECT_FALSE(early.AutogenerateCategories());
    OutputA::Take();
}

TEST(Logger, DuplicateCategoriesAreReportedAndTheFirstKept) {
    ConsoleCapture console;
    Logger logger({std::make_shared<BuiltInOutputConfigLoader>()});
    // A appears twice with different filters and C twice with the same one; both count as
    // duplicates, since only the name is compared.
    auto config = MakeConfig(typeid(OutputA), std::vector<CategoryConfig>{{"A", Severity::Info},
                                                                          {"A.B", Severity::All},
                                                                          {"A", Severity::Error},
                                                                          {"C", Severity::All},
                                                                          {"C", Severity::All}});
    logger.AddConfig(config);
    EXPECT_EQ(console.Texts(),
              std::vector<std::string>{"Output config 'LoggerTests.TestConfig' contains duplicate categories:\nA\nC\n"
                                       "First found category will be used and duplicates will be removed. Remove "
                                       "duplicates from config to get rid of this warning."});
    // Sorted deepest first, which puts the most specific category in front: A.B has two levels and
    // comes before A and C. A keeps Info from its first entry; the later Error is dropped.
    const auto& sorted = logger.OutputConfigurations().back()->sortedCategories;
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].category, "A.B");
    EXPECT_EQ(sorted[1].category, "A");
    EXPECT_EQ(sorted[1].logTypeFilter, Severity::Info);
    EXPECT_EQ(sorted[2].category, "C");
}

TEST(Logger, LoaderChangesRebuildTheirConfigurationAndUnknownOutputsAreSkipped) {
    ConsoleCapture console;
    auto config = MakeConfig(typeid(OutputA));
    auto loader = MakeLoader(config, false);
    auto other = MakeLoader(MakeConfig(typeid(OutputB)), false);
    {
        Logger logger({loader, other});
        EXPECT_FALSE(logger.AutogenerateCategories());
        EXPECT_EQ(logger.OutputConfigurations()[0]->config, config);
        loader->autogenerate = true;
        // After the event the logger reports the loader's new flag. The configuration is taken out
        // and added again even though old and new are the same object, so it moves from the front
        // of the list to the back.
        loader->changed.Raise(config, config);
        EXPECT_EQ(logger.OutputConfigurations().back()->config, config);
        EXPECT_TRUE(logger.AutogenerateCategories());

        auto broken = std::make_shared<TestConfig>();
        // With no output class there is nothing to write with, so the config is not added and the
        // count stays at two. The error shows on the console although neither OutputA nor OutputB
        // writes there, so it does not travel through the logger's outputs.
        logger.AddConfig(broken);
        EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0].type, Engine::LogType::Error);
    }
    // The test still holds the loader, so a handler left attached could later call into a
    // destroyed logger.
    EXPECT_EQ(loader->changed.Count(), 0u);  // the logger stops listening when it goes
    EXPECT_TRUE(Logger(std::vector<Logger::LoaderPointer>{}).AutogenerateCategories());
}

TEST(Logger, FormatArgumentsAndCompositeFormatting) {
    struct Case {
        MessageArgs args;
        const char* expected;
    };
    MessageArgs three{"{0}+{1}={2}", 1, 2.5, "3.5", 3, {}};
    // ParametersCount in the count's place makes the arguments come from the list. Placeholder 4
    // has no argument, the list ending at index 3, and stays as text; doubled braces turn into
    // single ones.
    MessageArgs many{"{3}{2}{1}{0} {{literal}} {4}", {}, {}, {}, MessageArgs::ParametersCount, {"a", "b", "c", "d"}};
    // With a count of 0, or one that fits no known case such as the 9 below, the text comes out
    // unformatted although an argument is present.
    MessageArgs none{"{0} stays", 7, {}, {}, 0, {}};
    MessageArgs odd{"{0} stays", 7, {}, {}, 9, {}};
    // A positive width pads on the left: ab becomes three spaces and ab. A negative width pads on
    // the right, but True already fills its 4. A string ignores the X format.
    MessageArgs aligned{"[{0,5}|{1,-4}|{0:X}]", "ab", true, {}, 2, {}};
    // Halves round away from zero on the decimal digits as written: 2.675 gives 2.68, although the
    // nearest double lies just below it and printf would give 2.67; 0.25 gives 0.3, not the even
    // 0.2. The x4 pads 255 to four hex digits.
    MessageArgs formatted{"{0:0.00} {1:F1} {2:x4}", 2.675, 0.25f, 255, 3, {}};
    for (const auto& c : std::vector<Case>{{three, "1+2.5=3.5"},
                                           {many, "dcba {literal} {4}"},
                                           {none, "{0} stays"},
                                           {odd, "{0} stays"},
                                           {aligned, "[   ab|True|ab]"},
                                           {formatted, "2.68 0.3 00ff"}})
        EXPECT_EQ(c.args.GetMessage(), c.expected);
    {
        // In the current culture, and still lenient with a malformed format.
        Engine::Testing::CultureScope culture("de-DE");
        // German uses a comma for decimals, so 2.5 reads differently inside this block. The scope
        // ends with the block, before the number table below, which expects dots.
        EXPECT_EQ((MessageArgs{"{0}", 2.5, {}, {}, 1, {}}.GetMessage()), "2,5");
        // 1234.25 to one place becomes 1234,3, and F adds no group separators; the lone brace at
        // the end opens no placeholder and stays.
        EXPECT_EQ((MessageArgs{"{0:F1} {1} {", 1234.25, 0.5f, {}, 2, {}}.GetMessage()), "1234,3 0,5 {");
        EXPECT_EQ((MessageArgs{"{0:N0}", {}, {}, {}, MessageArgs::ParametersCount, {1234567}}.GetMessage()),
                  "1.234.567");
    }

    struct Number {
        FormatArg arg;
        const char* text;
    };
    // The samples sit on both sides of the switch to exponent form: 123456789012345 has 15 digits
    // and stays plain while 1e15 does not, and 0.0001 stays plain while 1e-5 does not. 0.1f has to
    // be formatted as a float; widened to double first, it would show extra digits. A null prints
    // as nothing.
    for (const auto& n : std::vector<Number>{{0.1, "0.1"},
                                             {1e15, "1E+15"},
                                             {123456789012345.0, "123456789012345"},
                                             {1e-5, "1E-05"},
                                             {0.0001, "0.0001"},
                                             {-2.5f, "-2.5"},
                                             {0.1f, "0.1"},
                                             {-7, "-7"},
                                             {18446744073709551615ull, "18446744073709551615"},
                                             {'x', "x"},
                                             {nullptr, ""}})
        EXPECT_EQ(n.arg.ToString(), n.text);
}

TEST(CallSite, CompilerSignaturesGiveDottedCategories) {
    struct Case {
        const char* signature;
        std::vector<std::string> parts;
    };
    // Only the qualified name survives: return type, parameters, template arguments and the
    // trailing with-clause are dropped, an anonymous namespace leaves no part, a lambda counts as
    // its enclosing function, and an operator is cut to the bare word.
    const Case cases[] = {
        {"void Vantorin::Advertisements::AdvertisementsService::Initialize()",
         {"Vantorin", "Advertisements", "AdvertisementsService", "Initialize"}},
        {"Vantorin::Ads::X::Y()::<lambda()>", {"Vantorin", "Ads", "X", "Y"}},
        {"std::vector<std::__cxx11::basic_string<char> > Vantorin::Ads::X::Tm(T) [with T = int]",
         {"Vantorin", "Ads", "X", "Tm"}},
        {"void Vantorin::G<T>::M() [with T = int]", {"Vantorin", "G", "M"}},
        {"static void {anonymous}::Anon::F()", {"Anon", "F"}},
        {"Vantorin::Ads::X::operator bool()", {"Vantorin", "Ads", "X", "operator"}},
        {"void Vantorin::Ads::X::operator()(int)", {"Vantorin", "Ads", "X", "operator"}},
        {"int main()", {"main"}},
    };
    for (const auto& c : cases) EXPECT_EQ(CallSite::QualifiedNameParts(c.signature), c.parts) << c.signature;

    // One category per level, outermost first, each holding the full path so far; this is what
    // lets a filter on Vantorin reach everything beneath it.
    EXPECT_EQ(CallSite("Vantorin.Advertisements", "AdvertisementsService", "Initialize").Categories(),
              (std::vector<std::string>{"Vantorin", "Vantorin.Advertisements",
                                        "Vantorin.Advertisements.AdvertisementsService",
                                        "Vantorin.Advertisements.AdvertisementsService.Initialize"}));
    // With an empty namespace there is no leading dot, and the class and method form a single
    // category; Loose alone is not one.
    EXPECT_EQ(CallSite("", "Loose", "Run").Categories(), std::vector<std::string>{"Loose.Run"});
    EXPECT_TRUE(CallSite().Categories().empty());
    // The switches stand for Info, Warning and Error in that order: true, false, true gives Info
    // with Error. The braced form below uses the same order.
    EXPECT_EQ(CategoryConfig::EvaluateSeverityFilter(true, false, true), Severity::Info | Severity::Error);
    EXPECT_EQ(CategoryConfig::EvaluateSeverityFilter({false, true, false}), Severity::Warning);
}

// Log calls from many threads while the main thread keeps changing outputs and configurations. The
// permanent output must see every call exactly once; under the sanitizers a torn list read shows up
// as a use after free.
TEST(Logger, LogsFromAnyThreadWhileConfigurationsChange) {
    auto permanent = MakeConfig(typeid(CountingOutput));
    Logger logger({MakeLoader(permanent)});
    CountingOutput::count = 0;
    constexpr int threads = 4;
    constexpr int callsPerThread = 4000;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&logger] {
            const CallSite site("Vantorin.Stress", "Writer", "Run");
            for (int i = 0; i < callsPerThread; ++i) {
                // Built inside the loop, so no categories object is shared between calls or
                // threads.
                LogCategories categories(site);
                // Priorities run 0, 1, 2 and repeat. The toggled config's filter needs at least 1,
                // so with categories on it rejects about a third of the calls, while the permanent
                // config takes every one.
                logger.Log({[] { return std::string("stress"); }, site}, static_cast<std::uint32_t>(i % 3),
                           Severity::Info, nullptr, categories);
                (void)logger.CanDisplayLog(0, Severity::Info, categories);
            }
        });
    }
    std::thread changer([&] {
        int round = 0;
        while (!stop.load()) {
            auto toggled = MakeConfig(
                typeid(OutputB), std::vector<CategoryConfig>{{"Vantorin.Stress", Severity::All, 1}}, round % 2 == 0);
            // Each round adds a fresh config and removes it again, so the writers meet the list in
            // both states. The disabling flag alternates by round, and autogeneration is off in
            // every third, round 0 included.
            logger.AddConfig(toggled);
            logger.SetAutogenerateCategories(round % 3 != 0);
            logger.RemoveConfig(toggled);
            ++round;
        }
    });
    // Writers are joined first, so the changer keeps going until the last message is written; only
    // then is it told to stop.
    for (auto& writer : writers) writer.join();
    stop = true;
    changer.join();
    // 4 threads of 4000 calls make 16000: less means a lost call, more a repeated one.
    EXPECT_EQ(CountingOutput::count.load(), threads * callsPerThread);
    EXPECT_EQ(logger.OutputConfigurations().size(), 1u);
    OutputB::Take();
}
