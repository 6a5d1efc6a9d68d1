// Native proxies, the validation contract, field annotations and selectors, the privacy contracts.

#include "platform/core/SceneBehaviour.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/config/EditorAttributes.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/foundation/utility/NativeProxyUtility.h"
#include "sdk/foundation/config/ValidationContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Engine::Testing::TestHost;
using Vantorin::Native::NativeProxyUtility;

namespace {

// ---- Native proxies ----

std::vector<std::string>* proxyJournal = nullptr;

// Reports its own activation, so a test can compare the moment it is enabled with the moment its
// initializer runs. The other two components stay silent.
class Bridge : public Engine::SceneBehaviour {
protected:
    void OnEnable() override {
        // The journal is set only by the test that checks the order; in the other tests it is null
        // and enabling a Bridge leaves no trace.
        if (proxyJournal) proxyJournal->push_back("Bridge enabled");
    }
};
class Listener : public Engine::SceneBehaviour {};
// Used in two ways: as an extra component on a Bridge's object and as a proxy type of its own.
class Relay : public Engine::SceneBehaviour {};

// Goes through the transforms to reach scene objects, and compares names exactly, so "A" and "a"
// are counted apart.
int CountNamed(const std::string& name) {
    int count = 0;
    for (auto* transform : Engine::Object::FindAllComponents<Engine::Transform>(true))
        if (transform->sceneObject().name() == name) ++count;
    return count;
}

class NativeProxyTest : public ::testing::Test {
protected:
    // The utility keeps its proxies in static state, so it is reset on both sides of each test.
    // The fixture's host is built before SetUp and destroyed after TearDown, so both resets run
    // while it exists.
    void SetUp() override { NativeProxyUtility::ResetForTests(); }
    void TearDown() override {
        NativeProxyUtility::ResetForTests();
        // The journal is a local of the test body and is gone by now; a pointer left behind would
        // make the next Bridge write into a dead vector.
        proxyJournal = nullptr;
    }

    TestHost host_;
};

TEST_F(NativeProxyTest, FirstRequestMakesTheProxyUnderAParentThatSurvivesSceneLoads) {
    // Asking with GetNativeProxy is a pure lookup: it makes neither the proxy nor the shared
    // parent, as the count of zero on the next line shows.
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Bridge>("A"), nullptr);
    EXPECT_EQ(CountNamed(NativeProxyUtility::NativeProxyParentName), 0);

    Bridge& proxy = NativeProxyUtility::GetOrAddNativeProxy<Bridge>("A");
    EXPECT_EQ(proxy.sceneObject().name(), "A");
    EXPECT_TRUE(proxy.sceneObject().activeInHierarchy());
    Engine::SceneObject& parent = NativeProxyUtility::NativeProxyParent();
    EXPECT_EQ(parent.name(), "NativeProxyParent");
    EXPECT_EQ(proxy.transform().parent(), &parent.transform());
    EXPECT_EQ(parent.transform().position(), Engine::Vector3::zero());
    EXPECT_EQ(proxy.transform().localPosition(), Engine::Vector3::zero());

    // Addresses are compared, not values: the second request must hand back the same component,
    // and the count of one below shows that no twin object was made on the way.
    EXPECT_EQ(&NativeProxyUtility::GetOrAddNativeProxy<Bridge>("A"), &proxy);
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Bridge>("A"), &proxy);
    // Proxy names are case-sensitive.
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Bridge>("a"), nullptr);
    EXPECT_EQ(CountNamed("A"), 1);

    // A plain reference would dangle if the scene load destroyed the proxy. The Ref tests false in
    // that case, so survival can be checked without touching a dead object.
    Engine::Ref<Bridge> kept(proxy);
    host_.LoadScene("Elsewhere", [](Engine::Scene&) {});
    host_.Step();
    EXPECT_TRUE(kept);
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Bridge>("A"), kept.get());
}

TEST_F(NativeProxyTest, RemovedOrDestroyedProxiesAreMadeAnew) {
    Engine::Ref<Bridge> first(NativeProxyUtility::GetOrAddNativeProxy<Bridge>("A"));
    NativeProxyUtility::RemoveNativeProxy<Bridge>("A");
    // The lookup forgets a removed proxy at once, while its object goes away by the end of the
    // next step; hence the Step before the Ref and the count are checked.
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Bridge>("A"), nullptr);
    host_.Step();
    EXPECT_FALSE(first);
    EXPECT_EQ(CountNamed("A"), 0);
    // Removing a name that is already gone, or a type for which no proxy was made, must do
    // nothing.
    NativeProxyUtility::RemoveNativeProxy<Bridge>("A");
    NativeProxyUtility::RemoveNativeProxy<Relay>("A");

    Engine::Ref<Bridge> second(NativeProxyUtility::GetOrAddNativeProxy<Bridge>("A"));
    ASSERT_TRUE(second);
    // Here the object is destroyed behind the utility's back, with no Remove call. The next
    // request must notice that its remembered proxy is dead and build another instead of returning
    // it.
    Engine::Object::Destroy(second->sceneObject());
    host_.Step();
    Bridge& third = NativeProxyUtility::GetOrAddNativeProxy<Bridge>("A");
    EXPECT_FALSE(second);
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Bridge>("A"), &third);
    EXPECT_EQ(CountNamed("A"), 1);

    // A destroyed parent is made again, and new proxies hang under it.
    Engine::Object::Destroy(NativeProxyUtility::NativeProxyParent());
    host_.Step();
    Bridge& fourth = NativeProxyUtility::GetOrAddNativeProxy<Bridge>("A");
    // The parent is asked for again rather than kept from before, because the earlier one has been
    // destroyed.
    EXPECT_EQ(fourth.transform().parent(), &NativeProxyUtility::NativeProxyParent().transform());
}

// The initializer has to run while the object is still inactive, so that whatever it sets is in
// place when OnEnable is called.
TEST_F(NativeProxyTest, InitializerSeesEveryComponentBeforeActivation) {
    std::vector<std::string> journal;
    // Set before the request, because the Bridge is enabled inside that call.
    proxyJournal = &journal;
    using Proxy = NativeProxyUtility;
    Bridge& proxy = Proxy::GetOrAddNativeProxy<Bridge>(
        "A",
        [&journal](Bridge& made, const std::vector<Engine::Component*>& components) {
            journal.push_back(made.sceneObject().activeSelf() ? "initialized active" : "initialized inactive");
            // Four are the transform, the proxy and the two extra types, in that order. A failed
            // ASSERT leaves only this lambda, which is enough to keep the indexing below in range.
            ASSERT_EQ(components.size(), 4u);
            EXPECT_NE(dynamic_cast<Engine::Transform*>(components[0]), nullptr);
            EXPECT_EQ(components[1], &made);
            EXPECT_NE(dynamic_cast<Listener*>(components[2]), nullptr);
            EXPECT_NE(dynamic_cast<Relay*>(components[3]), nullptr);
        },
        {Proxy::ComponentType::Of<Listener>(), Proxy::ComponentType::Of<Relay>()});
    // Exactly two entries in this order: the proxy is enabled once, and only after its initializer
    // has finished.
    EXPECT_THAT(journal, ElementsAre("initialized inactive", "Bridge enabled"));
    EXPECT_NE(proxy.GetComponent<Relay>(), nullptr);

    // The same name for another type is another object.
    Relay& relay = Proxy::GetOrAddNativeProxy<Relay>("A");
    // Proxies are keyed by type and name together. The Bridge's object already carries a Relay as
    // an extra component, yet that one is not taken for the Relay proxy "A".
    EXPECT_NE(&relay.sceneObject(), &proxy.sceneObject());
    EXPECT_EQ(CountNamed("A"), 2);
    EXPECT_EQ(Proxy::NativeProxyParent().transform().childCount(), 2);
}

// ---- Validation contract ----

struct PlainAsset : Vantorin::IDataAsset {};
// A config node without validation; the context must tell it from PlainAsset by its base class
// alone.
struct Node : Vantorin::ConfigNode {
    std::string Key() const override { return "node"; }
};
// Both a config node and a validated asset. It yields one error while devKey is empty and an empty
// list once it is set.
struct CheckedNode : Vantorin::ConfigNode, Vantorin::IPreBuildValidatedAsset {
    std::string devKey;
    std::string Key() const override { return "checked"; }
    std::vector<Vantorin::ValidationResult> ValidatePrebuild() override {
        if (!devKey.empty()) return {};
        return {Vantorin::ValidationResult(Vantorin::ValidationSeverity::Error, "AppsFlyer dev key is empty.")};
    }
};

TEST(ValidationContext, ListsNonNodeAssetsThenTheNodesInUse) {
    const Vantorin::ValidationContext empty;
    EXPECT_THAT(empty.AllAssets(), IsEmpty());
    EXPECT_THAT(empty.UsedConfigNodes(), IsEmpty());
    EXPECT_THAT(empty.NonConfigAssets(), IsEmpty());
    EXPECT_THAT(empty.AssetsForValidation(), IsEmpty());

    auto a = std::make_shared<PlainAsset>(), b = std::make_shared<PlainAsset>();
    auto unused = std::make_shared<Node>();
    auto used1 = std::make_shared<Node>();
    auto used2 = std::make_shared<CheckedNode>();
    // The first list mixes plain assets, nodes and a null; the second names the nodes in use.
    // used2 is only in the second, and unused only in the first.
    const Vantorin::ValidationContext context(
        std::vector<Vantorin::ValidationContext::Asset>{a, unused, nullptr, b, used1},
        std::vector<std::shared_ptr<Vantorin::ConfigNode>>{used1, used2});
    using Asset = Vantorin::ValidationContext::Asset;
    // Nodes are filtered out whether used or not, and the order is kept: {a, unused, null, b,
    // used1} becomes {a, null, b}. The null stays because it is not a node, so code walking these
    // lists must expect null entries.
    EXPECT_THAT(context.NonConfigAssets(), ElementsAre(Asset(a), nullptr, Asset(b)));
    // The three non-node entries followed by the two used nodes. used1 is in both input lists but
    // appears once, and unused is dropped.
    EXPECT_THAT(context.AllAssets(), ElementsAre(Asset(a), nullptr, Asset(b), Asset(used1), Asset(used2)));
    EXPECT_EQ(context.AssetsForValidation(), context.AllAssets());
    EXPECT_THAT(context.UsedConfigNodes(), ElementsAre(used1, used2));

    const auto results = used2->ValidatePrebuild();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Severity(), Vantorin::ValidationSeverity::Error);
    EXPECT_EQ(results[0].Message(), "AppsFlyer dev key is empty.");
    // Pins the numeric value, so inserting or reordering severities fails here.
    EXPECT_EQ(static_cast<int>(Vantorin::ValidationSeverity::BuildBlockingError), 3);
}

// ---- Field annotations and selectors ----

struct SampleBase {
    virtual ~SampleBase() = default;
};
struct IThing {
    virtual ~IThing() = default;
};
struct IMoreThing : IThing {};
struct Thing : SampleBase, IThing {};
// The pure function keeps this type abstract, so the selector must leave it out although it
// derives from the base.
struct AbstractThing : SampleBase {
    virtual void Do() = 0;
};
// Registered with Thing as its base and no interface of its own, so it counts as an IThing only
// through Thing.
struct Special : Thing {};
// Left out of RegisterSamples on purpose of the test: it joins the registry after a selector has
// already made its list.
struct Late : SampleBase {};

struct Annotated {
    std::string kind;
};

// The order of these calls matters, since the expected lists follow it: Thing, then Box`1, then
// Special.
void RegisterSamples() {
    Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.Sample", [](Engine::TypeRegistry::Unit& unit) {
        unit.Interface<IThing>("Vantorin.Sample.IThing");
        unit.Interface<IMoreThing>("Vantorin.Sample.IMoreThing").Implements<IThing>();
        unit.Class<SampleBase>("Vantorin.Sample.Base");
        unit.Class<Thing>("Vantorin.Sample.Thing").Base<SampleBase>().Implements<IThing>();
        unit.Class<AbstractThing>("Vantorin.Sample.AbstractThing").Base<SampleBase>();
        unit.GenericDefinition("Vantorin.Sample.Box`1").Base(unit.Registry().Of<SampleBase>());
        unit.Class<Special>("Vantorin.Sample.Special").Base<Thing>();
    });
}

const Engine::TypeInfo* Of(const char* name) { return Engine::TypeRegistry::Instance().FindByFullName(name); }

TEST(TypeSelectorAttribute, ListsConcreteDerivingTypesInRegistryOrder) {
    RegisterSamples();
    struct Case {
        const char* what;
        const char* base;
        bool includeBase;
        const char* exclude;
        bool shorten;
        std::vector<std::string> elements;
    };
    // Four samples derive from Base: Thing, AbstractThing, Box`1 and Special; the abstract one is
    // dropped, leaving three. Excluding Thing also removes Special beneath it, so only Box<>
    // remains. For IThing, Thing matches directly and Special by inheritance, while IMoreThing is
    // left out as an interface.
    const std::vector<Case> cases = {
        {"full names",
         "Vantorin.Sample.Base",
         false,
         nullptr,
         false,
         {"Vantorin.Sample.Thing", "Vantorin.Sample.Box`1", "Vantorin.Sample.Special"}},
        {"short names", "Vantorin.Sample.Base", false, nullptr, true, {"Thing", "Box<>", "Special"}},
        {"with the base", "Vantorin.Sample.Base", true, nullptr, true, {"Base", "Thing", "Box<>", "Special"}},
        {"excluding a branch", "Vantorin.Sample.Base", false, "Vantorin.Sample.Thing", true, {"Box<>"}},
        {"of an interface", "Vantorin.Sample.IThing", false, nullptr, true, {"Thing", "Special"}},
    };
    for (const Case& c : cases) {
        Vantorin::TypeSelectorAttribute selector(Of(c.base));
        // The options are set before the lists are first read, because a selector makes its list
        // once.
        selector.IncludeBaseType = c.includeBase;
        selector.ExcludeDerivingFrom = c.exclude ? Of(c.exclude) : nullptr;
        selector.ShortenTypeNames = c.shorten;
        EXPECT_EQ(selector.Elements(), c.elements) << c.what;
        if (c.shorten) {
            // Shortening changes only the labels shown; the value inserted into the field stays a
            // full name. A result of 0 from rfind means the text starts with the prefix.
            EXPECT_EQ(selector.InsertElements().front().rfind("Vantorin.Sample.", 0), 0u) << c.what;
        }
        EXPECT_FALSE(selector.AllowSearch);
    }

    // Listed once: a type registered later joins only new selectors.
    Vantorin::TypeSelectorAttribute cached(Of("Vantorin.Sample.Base"));
    // This first read fixes the list, so it has to come before Late is registered.
    const auto before = cached.InsertElements();
    Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.SampleLate", [](Engine::TypeRegistry::Unit& unit) {
        unit.Class<Late>("Vantorin.Sample.Late").Base<SampleBase>();
    });
    EXPECT_EQ(cached.InsertElements(), before);
    // A fresh selector sees Late, and in last place because it was registered last.
    EXPECT_EQ(Vantorin::TypeSelectorAttribute(Of("Vantorin.Sample.Base")).InsertElements().back(),
              "Vantorin.Sample.Late");
}

TEST(EditorAttributes, DefaultsAndRunTimeLists) {
    // Overrides Elements alone, so the other checks see the base defaults and InsertElements has
    // to fall back to the same list.
    struct Probe : Vantorin::SelectorAttribute {
        std::vector<std::string> Elements() const override { return {"x"}; }
    } probe;
    EXPECT_TRUE(probe.DisplayLabel);
    EXPECT_FALSE(probe.AllowEmpty);
    EXPECT_FALSE(probe.AllowManualInput);
    EXPECT_TRUE(probe.AllowSearch);
    EXPECT_FALSE(probe.SearchCaseSensitive);
    EXPECT_EQ(probe.EmptyLabel, "<Empty>");
    EXPECT_FALSE(probe.UndefinedItemsWarning);
    EXPECT_THAT(probe.InsertElements(), ElementsAre("x"));

    const Vantorin::ListDrawerConfigurationAttribute list;
    EXPECT_TRUE(list.IncludeElementsCount && list.IncludeSearchBar && list.DrawAddButton && list.EnableFoldout);
    EXPECT_EQ(list.ItemsPerPage, 5);
    EXPECT_EQ(list.FunctionalButtons, Vantorin::ListButtons::Both);
    EXPECT_EQ(list.ModificationHandlerType, nullptr);

    EXPECT_TRUE(Vantorin::AssetPathAttribute().IncludeExtension);
    EXPECT_FALSE(Vantorin::ResourceObjectPathAttribute().IncludeExtension);
    // ObjectType is a pointer to type information; it is dereferenced so that the types are
    // compared, not the addresses.
    EXPECT_EQ(*Vantorin::PrefabPathAttribute().ObjectType, typeid(Engine::SceneObject));
    EXPECT_EQ(*Vantorin::DirectoryPathAttribute().ObjectType, typeid(Engine::Object));
    EXPECT_TRUE(Vantorin::LocaleSelectorAttribute().AllowManualInput);

    const Vantorin::ConfigValueSelectorAttribute value("ads", "unitId");
    const Vantorin::ConfigNestedValueSelectorAttribute nested("ads", "units", true);
    const Vantorin::ConfigsMultipleValueSelectorAttribute multiple({"ads", "privacy"}, {"a", "b"});
    const Vantorin::SceneSelectorAttribute scene;
    const Vantorin::LanguageSelectorAttribute language;
    // These selectors have nothing to offer here, and must answer with empty lists rather than
    // fail, for labels and inserted values alike.
    for (const Vantorin::SelectorAttribute* selector :
         std::initializer_list<const Vantorin::SelectorAttribute*>{&value, &nested, &multiple, &scene, &language}) {
        EXPECT_THAT(selector->Elements(), IsEmpty());
        EXPECT_THAT(selector->InsertElements(), IsEmpty());
    }
    // An optional tells an empty list from one that was never set. Both are checked after the loop
    // has asked the selector for its lists.
    EXPECT_TRUE(scene.menuItems.has_value());
    EXPECT_TRUE(scene.insertMenuItems.has_value());
}

TEST(EditorAttributes, ColoredHeaderReadsAndWritesHtmlColours) {
    Vantorin::ColoredHeaderAttribute header("Ads", "FF8000");
    EXPECT_EQ(header.HexColor(), "FF8000");
    const Engine::Color orange = header.Color;
    // FF is 255, giving 1; 80 is 128, giving 128/255; 00 gives 0. Six digits carry no alpha, so it
    // is 1.
    EXPECT_EQ(orange, Engine::Color(1.0f, 128 / 255.0f, 0.0f, 1.0f));
    header.SetHexColor("#FF8000");
    EXPECT_EQ(header.Color, orange);
    // In the short form each digit is doubled: 0, F, 8 become 00, FF, 88.
    header.SetHexColor("#0F8");
    EXPECT_EQ(header.HexColor(), "00FF88");
    // With eight digits the last two are the alpha: 80 gives 128/255. HexColor returns only the
    // six colour digits, so writing its result back would lose the alpha.
    header.SetHexColor("12345680");
    EXPECT_EQ(header.HexColor(), "123456");
    EXPECT_FLOAT_EQ(header.Color.a, 128 / 255.0f);
    for (const char* text : {"orange", "#GG0000", "", "#", "FF800", "FF8000FF00"}) {
        // Starts each case from orange, so that black can only come from the rejected text and not
        // from the case before.
        header.SetHexColor("FF8000");
        header.SetHexColor(text);
        EXPECT_EQ(header.Color, Engine::Color::black()) << text;
    }
}

TEST(EditorAttributes, AttachToFieldDescriptions) {
    Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.AnnotatedSample", [](Engine::TypeRegistry::Unit& unit) {
        Vantorin::TypeSelectorAttribute selector;
        selector.ShortenTypeNames = true;
        unit.Class<Annotated>("Vantorin.Sample.Annotated")
            .Field("kind", &Annotated::kind, selector, Vantorin::DisableEditAttribute());
    });
    const Engine::FieldInfo& field = Of("Vantorin.Sample.Annotated")->Fields().front();
    // An attribute is found through its base class too: the field carries a TypeSelectorAttribute,
    // and asking for SelectorAttribute or FieldDrawingAttribute also succeeds.
    ASSERT_NE(field.GetAttribute<Vantorin::SelectorAttribute>(), nullptr);
    // The option set on the local selector is read back from the field after that local has gone
    // out of scope.
    EXPECT_TRUE(field.GetAttribute<Vantorin::TypeSelectorAttribute>()->ShortenTypeNames);
    EXPECT_TRUE(field.HasAttribute<Vantorin::DisableEditAttribute>());
    EXPECT_EQ(field.Attributes().size(), 2u);
    EXPECT_NE(field.GetAttribute<Engine::FieldDrawingAttribute>(), nullptr);
}

}  // namespace

TEST(PrivacyContracts, AreRegisteredAsServiceIdentitiesAndOnlyGameServicesStopTheStartWhenTheyFail) {
    // Must come first, as the contracts are looked up by name in the registry.
    Vantorin::RegisterFoundationTypes();
    struct Case {
        const char* contract;
        bool failsStart;
    };
    for (const Case& c :
         {Case{"Vantorin.Privacy.IConsentService", false}, Case{"Vantorin.GameServices.IGameServicesService", true},
          Case{"Vantorin.RateMe.IRateMeService", false}}) {
        SCOPED_TRACE(c.contract);
        const auto* type = Of(c.contract);
        // Ends the whole test when a contract is unknown, since the lines below use the pointer.
        ASSERT_NE(type, nullptr);
        EXPECT_NE(type->GetAttribute<Vantorin::ServiceIdentifyingTypeAttribute>(), nullptr);
        EXPECT_TRUE(Of("Vantorin.ICoreService")->IsAssignableFrom(type));
        const auto* init = type->GetAttribute<Vantorin::ServiceInitializationConfigurationAttribute>();
        // A contract without the attribute counts the same as one whose flag is false: its failure
        // does not stop the start-up.
        EXPECT_EQ(init != nullptr && init->FailCoreInitializationOnServiceInitializationFail, c.failsStart);
    }
}
