// The exception routine, the reflection utility, the sequence extension methods and the service bases.

#include "platform/core/Debug.h"
#include "platform/core/Random.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/utility/ExtensionMethods.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/PropertyTree.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "platform/testing/Scopes.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <mutex>

using namespace Vantorin;
using Vantorin::Utility::ReflectionUtility;

namespace {

// Collects log lines for as long as it lives. The sink keeps a pointer to this object, so the
// object must stay where it was made; its mutex member already rules out copying. Nested captures
// must end in reverse order, or an outdated sink would be put back.
class ConsoleCapture {
public:
    ConsoleCapture() {
        previous_ =
            Engine::Debug::SetSink([this](Engine::LogType type, const std::string& text, const Engine::Object*) {
                // Guards the list against messages logged from another thread while a reader
                // copies it. Lines are kept here and not passed on to the previous sink.
                std::lock_guard lock(mutex_);
                lines_.emplace_back(type, text);
            });
    }
    ~ConsoleCapture() { Engine::Debug::SetSink(previous_); }
    std::vector<std::string> Texts() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> texts;
        for (const auto& line : lines_) texts.push_back(line.second);
        return texts;
    }
    // Returns a copy, as Texts does, so a test can go on logging without changing what it has
    // already read.
    std::vector<std::pair<Engine::LogType, std::string>> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<Engine::LogType, std::string>> lines_;
    Engine::Debug::Sink previous_;
};

// ---- Exception routine ----

class ExceptionsTest : public ::testing::Test {
protected:
    // The switch is a process-wide static. Without this reset a test that turned it on would make
    // errors in later tests throw, and the watch would go on holding a property of a tree that is
    // gone.
    void TearDown() override { Exceptions::Deinitialize(); }
};

// With the flag off, Throw goes through Report, which raises WouldThrow first and then logs. A
// single error therefore shows up once in the handler's list, with its bare text, and once on the
// console, with the prefix.
TEST_F(ExceptionsTest, BeforeTheSwitchIsReadErrorsAreReportedNotThrown) {
    Exceptions::Deinitialize();
    ConsoleCapture console;
    std::vector<std::string> seen;
    const auto token = Exceptions::WouldThrow.Add([&](const std::exception& e) { seen.push_back(e.what()); });
    EXPECT_NO_THROW(Exceptions::Throw(std::invalid_argument("Bad key")));
    // WouldThrow outlives the test while the handler refers to the local list, so the handler has
    // to go before the list does.
    Exceptions::WouldThrow.Remove(token);
    EXPECT_EQ(seen, std::vector<std::string>{"Bad key"});
    const auto lines = console.Lines();
    // An ASSERT, because the next lines index the first element and must not run on an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Engine::LogType::Error);
    EXPECT_EQ(lines[0].second, "Exception has not been thrown! Bad key");
}

// Checks the rule that the whole text, with ASCII letters lowered, must equal "true": "tRuE"
// passes, while "1" and "yes" count as off.
TEST_F(ExceptionsTest, SwitchFollowsTheThrowExceptionsSetting) {
    struct Case {
        const char* value;
        bool throws;
    };
    for (const auto& c : {Case{"true", true}, Case{"TRUE", true}, Case{"tRuE", true}, Case{"false", false},
                          Case{"yes", false}, Case{"1", false}, Case{"", false}}) {
        PropertyTree node;
        node.AddProperty("throwExceptions", c.value);
        // Each pass starts with the previous pass's node already destroyed. The watch shares
        // ownership of the property itself, so this call can still unsubscribe from the old one
        // before following the new one.
        Exceptions::Initialize(&node);
        ConsoleCapture console;
        if (c.throws)
            EXPECT_THROW(Exceptions::Throw(std::out_of_range("x")), std::out_of_range) << c.value;
        else
            EXPECT_NO_THROW(Exceptions::Throw(std::out_of_range("x"))) << c.value;
        // Throwing and logging exclude each other: a raised error leaves the console empty, a
        // reported one leaves exactly one line.
        EXPECT_EQ(console.Texts().size(), c.throws ? 0u : 1u);
    }

    // Without a node, or without the setting, the switch is on.
    Exceptions::Initialize(nullptr);
    EXPECT_TRUE(Exceptions::ThrowExceptions());
    PropertyTree empty;
    // The tree exists but holds no such property, so Initialize falls back on a detached property
    // whose value is "true".
    Exceptions::Initialize(&empty);
    EXPECT_TRUE(Exceptions::ThrowExceptions());

    // Later changes are followed until the routine is deinitialised.
    PropertyTree node;
    auto setting = node.AddProperty("throwExceptions", "false");
    Exceptions::Initialize(&node);
    EXPECT_FALSE(Exceptions::ThrowExceptions());
    // The change must reach the flag before SetValue returns, since the next line reads it without
    // waiting.
    setting->SetValue("True");
    EXPECT_TRUE(Exceptions::ThrowExceptions());
    // A patch of the tree reaches the switch through the same cell.
    PropertyTree patch;
    patch.AddProperty("throwExceptions", "false");
    node.Update(patch);
    EXPECT_FALSE(Exceptions::ThrowExceptions());
    Exceptions::Deinitialize();
    // Deinitialize has to remove its handler from the property, not merely clear the flag.
    // Otherwise the later SetValue("true") would switch throwing on again.
    EXPECT_EQ(setting->ValueChanged().Count(), 0u);
    EXPECT_FALSE(Exceptions::ThrowExceptions());
    setting->SetValue("true");
    EXPECT_FALSE(Exceptions::ThrowExceptions());
}

// ---- Reflection utility ----

struct IWidget {
    // The hierarchy gives searches two indirect routes to this interface: Button arrives through
    // the abstract WidgetBase, Slider through IFancyWidget. Neither names IWidget itself, so both
    // are found only if links are followed to the end.
    virtual ~IWidget() = default;
    virtual std::string Kind() const = 0;
};
struct IFancyWidget : virtual IWidget {};
struct WidgetBase : virtual IWidget {};
struct Button : WidgetBase {
    std::string Kind() const override { return "button"; }
};
struct Slider : IFancyWidget {
    std::string Kind() const override { return "slider"; }
};
// Deliberately no widget: it serves to show that creating a registered type through an interface
// it lacks gives null.
struct Panel {
    virtual ~Panel() = default;
};
template <class T>
struct Holder {
    virtual ~Holder() = default;
};
// Derives from a closed generic, so a search by the open definition must look through
// Holder<Panel> to find it.
struct PanelHolder : Holder<Panel> {};
// Left out of the unit below; a test registers it later, once the lookup table is in use.
struct LateWidget : IWidget {
    std::string Kind() const override { return "late"; }
};

constexpr const char* Unit = "ReflectionTests";

// The registry is shared by the whole process and this runs before each test of the fixture. The
// expected lists name each type once, so they rely on a repeated registration adding no second
// entry.
void RegisterReflectionTypes() {
    RegisterFoundationTypes();
    // The order of these calls is the order the search tests expect in their results.
    Engine::TypeRegistry::Instance().RegisterAssembly(Unit, [](Engine::TypeRegistry::Unit& unit) {
        unit.Interface<IWidget>("Tests.IWidget");
        unit.Interface<IFancyWidget>("Tests.IFancyWidget").Implements<IWidget>();
        unit.Class<WidgetBase>("Tests.WidgetBase").Implements<IWidget>().Abstract();
        unit.Class<Button>("Tests.Button").Base<WidgetBase>();
        unit.Class<Slider>("Tests.Slider").Implements<IFancyWidget>();
        unit.Class<Panel>("Tests.Renamed.Panel").FormerlyKnownAs("Tests.Legacy.Panel");
        unit.GenericDefinition("Tests.Holder`1").Abstract();
        // Looks up its own unit's entries while the unit is still being filled, so the generic
        // definition and Panel must come before this line.
        unit.Generic<Holder<Panel>>(unit.Registry().FindByFullName("Tests.Holder`1"), {unit.Registry().Of<Panel>()})
            .Abstract();
        unit.Class<PanelHolder>("Tests.PanelHolder").Base<Holder<Panel>>();
    });
}

std::vector<std::string> Names(const std::vector<Utility::Type>& types) {
    std::vector<std::string> names;
    for (auto type : types) names.push_back(type->FullName());
    return names;
}

class ReflectionUtilityTest : public ::testing::Test {
protected:
    // Leaves the switch off, so that bad type names give null and a log line in the tests below
    // instead of an exception.
    void SetUp() override {
        RegisterReflectionTypes();
        Exceptions::Deinitialize();
    }
    void TearDown() override { Exceptions::Deinitialize(); }
    Engine::TypeRegistry& registry_ = Engine::TypeRegistry::Instance();
};

TEST_F(ReflectionUtilityTest, InheritingTypesFollowTheFlagsInRegistrationOrder) {
    const auto* widget = registry_.Of<IWidget>();
    using Flags = std::array<bool, 3>;  // includeAbstract, includeInterfaces, includeBaseType
    // The rows show how the flags combine. Interfaces count as abstract, so the second row, which
    // asks for interfaces alone, returns the same as the first; IFancyWidget appears only when
    // both flags are set. IWidget itself needs the third flag as well.
    struct Case {
        Flags flags;
        std::vector<std::string> expected;
    };
    for (const auto& c : std::vector<Case>{
             {{false, false, false}, {"Tests.Button", "Tests.Slider"}},
             {{false, true, false}, {"Tests.Button", "Tests.Slider"}},
             {{true, false, false}, {"Tests.WidgetBase", "Tests.Button", "Tests.Slider"}},
             {{true, true, false}, {"Tests.IFancyWidget", "Tests.WidgetBase", "Tests.Button", "Tests.Slider"}},
             {{true, true, true},
              {"Tests.IWidget", "Tests.IFancyWidget", "Tests.WidgetBase", "Tests.Button", "Tests.Slider"}},
         }) {
        EXPECT_EQ(Names(ReflectionUtility::GetInheritingTypes(widget, c.flags[0], c.flags[1], {}, {}, c.flags[2])),
                  c.expected);
    }
    const Utility::Type fancy[] = {registry_.Of<IFancyWidget>()};
    // Ignoring a type also drops what derives from it. With IFancyWidget ignored, Slider goes too
    // and Button is left.
    EXPECT_EQ(Names(ReflectionUtility::GetInheritingTypes(widget, false, false, {}, fancy)),
              std::vector<std::string>{"Tests.Button"});
    EXPECT_EQ(Names(ReflectionUtility::GetInheritingTypes(widget, false, false, "ReflectionTests")),
              (std::vector<std::string>{"Tests.Button", "Tests.Slider"}));
    // An unknown unit and a null base type both give an empty list rather than an error.
    EXPECT_TRUE(ReflectionUtility::GetInheritingTypes(widget, false, false, "NoSuchUnit").empty());
    EXPECT_TRUE(ReflectionUtility::GetInheritingTypes(nullptr).empty());

    // A class derived from a closed generic base is found by the open definition.
    const auto* holder = registry_.FindByFullName("Tests.Holder`1");
    // The closed Holder<Panel> matches as well, but it is registered as abstract and the default
    // flags leave it out, so only PanelHolder remains.
    EXPECT_EQ(Names(ReflectionUtility::GetInheritingTypes(holder)), std::vector<std::string>{"Tests.PanelHolder"});
    EXPECT_TRUE(ReflectionUtility::InheritsOrImplements(registry_.Of<PanelHolder>(), registry_.Of<Holder<Panel>>()));
    EXPECT_FALSE(ReflectionUtility::InheritsOrImplements(registry_.Of<Button>(), holder));

    // Units registered after the table was made join it.
    registry_.RegisterAssembly("ReflectionTests.Late", [](Engine::TypeRegistry::Unit& unit) {
        unit.Class<LateWidget>("Tests.LateWidget").Implements<IWidget>();
    });
    // The calls above have already used the table, so the new type can only appear if the late
    // unit is added to it. It comes last because its unit was registered last.
    EXPECT_EQ(Names(ReflectionUtility::GetInheritingTypes(widget)).back(), "Tests.LateWidget");

    auto made = ReflectionUtility::CreateInstance<IWidget>("Tests.Slider");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Kind(), "slider");
    // Two ways to get null: Panel exists but is not an IWidget, and the next name is not
    // registered at all. The third call shows that creation also accepts a former name.
    EXPECT_EQ(ReflectionUtility::CreateInstance<IWidget>("Tests.Renamed.Panel"), nullptr);
    EXPECT_EQ(ReflectionUtility::CreateInstance<IWidget>("Tests.Nothing"), nullptr);
    EXPECT_NE(ReflectionUtility::CreateInstance<Panel>("Tests.Legacy.Panel"), nullptr);
}

TEST_F(ReflectionUtilityTest, NamesResolveWithFormerNamesGenericsAndArrays) {
    // A former name can be attached to a type descriptor or, as in the next line, to the type's
    // current name. The generic one is given without its arity, yet it has to match
    // "Tests.OldHolder`1[[...]]" in the table below.
    ReflectionUtility::AddFormerTypeName(registry_.Of<Panel>(), "Tests.Older.Panel, OldUnit");
    ReflectionUtility::AddFormerTypeName("Tests.Holder`1, ReflectionTests", "Tests.OldHolder, ReflectionTests");
    struct Case {
        const char* name;
        const char* expected;
    };
    // Former names are replaced at each level: in the array element, in the outer generic and
    // inside its argument list. Version, culture and key token play no part in matching. A unit
    // name does: the legacy name of Panel is not found when it is paired with "OtherUnit".
    for (const auto& c : std::vector<Case>{
             {"Tests.Renamed.Panel", "Tests.Renamed.Panel"},
             {"Tests.Legacy.Panel", "Tests.Renamed.Panel"},
             {"Tests.Legacy.Panel[]", "Tests.Renamed.Panel[]"},
             {"Tests.Older.Panel, OldUnit, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
              "Tests.Renamed.Panel"},
             {"Tests.Legacy.Panel, OtherUnit", nullptr},
             {"Tests.Holder`1", "Tests.Holder`1"},
             {"Tests.Holder`1[[Tests.Older.Panel, OldUnit]], ReflectionTests",
              "Tests.Holder`1[[Tests.Renamed.Panel, ReflectionTests]]"},
             {"Tests.Holder`1[[Tests.Legacy.Panel]][], ReflectionTests",
              "Tests.Holder`1[[Tests.Renamed.Panel, ReflectionTests]][]"},
             {"Tests.OldHolder`1[[Tests.Renamed.Panel, ReflectionTests]], ReflectionTests",
              "Tests.Holder`1[[Tests.Renamed.Panel, ReflectionTests]]"},
             {"Tests.Holder`1[[Tests.Renamed.Panel, ReflectionTests]]",
              "Tests.Holder`1[[Tests.Renamed.Panel, ReflectionTests]]"},
             {"Tests.Unknown", nullptr},
             {"", nullptr},
         }) {
        // The results are compared by full name, which shows that a former name yields the current
        // type and that generic arguments are written out with their unit.
        const auto* type = ReflectionUtility::GetTypeIncludingFormerNames(c.name);
        if (c.expected) {
            // Stops the whole test at the first missing type, since the next line dereferences it.
            // The streamed name tells which row failed.
            ASSERT_NE(type, nullptr) << c.name;
            EXPECT_EQ(type->FullName(), c.expected) << c.name;
        } else {
            EXPECT_EQ(type, nullptr) << c.name;
        }
    }
    Utility::Type found = nullptr;
    EXPECT_TRUE(ReflectionUtility::TryGetType("Tests.Button", found));
    EXPECT_EQ(found, registry_.Of<Button>());
    EXPECT_FALSE(ReflectionUtility::TryGetType("Tests.Legacy.Panel", found));  // former names need the other lookup

    // The qualifiers are dropped at each nesting depth while the unit names stay: "C.D, U2" keeps
    // its unit inside the brackets just as "U1" does outside. A name without qualifiers comes back
    // unchanged.
    for (const auto& [qualified, stripped] : std::vector<std::pair<std::string, std::string>>{
             {"A.B, Unit, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", "A.B, Unit"},
             {"A.B`1[[C.D, U2, Version=0.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]], U1, "
              "Version=1.0.0.0",
              "A.B`1[[C.D, U2]], U1"},
             {"A.B", "A.B"}})
        EXPECT_EQ(ReflectionUtility::StripAssemblyFullyQualifiedTypeName(qualified), stripped);
    // Removes the arity mark together with the arguments, leaving the bare name.
    EXPECT_EQ(ReflectionUtility::StripGenericSpecification("A.Box`1[[X, Y]]"), "A.Box");
}

TEST_F(ReflectionUtilityTest, UnresolvableGenericsAndLateIgnoresAreReported) {
    ConsoleCapture console;
    std::vector<std::string> wouldThrow;
    const auto token = Exceptions::WouldThrow.Add([&](const std::exception& e) { wouldThrow.push_back(e.what()); });
    // The outer name has no unit and its argument is unknown. This case goes through
    // Exceptions::Throw, so it reaches WouldThrow as well as the console.
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Tests.Holder`1[[Tests.Nope, ReflectionTests]]"), nullptr);
    // Unsubscribing here keeps the list to that single error. The failures that follow are checked
    // by their console lines.
    Exceptions::WouldThrow.Remove(token);
    EXPECT_EQ(wouldThrow,
              std::vector<std::string>{"Invalid type name exception for type 'Tests.Holder`1[[Tests.Nope, "
                                       "ReflectionTests]]'. Generic types names are required to have assembly "
                                       "name specified"});

    // With the outer unit given, the same unknown argument produces just a log line. The next call
    // fails earlier, on its single brackets, because an argument list needs a pair of brackets
    // around each argument.
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames(
                  "Tests.Holder`1[[Tests.Nope, ReflectionTests]], ReflectionTests"),
              nullptr);
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Tests.Holder`1[Tests.Nope], ReflectionTests"), nullptr);
    // Arguments that resolve, a definition that does not.
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames(
                  "Tests.Missing`1[[Tests.Renamed.Panel, ReflectionTests]], ReflectionTests"),
              nullptr);

    (void)ReflectionUtility::GetType("Tests.Button");
    // The lookup just before makes sure the type cache is loaded. Ignored units shape that cache,
    // so a request after loading is refused, and the refused name must not be left in the set.
    EXPECT_FALSE(ReflectionUtility::TryRegisterIgnoredAssembly("SomeTool"));
    EXPECT_EQ(ReflectionUtility::IgnoredAssemblies().count("SomeTool"), 0u);
    EXPECT_EQ(ReflectionUtility::IgnoredAssemblies().count("Engine.Core"), 1u);

    // Comparing the complete output also proves that no step logs twice: five failing calls, five
    // lines, in call order. The first comes from Report and so bears its prefix.
    EXPECT_EQ(
        console.Texts(),
        (std::vector<std::string>{
            "Exception has not been thrown! Invalid type name exception for type 'Tests.Holder`1[[Tests.Nope, "
            "ReflectionTests]]'. Generic types names are required to have assembly name specified",
            "Unknown type 'Tests.Nope, ReflectionTests' while resolving generic type.",
            "'[Tests.Nope]' is not a valid generic arguments format.",
            "Invalid generic arguments format for type 'Tests.Missing`1[[Tests.Renamed.Panel, ReflectionTests]]'. "
            "Passed arguments string was: '[[Tests.Renamed.Panel, ReflectionTests]]'",
            "Failed to register assembly 'SomeTool' to be ignored because type cache is already loaded. Make sure "
            "you call 'TryRegisterIgnoredAssembly' before Core is initialized"}));

    // With the switch on, the same kind of bad name is raised to the caller as
    // std::invalid_argument.
    Exceptions::Initialize(nullptr);
    EXPECT_THROW(ReflectionUtility::GetTypeIncludingFormerNames("Tests.Holder`1[[Tests.Nope, X]]"),
                 std::invalid_argument);
}

// ---- Sequence extension methods ----

struct ScriptedRandom {
    // Results to hand out, front first. Once they run out, each draw returns the low end of its
    // range.
    std::vector<int> draws;
    std::vector<std::pair<int, int>> ranges;
    // The returned function refers to this object, which must therefore outlive each call made
    // with it. It records the requested ranges so that a test can check the bounds and the number
    // of draws as well as the outcome.
    RandomRange Function() {
        return [this](int low, int high) {
            ranges.emplace_back(low, high);
            const int value = draws.empty() ? low : draws.front();
            if (!draws.empty()) draws.erase(draws.begin());
            return value;
        };
    }
};

TEST(ExtensionMethods, TopologicalSortOrdersDependenciesFirst) {
    using Graph = std::map<std::string, std::vector<std::string>>;
    // The lookup takes its own copy of the graph and treats an item without an entry as having no
    // dependencies.
    auto sort = [](const std::vector<std::string>& source, Graph graph, bool throwOnCycle) {
        return ExtensionMethods::TopologicalSort(
            source,
            [graph](const std::string& item) {
                const auto found = graph.find(item);
                return found == graph.end() ? std::vector<std::string>{} : found->second;
            },
            throwOnCycle);
    };
    using List = std::vector<std::string>;
    // A needs C, so visiting A emits C and then A. B follows, and C is not emitted again when its
    // own turn comes.
    EXPECT_EQ(sort({"A", "B", "C"}, {{"A", {"C"}}}, true), (List{"C", "A", "B"}));
    // With cycles tolerated, A leads to B and B back to A, which is still being visited. That link
    // is ignored, so B is emitted first and A after it.
    EXPECT_EQ(sort({"A", "B"}, {{"A", {"B"}}, {"B", {"A"}}}, false), (List{"B", "A"}));
    // Dependencies that are not in the source list are still part of the result, in the order in
    // which they are listed.
    EXPECT_EQ(sort({"A", "B"}, {{"A", {"D", "C"}}}, true), (List{"D", "C", "A", "B"}));
    // A dependency shared by two items is emitted once, ahead of the first one that needs it.
    EXPECT_EQ(sort({"A", "B", "C"}, {{"A", {"B"}}, {"C", {"B"}}}, true), (List{"B", "A", "C"}));
    try {
        sort({"A", "B"}, {{"A", {"B"}}, {"B", {"A"}}}, true);
        FAIL() << "no cycle reported";
    } catch (const CyclicDependencyException& e) {
        // The error names the item at which the search closes the loop: from A to B and back to A.
        EXPECT_STREQ(e.what(), "Cyclic dependency found on item 'A'");
    }
    // Items are compared by their own equality also when they cannot be hashed.
    struct Item {
        // Offers equality and a text form but no hash, so the sort has to compile and detect
        // cycles with comparison alone.
        int id;
        bool operator==(const Item&) const = default;
        std::string ToString() const { return "item " + std::to_string(id); }
    };
    const std::vector<Item> items{{1}, {2}};
    // The dependency of an item is 3 minus its id, so 1 needs 2 and 2 needs 1.
    EXPECT_THROW(ExtensionMethods::TopologicalSort(
                     items, [](const Item& i) { return std::vector<Item>{{3 - i.id}}; }, true),
                 CyclicDependencyException);
}

TEST(ExtensionMethods, ShufflePickAndListHelpers) {
    ScriptedRandom random;
    std::vector<int> one{7};
    ExtensionMethods::Shuffle(one, random.Function());
    std::array<int, 0> none{};
    ExtensionMethods::Shuffle(none, random.Function());
    // Lists of one or no elements need no choice, so neither call may use up a draw.
    EXPECT_TRUE(random.ranges.empty());

    std::vector<int> list{1, 2, 3, 4};
    random.draws = {0, 0, 0};
    ExtensionMethods::Shuffle(list, random.Function());
    // The shuffle works from the back and the upper bound is exclusive: four elements, then three,
    // then two. With draws of 0 the steps are 4,2,3,1, then 3,2,4,1, then 2,3,4,1.
    EXPECT_EQ(random.ranges, (std::vector<std::pair<int, int>>{{0, 4}, {0, 3}, {0, 2}}));
    EXPECT_EQ(list, (std::vector<int>{2, 3, 4, 1}));
    int array[] = {1, 2, 3};
    random.ranges.clear();
    // Each draw picks the very position being filled, 2 and then 1, so each swap is with itself
    // and the array keeps its order.
    random.draws = {2, 1};
    ExtensionMethods::Shuffle(array, random.Function());
    EXPECT_EQ(std::vector<int>(array, array + 3), (std::vector<int>{1, 2, 3}));

    random.ranges.clear();
    // An empty list gives a default-constructed value without asking for a draw.
    EXPECT_EQ(ExtensionMethods::PickRandom(std::vector<std::string>{}, random.Function()), "");
    EXPECT_TRUE(random.ranges.empty());
    random.draws = {2};
    EXPECT_EQ(ExtensionMethods::PickRandom(std::vector<std::string>{"a", "b", "c"}, random.Function()), "c");
    std::vector<int> many(50);
    for (int i = 0; i < 50; ++i) many[i] = i;
    // No generator is passed, so the order is unpredictable. The checks below use only what holds
    // for each possible order.
    ExtensionMethods::Shuffle(many);
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted[49], 49);
    const int picked = ExtensionMethods::PickRandom(many);
    EXPECT_TRUE(picked >= 0 && picked < 50);

    std::vector<std::string> words{"apple", "avocado", "banana", "blueberry", "cherry"};
    // Keeps the first item for each key, here the first letter: "avocado" gives way to "apple" and
    // "blueberry" to "banana".
    EXPECT_EQ(ExtensionMethods::DistinctBy(words, [](const std::string& w) { return w[0]; }),
              (std::vector<std::string>{"apple", "banana", "cherry"}));
    EXPECT_EQ(ExtensionMethods::Last(words), "cherry");
    std::vector<int> empty;
    EXPECT_THROW(ExtensionMethods::Last(empty), std::out_of_range);
    ExtensionMethods::Swap(words, 0, 4);
    EXPECT_EQ(words.front(), "cherry");
    // Index 5 equals the size of the list and is already out of range; the last valid index is 4,
    // as used above.
    EXPECT_THROW(ExtensionMethods::Swap(words, 0, 5), std::out_of_range);
    const auto single = ExtensionMethods::Yield(std::string());
    // One value becomes a range of exactly one element, even when it is default-constructed.
    EXPECT_EQ(std::ranges::distance(single), 1);
}

TEST(ExtensionMethods, WithoutAGeneratorTheEnginesRandomSourceDecides) {
    const std::vector<int> start{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Two equal copies, since each shuffle rearranges its argument in place.
    auto first = start, second = start;
    Engine::Random::InitState(7);
    ExtensionMethods::Shuffle(first);
    const int firstPick = ExtensionMethods::PickRandom(start);
    // Restarting from the same seed has to reproduce both results. The order of calls matters: the
    // shuffle consumes draws before the pick, so both runs must do the same things in the same
    // sequence.
    Engine::Random::InitState(7);
    ExtensionMethods::Shuffle(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ExtensionMethods::PickRandom(start), firstPick);

    // The draws are the source's own: a scripted source decides the order.
    auto scripted = std::make_shared<Engine::ScriptedRandom>();
    // Three draws serve the shuffle of four elements and the fourth serves the pick. The zeros
    // give 2,3,4,1 as in the test above, and index 1 of that is 3.
    scripted->PushInt(0).PushInt(0).PushInt(0).PushInt(1);
    const auto previous = Engine::Random::SetSource(scripted);
    std::vector<int> list{1, 2, 3, 4};
    ExtensionMethods::Shuffle(list);
    const int picked = ExtensionMethods::PickRandom(list);
    // The source is global, so the earlier one is put back before the checks and later tests do
    // not draw from the script.
    Engine::Random::SetSource(previous);
    EXPECT_EQ(list, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(picked, 3);
}

TEST(ExtensionMethods, ItemsAreNamedByTheRuntimesTextForm) {
    // Fixes the decimal separator, so the expected "1.5" does not depend on the machine's
    // settings.
    Engine::Testing::CultureScope culture("en-US");
    // Builds a loop of two numbers in which each depends on the other, and returns the error text.
    // The sort starts at the first number, so that is the one named.
    auto cycle = [](double a, double b) {
        try {
            ExtensionMethods::TopologicalSort(
                std::vector<double>{a, b}, [a, b](double item) { return std::vector<double>{item == a ? b : a}; },
                true);
        } catch (const CyclicDependencyException& e) {
            return std::string(e.what());
        }
        // Reached when no cycle was reported; the comparison with the expected message then fails.
        return std::string();
    };
    EXPECT_EQ(cycle(1.5, 2.5), "Cyclic dependency found on item '1.5'");
    // The short form is wanted, not the digits of the binary approximation. Large values switch to
    // an exponent with a capital E and an explicit sign.
    EXPECT_EQ(cycle(0.1, 3), "Cyclic dependency found on item '0.1'");
    EXPECT_EQ(cycle(1e20, 1), "Cyclic dependency found on item '1E+20'");
}

TEST(ExtensionMethods, FirstComponentsStopBelowEachChildThatCarriesOne) {
    struct Marker : Engine::SceneBehaviour {};
    Engine::Testing::TestHost host;
    auto& root = host.CreateObject("Root");
    auto& rootMarker = root.AddComponent<Marker>();
    // Attaches each object to its parent before the next is made, so siblings stand in creation
    // order. The explicit return type keeps this a reference instead of a copy of the object.
    auto child = [&](Engine::SceneObject& parent, const char* name, bool marked) -> Engine::SceneObject& {
        auto& object = host.CreateObject(name);
        object.transform().SetParent(&parent.transform());
        if (marked) object.AddComponent<Marker>();
        return object;
    };
    // The tree is Root with A, B and C; B holds B1 and B2, B2 holds B2a and B2b, and C holds C1.
    // Only B, B2 and B2b carry no marker.
    auto& a = child(root, "A", true);
    auto& b = child(root, "B", false);
    auto& b1 = child(b, "B1", true);
    auto& b2 = child(b, "B2", false);
    auto& b2a = child(b2, "B2a", true);
    auto& c = child(root, "C", true);
    child(c, "C1", true);  // below a child that carries one: not searched
    child(b2, "B2b", false);

    std::vector<std::string> names;
    for (Marker* marker : ExtensionMethods::GetFirstComponents<Marker>(rootMarker))
        names.push_back(marker->sceneObject().name());
    // The search goes depth first in child order. It passes through the unmarked B and B2, ends
    // each branch at the first marker and leaves out the marker it started from. B2b has none and
    // adds nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B1", "B2a", "C"}));
    (void)a, (void)b1, (void)b2a;
    // A carries a marker itself but has no children, which confirms that the starting object is
    // not counted.
    EXPECT_TRUE(ExtensionMethods::GetFirstComponents<Marker>(*a.GetComponent<Marker>()).empty());
}

// ---- Service bases ----

struct IExampleService : virtual ICoreService {};

// CoreService and the contract both lead to ICoreService; the contract inherits it virtually. The
// list records how often the hooks really run, as opposed to how often the public methods are
// called.
class ExampleService : public CoreService, public virtual IExampleService {
public:
    std::vector<std::string> calls;

protected:
    void InitializeService() override { calls.push_back("init"); }
    void DeinitializeService() override { calls.push_back("deinit"); }
};

// Keeps the completion callbacks instead of calling them, so a test decides when a start or stop
// finishes and can look at the state in between.
class ExampleAsyncService : public AsyncCoreService {
public:
    InitializationCallback pendingInit;
    DeinitializationCallback pendingDeinit;
    std::vector<std::string> events;

    // Subscribes to its own five events. Each handler copies its label, because the loop variables
    // are gone by the time an event comes, and holds this object's address, so the service must
    // not be copied.
    ExampleAsyncService() {
        for (auto [event, name] :
             {std::pair{&WillInitialize(), "will-init"}, std::pair{&InitializationSucceeded(), "succeeded"},
              std::pair{&InitializationFailed(), "failed"}, std::pair{&WillDeinitialize(), "will-deinit"},
              std::pair{&Deinitialized(), "deinitialized"}})
            event->Add([this, name = std::string(name)] { events.push_back(name); });
    }

protected:
    void InitializeService(InitializationCallback callback) override {
        // The hook writes into the same list as the events, which makes their relative order
        // visible.
        events.push_back("start");
        pendingInit = std::move(callback);
    }
    void DeinitializeService(DeinitializationCallback callback) override {
        events.push_back("stop");
        pendingDeinit = std::move(callback);
    }
};

// The foundation comes first because the entries below refer to ICoreService, CoreService and
// AsyncCoreService.
void RegisterServiceTypes() {
    RegisterFoundationTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly("ServiceTests", [](Engine::TypeRegistry::Unit& unit) {
        // The attributes sit on the contract, not on the class: the configuration path that
        // selects an implementation, the class used by default, and whether a failed start fails
        // the whole core.
        unit.Interface<IExampleService>("Tests.Services.IExampleService")
            .Implements<ICoreService>()
            .With(ServiceIdentifyingTypeAttribute{})
            .With(ServiceTypeKeyAttribute{"servicesFacade/servicesConfig/exampleServiceType",
                                          "Tests.Services.ExampleService"})
            .With(ServiceInitializationConfigurationAttribute{true});
        unit.Class<ExampleService>("Tests.Services.ExampleService")
            .Base<CoreService>()
            .Implements<IExampleService>()
            .With(RequiredServicesAttribute{})
            .With(InitializeAfterServicesAttribute{unit.Registry().Of<IExampleService>()});
        // Names the service it requires by text, whereas the entry above passes a type descriptor.
        unit.Class<ExampleAsyncService>("Tests.Services.ExampleAsyncService")
            .Base<AsyncCoreService>()
            .With(RequiredServicesAttribute{std::vector<std::string>{"Tests.Services.IExampleService"}});
    });
}

TEST(CoreService, StartsAndStopsOnceAndWarnsOtherwise) {
    RegisterServiceTypes();
    ConsoleCapture console;
    ExampleService service;
    service.Initialize();
    // The repeated calls must not reach the hooks; each leaves a warning instead. The warnings
    // quote the registered name, which is why the types are registered before the service is used.
    service.Initialize();
    EXPECT_TRUE(service.IsInitialized());
    service.Deinitialize();
    service.Deinitialize();
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_EQ(service.calls, (std::vector<std::string>{"init", "deinit"}));
    EXPECT_EQ(console.Texts(),
              (std::vector<std::string>{
                  "Cannot initialize service of type 'Tests.Services.ExampleService'. It's already initialized.",
                  "Cannot deinitialize service of type 'Tests.Services.ExampleService'. It is not initialized."}));
}

TEST(CoreService, AsyncServiceReportsThroughItsEvents) {
    RegisterServiceTypes();
    ConsoleCapture console;
    ExampleAsyncService service;
    service.Deinitialize();  // never started: warned, yet Deinitialized comes
    EXPECT_EQ(service.events, std::vector<std::string>{"deinitialized"});

    service.events.clear();
    service.Initialize();
    EXPECT_EQ(service.events, (std::vector<std::string>{"will-init", "start"}));
    // A copy of the callback is taken so that the same completion can be delivered twice.
    auto fail = service.pendingInit;
    fail(false);
    fail(false);  // a completion only counts once
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_EQ(service.events, (std::vector<std::string>{"will-init", "start", "failed"}));

    service.events.clear();
    // A failed start leaves the service stopped, so it can be started again and runs through the
    // full sequence of events once more.
    service.Initialize();
    service.pendingInit(true);
    EXPECT_TRUE(service.IsInitialized());
    service.Initialize();  // already running: warned, no events
    EXPECT_EQ(service.events, (std::vector<std::string>{"will-init", "start", "succeeded"}));

    service.events.clear();
    service.Deinitialize();
    // Stopping has begun, but the service counts as initialised until its completion callback
    // runs.
    EXPECT_TRUE(service.IsInitialized());
    service.pendingDeinit();
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_EQ(service.events, (std::vector<std::string>{"will-deinit", "stop", "deinitialized"}));
    // Only the two misplaced calls warn. The duplicate completion is dropped without a message.
    EXPECT_EQ(
        console.Texts(),
        (std::vector<std::string>{
            "Cannot deinitialize service of type 'Tests.Services.ExampleAsyncService'. It is not initialized.",
            "Cannot initialize service of type 'Tests.Services.ExampleAsyncService'. It's already initialized."}));
}

TEST(CoreService, RegistrationCarriesWhatTheStartUpEngineReads) {
    RegisterServiceTypes();
    auto& registry = Engine::TypeRegistry::Instance();
    // Asks for abstract types and interfaces too, so that the contract shows up beside its
    // implementations.
    const auto services = ReflectionUtility::GetInheritingTypes(registry.Of<ICoreService>(), true, true);
    std::vector<std::string> names = Names(services);
    // A missing name gets the position past the end. Together with the last of the three
    // comparisons, the chain therefore proves both the order and the presence of all three names.
    auto position = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(position("Vantorin.CoreService"), position("Tests.Services.IExampleService"));
    EXPECT_LT(position("Tests.Services.IExampleService"), position("Tests.Services.ExampleService"));
    EXPECT_LT(position("Tests.Services.ExampleService"), static_cast<long>(names.size()));

    const auto* contract = registry.Of<IExampleService>();
    const auto* key = contract->GetAttribute<ServiceTypeKeyAttribute>();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->DefaultType, "Tests.Services.ExampleService");
    EXPECT_TRUE(contract->GetAttribute<ServiceInitializationConfigurationAttribute>()
                    ->FailCoreInitializationOnServiceInitializationFail);

    const auto* plain = registry.Of<ExampleService>();
    EXPECT_EQ(plain->GetAttribute<ServiceTypeKeyAttribute>(), nullptr);  // never inherited from the contract
    ASSERT_NE(plain->GetAttribute<RequiredServicesAttribute>(), nullptr);
    // An attribute with an empty list differs from no attribute at all: the class states that it
    // requires nothing.
    EXPECT_TRUE(plain->GetAttribute<RequiredServicesAttribute>()->RequiredServicesTypeNames.empty());
    // The attribute was built from a type descriptor, yet it is read back as the type's full name.
    EXPECT_EQ(plain->GetAttribute<InitializeAfterServicesAttribute>()->ServicesTypeNames,
              std::vector<std::string>{"Tests.Services.IExampleService"});
    // Finds the contract of a class by looking through its interfaces for the one that carries the
    // identifying attribute. The template keyword is needed because the parameter's type is
    // deduced.
    const auto identifying = std::find_if(plain->Interfaces().begin(), plain->Interfaces().end(), [](auto* i) {
        return i->template GetAttribute<ServiceIdentifyingTypeAttribute>() != nullptr;
    });
    // Guards the dereference in the next line.
    ASSERT_NE(identifying, plain->Interfaces().end());
    EXPECT_EQ(*identifying, contract);
    EXPECT_EQ(registry.Of<ExampleAsyncService>()->GetAttribute<InitializeAfterServicesAttribute>(), nullptr);
    EXPECT_TRUE(registry.Of<ICoreModule>()->IsObsolete());

    auto instance = ReflectionUtility::CreateInstance<ICoreService>("Tests.Services.ExampleAsyncService");
    ASSERT_NE(instance, nullptr);
    // The instance is asked for as a plain ICoreService; the cast shows that its asynchronous side
    // can still be reached from there.
    EXPECT_NE(std::dynamic_pointer_cast<IAsyncCoreService>(instance), nullptr);
}

}  // namespace
