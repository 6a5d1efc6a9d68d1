// Value cells and trees, the JSON reader and writer, objects through JSON, and the configuration.

#include "platform/core/Debug.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TimeSpan.h"
#include "platform/runtime/Utf8.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/DiagnosticsConfig.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/web/JsonHttpContent.h"
#include "sdk/foundation/web/JsonPayload.h"
#include "sdk/foundation/json/LegacyGenericDataConverter.h"
#include "platform/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <random>
#include <thread>

using namespace Vantorin;

namespace {

// Every test starts with the diagnostics switch off, as before start-up.
class JsonFixture : public ::testing::Test {
protected:
    // With the switch off, the exception routine logs "Exception has not been thrown!" instead of
    // throwing; the tests that read such messages depend on this state.
    void SetUp() override {
        RegisterFoundationTypes();
        Exceptions::Deinitialize();
    }
    // The switch is shared by the whole process and some tests turn it on, so it is reset here for
    // whatever runs next.
    void TearDown() override { Exceptions::Deinitialize(); }
};

// Reads a text and writes it back compactly, so a comparison shows reader and writer together. The
// parse result is dereferenced unchecked; input that makes the reader throw ends the calling test.
std::string RoundTrip(std::string_view text) {
    return Json::GetJsonFromPropertyTree(*Json::GetPropertyTreeFromJson(text));
}

// A missing cell, or one that is not a JsonProperty, also gives Object, so a wrong key shows up as
// a mismatch when a scalar kind is expected.
JsonObjectType KindOf(const PropertyTree& tree, std::string_view key) {
    const auto cell = tree.GetProperty(key);
    const auto* json = dynamic_cast<const JsonProperty*>(cell.get());
    return json ? json->ObjectType : JsonObjectType::Object;
}

// ---- Value cells and trees ----

class RecordingCell : public SmartProperty<std::string> {
public:
    using SmartProperty::SmartProperty;
    // Must be set before the first change, because the hook below uses it without a check.
    std::vector<std::string>* log = nullptr;

protected:
    // Records the protected virtual hook in the same list as the public events, which makes their
    // relative order visible.
    void ValueChange() override { log->push_back("hook"); }
};

using PropertyTreeTest = JsonFixture;

TEST_F(PropertyTreeTest, CellNotifiesInOrderOnlyOnChangeAndUpdatesSilently) {
    std::vector<std::string> log;
    RecordingCell cell("a");
    cell.log = &log;
    cell.ValueChanged().Add([&](const std::string& v) { log.push_back("changed " + v); });
    cell.ValueChangedFrom().Add(
        [&](const std::string& v, const std::string& from) { log.push_back("from " + from + ">" + v); });
    cell.SmartPropertyValueChanged().Add([&](ISmartProperty& p) { log.push_back("cell " + p.ToString()); });
    // Setting an equal value must not reach the hook or any of the events.
    cell.SetValue("a");
    EXPECT_TRUE(log.empty());
    cell.SetValue("b");
    // The order is fixed: the hook, the event with the new value, the event with both values, then
    // the untyped event.
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "changed b", "from a>b", "cell b"}));
    log.clear();
    // Update changes the text without telling anyone and reports through its result whether there
    // was a difference, so the second call with "c" gives false.
    EXPECT_TRUE(cell.Update("c"));
    EXPECT_FALSE(cell.Update("c"));
    EXPECT_TRUE(log.empty());
    // Makes up for a silent Update: the caller names the former value and the events go out with
    // the present one, "c".
    cell.SendUpdateEvent("b");
    EXPECT_EQ(log.back(), "cell c");

    SmartProperty<int> number(4);
    ISmartProperty& untyped = number;
    untyped.SetBoxedValue(std::any(7));
    EXPECT_EQ(number.Value(), 7);
    // The untyped setter tells two mistakes apart: a value of the wrong type fails the cast, an
    // empty any is an invalid argument.
    EXPECT_THROW(untyped.SetBoxedValue(std::any(std::string("x"))), std::bad_any_cast);
    EXPECT_THROW(untyped.SetBoxedValue(std::any()), std::invalid_argument);
    // ValueOf accepts a null cell and gives the type's default, which is why other tests can use
    // it on lookups that may fail.
    EXPECT_EQ(ValueOf(std::shared_ptr<SmartProperty<int>>()), 0);
}

TEST_F(PropertyTreeTest, PathsLiteralKeysAndWarnings) {
    Engine::Testing::LogCapture console;
    PropertyTree tree;
    // Adding takes the key literally and creates no tree "x". GetProperty still finds the literal
    // key, while ContainsPropertyKey reads the slash as a path and says no.
    tree.AddProperty("x/y", "literal");
    EXPECT_EQ(ValueOf(tree.GetProperty("x/y")), "literal");
    EXPECT_FALSE(tree.ContainsPropertyKey("x/y"));

    auto a = std::make_shared<PropertyTree>();
    auto b = std::make_shared<PropertyTree>();
    b->AddProperty("leaf", "1");
    a->AddPropertyTree("b", b);
    tree.AddPropertyTree("a", a);
    EXPECT_EQ(tree.GetPropertyTree("a/b"), b);
    EXPECT_TRUE(tree.ContainsPropertyKey("a/b/leaf"));
    EXPECT_TRUE(tree.ContainsPropertyTreeKey("a/b"));
    EXPECT_EQ(ValueOf(tree.GetProperty("a/b/leaf")), "1");
    EXPECT_TRUE(console.messages().empty());

    auto empty = std::make_shared<PropertyTree>();
    tree.AddPropertyTree("e", empty);
    // "e" is found but has nothing below it, so a warning names the rest of the path, "b/c". The
    // failed lookup of the single key "missing" adds no second warning.
    EXPECT_EQ(tree.GetPropertyTree("e/b/c"), nullptr);
    EXPECT_EQ(console.messages(), std::vector<std::string>{"Requested path b/c cannot be resolved in property tree "});
    EXPECT_EQ(tree.GetPropertyTree("missing"), nullptr);
    EXPECT_EQ(console.messages().size(), 1u);

    // Get or create along a path.
    const auto made = tree.GetProperty("p/q/r", "d");
    EXPECT_EQ(made->Value(), "d");
    EXPECT_EQ(tree.GetProperty("p/q/r", "other"), made);
    EXPECT_TRUE(tree.ContainsPropertyTreeKey("p/q"));
}

TEST_F(PropertyTreeTest, KeyClashesGoThroughTheExceptionRoutine) {
    PropertyTree tree;
    tree.AddProperty("k", "1");
    tree.AddPropertyTree("t", std::make_shared<PropertyTree>());
    {
        Engine::Testing::LogCapture console;
        // Cells and trees share one set of keys: "k" refuses a second cell and also a tree, and
        // "t" refuses a cell. Refused additions return null or do nothing, and the first entry
        // stays.
        EXPECT_EQ(tree.AddProperty("k", "2"), nullptr);
        EXPECT_EQ(tree.AddProperty("t", "2"), nullptr);
        tree.AddPropertyTree("k", std::make_shared<PropertyTree>());
        const auto texts = console.messages();
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(
            texts[0],
            "Exception has not been thrown! A property with the same key 'k' already exists in the property tree. "
            "Consider using AddOrUpdateProperty method if you want different behaviour.");
        EXPECT_EQ(texts[2],
                  "Exception has not been thrown! A property tree with the same key 'k' already exists in the property "
                  "tree.");
    }
    EXPECT_EQ(ValueOf(tree.GetProperty("k")), "1");
    // Initializing without a configuration turns throwing on, so the same clash now raises an
    // exception instead of a log line.
    Exceptions::Initialize(nullptr);
    EXPECT_THROW(tree.AddProperty("k", "2"), Engine::ArgumentException);
    EXPECT_THROW(tree.Containers(), NotSupportedException);
    EXPECT_THROW(tree.GetContainer("k"), NotSupportedException);
}

TEST_F(PropertyTreeTest, AddOrUpdateRaisesObjectChangedEvenWhenTheTextIsEqual) {
    PropertyTree tree;
    const auto cell = tree.AddProperty("k", "v");
    int objectChanged = 0, cellChanged = 0;
    tree.ObjectChanged.Add([&] { ++objectChanged; });
    cell->ValueChanged().Add([&](const std::string&) { ++cellChanged; });
    // The two events differ: the tree reports each AddOrUpdate, even with equal text, while the
    // cell reports a real change. Calls with "v" then "w" give two tree events and one cell event.
    EXPECT_EQ(tree.AddOrUpdateProperty("k", "v"), cell);
    EXPECT_EQ(objectChanged, 1);
    EXPECT_EQ(cellChanged, 0);
    tree.AddOrUpdateProperty("k", "w");
    EXPECT_EQ(cellChanged, 1);
    EXPECT_TRUE(tree.RemoveProperty("k"));
    EXPECT_FALSE(tree.RemoveProperty("k"));
    // Two updates and one successful removal make three; removing a key that is already gone
    // raises nothing.
    EXPECT_EQ(objectChanged, 3);
}

TEST_F(PropertyTreeTest, UpdateMergesThenNotifies) {
    Engine::Testing::LogCapture console;
    auto target =
        Json::GetPropertyTreeFromJson(R"({"same":"1","num":"1","child":{"x":"1"},"kept":{"y":"1"},"prop":"p"})");
    // Each key of the patch covers one rule: equal text, changed text, a tree replaced by null, a
    // tree refusing a number, a cell replaced by a tree, and a new key.
    const auto patch =
        Json::GetPropertyTreeFromJson(R"({"same":"1","num":"2","child":null,"kept":5,"prop":{"z":1},"new":"n"})");
    int objectChanged = 0;
    target->ObjectChanged.Add([&] { ++objectChanged; });
    std::vector<std::string> seen;
    const auto num = target->GetProperty("num");
    num->ValueChanged().Add([&](const std::string& v) {
        // The whole merge is visible when a cell hears of its change.
        seen.push_back(v + (target->ContainsPropertyKey("new") ? " after" : " during"));
    });
    target->GetProperty("same")->ValueChanged().Add([&](const std::string&) { seen.push_back("same"); });
    target->Update(*patch);
    // Just "num" speaks up, and by then "new" is already there. A listener may therefore read
    // other parts of the tree and see the finished merge.
    EXPECT_EQ(seen, std::vector<std::string>{"2 after"});
    EXPECT_EQ(objectChanged, 1);
    // The cell is updated in place and not replaced, so pointers and listeners held from before
    // the patch stay connected.
    EXPECT_EQ(target->GetProperty("num"), num);
    EXPECT_FALSE(target->ContainsPropertyTreeKey("child"));
    EXPECT_EQ(ValueOf(target->GetProperty("child")), "null");
    EXPECT_TRUE(target->ContainsPropertyTreeKey("kept"));
    EXPECT_TRUE(target->ContainsPropertyTreeKey("prop"));
    EXPECT_EQ(console.messages(),
              std::vector<std::string>{
                  "The change from PropertyTree to Property is not supported for values other than 'null'!"});
    // The cell keeps its JSON kind; only the text changed.
    EXPECT_EQ(KindOf(*target, "num"), JsonObjectType::String);

    PropertyTree empty;
    // Even an empty patch raises ObjectChanged, so the event means that an update took place and
    // not that something differs.
    target->Update(empty);
    EXPECT_EQ(objectChanged, 2);
    // Properties come before child trees, whatever the order of the merge.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*target),
              R"({"same":"1","num":"2","child":null,"new":"n","kept":{"y":"1"},"prop":{"z":1}})");
}

TEST_F(PropertyTreeTest, ParsedCellsAndMapsOutliveTheirTreeAndTheTreeStaysEditable) {
    // These are declared outside the block so that they are the sole survivors of the parsed
    // document.
    std::shared_ptr<StringProperty> kept;
    std::shared_ptr<PropertyTree::PropertyMap> keptMap;
    std::weak_ptr<PropertyTree> root;
    {
        const auto tree = Json::GetPropertyTreeFromJson(R"({"a":{"b":"a text longer than a short string"},"c":[1,2]})");
        root = tree;
        kept = tree->GetProperty("a/b");
        keptMap = tree->GetPropertyTree("c")->Properties();
    }
    // A kept cell or map does not keep the tree itself alive; what follows checks that their
    // contents stay valid all the same.
    EXPECT_TRUE(root.expired());
    EXPECT_EQ(kept->Value(), "a text longer than a short string");
    // Writing to the kept cell after its document has gone shows that it can still be changed, not
    // just read.
    kept->SetValue("another text, long enough to leave the cell's own storage");
    EXPECT_EQ(kept->Value(), "another text, long enough to leave the cell's own storage");
    ASSERT_EQ(keptMap->size(), 2u);
    EXPECT_EQ(ValueOf(*keptMap->Find("1")), "2");

    // A branch of one document grafted into another: freeing the second frees the branch with it,
    // while a cell kept from the branch outlives both documents.
    {
        const auto host = Json::GetPropertyTreeFromJson(R"({"h":{"p":1}})");
        {
            const auto donor =
                Json::GetPropertyTreeFromJson(R"({"d":{"q":"a text longer than a short string"},"e":2})");
            // The branch now hangs in two documents. When the donor goes at the end of the inner
            // block, the host's copy of the pointer must keep the branch readable.
            host->GetPropertyTree("h")->AddPropertyTree("grafted", donor->GetPropertyTree("d"));
            kept = donor->GetProperty("d/q");
        }
        EXPECT_EQ(ValueOf(host->GetProperty("h/grafted/q")), "a text longer than a short string");
    }
    EXPECT_EQ(kept->Value(), "a text longer than a short string");

    // Edits after reading, from several threads at once, each on its own branch.
    const auto tree = Json::GetPropertyTreeFromJson(R"({"t0":{},"t1":{},"t2":{},"t3":{}})");
    std::vector<std::thread> writers;
    // Each thread adds to a branch of its own, so no single tree is edited twice at once. What is
    // tested is that branches read from one document can be edited independently, with 200 new
    // cells each.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([branch = tree->GetPropertyTree("t" + std::to_string(t))] {
            for (int i = 0; i < 200; ++i) branch->AddProperty("key number " + std::to_string(i), std::to_string(i));
        });
    for (auto& writer : writers) writer.join();
    for (int t = 0; t < 4; ++t) {
        const auto branch = tree->GetPropertyTree("t" + std::to_string(t));
        ASSERT_EQ(branch->Properties()->size(), 200u);
        EXPECT_EQ(ValueOf(branch->GetProperty("key number 199")), "199");
    }
}

TEST_F(PropertyTreeTest, LargeMapsFindRemoveAndKeepTheirOrder) {
    struct Case {
        const char* name;
        int entries;
    };
    // The sizes cover maps below, at and well above the point where an index is used, because
    // lookup and removal may take different routes there while the results must agree.
    for (const Case& c : {Case{"few, searched in place", 5}, Case{"at the index threshold", 12}, Case{"many", 300}}) {
        SCOPED_TRACE(c.name);
        std::string text = "{";
        for (int i = 0; i < c.entries; ++i)
            text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
        // The maps live in optionals outside the block, so they can be filled while the tree
        // exists and checked once it is gone.
        std::optional<PropertyTree::PropertyMap> copy, moved;
        {
            const auto tree = Json::GetPropertyTreeFromJson(text + "}");
            for (int i = 0; i < c.entries; ++i)
                ASSERT_EQ(ValueOf(tree->GetProperty("k" + std::to_string(i))), std::to_string(i));
            EXPECT_EQ(tree->GetProperty("k" + std::to_string(c.entries)), nullptr);
            // Removes the even keys. With five entries, k1 and k3 remain, and the k0 added
            // afterwards goes to the end: k1, k3, k0.
            for (int i = 0; i < c.entries; i += 2) ASSERT_TRUE(tree->RemoveProperty("k" + std::to_string(i)));
            for (int i = 0; i < c.entries; ++i)
                ASSERT_EQ(tree->ContainsPropertyKey("k" + std::to_string(i)), i % 2 == 1) << i;
            tree->AddProperty("k0", "again");
            int previous = -1;
            for (const auto& [key, cell] : *tree->Properties()) {
                // The k0 added again sits last with the lowest number, so it is left out of the
                // rising-order check and looked at on its own below.
                if (key == "k0") continue;
                const int at = std::stoi(key.substr(1));
                EXPECT_GT(at, previous);
                previous = at;
            }
            EXPECT_EQ(tree->Properties()->begin()->first, c.entries > 1 ? "k1" : "k0");
            EXPECT_EQ((tree->Properties()->end() - 1)->first, "k0");

            // A copy and a moved-to map are maps of their own, usable after the document is gone.
            copy.emplace(*tree->Properties());
            moved.emplace(std::move(*tree->Properties()));
            // A moved-from map must be empty and still usable, since the tree goes on owning it.
            EXPECT_TRUE(tree->Properties()->empty());
        }
        // Both maps hold the odd keys and k0: three entries for the case of five, 151 for the case
        // of 300.
        EXPECT_EQ(copy->size(), moved->size());
        EXPECT_TRUE(moved->Contains("k0"));
        EXPECT_EQ(copy->Contains("k1"), c.entries > 1);
        // A null cell is accepted as a value; what matters is that a map whose document is gone
        // can still grow.
        moved->Add("after", nullptr);
        EXPECT_TRUE(moved->Contains("after"));
    }
}

// ---- Reader and writer ----

using JsonTextTest = JsonFixture;

TEST_F(JsonTextTest, RoundTripsAndTheWritersOrder) {
    // An array is read as a tree with the keys "0", "1", "2" and a mark that the layout is
    // sequential; the mark is what makes the writer use square brackets.
    const auto tree = Json::GetPropertyTreeFromJson(R"([1,"a",{"b":true}])");
    EXPECT_TRUE(tree->HasSequentialLayout());
    EXPECT_EQ(KindOf(*tree, "0"), JsonObjectType::Number);
    EXPECT_EQ(KindOf(*tree, "1"), JsonObjectType::String);
    ASSERT_NE(tree->GetPropertyTree("2"), nullptr);
    EXPECT_EQ(KindOf(*tree->GetPropertyTree("2"), "b"), JsonObjectType::Boolean);
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree), R"([1,"a",{"b":true}])");
    // Cells are written before subtrees, so a mixed array changes its order: the object at 0 comes
    // after the number at 1.
    EXPECT_EQ(RoundTrip(R"([{"b":true},1])"), R"([1,{"b":true}])");
    const auto emptyArray = Json::GetPropertyTreeFromJson("[]");
    // An empty array has no keys to tell it from an empty object, so the mark alone decides
    // between [] and {}.
    EXPECT_TRUE(emptyArray->HasSequentialLayout());
    EXPECT_TRUE(emptyArray->Properties()->empty() && emptyArray->PropertyTrees()->empty());
    EXPECT_EQ(RoundTrip("[]"), "[]");
    EXPECT_EQ(RoundTrip(" { } "), "{}");
    EXPECT_EQ(RoundTrip(""), "{}");
    EXPECT_EQ(RoundTrip(R"({ "a" : [ 1 , null , false ] , "b":{"c":"d"} })"), R"({"a":[1,null,false],"b":{"c":"d"}})");
    // Missing entries are left out; a truncated text gives what was read.
    EXPECT_EQ(RoundTrip("[1,,3]"), "[1,3]");
    // The empty place still counts: 3 keeps the key "2", although the written text closes the gap.
    EXPECT_EQ(Json::GetPropertyTreeFromJson("[1,,3]")->GetProperty("2")->Value(), "3");
    // (an array whose "]" never came is not known to be one)
    EXPECT_EQ(RoundTrip(R"({"a":1,"b":[2,3)"), R"({"a":1,"b":{"0":2}})");
}

// A key met again in one object keeps its first member and is reported through the exception routine;
// the members after it are read as usual, in small objects and in large ones.
TEST_F(JsonTextTest, ARepeatedKeyKeepsTheFirstMemberAndIsReported) {
    // `large` and `largeWritten` grow by the same 30 members. The input then repeats k3 and k29,
    // and the expected text goes straight on to "last", so both start equal and end differently.
    std::string large = "{", largeWritten = "{", longArray = "[", veryLongArray = "[";
    for (int i = 0; i < 30; ++i) {
        large += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        largeWritten += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    for (int i = 0; i < 40; ++i) longArray += (i ? "," : "") + std::to_string(i);
    longArray += "]";
    for (int i = 0; i < 5000; ++i) veryLongArray += (i ? "," : "") + std::to_string(i);
    veryLongArray += "]";
    struct Case {
        const char* name;
        std::string text;
        std::string written;
        std::size_t reports;
    };
    // One report is expected for each refused member: in "a tree, then a value" both the number
    // and the array clash with the first "t", which makes two. "u" is written ahead of "t" because
    // cells precede trees.
    for (const Case& c : {
             Case{"a value twice", R"({"a":1,"b":2,"a":3,"c":4})", R"({"a":1,"b":2,"c":4})", 1},
             Case{"a value, then a tree", R"({"a":1,"a":{"x":1},"c":{"y":2}})", R"({"a":1,"c":{"y":2}})", 1},
             Case{"a tree, then a value", R"({"t":{"x":1},"t":2,"u":3,"t":[1]})", R"({"u":3,"t":{"x":1}})", 2},
             Case{"inside an array's element", R"([{"a":1,"a":2},{"a":3}])", R"([{"a":1},{"a":3}])", 1},
             Case{"late in a large object", large + R"("k3":"again","k29":{"x":1},"last":true})",
                  largeWritten + R"("last":true})", 2},
             Case{"none in a long array", longArray, longArray, 0},
             Case{"none in an array of thousands", veryLongArray, veryLongArray, 0},
             Case{"keys with escapes", R"({"a\u0062":1,"\u0061b":2,"c\n":{"x":1},"c\u000a":3})",
                  R"({"ab":1,"c\n":{"x":1}})", 2},
         }) {
        SCOPED_TRACE(c.name);
        Engine::Testing::LogCapture console;
        EXPECT_EQ(RoundTrip(c.text), c.written);
        const auto texts = console.messages();
        ASSERT_EQ(texts.size(), c.reports);
        // Checks the start of each message alone, because the wording goes on differently for
        // cells and for trees.
        for (const auto& text : texts)
            EXPECT_EQ(text.rfind("Exception has not been thrown! A property", 0), 0u) << text;
    }
    const auto elements = Json::GetPropertyTreeFromJson(veryLongArray);
    // Each element's text equals its index, so the key is also the expected value. The indexes are
    // the two ends and the neighbours on both sides of 4096.
    for (const char* index : {"0", "4095", "4096", "4999"}) EXPECT_EQ(ValueOf(elements->GetProperty(index)), index);
}

TEST_F(JsonTextTest, NumberGrammarAndImproperValues) {
    struct Case {
        const char* text;
        bool number;
    };
    // Follows the JSON number grammar: no leading zero, no plus sign, digits on both sides of the
    // point and after the exponent. The thirty-digit number counts because the text is kept as it
    // is and not converted.
    for (const auto& c : {Case{"1e+5", true}, Case{"-0.5", true}, Case{"0", true}, Case{"12.5E-3", true},
                          Case{"123456789012345678901234567890", true}, Case{"01", false}, Case{"1e+", false},
                          Case{"tru", false}, Case{"-", false}, Case{"1.", false}, Case{".5", false}, Case{"+1", false},
                          Case{"0x1F", false}, Case{"NaN", false}}) {
        Engine::Testing::LogCapture console;
        const auto tree = Json::GetPropertyTreeFromJson(std::string(R"({"a":)") + c.text + "}");
        // A value that is not proper JSON is kept as a string rather than dropped, and one error
        // line names it.
        EXPECT_EQ(KindOf(*tree, "a"), c.number ? JsonObjectType::Number : JsonObjectType::String) << c.text;
        const auto expected = c.number ? std::vector<std::string>{}
                                       : std::vector<std::string>{std::string("The value ") + c.text +
                                                                  " is not a proper unescaped value in JSON. This will "
                                                                  "throw exceptions in future updates"};
        EXPECT_EQ(console.messages(), expected) << c.text;
        if (!c.number) {
            ASSERT_FALSE(console.lines().empty());
            EXPECT_EQ(console.lines()[0].type, Engine::LogType::Error);
        }
    }
    Engine::Testing::LogCapture console;
    // Because the bad value was stored as a string, it comes back quoted; reading and writing once
    // turns it into valid JSON.
    EXPECT_EQ(RoundTrip(R"({"a":tru})"), R"({"a":"tru"})");
    EXPECT_EQ(console.messages().size(), 1u);
}

TEST_F(JsonTextTest, ParserErrorsNameTheIndexAndAnExcerpt) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The excerpt starts ten characters before the reported index, or at the start of the text if
    // that is nearer. In the second case the quote is at 23, so the excerpt begins at 13 with
    // "-long". Errors inside an escape name the bad sequence and carry no index.
    const std::vector<Case> cases{
        {R"({:1})", "JSON error at '1' '{:1}': Read a ':' character, but there is no key before it."},
        {R"({"padding-key-long":abc"d"})",
         "JSON error at '23' '-long\":abc\"d\"}': Read a '\"' character, but currently parsing unenquoted value, this "
         "is not allowed!"},
        {R"({"a":1,"bbbbbbbbbbbbbbbbbbbb":2,x:1,"ccccccccccccccccccccc":3})",
         "JSON error at '32' 'bbbbbb\":2,x:1,\"ccccccccccccccc': Read a 'x' character, but because currently not "
         "parsing "
         "neither key, nor value, this is not allowed."},
        {R"({"a":"\q"})", "The incoming character 'q' (113) is not a valid escaped character!"},
        {R"({"a":"\u12G4"})", "The incoming unicode sequence '0x12G4' can not be parsed to an integer!"},
        {R"({"a":"\u12)", "The incoming unicode sequence '0x12' can not be parsed to an integer!"},
    };
    for (const auto& c : cases) {
        try {
            Json::GetPropertyTreeFromJson(c.text);
            // Reached just when the reader accepted the text; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const InvalidJsonFormatException& error) {
            EXPECT_EQ(error.what(), c.message) << c.text;
        }
    }
}

TEST_F(JsonTextTest, EscapesReadAndWritten) {
    const auto tree = Json::GetPropertyTreeFromJson(
        R"({"k\u0041":"\u0041\u000a\/\t","e":"\ud83d\ude00","lone":"\ud800x"," blank":"\u 41 "})");
    EXPECT_EQ(ValueOf(tree->GetProperty("kA")), "A\n/\t");
    // The two escapes form a surrogate pair and have to become one four-byte UTF-8 character. Half
    // a pair, as in "lone", becomes the three-byte replacement character U+FFFD.
    EXPECT_EQ(ValueOf(tree->GetProperty("e")), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ValueOf(tree->GetProperty("lone")), "\xEF\xBF\xBDx");
    EXPECT_EQ(ValueOf(tree->GetProperty(" blank")), "A");

    EXPECT_EQ(Json::Escape("a\"b\\"), "a\\\"b\\\\");
    // Escape and Enquote are separate steps: the first deals with the content, the second adds the
    // outer quotes. Enquote alone would let an inner quote end the string early.
    EXPECT_EQ(Json::Enquote(Json::Escape("a\"b\\")), "\"a\\\"b\\\\\"");
    EXPECT_EQ(Json::Escape("a/b\u2028\u00AD\u00E9\b\f\r\x01"), "a/b\\u2028\\u00ad\u00E9\\b\\f\\r\\u0001");
    EXPECT_EQ(Json::Escape(""), "");
    EXPECT_EQ(Json::Enquote(""), "\"\"");
}

TEST_F(JsonTextTest, PrettyPrinter) {
    // An empty object still gets an indented, empty line between its braces.
    EXPECT_EQ(JsonUtility::PrettyPrintJson("{}"), "{\n\t\n}");
    // The string holds a comma, an escaped quote and a closing brace; none of them may start a new
    // line, because the printer has to know when it is inside quotes.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*Json::GetPropertyTreeFromJson(R"({"a":[1,{"b":"x,\"}"}]})"), true),
              "{\n\t\"a\": [\n\t\t1,\n\t\t{\n\t\t\t\"b\": \"x,\\\"}\"\n\t\t}\n\t]\n}");
}

TEST_F(JsonTextTest, NestingIsBoundedAndNoInputBreaksTheReader) {
    const int limit = JsonParser::MaxNestingDepth;
    std::string deep(limit, '[');
    deep += std::string(limit, ']');
    // The limit itself is allowed: that many open brackets, properly closed, are read.
    EXPECT_NO_THROW(Json::GetPropertyTreeFromJson(deep));
    // Far past the limit the reader has to report bad format and not go on nesting, which could
    // exhaust the stack.
    EXPECT_THROW(Json::GetPropertyTreeFromJson(std::string(100000, '[')), InvalidJsonFormatException);
    EXPECT_THROW(Json::GetPropertyTreeFromJson(std::string(100000, '{')), InvalidJsonFormatException);

    // Mutations of a valid document: every outcome is a tree or a reported error.
    const std::string seed = R"({"a":[1,-2.5e3,"t\u00e9xt",{"b":null,"c":[true,false]}],"d":"\\\"","e":{}})";
    const std::string alphabet = "{}[]:,\"\\u0aE+-. tn/";
    // The fixed seed makes the generator give the same numbers on each run, so a failing mutation
    // can be reproduced.
    std::mt19937 random(1234);
    Engine::Testing::LogCapture quiet;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which allows an insertion at the very end; the
            // erase case needs its own check for that reason.
            const std::size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
                case 0: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default: text = text.substr(0, at); break;
            }
        }
        try {
            const auto tree = Json::GetPropertyTreeFromJson(text);
            // Writing the result with line breaks puts the writer and the printer through the same
            // odd trees. The result is not compared; the point is that nothing but the one
            // exception type comes out.
            Json::GetJsonFromPropertyTree(*tree, true);
        } catch (const InvalidJsonFormatException&) {}
    }
}

// ---- Objects ----

enum class Mode : std::int32_t { Off = 0, Slow = 1, Fast = 2 };

// Being abstract, it makes a shared pointer to it a polymorphic declaration, so a value is written
// with its type name and looked for in generic data when absent.
struct IShape {
    virtual ~IShape() = default;
    virtual std::string Kind() const = 0;
};
// With Square it gives two classes whose field names differ, so a mix-up or leftover data can be
// seen from "radius" or "side".
struct Circle : IShape {
    double radius = 1;
    std::string Kind() const override { return "circle"; }
};
struct Square : IShape {
    int side = 2;
    std::string Kind() const override { return "square"; }
};
struct Inner {
    int depth = 1;
    std::string label = "in";
    // Needed so that Inner can be the key of a std::map; as an object it is still refused as a
    // JSON key.
    bool operator<(const Inner& other) const { return depth < other.depth; }
};

// Carries a field for nearly every kind the serializer treats differently. The initial values
// matter: several tests leave a field out of the JSON and expect the value given here.
class SampleNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "sample";
    std::string Key() const override { return ConfigKey; }

    int count = 3;
    double ratio = 0.25;
    float scale = 0.7f;
    std::string title = "t";
    std::optional<std::string> note;
    Inner inner;
    std::vector<int> values{1, 2};
    // Unlike the vector above, this array has a fixed length once created, and the update tests
    // expect different results for the two.
    Engine::Array<int> fixed{7, 8, 9};
    Mode modeNumber = Mode::Slow;
    Mode modeText = Mode::Fast;
    Engine::DateTime when = Engine::DateTime(2024, 5, 6, 7, 8, 9);
    Engine::TimeSpan wait = Engine::TimeSpan::FromSeconds(90.5);
    char16_t letter = u'A';
    std::string legacy;
    // Registered as non-public and without an attribute that would include it, so it must be
    // neither written nor read.
    std::string hidden = "h";
    std::shared_ptr<IShape> shape;
    std::vector<std::shared_ptr<IShape>> shapes;
    std::map<std::string, int> table;
    // Its key type is unsuitable, so the field is excluded by attribute; otherwise each
    // serialization of the node would log an error.
    std::map<Inner, int> badTable;
    std::vector<Inner> inners;
    std::optional<int> maybe;

    static void Register(Engine::TypeRegistry::Unit& unit) {
        // The order of these calls is the order of the members in the expected JSON texts, so
        // moving a line here means changing those texts as well.
        unit.Class<SampleNode>("Tests.Json.SampleNode")
            .Base<ConfigNode>()
            .Field("count", &SampleNode::count)
            .Field("ratio", &SampleNode::ratio)
            .Field("scale", &SampleNode::scale)
            .Field("title", &SampleNode::title, SerializeToJsonAsAttribute("name"))
            .Field("note", &SampleNode::note)
            .Field("inner", &SampleNode::inner)
            .Field("values", &SampleNode::values)
            .Field("fixed", &SampleNode::fixed)
            .Field("modeNumber", &SampleNode::modeNumber)
            .Field("modeText", &SampleNode::modeText, SerializeToJsonAsStringAttribute())
            .Field("when", &SampleNode::when)
            .Field("wait", &SampleNode::wait)
            .Field("letter", &SampleNode::letter)
            .Field("legacy", &SampleNode::legacy, DeserializeOnlyAttribute("oldName"))
            .NonPublicField("hidden", &SampleNode::hidden)
            .Field("shape", &SampleNode::shape)
            .Field("shapes", &SampleNode::shapes)
            .Field("table", &SampleNode::table)
            .Field("badTable", &SampleNode::badTable, DontSerializeToJsonAttribute())
            .Field("inners", &SampleNode::inners)
            .Field("maybe", &SampleNode::maybe);
    }
};

struct BadKeys {
    // Holds one entry, so that a result of null comes from the key type and not from an empty map.
    std::map<Inner, int> byInner{{Inner{}, 1}};
};

// Has no key of its own; the tests expect the key to be the encoded type name.
class TypedKeyNode : public JsonConfigNode {
public:
    int level = 1;
};

// Its key is available from an instance alone, so a request without an explicit key cannot find it
// from the type.
class OtherNode : public ConfigNode {
public:
    std::string Key() const override { return "other"; }
    int level = 5;
};

// Mixes the three cases: two fields marked generic, one polymorphic without a mark, and an
// ordinary one. The ordinary one must come from memory even when the rest comes from stored data.
class GenericNode : public SerializedConfigNode {
public:
    std::string Key() const override { return "generic"; }
    int level = 1;
    Mode mode = Mode::Off;
    std::shared_ptr<IShape> shape;
    int plain = 2;
};

// Covers lists in generic data, one of plain numbers and one of polymorphic objects, with a
// Boolean for the text checks that are particular to it.
class GenericListNode : public SerializedConfigNode {
public:
    std::string Key() const override { return "genericList"; }
    std::vector<int> steps;
    std::vector<std::shared_ptr<IShape>> shapes;
    bool on = false;
};

void RegisterJsonTestTypes() {
    RegisterFoundationTypes();
    // The assembly name given here is the part after the comma in written type names such as
    // "Tests.Json.Circle, JsonTests", so renaming it breaks the expected texts.
    Engine::TypeRegistry::Instance().RegisterAssembly("JsonTests", [](Engine::TypeRegistry::Unit& unit) {
        unit.Enum<Mode>("Tests.Json.Mode").Value("Off", Mode::Off).Value("Slow", Mode::Slow).Value("Fast", Mode::Fast);
        unit.Interface<IShape>("Tests.Json.IShape");
        unit.Class<Circle>("Tests.Json.Circle").Implements<IShape>().Field("radius", &Circle::radius);
        unit.Class<Square>("Tests.Json.Square")
            .Implements<IShape>()
            .Field("side", &Square::side)
            .FormerlyKnownAs("Tests.Old.Block");
        unit.Class<Inner>("Tests.Json.Inner").Field("depth", &Inner::depth).Field("label", &Inner::label);
        SampleNode::Register(unit);
        unit.Class<BadKeys>("Tests.Json.BadKeys").Field("byInner", &BadKeys::byInner);
        unit.Class<TypedKeyNode>("Tests.Json.TypedKeyNode").Base<JsonConfigNode>().Field("level", &TypedKeyNode::level);
        unit.Class<OtherNode>("Tests.Json.OtherNode").Base<ConfigNode>().Field("level", &OtherNode::level);
        unit.Class<GenericNode>("Tests.Json.GenericNode")
            .Base<SerializedConfigNode>()
            .Field("level", &GenericNode::level, GenericObjectAttribute())
            .Field("mode", &GenericNode::mode, GenericObjectAttribute())
            .Field("shape", &GenericNode::shape)
            .Field("plain", &GenericNode::plain);
        unit.Class<GenericListNode>("Tests.Json.GenericListNode")
            .Base<SerializedConfigNode>()
            .Field("steps", &GenericListNode::steps, GenericObjectAttribute())
            .Field("shapes", &GenericListNode::shapes, GenericObjectAttribute())
            .Field("on", &GenericListNode::on, GenericObjectAttribute());
    });
}

class JsonObjectTest : public JsonFixture {
protected:
    void SetUp() override {
        // The base set-up has to be called explicitly, because overriding it would otherwise leave
        // the exception switch untouched.
        JsonFixture::SetUp();
        RegisterJsonTestTypes();
    }
};

TEST_F(JsonObjectTest, ConfigurationNodeRoundTripsThroughText) {
    SampleNode node;
    node.count = -12;
    node.ratio = 0.1;
    // Close to the largest float. It is written with nine digits as 3.40282347E+38, enough to read
    // back the same value.
    node.scale = 3.4028235e38f;
    node.title = "quote\" and \\";
    node.note = "n";
    node.inner.depth = 4;
    node.values = {5, 6, 7};
    node.fixed = Engine::Array<int>{1, 2};
    node.modeNumber = Mode::Fast;
    node.modeText = Mode::Off;
    node.letter = u'\u00E9';
    // This field and `hidden` get values that differ from their defaults, so their absence from
    // the text is the writer's doing.
    node.legacy = "not written";
    node.hidden = "kept out";
    node.shape = std::make_shared<Square>();
    node.shapes = {std::make_shared<Circle>(), nullptr};
    node.table = {{"a", 1}, {"b/c", 2}};
    node.inners = {Inner{9, "x"}};
    node.maybe = 11;

    Engine::Testing::LogCapture console;
    const std::string text = Json::SerializeToString(node);
    // Further results to trace: 90.5 seconds give "00:01:30.5000000", the letter U+00E9 gives 233,
    // and the same enum type gives 2 in one field and "Off" in the quoted one. The null shape
    // stays in its list as null.
    EXPECT_EQ(text,
              R"({"count":-12,"ratio":0.1,"scale":3.40282347E+38,"name":"quote\" and \\","note":"n",)"
              R"("inner":{"depth":4,"label":"in"},"values":[5,6,7],"fixed":[1,2],"modeNumber":2,"modeText":"Off",)"
              R"("when":"2024-05-06T07:08:09","wait":"00:01:30.5000000","letter":233,)"
              R"("shape":{"core_InstanceType":"Tests.Json.Square, JsonTests","side":2},)"
              R"("shapes":[{"core_InstanceType":"Tests.Json.Circle, JsonTests","radius":1},null],)"
              R"("table":{"a":1,"b/c":2},"inners":[{"depth":9,"label":"x"}],"maybe":11})");
    EXPECT_TRUE(console.messages().empty());

    const auto back = Json::DeserializeFromString<SampleNode>(text);
    ASSERT_NE(back, nullptr);
    // Comparing the second text with the first covers all written fields at once; the checks after
    // it look at values that the text cannot show.
    EXPECT_EQ(Json::SerializeToString(*back), text);
    EXPECT_EQ(back->ratio, 0.1);
    EXPECT_EQ(back->legacy, "");
    // The copy has the default and not "kept out", which shows that the value did not travel.
    EXPECT_EQ(back->hidden, "h");
    ASSERT_NE(back->shape, nullptr);
    EXPECT_EQ(back->shape->Kind(), "square");
    EXPECT_EQ(back->when, node.when);
    EXPECT_EQ(back->wait, node.wait);
    EXPECT_TRUE(console.messages().empty());

    // The enum reads by name as well as by number; the former name of a class still resolves; the
    // write-never field reads under its name and its alias.
    const auto other = Json::DeserializeFromString<SampleNode>(
        R"({"modeNumber":"Fast","modeText":1,"legacy":"x","shape":{"core_InstanceType":"Tests.Old.Block","side":5}})");
    // Reading an enum does not depend on how the field is written: the numeric field takes a name
    // and the quoted field takes a number.
    EXPECT_EQ(other->modeNumber, Mode::Fast);
    EXPECT_EQ(other->modeText, Mode::Slow);
    EXPECT_EQ(other->legacy, "x");
    // The stored name is an old one without an assembly part, and it still leads to Square.
    EXPECT_EQ(std::dynamic_pointer_cast<Square>(other->shape)->side, 5);
    EXPECT_EQ(Json::DeserializeFromString<SampleNode>(R"({"oldName":"y"})")->legacy, "y");

    // The sixteen characters are the brace, a line break, a tab and the first member with its
    // comma, enough to show that the flag reached the printer.
    EXPECT_EQ(Json::SerializeToString(node, true).substr(0, 16), "{\n\t\"count\": -12,");
}

TEST_F(JsonObjectTest, ValueConversionRules) {
    Engine::Testing::LogCapture console;
    auto node = Json::DeserializeFromString<SampleNode>(
        R"({"count":null,"title":null,"note":null,"maybe":null,"ratio":"abc","values":{"0":4,"x":5,"3":6},"fixed":[1,,3],)"
        R"("letter":"z","inner":{"label":"only"},"unknown":1})");
    ASSERT_NE(node, nullptr);
    // What null does depends on the field: a plain number keeps its default of 3, a string becomes
    // empty, an optional loses its value.
    EXPECT_EQ(node->count, 3);
    EXPECT_EQ(node->title, "");
    EXPECT_FALSE(node->note.has_value());
    EXPECT_FALSE(node->maybe.has_value());
    EXPECT_EQ(node->ratio, 0.25);
    // The keys of the object are used as indexes: 4 goes to slot 0 and 6 to slot 3, the slots
    // between are filled with 0, and "x" is skipped with a message.
    EXPECT_EQ(node->values, (std::vector<int>{4, 0, 0, 6}));
    // The text [1,,3] gives the keys 0 and 2, two entries, and the fixed array is expected to have
    // two slots holding 1 and 0.
    ASSERT_EQ(node->fixed.size(), 2u);
    EXPECT_EQ(node->fixed[0], 1);
    EXPECT_EQ(node->fixed[1], 0);
    EXPECT_EQ(node->letter, u'z');
    EXPECT_EQ(node->inner.depth, 1);
    EXPECT_EQ(node->inner.label, "only");
    // Exactly two complaints: the unknown member, the nulls and the missing fields pass without a
    // message.
    EXPECT_EQ(console.messages(),
              (std::vector<std::string>{"Can't parse and match type for field: ratio with value 'abc'",
                                        "Skipping list element with key 'x', which is not a valid index"}));

    const auto text = Json::DeserializeFromString<SampleNode>(R"({"name":null})", StringNullTreatment::NullToString);
    // With this setting null is converted like any other text, so the string field holds the four
    // letters.
    EXPECT_EQ(text->title, "null");

    const auto numbers = Json::DeserializeFromString<SampleNode>(R"({"count":" 42 ","ratio":"1E3","scale":"-0.5"})");
    // Numbers may arrive quoted, with blanks around them or with an exponent, and are converted by
    // the field's type.
    EXPECT_EQ(numbers->count, 42);
    EXPECT_EQ(numbers->ratio, 1000);
    EXPECT_EQ(numbers->scale, -0.5f);
}

TEST_F(JsonObjectTest, DictionaryKeysMustBeScalars) {
    Engine::Testing::LogCapture console;
    // The refused map still gets a value, so the object around it stays valid JSON.
    EXPECT_EQ(Json::SerializeToString(BadKeys{}), R"({"byInner":null})");
    EXPECT_EQ(console.messages(),
              std::vector<std::string>{"Type Tests.Json.Inner can't be used as a key in serialized dictionary!"});
}

TEST_F(JsonObjectTest, TreesAndMisuse) {
    const auto tree = Json::GetPropertyTreeFromJson(R"({"a":1})");
    // Asking for a tree from a tree returns the same pointer, not a copy, so edits through one are
    // seen through the other.
    EXPECT_EQ(Json::DeserializeFromPropertyTree<PropertyTree>(tree), tree);
    EXPECT_EQ(Json::SerializeToString(tree), R"({"a":1})");
    EXPECT_EQ(Json::SerializeToPropertyTree(Inner{})->GetProperty("label")->Value(), "in");

    Engine::Testing::LogCapture console;
    // Null input is reported by the exception routine; with throwing off, the call logs the
    // message and returns null.
    EXPECT_EQ(Json::DeserializeFromPropertyTree<Inner>(nullptr), nullptr);
    EXPECT_EQ(console.messages(),
              std::vector<std::string>{
                  "Exception has not been thrown! Property tree cannot be null (Parameter 'propertyTree')"});
    // A named class that is not the requested one.
    EXPECT_THROW(Json::DeserializeFromString<Inner>(R"({"core_InstanceType":"Tests.Json.Circle, JsonTests"})"),
                 std::bad_cast);
    EXPECT_THROW(Json::GetContainerFromJson("{}"), NotSupportedException);

    Web::JsonPayload payload = Web::JsonPayload::CreatePostFromObject(Inner{});
    EXPECT_EQ(payload.Payload(), R"({"depth":1,"label":"in"})");
    EXPECT_EQ(payload.ContentType(), "application/json");
    EXPECT_EQ(payload.DefaultMethod(), "POST");
    EXPECT_FALSE(payload.AttachToUri());
    EXPECT_EQ(payload.BinaryData()->size(), payload.Payload().size());
    const Web::JsonHttpContent content(Inner{2, "\u00E9"}, Web::TextEncoding::Utf16LittleEndian);
    EXPECT_EQ(content.MediaType(), "application/json");
    EXPECT_EQ(content.Text(), "{\"depth\":2,\"label\":\"\u00E9\"}");
    // Two bytes for each UTF-16 unit and nothing more, so no byte order mark is put in front.
    EXPECT_EQ(content.Bytes().size(), 2 * Engine::Utf8::Utf16Length(content.Text()));
    // Without an encoding argument the bytes are those of the JSON text itself, the same as in the
    // payload above.
    EXPECT_EQ(Web::JsonHttpContent(Inner{}).Bytes(),
              (std::vector<std::uint8_t>(payload.Payload().begin(), payload.Payload().end())));
    EXPECT_EQ(content.ContentTypeHeader(), "application/json; charset=utf-16");
}

// ---- Configuration ----

using ConfigTest = JsonObjectTest;

std::shared_ptr<Config> MakeConfig(std::string_view text) {
    return std::make_shared<Config>(*Json::GetPropertyTreeFromJson(text));
}

TEST_F(ConfigTest, MissingSectionsGiveOneSharedDefault) {
    const auto config = MakeConfig(R"({"sample":{"count":8}})");
    Engine::Testing::LogCapture console;
    // The section "x" does not exist. The caller gets a node with default values and not null, and
    // the second request returns the same node without logging again.
    const auto first = config->GetConfigNode<SampleNode>("x");
    const auto second = config->GetConfigNode<SampleNode>("x");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->count, 3);
    EXPECT_EQ(console.messages(),
              std::vector<std::string>{"Could not find property tree data under x. Defaulting values!"});
    // A missing section is an ordinary message, not an error, since defaults are an accepted
    // answer.
    EXPECT_EQ(console.lines()[0].type, Engine::LogType::Log);
}

TEST_F(ConfigTest, HoldersShareANodeWhileAnyHoldsIt) {
    const auto config = MakeConfig(R"({"sample":{"count":8},"nested":{"deeper":{"level":2}}})");
    auto a = config->GetConfigNode<SampleNode>("sample");
    auto b = config->GetConfigNode<SampleNode>("sample");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->count, 8);
    // A weak pointer watches the node without holding it, so it can show whether the configuration
    // keeps a strong reference of its own.
    std::weak_ptr<SampleNode> watch = a;
    // The patch arrives while the node is in use. After all holders have let go, the next request
    // builds a new node from the merged tree: count 8 from the original and ratio 2 from the
    // patch.
    config->Update(*Json::GetPropertyTreeFromJson(R"({"sample":{"ratio":2}})"));
    a.reset();
    b.reset();
    EXPECT_TRUE(watch.expired());
    const auto fresh = config->GetConfigNode<SampleNode>("sample");
    EXPECT_EQ(fresh->count, 8);
    EXPECT_EQ(fresh->ratio, 2);
    EXPECT_EQ(config->GetConfigNode<OtherNode>("nested/deeper")->level, 2);

    Engine::Testing::LogCapture console;
    // `fresh` still holds a SampleNode for this section. The request for another class logs the
    // conflict, gets a node of its own type, and that node takes over the cache entry, as the last
    // line of the test shows.
    const auto other = config->GetConfigNode<OtherNode>("sample");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(console.messages().size(), 1u);
    EXPECT_EQ(console.messages()[0].rfind("Requested property tree as type 'Tests.Json.OtherNode' is incompatible with "
                                          "instance cache (type 'Tests.Json.SampleNode'). This error might be caused",
                                          0),
              0u);
    EXPECT_EQ(config->GetConfigNode<OtherNode>("sample"), other);
}

TEST_F(ConfigTest, PatchesUpdateLiveNodesInPlace) {
    const auto config =
        MakeConfig(R"({"sample":{"count":8,"name":"x","fixed":[1,2,3],"values":[1],"inner":{"depth":2}}})");
    const auto node = config->GetConfigNode<SampleNode>("sample");
    int updates = 0;
    node->UpdatedExternally.Add([&] { ++updates; });

    // The patch touches three fields but raises one event, after the whole section. The vector
    // grows from one element to three, and the nested object keeps its depth because it is merged,
    // not replaced.
    config->Update(*Json::GetPropertyTreeFromJson(R"({"sample":{"count":9,"values":[1,2,5],"inner":{"label":"p"}}})"));
    EXPECT_EQ(node->count, 9);
    EXPECT_EQ(node->values, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(node->inner.depth, 2);
    EXPECT_EQ(node->inner.label, "p");
    EXPECT_EQ(updates, 1);

    {
        Engine::Testing::LogCapture console;
        // The array has three slots and the patch four values, so the whole field is left alone;
        // with nothing changed there is no event either.
        config->Update(*Json::GetPropertyTreeFromJson(R"({"sample":{"fixed":[1,2,3,4]}})"));
        EXPECT_EQ(console.messages(),
                  std::vector<std::string>{
                      "Dynamic expansion of arrays is not supported through reflection. Array will not be updated!"});
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(node->fixed.size(), 3u);
    }
    config->Update(*Json::GetPropertyTreeFromJson(R"({"sample":{"name":"NULL","note":"NULL","count":"many"}})"));
    EXPECT_EQ(node->title, "");
    EXPECT_FALSE(node->note.has_value());
    // A live update treats unusable text differently from a first read: the number becomes 0 here,
    // while deserialization keeps the default.
    EXPECT_EQ(node->count, 0);
    EXPECT_EQ(updates, 2);

    Engine::Testing::LogCapture console;
    // An unknown member is reported in an update, although a first read passes over it silently.
    config->Update(*Json::GetPropertyTreeFromJson(R"({"sample":{"nothing":{"a":1}}})"));
    EXPECT_EQ(console.messages(),
              std::vector<std::string>{"Could not find field `nothing` for object of type <Tests.Json.SampleNode>"});
}

TEST_F(ConfigTest, KeysFromTypesAndTheDiagnosticsNode) {
    const std::string key = "Tests.Json.TypedKeyNode, JsonTests";
    // The type-based key contains a comma and a space, and has to match the section name in the
    // text below to the letter.
    EXPECT_EQ(JsonConfigNode::GetConfigKey(Engine::TypeRegistry::Instance().Of<TypedKeyNode>()), key);
    const auto config =
        MakeConfig(R"({"Tests.Json.TypedKeyNode, JsonTests":{"level":4},"diagnostics":{"throwExceptions":"false"}})");
    EXPECT_EQ(config->GetConfigNode<TypedKeyNode>()->level, 4);
    {
        Engine::Testing::LogCapture console;
        // No key can be found from the class, so the message asks for an explicit one; the caller
        // still receives a node and not null.
        EXPECT_NE(config->GetConfigNode<OtherNode>(), nullptr);
        EXPECT_EQ(
            console.messages()[0],
            "Unable to retrieve config node key for config node of type 'Tests.Json.OtherNode'. Please provide config "
            "node explicitly for this type.");
    }
    EXPECT_FALSE(config->GetConfigNode<DiagnosticsConfig>(DiagnosticsConfig::ConfigKey)->throwExceptions);
    // The default is true, so the false read just before must have come from the section.
    EXPECT_TRUE(DiagnosticsConfig().throwExceptions);
    // The routine gets the section's own tree and follows it: the later update changes the switch
    // without another Initialize. The tree is passed as a raw pointer while `config` keeps it
    // alive.
    Exceptions::Initialize(config->GetPropertyTree("diagnostics").get());
    EXPECT_FALSE(Exceptions::ThrowExceptions());
    config->Update(*Json::GetPropertyTreeFromJson(R"({"diagnostics":{"throwExceptions":"true"}})"));
    EXPECT_TRUE(Exceptions::ThrowExceptions());

    GoogleSheetsCache sheets{"u", {"a", "b"}, {"ga", "gb"}, "b"};
    // The preferred name is looked up in the list of names and its position picks the identifier:
    // "b" is second, so "gb". An unlisted name gives an empty text.
    EXPECT_EQ(sheets.PreferredSheetGuid(), "gb");
    sheets.preferredSheet = "c";
    EXPECT_EQ(sheets.PreferredSheetGuid(), "");
}

TEST_F(ConfigTest, SerializedNodeKeepsGenericDataAsText) {
    GenericNode node;
    node.serializedGenericData = R"({"a":{"b":{"core_InstanceValue":"3"}}})";
    EXPECT_EQ(ValueOf(node.GetGenericData("a/b")->GetProperty("core_InstanceValue")), "3");
    // A plain lookup does not create anything, so the path is still free when the next call
    // creates "x" and "y" below "a".
    EXPECT_EQ(node.GetGenericData("a/x"), nullptr);
    node.GetOrCreateGenericData("a/x/y")->AddProperty("v", "1");
    // Edits go to the tree, not to the text. Marking the node dirty records that the text is
    // behind, and OnWillSerialize then writes it anew.
    node.MarkDirty();
    EXPECT_FALSE(node.isUpToDateWithConfig);
    node.OnWillSerialize();
    EXPECT_EQ(node.serializedGenericData, R"({"a":{"b":{"core_InstanceValue":"3"},"x":{"y":{"v":"1"}}}})");

    // Marked fields, and an absent polymorphic one, are written from the generic data at their path.
    GenericNode stored;
    // The fields in memory keep their defaults, level 1 and mode Off, so the 4 and 2 in the result
    // can just have come from this text. "Fast" is turned into its number, as the field is not
    // quoted.
    stored.serializedGenericData = R"({"level":{"core_InstanceValue":"4"},"mode":{"core_InstanceValue":"Fast"},)"
                                   R"("shape":{"core_InstanceType":"Tests.Json.Circle, JsonTests","radius":3}})";
    EXPECT_EQ(
        Json::SerializeToString(stored),
        R"({"level":4,"mode":2,"shape":{"core_InstanceType":"Tests.Json.Circle, JsonTests","radius":3},"plain":2})");
}

TEST_F(JsonObjectTest, ValuesFilledIntoGenericDataReadBack) {
    GenericNode node;
    node.level = 4;
    node.mode = Mode::Fast;
    auto circle = std::make_shared<Circle>();
    circle->radius = 3;
    node.shape = circle;
    // The node is passed twice because it is both the object whose fields are read and the
    // provider that stores them.
    Json::FillGenericDataForObject(node, node);
    // Filling changes the tree alone; this call brings the text up to date, and without it the
    // comparison would see the old text.
    node.UpdateIfDirty();
    EXPECT_EQ(node.serializedGenericData,
              R"({"level":{"core_InstanceValue":"4"},"mode":{"core_InstanceValue":"Fast"},)"
              R"("shape":{"core_InstanceType":"Tests.Json.Circle, JsonTests","radius":3}})");

    // A node holding only the stored text writes, and so reads, the same values.
    GenericNode stored;
    // Copies just the text, so the values in the new node's own fields cannot help the comparison.
    stored.serializedGenericData = node.serializedGenericData;
    const auto read = Json::DeserializeFromString<GenericNode>(Json::SerializeToString(stored));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->level, 4);
    EXPECT_EQ(read->mode, Mode::Fast);
    ASSERT_NE(std::dynamic_pointer_cast<Circle>(read->shape), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Circle>(read->shape)->radius, 3);

    // Filled again, a value replaces the one before rather than mixing with it.
    node.shape = std::make_shared<Square>();
    Json::FillGenericDataForObject(node, node);
    node.UpdateIfDirty();
    // Square has no radius, so the word could be there just as a leftover of the Circle stored
    // before.
    EXPECT_EQ(node.serializedGenericData.find("radius"), std::string::npos);
}

TEST_F(JsonObjectTest, GenericListsKeepTheirElementsUnderTheirIndexesAndSkipAbsentOnes) {
    GenericListNode node;
    node.steps = {5, 6, 7};
    node.shapes = {std::make_shared<Circle>(), nullptr};
    node.on = true;
    Engine::Testing::LogCapture console;
    Json::FillGenericDataForObject(node, node);
    // A null element cannot be stored as an object; it is counted by its log line and missing from
    // the list written below.
    EXPECT_EQ(console.Count("Array element is null"), 1);
    node.UpdateIfDirty();

    GenericListNode stored;
    // As before, just the text is carried over, so the lists must be rebuilt from the indexes "0",
    // "1" and "2" stored in it.
    stored.serializedGenericData = node.serializedGenericData;
    EXPECT_EQ(
        Json::SerializeToString(stored),
        R"({"steps":[5,6,7],"shapes":[{"core_InstanceType":"Tests.Json.Circle, JsonTests","radius":1}],"on":true})");

    // Stored text that is no value of the field's type is refused, not spliced into the document.
    GenericListNode damaged;
    damaged.serializedGenericData =
        R"({"steps":{"0":{"core_InstanceValue":"five"}},"on":{"core_InstanceValue":"yes"}})";
    const std::string written = Json::SerializeToString(damaged);
    // "five" is no number and becomes 0, "yes" is neither true nor false and becomes false, and
    // "shapes" has no data at all and becomes null.
    EXPECT_EQ(written, R"({"steps":[0],"shapes":null,"on":false})");
    // The message names the field where there is one; a list element has none and is reported
    // under its type, so it does not add to this count.
    EXPECT_EQ(console.Count("Could not serialize generic data of the on"), 1);
    EXPECT_TRUE(JsonParser::IsCompleteObject(written));
}

TEST_F(JsonObjectTest, ALegacyNodeListConvertsIntoTheTreeThatFillingMakes) {
    GenericNode node;
    node.level = 4;
    node.mode = Mode::Fast;
    auto circle = std::make_shared<Circle>();
    circle->radius = 3;
    node.shape = circle;
    Json::FillGenericDataForObject(node, node);

    // The nodes form a flat list linked by identifiers, and the child "g-radius" stands well after
    // its parent. The converter therefore cannot rely on a parent's children coming right behind
    // it.
    const std::vector<GenericObjectNode> legacy = {
        {"g-shape", "shape", "", "Tests.Json.Circle, JsonTests", {"g-radius"}},
        {"g-level", "level", "4", "", {}},
        {"g-radius", "radius", "3", "", {}},
        {"g-mode", "mode", "Fast", "", {}},
    };
    const auto converted = LegacyGenericDataConverter::Convert(legacy);
    // Members in field order: the converted tree's order follows the list's top nodes.
    for (const char* path : {"level", "mode", "shape"}) {
        SCOPED_TRACE(path);
        ASSERT_NE(converted->GetPropertyTree(path), nullptr);
        // Compared path by path, because the two trees hold the same branches in a different order
        // and the full texts would differ.
        EXPECT_EQ(Json::GetJsonFromPropertyTree(*converted->GetPropertyTree(path)),
                  Json::GetJsonFromPropertyTree(*node.GenericData()->GetPropertyTree(path)));
    }

    // Broken links are left out with a line each; the rest converts.
    Engine::Testing::LogCapture console;
    // "c" names "a" as its child while "a" names "c", a loop. Conversion starts from nodes that
    // nobody names, so there is no starting point and the result is empty instead of endless.
    const auto partial = LegacyGenericDataConverter::Convert({
        {"a", "list", "", "", {"b", "missing", "c"}},
        {"b", "0", "1", "", {}},
        {"c", "1", "", "", {"a"}},
    });
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*partial), "{}") << "no top node: every node is someone's child";
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*LegacyGenericDataConverter::Convert({
                  {"top", "list", "", "", {"b", "missing"}},
                  {"b", "0", "1", "", {}},
              })),
              R"({"list":{"0":{"core_InstanceValue":"1"}}})");
    // The identifier in the message belongs to the node that holds the broken link, and one
    // missing child gives one line.
    EXPECT_EQ(console.Count("Generic object node top names a missing child missing"), 1);
}

TEST_F(JsonObjectTest, ContainerFormsServeTheTreeForms) {
    SampleNode node;
    const auto container = Json::SerializeToContainer(node);
    ASSERT_NE(container, nullptr);
    const auto back = Json::DeserializeFromContainer<SampleNode>(container);
    ASSERT_NE(back, nullptr);
    // Nodes have no comparison of their own, so their JSON texts are compared, which covers the
    // fields that are written.
    EXPECT_EQ(Json::SerializeToString(*back), Json::SerializeToString(node));
    // The container's own text has to be readable as ordinary JSON too, not just through the
    // container reader.
    const auto reread = Json::DeserializeFromString<SampleNode>(Json::GetJsonFromContainer(*container));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Json::SerializeToString(*reread), Json::SerializeToString(node));
}

}  // namespace

// What the reader passes over besides cut texts, improper values, repeated keys and loose escapes.
TEST_F(JsonTextTest, TheReadersOtherLeniencies) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;
        // Index of the bracket that ended the document. For "[1,2,]" it is 5, the last character.
        std::size_t end;
    };
    // The closing bracket decides how the result is written: members ended by "]" become an array
    // and elements ended by "}" an object. With doubled braces the reader stops at the first
    // closing one, index 7, and leaves the second unread.
    for (const Case& c : {
             Case{"an object closed by ]", R"({"a":1,"b":2])", "[1,2]", 12},
             Case{"an array closed by }", "[1,2}", R"({"0":1,"1":2})", 4},
             Case{"commas without members", R"({,"a":1,,"b":2,})", R"({"a":1,"b":2})", 15},
             Case{"a trailing comma in an array", "[1,2,]", "[1,2]", 5},
             Case{"a key with no value", R"({"a","b":1,"c"})", R"({"b":1})", 14},
             Case{"vertical tabs and form feeds", "{\v\"a\"\f:\v1\f}", R"({"a":1})", 10},
             Case{"an escape in an unquoted value", R"({"a":x\u0041})", R"({"a":"xA"})", 12},
             Case{"a second pair of braces", R"({{"a":1}})", R"({"a":1})", 7},
             Case{"text after the closing bracket", R"({"a":1} and more)", R"({"a":1})", 6},
         }) {
        SCOPED_TRACE(c.name);
        Engine::Testing::LogCapture quiet;
        std::size_t end = 0;
        // This form takes a start index and reports where it stopped, which lets a caller go on
        // with text behind the document.
        const auto tree = JsonParser::ParseJsonToPropertyTree(c.text, 0, end);
        EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree), c.written);
        EXPECT_EQ(end, c.end);
    }
}

// Documents of many blocks, with an object too large to sit beside its neighbours: cells kept from
// either end of one stay valid, whichever document goes first.
TEST_F(PropertyTreeTest, CellsKeptFromLargeDocumentsOutliveThem) {
    // Builds one object with 500 members and one list with 3000 small objects. The tag is part of
    // each value, so a cell that ended up showing the other document's memory would be noticed.
    const auto text = [](const std::string& tag) {
        std::string json = "{\"wide\":{";
        for (int i = 0; i < 500; ++i)
            json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"" + tag + std::to_string(i) + "\"";
        json += "},\"deep\":[";
        for (int i = 0; i < 3000; ++i) json += (i ? ",{\"v\":\"" : "{\"v\":\"") + tag + std::to_string(i) + "\"}";
        return json + "]}";
    };
    std::shared_ptr<StringProperty> firstLast, secondWide, secondLast;
    std::shared_ptr<PropertyTree> secondDeep;
    {
        const auto first = Json::GetPropertyTreeFromJson(text("one "));
        const auto second = Json::GetPropertyTreeFromJson(text("two "));
        // The cells are taken from the far end of the list and of the wide object, so they come
        // from different stretches of a long document.
        firstLast = first->GetProperty("deep/2999/v");
        secondWide = second->GetProperty("wide/k499");
        secondLast = second->GetProperty("deep/2999/v");
        secondDeep = second->GetPropertyTree("deep");
        ASSERT_EQ(second->GetPropertyTree("wide")->Properties()->size(), 500u);
    }
    EXPECT_EQ(ValueOf(firstLast), "one 2999");
    EXPECT_EQ(ValueOf(secondWide), "two 499");
    // Releases the larger part while a cell from inside it is still held; the cell has to keep
    // whatever it needs by itself.
    secondDeep.reset();
    EXPECT_EQ(ValueOf(secondLast), "two 2999");
    // Letting go of the last piece of the first document must not disturb what is kept from the
    // second.
    firstLast.reset();
    EXPECT_EQ(ValueOf(secondLast), "two 2999");
}
