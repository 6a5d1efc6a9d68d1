// App metadata and locale, engine-side utilities, JSON schema, module versions, build info, logger set-up.

#include "platform/android/AndroidBridge.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Decimal.h"
#include "platform/runtime/RegionInfo.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/metadata/ApplicationMetadata.h"
#include "sdk/foundation/threading/AsyncOperationYieldInstruction.h"
#include "sdk/foundation/metadata/BuildInfo.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreModuleInfo.h"
#include "sdk/foundation/utility/FontUtility.h"
#include "sdk/foundation/testmenu/UIElementExtensions.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/JsonSchemaAttributes.h"
#include "sdk/foundation/json/JsonSchemaGenerator.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/logging/Logger.h"
#include "sdk/foundation/logging/LoggerConfigurator.h"
#include "sdk/foundation/metadata/Platform.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"
#include "sdk/foundation/utility/TimeTracker.h"
#include "sdk/tester/overlay/RecordingElementFactory.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace Vantorin;
using ::Engine::Testing::LogCapture;
using ::Engine::Testing::TempFolder;
using ::Engine::Testing::TestHost;
using TesterGUI::RecordingElementFactory;

// A fresh engine whose built-in resources are a folder each test fills.
class MetadataTest : public ::testing::Test {
protected:
    // The order matters. Types are registered before anything looks them up, the shipped folder is
    // remembered before the root moves to the temporary one, and the reset comes last so that
    // nothing cached while the logger was made reaches the test.
    void SetUp() override {
        RegisterFoundationTypes();
        // Must be read before SetRoot below, or ShippedData() would hand back the test's own
        // temporary folder instead of the real resources.
        shipped_ = ::Engine::Storage::Resources::Root();
        ::Engine::Storage::Resources::SetRoot(resources_.path());
        // The process's logger is made now, from no configuration, so the sections written below
        // stay with the loggers the tests make.
        (void)Log::IsCreated();
        ResetSdk();
    }
    // The same reset runs on both sides of a test: before it to drop what others left, after it so
    // that static state built from this test's folder does not outlive the folder.
    void TearDown() override { ResetSdk(); }
    // Static because it touches process-wide state and no member of the fixture. A newly tested
    // class that caches something statically needs its own reset here, otherwise results start to
    // depend on the order in which tests run.
    static void ResetSdk() {
        Core::ResetForTests();
        // The parsed configuration held by ConfigTools and the one held by Core are separate, so
        // both are cleared.
        ConfigTools::ResetConfigCache();
        Core::SetConfig(nullptr);
        CoreModuleInfo::ResetForTests();
        BuildInfo::ResetForTests();
        Platform::ResetForTests();
        SystemLocaleProvider::ResetForTests();
        FilteredLoggerConfigurator::LoggerConfiguratorOutputLoader::ResetForTests();
        ::Engine::Android::SimulatedClasses::Reset();
    }
    // The SDK is started by hand here, never on first use.
    void Configure(std::string_view json) {
        // The text must contain an object, since the inserted section goes right behind its first
        // brace. Works on a copy because the view cannot be edited.
        std::string text(json);
        const auto open = text.find('{');
        // True when the first non-blank character after the brace is the closing brace. For "{}"
        // both searches give 1, so no comma is added; for {"a": 1} they give 1 and 7, so one is. A
        // comma after the last section would make the JSON invalid.
        const bool empty = text.find_first_not_of(" \n\t", open + 1) == text.find('}', open);
        text.insert(open + 1,
                    std::string(R"("servicesFacade": {"initializeCoreAutomatically": "false"})") + (empty ? "" : ","));
        // Written before the caches are dropped, so the next load parses this text. A test may
        // therefore call Configure several times and see the latest configuration after each call.
        resources_.Write("Core/config.json", text);
        ConfigTools::ResetConfigCache();
        Core::ResetForTests();
    }
    std::filesystem::path ShippedData() const { return shipped_; }

    // Members are built in this order and destroyed in reverse, so the engine host exists before
    // the temporary folder and the log capture and outlives both.
    TestHost host_;
    std::filesystem::path shipped_;
    TempFolder resources_{"sdk-metadata"};
    LogCapture log_;
};

// ---- Application metadata and system locale ----

constexpr const char* MetadataConfig = R"({"core_applicationMetadata": {
    "termsOfServiceUrl": "https://t.example/terms", "privacyPolicyUrl": "https://t.example/privacy",
    "localizedUrls": [
        {"isoLanguageCode": "DE", "privacyPolicyUrl": "https://t.example/de1", "termsOfServiceUrl": "https://t.example/de1t"},
        {"isoLanguageCode": "de", "privacyPolicyUrl": "https://t.example/de2", "termsOfServiceUrl": "https://t.example/de2t"},
        {"isoLanguageCode": "fr", "privacyPolicyUrl": "", "termsOfServiceUrl": ""}]}})";

// Starts a service by hand, without registering it with Core. Configure has to come first. Each
// call builds a new object, so after a second Configure a second call picks up the new addresses.
std::shared_ptr<ApplicationMetadataService> StartMetadataService() {
    auto service = std::make_shared<ApplicationMetadataService>();
    service->Initialize();
    return service;
}

// Walks one service through four cultures without restarting it, which shows that the language is
// looked up at the time of each call and not fixed in Initialize.
TEST_F(MetadataTest, AddressesPreferTheDeviceLanguageAndAppendTheMobileSuffix) {
    Configure(MetadataConfig);
    auto service = StartMetadataService();
    // Before the locale step the invariant culture matches no entry.
    EXPECT_EQ(service->GetPrivacyPolicyUrl(), "https://t.example/privacy");
    // The argument asks for the mobile layout, which adds "?layout=mobile" to whatever address was
    // chosen.
    EXPECT_EQ(service->GetTermsOfServiceUrl(true), "https://t.example/terms?layout=mobile");

    SystemLocaleProvider::SetCultureInfo(::Engine::CultureInfo::GetCultureInfo("de"));
    // The list holds "DE" and then "de". The answer is de1, so the language code is compared
    // without regard to case and the first matching entry wins; de2 is not reached.
    EXPECT_EQ(service->GetPrivacyPolicyUrl(true), "https://t.example/de1?layout=mobile");
    EXPECT_EQ(service->GetTermsOfServiceUrl(), "https://t.example/de1t");
    EXPECT_EQ(service->GetLocalizedUrls()->privacyPolicyUrl, "https://t.example/de1");

    // A culture with a country still matches by its language, "fr". That entry exists with empty
    // addresses, and they are used as they are: no fallback to the general ones, so the mobile
    // form is the bare suffix.
    SystemLocaleProvider::SetCultureInfo(::Engine::CultureInfo::GetCultureInfo("fr-FR"));
    EXPECT_EQ(service->GetPrivacyPolicyUrl(true), "?layout=mobile");
    EXPECT_EQ(service->GetTermsOfServiceUrl(false), "");

    // Without an entry for the language there is no localized set at all, and this is the case in
    // which the general addresses are used.
    SystemLocaleProvider::SetCultureInfo(::Engine::CultureInfo::GetCultureInfo("es"));
    EXPECT_FALSE(service->GetLocalizedUrls());
    EXPECT_EQ(service->GetPrivacyPolicyUrl(true), "https://t.example/privacy?layout=mobile");
    EXPECT_EQ(service->GetTermsOfServiceUrl(), "https://t.example/terms");
}

// Covers two kinds of absence: fields present in the JSON that loading does not take over, and a
// configuration without the metadata section.
TEST_F(MetadataTest, AMissingSectionGivesEmptyAddressesAndTheFieldsKeptByTheEditorStayAtTheirDefaults) {
    Configure(R"({"core_applicationMetadata": {"privacyPolicyUrl": "p", "appStoreId": "123", "companyIndex": 4}})");
    auto service = StartMetadataService();
    EXPECT_EQ(service->GetPrivacyPolicyUrl(), "p");
    auto node = ConfigTools::LoadConfig()->GetConfigNode<ApplicationMetadataConfigNode>(
        ApplicationMetadataConfigNode::ConfigKey);
    // The text above sets "123" and 4, yet the loaded node keeps "" and 0. Values for these two
    // fields in a configuration resource do not reach the running app.
    EXPECT_EQ(node->appStoreId, "");
    EXPECT_EQ(node->companyIndex, 0);

    // The missing section is not an error. The address is empty and the suffix is still appended,
    // just as for the empty French entry in the test before.
    Configure("{}");
    EXPECT_EQ(StartMetadataService()->GetPrivacyPolicyUrl(true), "?layout=mobile");
}

// UpgradeVersion returns true only when it changed the node, so both the result and the field are
// checked in each case.
TEST_F(MetadataTest, UpgradeReplacesOnlyAnEarlierDefaultEndpoint) {
    for (const char* former : ApplicationMetadataConfigNode::FormerAttributionReportEndpoints) {
        ApplicationMetadataConfigNode node;
        node.advertisingAttributionReportEndpoint = former;
        EXPECT_TRUE(node.UpgradeVersion());
        EXPECT_EQ(node.advertisingAttributionReportEndpoint,
                  ApplicationMetadataConfigNode::DefaultAttributionReportEndpoint);
    }
    // Three values that must survive: the current default, an address somebody set on purpose, and
    // an empty one. Replacing any of them would overwrite a deliberate setting.
    for (std::string kept : {std::string(ApplicationMetadataConfigNode::DefaultAttributionReportEndpoint),
                             std::string("https://other.example/report"), std::string()}) {
        ApplicationMetadataConfigNode node;
        node.advertisingAttributionReportEndpoint = kept;
        EXPECT_FALSE(node.UpgradeVersion());
        EXPECT_EQ(node.advertisingAttributionReportEndpoint, kept);
    }
}

TEST_F(MetadataTest, LocaleComesFromThePlatformAndFallsBackPartByPart) {
    // Compares addresses, not names: before Initialize the provider refers to the invariant
    // culture object itself.
    EXPECT_EQ(&SystemLocaleProvider::CultureInfo(), &::Engine::CultureInfo::InvariantCulture());
    struct Case {
        const char* language;
        const char* country;
        const char* culture;
        const char* region;  // empty: the runtime's current region
    };
    const Case cases[] = {
        {"pt", "BR", "pt-BR", "BR"},
        {"de", "", "de", ""},     // no country: current region, and "de-" is refused
        {"fr", "ZZ", "fr", ""},   // unknown country
        {"xx", "", nullptr, ""},  // nothing the runtime knows: the culture stays
    };
    // Culture and region are resolved separately, so a known language keeps its effect even when
    // the country is missing or unknown.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "_" + c.country);
        // Clears the result of the previous round. Without it "xx", which leaves the culture
        // alone, would still show "fr" from the round before.
        SystemLocaleProvider::ResetForTests();
        ::Engine::Android::SimulatedClasses::SetDefaultLocale(c.language, c.country);
        SystemLocaleProvider::Initialize();
        // A null culture in the table means the reset state is kept, and that is the invariant
        // culture, whose name is empty.
        EXPECT_EQ(SystemLocaleProvider::CultureInfo().Name(), c.culture ? c.culture : "");
        EXPECT_EQ(SystemLocaleProvider::RegionInfo().Name(),
                  *c.region ? std::string(c.region) : ::Engine::RegionInfo::CurrentRegion().Name());
        // Handles to Java objects must be released by hand over JNI, so the count has to be back
        // at zero after each Initialize, including the rounds that end in a fallback.
        EXPECT_EQ(::Engine::Android::JavaObject::LiveHandles(), 0);
    }

    ::Engine::Android::SimulatedClasses::SetNoDefaultLocale();
    // With no locale object at all, both parts become the runtime's current ones. This differs
    // from the unknown language "xx" above, where the culture is left as it was.
    SystemLocaleProvider::Initialize();
    EXPECT_EQ(&SystemLocaleProvider::CultureInfo(), &::Engine::CultureInfo::CurrentCulture());
    EXPECT_EQ(&SystemLocaleProvider::RegionInfo(), &::Engine::RegionInfo::CurrentRegion());
    EXPECT_EQ(::Engine::Android::JavaObject::LiveHandles(), 0);
}

// No default locale is set on the simulated Java classes here, so they answer from the engine's
// current culture: "de-AT" gives that culture and the region AT.
TEST_F(MetadataTest, TheDesktopAnswersItsOwnLocale) {
    // The current culture is process-wide, so it is remembered here and put back at the end. The
    // checks in between are EXPECTs, which do not leave the test early and skip that step.
    const auto& previous = ::Engine::CultureInfo::CurrentCulture();
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::GetCultureInfo("de-AT"));
    SystemLocaleProvider::Initialize();
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().Name(), "de-AT");
    EXPECT_EQ(SystemLocaleProvider::RegionInfo().Name(), "AT");
    ::Engine::CultureInfo::SetCurrentCulture(previous);
}

// Fills the same section twice, first with no service registered and then with one, because the
// second line changes its kind between the two.
TEST_F(MetadataTest, MetadataSectionListsTheIdentifiers) {
    ::Engine::Application::SetIdentifier("com.example.game");
    Configure(R"({"core_applicationMetadata": {"privacyPolicyUrl": "p"}})");
    {
        // The scope ends the first factory and foldout before the service is registered, so the
        // second round starts from fresh elements.
        RecordingElementFactory factory;
        ApplicationMetadataFoldout foldout;
        EXPECT_EQ(foldout.Name(), "Application Metadata");
        foldout.FillContent(factory);
        EXPECT_EQ(factory.Lines(),
                  (std::vector<std::string>{"Value: App identifier = com.example.game",
                                            "Label: StoreApplicationIdentifier: No metadata service or value not set",
                                            "Value: AppStore Id (meta) = no value"}));
        // The first element holds more than its text: its button has to be searched for in the
        // subtree. ASSERT is used because the next line dereferences the result.
        const auto* copy = factory.elements[0]->FindFirst<::Engine::UI::ButtonElement>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text, "Copy");
    }
    // From here Core can hand out the metadata service, which turns the second line from an
    // explanatory label into a value. The identifier shown is the one set on the application
    // above.
    Core::SetServices({StartMetadataService()});
    RecordingElementFactory factory;
    ApplicationMetadataFoldout().FillContent(factory);
    EXPECT_EQ(factory.Lines()[1], "Value: StoreApplicationIdentifier = com.example.game");
}

// ---- Engine-side utilities ----

TEST_F(MetadataTest, PlatformIsReadFromTheBuildResource) {
    // A missing resource and an unreadable one give different values, MissingPlatformFile and
    // Unknown, though the name for the first is also "Unknown".
    EXPECT_EQ(Platform::Current(), Platform::MissingPlatformFile);
    EXPECT_EQ(Platform::CurrentPlatformName(), "Unknown");
    // Still missing: every read looks again, and finds it once it is there.
    resources_.Write("Core/BuildDefines/platformInfo.txt", "abc");
    // Text that is not a number counts as an unknown platform; it does not throw.
    EXPECT_EQ(Platform::Current(), Platform::Unknown);
    resources_.Write("Core/BuildDefines/platformInfo.txt", "12");
    // Reads the resource directly, so the rewritten "12" is seen even though Current() has already
    // answered for "abc".
    EXPECT_EQ(Platform::ReadPlatformFile(), 12);

    // Drops what was learned from the temporary folder before the root moves to the shipped
    // resources.
    Platform::ResetForTests();
    ::Engine::Storage::Resources::SetRoot(ShippedData());
    EXPECT_EQ(Platform::Current(), Platform::Android);
    EXPECT_EQ(Platform::CurrentPlatformName(), "Android");

    // Numbers without a platform, such as 6 and -2, map to "Unknown", so callers can pass in any
    // integer.
    const std::pair<int, const char*> names[] = {{5, "WSAPlayer"},         {6, "Unknown"}, {12, "Nintendo Switch"},
                                                 {13, "Dedicated Server"}, {1, "iOS"},     {17, "XboxSeries"},
                                                 {-2, "Unknown"}};
    for (const auto& [value, name] : names) EXPECT_EQ(Platform::GetPlatformName(value), name);
    // The comparison is exact, order included: 4 stands before 3, and 6 is absent, in line with
    // its name above being "Unknown".
    EXPECT_EQ(Platform::AllPlatforms, (std::vector<int>{1, 2, 4, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST_F(MetadataTest, TimeTrackerCountsLocalMilliseconds) {
    ::Engine::DateTime now = ::Engine::DateTime::Now();
    // The source captures the local variable by reference, so advancing it below moves the clock
    // for the tracker. It also makes restoring the previous source before the test returns
    // essential, as the reference would dangle afterwards. The clock source has to answer in
    // universal time.
    const auto previous = ::Engine::DateTime::SetClockSource([&now] { return now.ToUniversalTime(); });
    // The tracker notes its start on construction, so it has to be created after the clock has
    // been replaced.
    Utility::TimeTracker tracker;
    // The fraction shows that whole milliseconds are reported. Rounding and cutting off would both
    // give 12 here, so this test does not tell them apart.
    now = now.AddMilliseconds(12.4);
    EXPECT_EQ(tracker.Millis(), 12);
    EXPECT_EQ(tracker.ElapsedMs(), "12ms");
    EXPECT_EQ(tracker.ToString(), "12ms");
    ::Engine::DateTime::SetClockSource(previous);
}

// The wait has no loop of its own: progress is compared and reported inside keepWaiting(), so
// nothing is announced between two polls.
TEST_F(MetadataTest, OperationWaitReportsProgressAndEndsWhenDone) {
    float progress = 0.0f;
    bool done = false;
    // Both callbacks read the locals by reference, which lets the test steer the operation between
    // polls.
    AsyncOperationYieldInstruction wait(AsyncOperation([&] { return progress; }, [&] { return done; }));
    std::vector<float> seen;
    wait.ProgressChangedTo.Add([&](float value) { seen.push_back(value); });
    EXPECT_TRUE(wait.keepWaiting());
    EXPECT_TRUE(seen.empty());  // 0 to 0 is no change
    progress = 0.5f;
    EXPECT_TRUE(wait.keepWaiting());
    progress = 0.5f + 1e-8f;  // below the threshold
    EXPECT_TRUE(wait.keepWaiting());
    // Progress and completion change together. The last poll must report 1.0 before it answers
    // false, otherwise listeners would stay at 0.5.
    progress = 1.0f;
    done = true;
    EXPECT_FALSE(wait.keepWaiting());
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));

    // A wait without an operation logs one error from the constructor and another when polled,
    // then answers false, so a coroutine waiting on it continues instead of hanging.
    AsyncOperationYieldInstruction none{AsyncOperation()};
    EXPECT_FALSE(none.keepWaiting());
    EXPECT_EQ(log_.messages(::Engine::LogType::Error),
              (std::vector<std::string>{
                  "AsyncOperation that is assigned in the constructor is null. This is not supported.",
                  "AsyncOperation has to be set in the constructor of the AsyncOperationYieldInstruction."}));
}

TEST_F(MetadataTest, SceneWaitsEndWhenTheSceneHasLoadedOrGone) {
    ::Engine::SceneManager::RegisterScene("Extra", [](::Engine::Scene& scene) { scene.CreateSceneObject("X"); });
    host_.Step();
    bool loaded = false;
    bool unloaded = false;
    // The flags are passed as pointers because parameters are copied into the coroutine frame.
    // Captures would live in the lambda object and would be lost if it were destroyed before the
    // coroutine finished.
    auto run = [](bool* loadedFlag, bool* unloadedFlag) -> ::Engine::Task<> {
        co_await WaitForSceneLoad("Extra", ::Engine::SceneLoadMode::Additive);
        *loadedFlag = ::Engine::SceneManager::GetSceneByName("Extra") != nullptr;
        co_await WaitForSceneUnload("Extra");
        *unloadedFlag = ::Engine::SceneManager::GetSceneByName("Extra") == nullptr;
    };
    auto task = run(&loaded, &unloaded);
    // Waits on the flag that is set last, so the loaded flag is settled by then. It turns true
    // only if the scene is really gone; otherwise the 20 steps run out and the check fails.
    EXPECT_TRUE(host_.StepUntil([&] { return unloaded; }, 20));
    EXPECT_TRUE(loaded);
}

TEST_F(MetadataTest, TextsFallBackToTheDefaultFontAtTheFirstMissingGlyph) {
    using Utility::FontUtility;
    ::Engine::Storage::Resources::SetRoot(ShippedData());
    // Null clears the remembered font, so the next DefaultFont() call has to find one again, this
    // time with the shipped resources in place. The call after that must return the same object.
    FontUtility::SetDefaultFont(nullptr);
    const auto defaultFont = FontUtility::DefaultFont();
    ASSERT_TRUE(defaultFont);
    EXPECT_EQ(FontUtility::DefaultFont(), defaultFont);
    // Loaded separately so that it is a different object from the default font. ValidateText
    // answers with one of the two pointers, and that is how the checks below see which was chosen.
    const auto source = ::Engine::Text::Font::LoadFromFile(ShippedData() / "LegacyRuntime.ttf");
    ASSERT_TRUE(source);
    ASSERT_NE(source, defaultFont);

    EXPECT_EQ(FontUtility::ValidateText(source, "Don\u2019t stop"), source);
    // Tabs, line breaks, delete and the no-break space do not cause a fallback, although fonts
    // often have no glyph for them.
    EXPECT_EQ(FontUtility::ValidateText(source, "tab\tline\nreturn\r\x7f\u00a0"), source);
    // The emoji lies beyond U+FFFF and is passed over, so it neither switches the font nor logs a
    // warning.
    EXPECT_EQ(FontUtility::ValidateText(source, "emoji \U0001F600 skipped"), source);
    EXPECT_TRUE(log_.messages(::Engine::LogType::Warning).empty());
    // A character the font lacks (a CJK ideograph).
    EXPECT_EQ(FontUtility::ValidateText(source, "ab\u4e00c"), defaultFont);
    // The whole text moves to the default font because of one character. The warning names it with
    // its decimal code, 0x4E00 being 19968, and quotes the text.
    EXPECT_EQ(log_.messages(::Engine::LogType::Warning),
              std::vector<std::string>{"Unsupported character \u4e00 (19968) in text \"ab\u4e00c\""});
    for (char32_t always : {U'\t', U'\n', U'\r', char32_t(0x7F), char32_t(0xA0), char32_t(0x2019)})
        EXPECT_TRUE(FontUtility::FontHasCharacter(*source, always));
    EXPECT_TRUE(FontUtility::FontHasCharacter(*source, U'A'));
    EXPECT_FALSE(FontUtility::FontHasCharacter(*source, char32_t(0x4E00)));
    // Clears the static default again so that the font found in the shipped folder is not carried
    // into later tests.
    FontUtility::SetDefaultFont(nullptr);
}

// The helpers return the element they made or changed, which lets the checks read its style
// directly.
TEST_F(MetadataTest, ElementShortcutsSetTheirStyleValues) {
    using namespace UIElementExtensions;
    ::Engine::UI::VisualElement content;
    const auto small = AddLabelSmall(&content, "small");
    EXPECT_EQ(small->text, "small");
    EXPECT_EQ(small->style.fontSize, 10.0f);
    EXPECT_EQ(small->style.opacity, 0.65f);
    EXPECT_EQ(small->style.padding[::Engine::UI::StyleRecord::Left], 4.0f);
    EXPECT_EQ(small->style.padding[::Engine::UI::StyleRecord::Right], 4.0f);
    // Style values are optional. The small label sets its left and right padding and leaves the
    // top unset, which is not the same as setting it to 0.
    EXPECT_FALSE(small->style.padding[::Engine::UI::StyleRecord::Top]);
    EXPECT_EQ(AddLabelHeader(&content, "head")->style.fontSize, 16.0f);
    EXPECT_EQ(AddSpace(&content, 12)->style.height, 12.0f);
    // Small label, header and space: each helper attached its element to the parent it was given.
    EXPECT_EQ(content.Children().size(), 3u);
    // A null parent is allowed and gives an element that stands alone, to be attached by the
    // caller.
    EXPECT_EQ(AddLabel(nullptr, "alone")->Parent(), nullptr);

    // Applied to the container filled above; it changes the style of that element in place.
    MakeElementBubble(content);
    const auto& style = content.style;
    EXPECT_EQ(style.backgroundColor->r, 0.35f);
    EXPECT_EQ(style.backgroundColor->a, 0.35f);
    EXPECT_TRUE(*style.overflowHidden);
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(style.borderRadius[side], 5.0f);
        EXPECT_EQ(style.margin[side], 5.0f);
        const bool horizontal = side == ::Engine::UI::StyleRecord::Left || side == ::Engine::UI::StyleRecord::Right;
        // Horizontal padding is 4 while vertical padding, margin and radius are 5, so the sides
        // cannot be treated alike here.
        EXPECT_EQ(style.padding[side], horizontal ? 4.0f : 5.0f);
    }
    // The calls nest because SetBorder hands back the element it changed. One side each is sampled
    // for width and colour.
    SetBorderColor(SetBorder(content, 2), ::Engine::Color::red());
    EXPECT_EQ(content.style.borderWidth[3], 2.0f);
    EXPECT_EQ(content.style.borderColor[0]->r, 1.0f);
}

// ---- JSON schema ----

enum class Mode { Off = 0, Fast = 2 };
// Counterpart to Mode: its field in SchemaNode carries the attribute that stores enums by name, so
// the schema lists names for it and numbers for Mode.
enum class Look { Plain = 1, Fancy = 4 };
// Stands for a field whose concrete type is open. The schema has to offer its registered
// implementers in place of the interface.
class ISchemaShape {
public:
    virtual ~ISchemaShape() = default;
};
struct SchemaCircle : ISchemaShape {
    float radius = 1;
};
struct SchemaSquare : ISchemaShape {
    float side = 1;
};
struct SchemaInner {
    std::string label;
};
// One field for each kind the generator distinguishes: numbers, flag, text, both enum forms, list,
// nested object and interface. A new kind needs a field here, a registration below and an entry in
// the expected lists.
class SchemaNode : public ConfigNode {
public:
    std::string Key() const override { return "schemaNode"; }
    int count = 0;
    // Gets its own type id, "uint", although its schema type is "integer" just like that of count.
    unsigned flags = 0;
    float rate = 0;
    bool enabled = false;
    std::string title;
    Mode mode = Mode::Off;
    Look look = Look::Plain;
    std::vector<int> values;
    SchemaInner inner;
    std::shared_ptr<ISchemaShape> shape;
};
// Holds a type the generator has no schema for, to reach its error path. It is kept apart from
// SchemaNode so that the main schema stays free of messages.
struct SchemaOdd {
    ::Engine::DateTime when;
};

// The foundation types go first because SchemaNode names ConfigNode as its base. The generator
// sees what is registered here, not the C++ declarations, so a field missing from this list is
// missing from the schema too.
void RegisterSchemaTypes() {
    RegisterFoundationTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly("SchemaTests", [](::Engine::TypeRegistry::Unit& unit) {
        unit.Enum<Mode>("Tests.Schema.Mode").Value("Off", Mode::Off).Value("Fast", Mode::Fast);
        unit.Enum<Look>("Tests.Schema.Look").Value("Plain", Look::Plain).Value("Fancy", Look::Fancy);
        unit.Interface<ISchemaShape>("Tests.Schema.ISchemaShape");
        // Circle is registered before Square, and the schema lists the implementers of
        // ISchemaShape in that same order.
        unit.Class<SchemaCircle>("Tests.Schema.SchemaCircle")
            .Implements<ISchemaShape>()
            .Field("radius", &SchemaCircle::radius);
        unit.Class<SchemaSquare>("Tests.Schema.SchemaSquare")
            .Implements<ISchemaShape>()
            .Field("side", &SchemaSquare::side);
        unit.Class<SchemaInner>("Tests.Schema.SchemaInner").Field("label", &SchemaInner::label);
        // The order of the fields is the order of the schema's properties. "count" has to stay
        // first, since the attribute test reads its minimum through Fields().front().
        unit.Class<SchemaNode>("Tests.Schema.SchemaNode")
            .Base<ConfigNode>()
            .Field("count", &SchemaNode::count, Serialization::JsonSchema::JsonMinimumAttribute(0, true))
            .Field("flags", &SchemaNode::flags)
            .Field("rate", &SchemaNode::rate)
            .Field("enabled", &SchemaNode::enabled)
            .Field("title", &SchemaNode::title, ::Engine::InspectorHiddenAttribute())
            .Field("mode", &SchemaNode::mode)
            .Field("look", &SchemaNode::look, SerializeToJsonAsStringAttribute())
            .Field("values", &SchemaNode::values)
            .Field("inner", &SchemaNode::inner)
            .Field("shape", &SchemaNode::shape);
        unit.Class<SchemaOdd>("Tests.Schema.SchemaOdd").Field("when", &SchemaOdd::when);
    });
}

TEST_F(MetadataTest, SchemaDescribesEveryFieldKindOfANode) {
    using namespace Serialization::Json;
    RegisterSchemaTypes();
    const auto* nodeType = ::Engine::TypeRegistry::Instance().Of<SchemaNode>();
    JsonSchemaGenerator generator;
    const auto schema = generator.Generate(nodeType);
    EXPECT_EQ(generator.currentSchema, schema);
    // The cast gives null both when the definition is missing and when it is of another kind, so
    // the ASSERT below covers both.
    const auto* node = dynamic_cast<const ComplexSchemaTypeDefinition*>(schema->GetTypeDefinition(nodeType));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->type, "object");
    std::vector<std::string> names;
    std::vector<std::string> refs;
    for (const auto& [name, field] : node->properties) {
        names.push_back(name);
        // Takes the first possible type of each field, or an empty text if there is none. Only
        // "shape" has more than one, and its full list is checked separately.
        refs.push_back(field->possibleTypesId.empty() ? "" : field->possibleTypesId.front());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"count", "flags", "rate", "enabled", "title", "mode", "look", "values",
                                               "inner", "shape"}));
    // Built-in types are referred to by short names, registered ones by their full registered
    // name, and a vector by "List<" and the element's name.
    EXPECT_EQ(refs, (std::vector<std::string>{"int", "uint", "float", "bool", "string", "Tests.Schema.Mode",
                                              "Tests.Schema.Look", "List<int>", "Tests.Schema.SchemaInner",
                                              "Tests.Schema.SchemaCircle"}));
    EXPECT_EQ(node->Property("shape")->possibleTypesId,
              (std::vector<std::string>{"Tests.Schema.SchemaCircle", "Tests.Schema.SchemaSquare"}));
    // The inspector attribute marks the property as hidden but does not remove it: "title" is
    // still in the list above.
    EXPECT_TRUE(node->Property("title")->hideInInspector);
    EXPECT_FALSE(node->Property("count")->hideInInspector);

    // Several type ids can share one schema type. Both int and uint are "integer", float is
    // "decimal", and a vector becomes "array".
    const std::pair<const char*, const char*> kinds[] = {{"int", "integer"},
                                                         {"uint", "integer"},
                                                         {"float", "decimal"},
                                                         {"bool", "boolean"},
                                                         {"string", "string"},
                                                         {"List<int>", "array"},
                                                         {"Tests.Schema.SchemaInner", "object"},
                                                         {"Tests.Schema.SchemaSquare", "object"}};
    for (const auto& [ref, kind] : kinds) {
        ASSERT_TRUE(schema->GetTypeDefinitionForRef(ref)) << ref;
        EXPECT_EQ(schema->GetTypeDefinitionForRef(ref)->type, kind) << ref;
    }
    const auto* list = dynamic_cast<const ArraySchemaTypeDefinition*>(schema->GetTypeDefinitionForRef("List<int>"));
    EXPECT_EQ(list->element->possibleTypesId, std::vector<std::string>{"int"});
    const auto* mode =
        dynamic_cast<const EnumSchemaTypeDefinition*>(schema->GetTypeDefinitionForRef("Tests.Schema.Mode"));
    // The enum values 0 and 2 have a gap, so "Fast" mapping to "2" shows that the underlying value
    // is written and not the position, which would be 1.
    EXPECT_EQ(mode->insertType, "integer");
    EXPECT_EQ(mode->values, (std::vector<std::pair<std::string, std::string>>{{"Off", "0"}, {"Fast", "2"}}));
    const auto* look =
        dynamic_cast<const EnumSchemaTypeDefinition*>(schema->GetTypeDefinitionForRef("Tests.Schema.Look"));
    // With the string attribute the inserted value equals the name, and the numbers 1 and 4 do not
    // appear.
    EXPECT_EQ(look->insertType, "string");
    EXPECT_EQ(look->values, (std::vector<std::pair<std::string, std::string>>{{"Plain", "Plain"}, {"Fancy", "Fancy"}}));
    EXPECT_EQ(
        schema->GetFieldDefinition("label", ::Engine::TypeRegistry::Instance().Of<SchemaInner>())->possibleTypesId,
        std::vector<std::string>{"string"});
    // Has to stand before the next generation, which logs an error on purpose.
    EXPECT_TRUE(log_.messages().empty());

    // A field of an unsupported type is reported in the log, and Generate returns normally.
    generator.Generate(::Engine::TypeRegistry::Instance().Of<SchemaOdd>());
    EXPECT_TRUE(log_.Contains(::Engine::LogType::Error, "UNKNOWN TYPE"));
}

TEST_F(MetadataTest, SchemaAttributesNameTheirKeywordAndWhereTheyMayStand) {
    using namespace Serialization::JsonSchema;
    RegisterSchemaTypes();
    auto& registry = ::Engine::TypeRegistry::Instance();
    // The second argument switches between the inclusive and the exclusive keyword. It defaults to
    // inclusive, as the next line shows.
    EXPECT_EQ(JsonMinimumAttribute(1, true).SchemaPropertyName(), "exclusiveMinimum");
    EXPECT_EQ(JsonMinimumAttribute(1).SchemaPropertyName(), "minimum");
    EXPECT_EQ(JsonMaximumAttribute(1, true).SchemaPropertyName(), "exclusiveMaximum");
    EXPECT_EQ(JsonAlgorithmMinimumAttribute(1, true).SchemaPropertyName(), "algorithmExclusiveMinimum");
    EXPECT_EQ(JsonAlgorithmMaximumAttribute(1).SchemaPropertyName(), "algorithmMaximum");
    // Reads the attribute back from the registered "count" field, which shows that the exclusive
    // flag given at registration is kept.
    const auto* field = registry.Of<SchemaNode>()->Fields().front().GetAttribute<JsonMinimumAttribute>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->Exclusive);

    const JsonMinimumAttribute limit(0);
    // A minimum makes sense for numbers alone. Integers of different widths, floating point and
    // the decimal type are accepted, while the loop below has text, bool and enum refused, the
    // enum in spite of its integer values.
    for (const auto* numeric :
         {registry.Describe<int>(), registry.Describe<std::uint8_t>(), registry.Describe<double>(),
          registry.Describe<float>(), registry.Describe<std::int64_t>(), registry.Describe<::Engine::Decimal>()})
        EXPECT_TRUE(limit.Validate(numeric)) << numeric->FullName();
    for (const auto* other : {registry.Describe<std::string>(), registry.Describe<bool>(), registry.Of<Mode>()})
        EXPECT_FALSE(limit.Validate(other)) << other->FullName();
    // Here the divisor decides and not the field type: 0.5 passes even on a string, 0 fails even
    // on an int.
    EXPECT_TRUE(JsonMultipleOfAttribute(0.5f).Validate(registry.Describe<std::string>()));
    EXPECT_FALSE(JsonMultipleOfAttribute(0).Validate(registry.Describe<int>()));
}

// ---- Module versions and build info ----

TEST_F(MetadataTest, ModuleVersionsAndStreams) {
    // At most four parts are kept, so "1.2.3.4.5" loses its last one, and text from a slash on is
    // cut off. A single number, an empty text or a part that is no number gives 0.0.0 instead of
    // an error.
    const std::pair<const char*, const char*> versions[] = {{"1.2.3.4.5", "1.2.3.4"}, {"2.5/beta", "2.5"},
                                                            {"7", "0.0.0"},           {"", "0.0.0"},
                                                            {"1.x", "0.0.0"},         {"3.1.4", "3.1.4"}};
    for (const auto& [text, parsed] : versions) {
        CoreModuleData module;
        module.version = text;
        EXPECT_EQ(module.Version().ToString(), parsed) << text;
    }
    // Public and custom are not opposites: "alpha" is neither. Code that needs "not public" must
    // ask for exactly that and not use IsCustomStream().
    const std::tuple<const char*, bool, bool> streams[] = {
        {"public", true, false}, {"alpha", false, false}, {"beta", false, true}};
    for (const auto& [stream, isPublic, isCustom] : streams) {
        CoreModuleData module;
        module.subscriptionStream = stream;
        EXPECT_EQ(module.IsPublicStream(), isPublic) << stream;
        EXPECT_EQ(module.IsCustomStream(), isCustom) << stream;
        EXPECT_EQ(module.Stream(), stream);
    }
}

// The temporary folder holds no module list. The failed load counts as done, so the second call
// returns the same empty collection and the message is logged once for both.
TEST_F(MetadataTest, AMissingModuleListIsReportedOnceAndStaysEmpty) {
    const auto* first = &CoreModuleInfo::Modules();
    const auto* second = &CoreModuleInfo::Modules();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(log_.Count("[CoreModuleInfo] Could not load resource Core/CoreModuleVersions"), 1);
    EXPECT_FALSE(CoreModuleInfo::HasKey("com.vantorin.core"));
}

TEST_F(MetadataTest, ModulesKeepTheirOrderAndSortByDisplayName) {
    // Written before the first access, because the list is loaded on first use and then kept.
    resources_.Write("Core/CoreModuleVersions.json", R"([
        {"id": "b", "version": "1.0", "displayName": "Zeta", "subscriptionStream": "public"},
        {"id": "a", "version": "2.0", "displayName": "alpha", "subscriptionStream": "public"},
        {"id": "c", "version": "3.0", "displayName": "Zeta", "subscriptionStream": "beta"},
        {"id": "d", "version": "4.0", "displayName": "Beta", "subscriptionStream": "public"}])");
    std::vector<std::string> sorted;
    for (const auto& module : CoreModuleInfo::ModulesSorted()) sorted.push_back(module.id);
    // The sort ignores case, so "alpha" and "Beta" come before "Zeta"; by character code "Beta"
    // would be first. Of the two modules named "Zeta", b stays ahead of c as in the file.
    EXPECT_EQ(sorted, (std::vector<std::string>{"a", "d", "b", "c"}));
    std::vector<std::string> versions;
    for (const auto& [id, version] : CoreModuleInfo::Versions()) versions.push_back(id + "=" + version);
    // Versions() follows the order of the file, not of the ids or the display names.
    EXPECT_EQ(versions, (std::vector<std::string>{"b=1.0", "a=2.0", "c=3.0", "d=4.0"}));

    // A repeated id is the caller's error; the entries before it stay.
    CoreModuleInfo::ResetForTests();
    // The list was already loaded above, so this new content is seen only because of the reset
    // before it.
    resources_.Write("Core/CoreModuleVersions.json",
                     R"([{"id": "x", "version": "1.0"}, {"id": "x", "version": "2.0"}])");
    EXPECT_THROW(CoreModuleInfo::Modules(), std::invalid_argument);
    // The failure is raised once. The list counts as loaded afterwards, so this second call does
    // not throw and returns the first "x" that was added before the repeat was met.
    EXPECT_EQ(CoreModuleInfo::Modules().size(), 1u);
}

TEST_F(MetadataTest, ShippedModuleListNamesEveryModuleOnThePublicStream) {
    ::Engine::Storage::Resources::SetRoot(ShippedData());
    ASSERT_FALSE(CoreModuleInfo::Modules().empty());
    EXPECT_TRUE(CoreModuleInfo::HasKey("com.vantorin.core"));
    // One version for each module, so the two views of the list cannot have drifted apart.
    EXPECT_EQ(CoreModuleInfo::Versions().size(), CoreModuleInfo::Modules().size());
    for (const auto& [id, module] : CoreModuleInfo::Modules()) {
        EXPECT_TRUE(module.IsPublicStream()) << id;
        // 0.0.0 is also the answer for a version that cannot be parsed, so this check catches
        // malformed text in the shipped file.
        EXPECT_NE(module.Version().ToString(), "0.0.0") << id;
        EXPECT_FALSE(module.displayName.empty()) << id;
    }
}

TEST_F(MetadataTest, BuildInfoDefaultsAndWhatTheBuildToolingWrites) {
    Configure("{}");
    EXPECT_EQ(BuildInfo::InfoString(), "N/A");
    EXPECT_EQ(BuildInfo::BuildVersion(), "");
    EXPECT_EQ(BuildInfo::BuildNumber(), 0);
    EXPECT_EQ(BuildInfo::BuildDateTime(), ::Engine::DateTime::MinValue());
    // Repeated reads must give the same node, not a new one for each call.
    EXPECT_EQ(BuildInfo::ConfigNode(), BuildInfo::ConfigNode());

    BuildInfoConfigNode node;
    // UpdateBuildInfo stores the time as text, month first and with 24 hours. Init() is the way
    // back: it parses that text into DateTime, and the two must agree on the format.
    node.UpdateBuildInfo("Tollmere", "1.4", 12, "2024-12-25", ::Engine::DateTime(2024, 12, 25, 13, 45, 30));
    EXPECT_EQ(node.InfoString(), "Tollmere (1.4 build:12 (2024-12-25))");
    EXPECT_EQ(node.dateTimeText, "12/25/2024 13:45:30");
    EXPECT_EQ(node.version, "1.4");
    EXPECT_EQ(node.build, 12);
    node.Init();
    EXPECT_EQ(node.DateTime, ::Engine::DateTime(2024, 12, 25, 13, 45, 30));

    node.dateTimeText = "not a date";
    node.Init();
    // A failed parse replaces the valid time read before with the minimum value, so no stale date
    // remains, and it leaves one warning in the log.
    EXPECT_EQ(node.DateTime, ::Engine::DateTime::MinValue());
    EXPECT_EQ(log_.Count(::Engine::LogType::Warning), 1);
}

TEST_F(MetadataTest, ShippedBuildInfoIsRead) {
    // Anything read before the root moves would hide the shipped data, so both BuildInfo and the
    // configuration cache are cleared before the first question.
    BuildInfo::ResetForTests();
    ::Engine::Storage::Resources::SetRoot(ShippedData());
    ConfigTools::ResetConfigCache();
    EXPECT_EQ(BuildInfo::BuildVersion(), ::Engine::Application::version());
    // Zero and the minimum time are the defaults when there is no build section, so these two
    // checks show that the shipped one was found and its date parsed.
    EXPECT_GT(BuildInfo::BuildNumber(), 0);
    EXPECT_NE(BuildInfo::BuildDateTime(), ::Engine::DateTime::MinValue());
}

// ---- Logger configurator ----

using FilteredLogger::CategoryConfig;
using FilteredLoggerConfigurator::LoggerConfiguratorConfigNode;
using FilteredLoggerConfigurator::LoggerConfiguratorOutputLoader;

// Sends one line of each severity in a fixed order. The tests compare the captured lines with this
// order, so a message that is filtered out, doubled or moved shows up.
void WriteLines(FilteredLogger::Logger& logger) {
    const FilteredLogger::CallSite site;
    FilteredLogger::LogCategories categories(site);
    logger.Log({"info line", site}, 0, Severity::Info, nullptr, categories);
    logger.Log({"warning line", site}, 0, Severity::Warning, nullptr, categories);
    logger.Log({"error line", site}, 0, Severity::Error, nullptr, categories);
}

TEST_F(MetadataTest, ANodeAtItsDefaultsWritesWarningsAndErrorsOnly) {
    // The section is present but empty, which still creates a node with its defaults. Leaving it
    // out altogether gives no node, as a later test shows.
    Configure(R"({"logger": {}})");
    auto loader = std::make_shared<LoggerConfiguratorOutputLoader>();
    FilteredLogger::Logger logger(std::vector<FilteredLogger::Logger::LoaderPointer>{loader});
    const auto node = LoggerConfiguratorOutputLoader::configNode();
    ASSERT_TRUE(node);
    // The filter is a set of bits. Taken together, the tests here give info 1, warning 2 and error
    // 4, so 6 is 2 + 4 and passes warnings and errors.
    EXPECT_EQ(node->TypeFilter(), static_cast<Severity>(6));
    EXPECT_TRUE(node->DisableBuiltInOutput());
    EXPECT_EQ(node->OutputProviderType()->FullName(), "Vantorin.FilteredLogger.Output.EngineOutput");
    EXPECT_FALSE(loader->AutogenerateCategories());
    // Development builds have their own settings with wider defaults: all severities pass and
    // categories are generated.
    EXPECT_EQ(node->devBuildFilterSettings.typeFilter, FilteredLogger::SeverityFilterAll);
    EXPECT_TRUE(node->devBuildFilterSettings.autogenerateCategories);
    EXPECT_EQ(node->predefinedCategories.name, "Predefined Categories");
    // Drops whatever was logged during set-up, so the comparison below sees just the three lines
    // written next.
    log_.Clear();
    WriteLines(logger);
    // One output only: the built-in one is gone.
    EXPECT_EQ(log_.messages(), (std::vector<std::string>{"warning line", "error line"}));
}

TEST_F(MetadataTest, CategoriesMergeOnceAndUnknownOutputsAreReported) {
    Configure(R"({"logger": {
        "releaseBuildFilterSettings": {"outputType": "Nowhere.Output", "typeFilter": 7, "autogenerateCategories": true},
        "predefinedCategories": {"name": "Predefined Categories", "categories": [{"category": "P"}]},
        "customCategories": [{"category": "C", "logTypeFilter": 2}],
        "groupedCategories": [{"name": "G1", "categories": [{"category": "G1a"}]}, {"name": "G2", "categories": [{"category": "G2a"}, {"category": "G2b"}]}]}})");
    auto loader = std::make_shared<LoggerConfiguratorOutputLoader>();
    auto config = loader->Load();
    auto node = LoggerConfiguratorOutputLoader::configNode();
    // The loader returns the very node that the static accessor hands out, so a change made
    // through one is visible through the other.
    ASSERT_EQ(config, node);
    EXPECT_TRUE(loader->AutogenerateCategories());
    std::vector<std::string> names;
    const auto merged = node->Categories();
    for (const auto& category : *merged) names.push_back(category.category);
    // Predefined categories come first, then custom ones, then the groups one after another in
    // file order.
    EXPECT_EQ(names, (std::vector<std::string>{"P", "C", "G1a", "G2a", "G2b"}));
    node->customCategories.clear();
    // Clearing the custom list would leave four entries if the merge were repeated. It stays at
    // five because the first result is kept, so later edits to the source lists have no effect on
    // it.
    EXPECT_EQ(node->Categories()->size(), 5u);
    // An output type that cannot be found gives null and is not replaced by the default output.
    // The single error is expected once a logger has been built from the loader.
    EXPECT_EQ(node->OutputProviderType(), nullptr);

    FilteredLogger::Logger logger(std::vector<FilteredLogger::Logger::LoaderPointer>{loader});
    EXPECT_EQ(log_.Count(::Engine::LogType::Error), 1);
}

TEST_F(MetadataTest, ARemotePatchRaisingTheFilterLetsInfoLinesThroughAtOnce) {
    Configure(R"({"logger": {}})");
    auto loader = std::make_shared<LoggerConfiguratorOutputLoader>();
    FilteredLogger::Logger logger(std::vector<FilteredLogger::Logger::LoaderPointer>{loader});
    log_.Clear();
    WriteLines(logger);
    EXPECT_FALSE(log_.Contains("info line"));
    // Raises the filter from 6 to 7, adding the info bit. The logger is not rebuilt, so the lines
    // below pass only if it consults the current setting as it writes.
    ConfigTools::ApplyPatch(R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": 7}}})", false);
    EXPECT_EQ(LoggerConfiguratorOutputLoader::configNode()->TypeFilter(), Severity::All);
    log_.Clear();
    WriteLines(logger);
    EXPECT_EQ(log_.messages(), (std::vector<std::string>{"info line", "warning line", "error line"}));
}

TEST_F(MetadataTest, WithoutItsSectionTheLoaderLeavesTheBuiltInOutput) {
    // The empty text stands for no configuration resource at all, the second for one without the
    // logger section. Both must end in null, which callers of Load() have to expect.
    for (const char* text : {"", R"({"other": {}})"}) {
        if (*text) Configure(text);
        LoggerConfiguratorOutputLoader loader;
        EXPECT_EQ(loader.Load(), nullptr);
        EXPECT_FALSE(loader.AutogenerateCategories());
        EXPECT_EQ(LoggerConfiguratorOutputLoader::configNode(), nullptr);
    }
}

// The loader is not named to the logger anywhere; it is found through its registered type. Losing
// that registration would silently drop the configured output.
TEST_F(MetadataTest, TheLoggerIsFoundByTheLoggersTypeSearch) {
    bool found = false;
    for (const auto& loader : FilteredLogger::LoggerOutputInitializer::GetOutputLoaders())
        found = found || std::dynamic_pointer_cast<LoggerConfiguratorOutputLoader>(loader) != nullptr;
    EXPECT_TRUE(found);
}

TEST_F(MetadataTest, ShippedLoggerProfilePassesEverySeverity) {
    ::Engine::Storage::Resources::SetRoot(ShippedData());
    ConfigTools::ResetConfigCache();
    LoggerConfiguratorOutputLoader loader;
    auto config = loader.Load();
    ASSERT_TRUE(config);
    // The mask lets the shipped filter hold further bits and still pass, as long as none of those
    // in All is missing.
    EXPECT_EQ(config->TypeFilter() & Severity::All, Severity::All);
}

TEST_F(MetadataTest, ServiceStartsAtOnceAndHandsOutTheLoadedNode) {
    Configure(R"({"logger": {}})");
    LoggerConfiguratorOutputLoader loader;
    // The service hands out the node that the loader has loaded, so loading has to come first.
    loader.Load();
    auto service = std::make_shared<FilteredLoggerConfigurator::LoggerConfiguratorService>();
    service->Initialize();
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_EQ(service->LoggerOutputConfig(), LoggerConfiguratorOutputLoader::configNode());
    // Started by the SDK itself: found by its contract, in its slot, at once.
    Configure(R"({"logger": {}})");
    Core::LimitServiceDiscoveryTo(std::vector<std::string>{FoundationAssemblyName});
    // Stays empty until the callback has run. The comparison with true below therefore fails on an
    // unfinished start as well as on a failed one.
    std::optional<bool> started;
    // The foundation's own services only: other tests of this binary register failing ones.
    Core::LimitServiceDiscoveryTo(std::vector<std::string>{FoundationAssemblyName});
    Core::Initialize([&](bool result) { started = result; });
    // Lifts the limit again, as it is static state and would otherwise also narrow the discovery
    // in code that runs after this.
    Core::LimitServiceDiscoveryTo(std::nullopt);
    EXPECT_EQ(started, true);
    EXPECT_NE(
        std::dynamic_pointer_cast<FilteredLoggerConfigurator::LoggerConfiguratorService>(Core::LoggerConfigurator()),
        nullptr);
    // Puts the hand-made service in the slot in place of the one Core started, which the next line
    // confirms by identity.
    Core::SetServices({service});
    EXPECT_EQ(Core::LoggerConfigurator(), service);
    service->Deinitialize();
    EXPECT_FALSE(service->IsInitialized());

    const auto* contract = ::Engine::TypeRegistry::Instance().FindByFullName(
        "Vantorin.FilteredLoggerConfigurator.ILoggerConfiguratorService");
    ASSERT_TRUE(contract);
    // The key is the path in the configuration under which another implementation can be named;
    // the default type applies when none is. Both are plain text, so renaming the class or the
    // setting has to be matched here.
    EXPECT_EQ(contract->GetAttribute<ServiceTypeKeyAttribute>()->TypeKey,
              "servicesFacade/servicesConfig/loggerConfiguratorServiceType");
    EXPECT_EQ(contract->GetAttribute<ServiceTypeKeyAttribute>()->DefaultType,
              "Vantorin.FilteredLoggerConfigurator.LoggerConfiguratorService");
    // If this service fails to start, the start of the whole SDK counts as failed.
    EXPECT_TRUE(contract->GetAttribute<ServiceInitializationConfigurationAttribute>()
                    ->FailCoreInitializationOnServiceInitializationFail);
    const auto* type = ::Engine::TypeRegistry::Instance().FindByFullName(
        "Vantorin.FilteredLoggerConfigurator.LoggerConfiguratorService");
    ASSERT_TRUE(type);
    // With no required services, nothing has to be started ahead of it.
    EXPECT_TRUE(type->GetAttribute<RequiredServicesAttribute>()->RequiredServicesTypeNames.empty());
}

TEST_F(MetadataTest, LoggerSectionShowsTheConfigurationInEffect) {
    // Without a logger section the foldout still shows what applies, using the release defaults:
    // info off, warnings and errors on, which is the filter value 6.
    Configure(R"({"other": {}})");
    {
        RecordingElementFactory factory;
        FilteredLoggerConfigurator::LoggerFoldout foldout;
        EXPECT_EQ(foldout.Name(), "Logger");
        foldout.FillContent(factory);
        EXPECT_EQ(factory.Lines(),
                  (std::vector<std::string>{"Status: Logger Config Node Active = off",
                                            "Label: Logger Config Node is not part of the active configuration. Enable "
                                            "Use This Config Node to apply its settings.",
                                            "Value: Build Profile = Release Build",
                                            "Value: Output Provider = Vantorin.FilteredLogger.Output.EngineOutput",
                                            "Status: Autogenerate Categories = off", "Status: Info Logs = off",
                                            "Status: Warning Logs = on", "Status: Error Logs = on",
                                            "Value: Category Filters = None"}));
    }
    // An empty output type is not the same as a missing one: it is shown as "Unavailable", whereas
    // the missing one gives the default output.
    Configure(R"({"logger": {"releaseBuildFilterSettings": {"outputType": ""},
        "customCategories": [{"category": "Vantorin.Ads", "logTypeFilter": 3}, {"category": "", "logTypeFilter": 0, "minimumPriority": 1}]}})");
    LoggerConfiguratorOutputLoader loader;
    loader.Load();
    RecordingElementFactory factory;
    FilteredLoggerConfigurator::LoggerFoldout().FillContent(factory);
    const auto lines = factory.Lines();
    EXPECT_EQ(lines[0], "Status: Logger Config Node Active = on");
    // The explanatory label is gone now that the section is active, so the output provider moves
    // up from the fourth line to the third.
    EXPECT_EQ(lines[2], "Value: Output Provider = Unavailable");
    EXPECT_EQ(lines.back(), "Section: Category Filters (2)");
    // Filter 3 is 1 + 2 and reads "Info, Warning", while 0 reads "Disabled". An empty category
    // gets a placeholder name, and a priority that is not given shows as 0.
    EXPECT_EQ(RecordingElementFactory::LinesOf(*factory.SubFactory("Category Filters (2)")->Content()),
              (std::vector<std::string>{"Value: Vantorin.Ads = Info, Warning; Minimum Priority 0",
                                        "Value: Unnamed Category = Disabled; Minimum Priority 1"}));
}

}  // namespace
