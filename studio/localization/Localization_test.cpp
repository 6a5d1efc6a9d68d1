// Localization: the locale order and choice, texts by key, and shipped tables holding every key the code names.
#include "platform/core/SceneManager.h"
#include "platform/localization/Localization.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "studio/localization/GameText.h"
#include "studio/localization/LanguageComponents.h"
#include "studio/localization/LocalizationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace VorlGames::VorlLocalization::Runtime;
using Engine::Localization::LocalizationSettings;
using Engine::Localization::StringTable;
using Scripts::LocaleData;
using Scripts::LocalizationManager;

// nameKey is a key of the "Strings" table, not the text shown. The sprite is blank but not null,
// which is enough to tell a row that set its icon from one that did not.
std::shared_ptr<LocaleData> MakeData(std::string code, std::string nameKey) {
    auto data = std::make_shared<LocaleData>();
    data->localeCode = std::move(code);
    data->displayName = Engine::Localization::LocalizedString("Strings", std::move(nameKey));
    data->displayIcon = std::make_shared<Engine::Render::Sprite>();
    return data;
}

// Each test starts with the locales en, de, ar in that order and English selected. German has
// neither NAME_ key and gets no LocaleData in these tests, so it serves as the language without a
// row. The settings are static, hence the reset after each test.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizationSettings::Initialize(
            {"en", "de", "ar"},
            {StringTable{"Strings",
                         "en",
                         {{"HELLO", "Hello"}, {"PAIR", "{0} and {1}"}, {"NAME_EN", "English"}, {"NAME_AR", "Arabic"}}},
             StringTable{"Strings", "de", {{"HELLO", "Hallo"}, {"PAIR", "{0} und {1}"}}},
             StringTable{"Strings", "ar", {{"HELLO", "مرحبا"}, {"NAME_AR", "Arabic"}}}});
        // Selected outright, because Initialize alone would take up a choice stored by an earlier
        // selection.
        LocalizationSettings::SetSelectedLocale(LocalizationSettings::FindLocale("en"));
    }
    void TearDown() override { LocalizationSettings::Reset(); }

    // The data only has to be in place before FillLocaleData runs, which takes later steps of the
    // host. Tests that need the lookup by code therefore step twice after calling this.
    LocalizationManager& MakeManager(std::vector<std::shared_ptr<LocaleData>> data = {}) {
        Engine::ObjectBuildScope scope;
        auto& object = host_.CreateObject("Localization");
        auto& manager = object.AddComponent<LocalizationManager>();
        manager.localeData = std::move(data);
        return manager;
    }

    static void Select(std::string_view code) {
        LocalizationSettings::SetSelectedLocale(LocalizationSettings::FindLocale(code));
    }
    // Needs a selected locale; the case without locales compares the pointer itself instead.
    static std::string Selected() { return LocalizationSettings::SelectedLocale()->code; }

    Engine::Testing::TestHost host_;
};

// Arabic is last of en, de, ar, so the next one wraps to en, and going back from en wraps to ar
// and then reaches de.
TEST_F(LocalizationTest, NextAndPreviousWrapAroundTheLocaleOrder) {
    auto& changer = host_.CreateObject("Changer").AddComponent<Components::LanguageChange>();
    Select("ar");
    changer.SetNext();
    EXPECT_EQ(Selected(), "en");
    changer.SetPrevious();
    EXPECT_EQ(Selected(), "ar");
    changer.SetPrevious();
    EXPECT_EQ(Selected(), "de");
    changer.SetNext();
    EXPECT_EQ(Selected(), "ar");

    // With no locale at all there is nothing to step to.
    LocalizationSettings::Initialize({}, {});
    changer.SetNext();
    changer.SetPrevious();
    EXPECT_EQ(LocalizationSettings::SelectedLocale(), nullptr);
}

// Goes through three starts: with a stored code that is shipped, with a stored code that is not,
// and with no stored code.
TEST_F(LocalizationTest, TheChosenLocaleIsTheNextStartsAndTheDeviceLanguageOnlyServesWhenNoneWasChosen) {
    const std::vector<std::string> codes{"en", "de", "ar"};
    const std::vector<StringTable> tables{StringTable{"Strings", "en", {}}, StringTable{"Strings", "de", {}},
                                          StringTable{"Strings", "ar", {}}};
    Select("ar");
    // Saving, reloading and resetting leaves the stored preference as the only place the choice
    // can come from, so finding "ar" again shows that it was written and read back.
    ASSERT_TRUE(Engine::Storage::Preferences::Save().Ok());
    Engine::Storage::Preferences::Reload();  // as the next run reads them
    LocalizationSettings::Reset();
    LocalizationSettings::Initialize(codes, tables);
    EXPECT_EQ(Selected(), "ar");

    // A stored code the game no longer ships falls back as if nothing were chosen.
    Engine::Storage::Preferences::SetString(LocalizationSettings::SelectedLocaleKey, "xx");
    LocalizationSettings::Initialize(codes, tables);
    EXPECT_EQ(Selected(), "en");
    // With the key gone there is no choice to reject, so this start takes the path of a first run
    // rather than that of an unknown code.
    Engine::Storage::Preferences::DeleteKey(LocalizationSettings::SelectedLocaleKey);
    LocalizationSettings::Initialize(codes, tables);
    EXPECT_EQ(Selected(), "en");  // the test machine's culture is the invariant one
}

TEST_F(LocalizationTest, TextsComeFromTheSelectedLocaleThroughOneHandlePerKey) {
    MakeManager();
    // The handle cache is static and keeps keys from earlier tests, so the count is compared with
    // its value here and not with a fixed number.
    const std::size_t before = LocalizationManager::CachedHandleCount();
    auto first = LocalizationManager::FindLocalizedString("HELLO_CACHED");
    EXPECT_EQ(LocalizationManager::FindLocalizedString("HELLO_CACHED"), first);
    EXPECT_EQ(LocalizationManager::CachedHandleCount(), before + 1);

    EXPECT_EQ(LocalizationManager::GetLocalizedString("HELLO"), "Hello");
    // The arguments may differ in type: "{0} and {1}" with "bread" and 2 gives "bread and 2".
    EXPECT_EQ(LocalizationManager::GetLocalizedStringParams("PAIR", std::string("bread"), 2), "bread and 2");
    Select("de");
    // The handle made while English was selected is found again in the cache and now yields the
    // German text, so handles must not hold on to a text.
    EXPECT_EQ(LocalizationManager::GetLocalizedString("HELLO"), "Hallo");
    EXPECT_EQ(LocalizationManager::GetLocalizedStringParams("PAIR", 1, 2), "1 und 2");

    // The game core reads the same texts while the manager lives.
    EXPECT_EQ(Tollmere::GameText::Localize("HELLO"), "Hallo");
    EXPECT_EQ(Tollmere::GameText::LocalizeParams("PAIR", {"a", "b"}), "a und b");

    // A missing key comes back as its own text, and asking twice warns once.
    Engine::Testing::LogCapture log;
    EXPECT_EQ(LocalizationManager::GetLocalizedString("NOT_THERE"), "NOT_THERE");
    EXPECT_EQ(LocalizationManager::GetLocalizedString("NOT_THERE"), "NOT_THERE");
    EXPECT_EQ(log.messages(Engine::LogType::Warning).size(), 1u);

    // OnDestroy puts the earlier lookup back, under which the key itself is returned although
    // German is still selected.
    Engine::Object::DestroyAtOnce(&LocalizationManager::Instance()->sceneObject());
    EXPECT_EQ(Tollmere::GameText::Localize("HELLO"), "HELLO");
}

// Both entries carry the code "en" and differ only in their name key, so comparing pointers tells
// which one was indexed.
TEST_F(LocalizationTest, LocaleDataIsFilledAfterThePackageIsReadyAndTheFirstOfACodeWins) {
    auto english = MakeData("en", "NAME_EN");
    auto secondEnglish = MakeData("en", "NAME_AR");
    auto& manager = MakeManager({english, secondEnglish});
    std::shared_ptr<LocaleData> data;
    // The package is initialised but the routine has not run: the locale is known while its data
    // is still null.
    EXPECT_EQ(manager.GetSelectedLocale(data)->code, "en");
    EXPECT_EQ(data, nullptr);
    host_.Step(2);
    manager.GetSelectedLocale(data);
    EXPECT_EQ(data, english);

    // A locale without data is selectable, and the rows leave it blank.
    Select("de");
    EXPECT_EQ(manager.GetSelectedLocale(data)->code, "de");
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(manager.GetAllLocalesCount(), 3);
}

// Starting from English, selecting de, de and ar makes two changes, since selecting the current
// locale again raises nothing. The core count rises through the manager's relay alone: the package
// was ready at Awake, so FillLocaleData adds no raise of its own.
TEST_F(LocalizationTest, LanguageChangedFiresOncePerChangeUntilRemoved) {
    MakeManager();
    int calls = 0, coreCalls = 0;
    auto token = LocalizationManager::LanguageChanged.Add([&](const Scripts::Locale*) { ++calls; });
    auto coreToken = Tollmere::GameText::LanguageChanged.Add([&] { ++coreCalls; });
    Select("de");
    Select("de");
    Select("ar");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(coreCalls, 2);
    LocalizationManager::LanguageChanged.Remove(token);
    Select("en");
    EXPECT_EQ(calls, 2);
    // The handler captures a local by reference and the event outlives the test, so it has to be
    // removed before the end.
    Tollmere::GameText::LanguageChanged.Remove(coreToken);
}

TEST_F(LocalizationTest, LanguageRowsRenderByTheirFlagsAndTheSelectedOneOnEveryChange) {
    auto english = MakeData("en", "NAME_EN");
    auto arabic = MakeData("ar", "NAME_AR");
    MakeManager({english, arabic});
    host_.Step(2);

    struct Case {
        bool onEnable, onStart;
        std::string afterEnable, afterStart;
    };
    // With renderOnEnable the text is there as soon as the object is activated, with renderOnStart
    // it appears after the next step, and with neither the row stays blank.
    for (const Case& c :
         {Case{true, false, "English", "English"}, Case{false, true, "", "English"}, Case{false, false, "", ""}}) {
        auto& object = host_.CreateObject("Row");
        auto& label = object.AddComponent<Engine::UI::Text>();
        auto& icon = object.AddComponent<Engine::UI::Image>();
        // Kept inactive while the component is filled in, so that OnEnable runs with the flags,
        // label and data already set.
        object.SetActive(false);
        auto& row = object.AddComponent<Components::LanguageElementUI>();
        row.renderOnEnable = c.onEnable;
        row.renderOnStart = c.onStart;
        row.label = &label;
        row.icon = &icon;
        row.localeData = english;
        object.SetActive(true);
        EXPECT_EQ(label.text, c.afterEnable);
        host_.Step();
        EXPECT_EQ(label.text, c.afterStart);
        EXPECT_EQ(icon.sprite != nullptr, !c.afterStart.empty());
    }

    auto& object = host_.CreateObject("Selected");
    auto& label = object.AddComponent<Engine::UI::Text>();
    auto& selected = object.AddComponent<Components::SelectedLanguageElementUI>();
    // The icon stays null here, so rendering has to cope with a row that has only a label.
    selected.label = &label;
    host_.Step();
    EXPECT_EQ(label.text, "English");
    Select("ar");
    EXPECT_EQ(label.text, "Arabic");
    // A marker text: had the row been cleared or redrawn for German, it would be gone.
    label.text = "unchanged";
    Select("de");  // no data: nothing shown changes
    EXPECT_EQ(label.text, "unchanged");
    object.SetActive(false);
    // English has data, so a row still listening while disabled would overwrite the marker with
    // "English".
    Select("en");
    EXPECT_EQ(label.text, "unchanged");
}

// Every text key the code names must exist in every shipped table.
TEST(LocalizationContent, EveryKeyTheCodeNamesIsInEveryShippedTable) {
    const std::filesystem::path source = TOLLMERE_SOURCE_DIR;
    // Takes quoted keys that end in a letter or digit, so "UI_SHOP" counts while a prefix such as
    // "UI_SHOP_", to be completed at run time, does not. Group 1 is the key without its quotes.
    const std::regex keyPattern("\"((UI|CURRENCY|LANGUAGE)_[A-Z0-9_]*[A-Z0-9])\"");
    std::set<std::string> keys;
    for (const char* folder : {"game", "studio", "app", "data/Contracts", "data/Tuning", "data/templates"}) {
        if (!std::filesystem::exists(source / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder)) {
            // Test sources are left out, so a key written only in a test needs no entry in the
            // shipped tables.
            if (!entry.is_regular_file() || entry.path().filename().string().ends_with("_test.cpp")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string content = text.str();
            for (std::sregex_iterator it(content.begin(), content.end(), keyPattern), end; it != end; ++it)
                keys.insert((*it)[1]);
        }
    }
    // The weekday keys do not fit the pattern, so DAY_1 to DAY_7 are added by hand.
    for (int day = 1; day <= 7; ++day) keys.insert("DAY_" + std::to_string(day));
    // Guards against an empty search: with a wrong source folder only the seven weekday keys would
    // be left, and the checks below would pass without having looked at the code's keys.
    ASSERT_GT(keys.size(), 20u);

    Engine::Testing::TestHost host;
    auto loading = LocalizationSettings::InitializeAsync();
    host.Step(2);
    ASSERT_TRUE(LocalizationSettings::IsInitialized());
    ASSERT_GE(LocalizationSettings::AvailableLocales().size(), 3u);
    for (const auto& locale : LocalizationSettings::AvailableLocales()) {
        const StringTable* table = LocalizationSettings::FindTable("Strings", locale->code);
        // Ends the test on a missing table, since the next line dereferences it.
        ASSERT_NE(table, nullptr) << locale->code;
        for (const auto& key : keys) EXPECT_TRUE(table->entries.contains(key)) << key << " missing in " << locale->code;
    }
    LocalizationSettings::Reset();
}

TEST(LocalizationContent, ShippedTablesLoadAndTheWeekdayComesFromThem) {
    Engine::Testing::TestHost host;
    auto loading = LocalizationSettings::InitializeAsync();
    // Starting the load does not finish it; the host has to step before the package counts as
    // initialised.
    EXPECT_FALSE(LocalizationSettings::IsInitialized());
    host.Step(2);
    ASSERT_TRUE(LocalizationSettings::IsInitialized());
    LocalizationSettings::SetSelectedLocale(LocalizationSettings::FindLocale("en"));
    {
        Engine::ObjectBuildScope scope;
        // The package is ready by now, so this manager starts no load, and the lookup installed in
        // its Awake answers without a further step.
        host.CreateObject("Localization").AddComponent<LocalizationManager>();
    }
    EXPECT_EQ(Tollmere::GameText::Localize("DAY_1"), "Monday");
    LocalizationSettings::SetSelectedLocale(LocalizationSettings::FindLocale("de"));
    EXPECT_EQ(Tollmere::GameText::Localize("DAY_7"), "Sonntag");
    // Destroyed before the reset, so that the manager has removed its handler and lookup while the
    // settings are still set up.
    Engine::Object::DestroyAtOnce(&LocalizationManager::Instance()->sceneObject());
    LocalizationSettings::Reset();
}

}  // namespace
