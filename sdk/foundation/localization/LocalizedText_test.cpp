// Localized texts: keys, parameters, batches, the language and data commands, their scene bindings.

#include "platform/core/SceneObject.h"
#include "platform/runtime/Exceptions.h"
#include "platform/scene/BoundEvent.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/core/EventCommands.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/localization/LocalizedText.h"
#include "sdk/foundation/core/ServiceContracts.h"
#include "sdk/foundation/config/SmartProperty.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using ::Engine::LogType;
using ::Engine::Testing::LogCapture;
using ::testing::ElementsAre;
using Vantorin::Core;
using Vantorin::Localization::LocalizedText;

// While one of these is in scope, a refused argument raises a real C++ exception; outside that
// scope Exceptions::Throw logs an error and returns. The destructor restores the logging behaviour
// even when an assertion leaves the block early.
struct ThrowingExceptions {
    ThrowingExceptions() { Vantorin::Exceptions::Initialize(nullptr); }
    ~ThrowingExceptions() { Vantorin::Exceptions::Deinitialize(); }
};

// Translates a key k as "<k>"; formats by appending the parameters.
class FakeLocalization : public Vantorin::CoreService, public virtual Vantorin::Localization::ILocalizationService {
public:
    using LanguagePtr = std::shared_ptr<Vantorin::Localization::ILanguage>;
    using Font = Vantorin::Localization::FontHandle;
    std::vector<std::string> switched;
    // Not owned; WithLocalization points it at the fixture's log. While it is null,
    // SetActiveLanguage skips the warning check.
    const LogCapture* log = nullptr;
    bool warnedBeforeSwitch = false;

    LanguagePtr ActiveLanguage() override { return nullptr; }
    LanguagePtr GetLanguage(const std::string&) override { return nullptr; }
    // The brackets let a test tell a translated key from one shown bare because no service was
    // running.
    std::string GetString(const std::string& key) override { return "<" + key + ">"; }
    std::string GetString(const std::string& key, const std::string&) override { return GetString(key); }
    std::string GetString(const std::string& key, const LanguagePtr&) override { return GetString(key); }
    // Placeholders are ignored and no format error is raised, so format failures in these tests
    // come from the raw text path in LocalizedText. Key "greeting" with {"<name>", "!"} gives
    // "<greeting> <name> !".
    std::string GetStringFormat(const std::string& key, const std::vector<std::string>& parameters) override {
        std::string text = GetString(key);
        for (const auto& p : parameters) text += " " + p;
        return text;
    }
    bool TryGetString(const std::string& key, std::string& text) override {
        text = GetString(key);
        return true;
    }
    bool TryGetString(const std::string& key, const std::string&, std::string& text) override {
        return TryGetString(key, text);
    }
    bool TryGetString(const std::string& key, const LanguagePtr&, std::string& text) override {
        return TryGetString(key, text);
    }
    bool TryGetStringFormat(const std::string& key, std::string& text,
                            const std::vector<std::string>& parameters) override {
        text = GetStringFormat(key, parameters);
        return true;
    }
    std::string ApplyBiDi(const std::string& text) override { return text; }
    std::string ApplyBiDi(const std::string& text, const LanguagePtr&) override { return text; }
    void SetActiveLanguage(const std::string& languageName) override {
        // Sampled before the switch is recorded, which proves the order: a warning logged after
        // the call would leave this false. Each call overwrites it, so it describes the latest
        // switch.
        if (log) warnedBeforeSwitch = log->Contains(LogType::Warning, "LocaleCommands is obsolete");
        switched.push_back(languageName);
    }
    void SetActiveLanguage(const LanguagePtr&) override {}
    std::vector<std::string> GetAllLanguageNames() override { return {}; }
    std::vector<LanguagePtr> GetAllLanguages() override { return {}; }
    std::vector<std::string> GetAllLocales(const std::string&) override { return {}; }
    std::vector<std::string> GetAllLocales() override { return {}; }
    std::map<std::string, std::string> GetAllStrings(const LanguagePtr&) override { return {}; }
    std::map<std::string, std::string> GetAllStrings() override { return {}; }
    Font ValidateFont(Font font, const std::string&) override { return font; }
    bool FontSupportsLanguage(Font, const LanguagePtr&) override { return true; }
    Font ValidateFontForCurrentLanguage(Font font) override { return font; }
    void RegisterILanguageChangeObserver(Vantorin::Localization::ILanguageChangeObserver*) override {}
    void UnregisterILanguageChangeObserver(Vantorin::Localization::ILanguageChangeObserver*) override {}
    ::Engine::Event<LanguagePtr>& LanguageChanged() override { return languageChanged_; }

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}

private:
    ::Engine::Event<LanguagePtr> languageChanged_;
};

// A data service backed by two maps that a test fills beforehand; commands reach the stored
// properties through the shared pointers, so the test can read back what they wrote.
class FakeData : public Vantorin::CoreService, public virtual Vantorin::Data::IDataService {
public:
    std::map<std::string, std::shared_ptr<Vantorin::SmartProperty<std::string>>> texts;
    std::map<std::string, std::shared_ptr<Vantorin::SmartProperty<bool>>> flags;
    std::shared_ptr<Vantorin::SmartProperty<std::string>> GetStringProperty(const std::string& key) override {
        // The contains check keeps operator[] from inserting an empty slot for an unknown key;
        // such a key yields null.
        return texts.contains(key) ? texts[key] : nullptr;
    }
    std::shared_ptr<Vantorin::SmartProperty<bool>> GetBoolProperty(const std::string& key) override {
        return flags.contains(key) ? flags[key] : nullptr;
    }

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};

// Counts the text's two events.
struct Counted {
    int dirty = 0, updated = 0;
    // The handlers capture this, so the counter must stay alive as long as the text can raise
    // events. Counting starts at construction: computations made earlier are not included.
    explicit Counted(LocalizedText& text) {
        text.BecameDirty.Add([this] { ++dirty; });
        text.ValueUpdated.Add([this] { ++updated; });
    }
};

class LocalizedTextTest : public ::testing::Test {
protected:
    // Each test starts with no services installed, so a text shows its bare key or raw text until
    // WithLocalization is called.
    void SetUp() override {
        Core::ResetForTests();
        Core::SetServices({});
    }
    void TearDown() override { Core::ResetForTests(); }
    void WithLocalization() {
        localization_->log = &log_;
        // Installs the service without touching texts that already exist; a text computed earlier
        // keeps its cached value until it is recomputed.
        Core::SetServices({localization_});
    }

    std::shared_ptr<FakeLocalization> localization_ = std::make_shared<FakeLocalization>();
    LogCapture log_;
};

TEST_F(LocalizedTextTest, WithoutServiceTheKeyIsShownAndTheFirstReadComputesIt) {
    LocalizedText text("k");
    Counted counted(text);
    // Construction leaves the text dirty and computes nothing, so ToString() still returns the
    // empty initial cache.
    EXPECT_EQ(text.ToString(), "");
    EXPECT_EQ(text.Value(), "k");
    EXPECT_EQ(text.Value(), "k");
    // Two reads but one computation: the first clears the dirty flag and the second returns the
    // cache.
    EXPECT_EQ(counted.updated, 1);
    // A new text is dirty from its initial flag, not through MarkDirty, so BecameDirty is never
    // raised here.
    EXPECT_EQ(counted.dirty, 0);

    LocalizedText raw(std::string("plain {0}"), false);
    raw.SetRawStringParameter(0, "x");  // parameters need a service
    EXPECT_EQ(raw.Value(), "plain {0}");
}

TEST_F(LocalizedTextTest, WithServiceKeysTranslateAndParametersFormatIn) {
    WithLocalization();
    LocalizedText key("greeting");
    EXPECT_EQ(key.Value(), "<greeting>");
    // No batch is open, so this setter and the next one each recompute at once; Value() below then
    // returns the cached result.
    key.SetLocalizedStringParameter(0, "name");
    key.SetRawStringParameter(1, "!");
    // The main key and parameter 0 are translated, while the raw parameter 1 goes in untouched.
    EXPECT_EQ(key.Value(), "<greeting> <name> !");
    EXPECT_EQ(key.Parameters(), (std::vector<std::string>{"<name>", "!"}));

    LocalizedText raw(std::string("{1}/{0}"), false);
    raw.BeginBatchEdit();  // one parameter alone would not fit the text
    raw.SetRawStringParameter(0, "a");
    raw.SetLocalizedStringParameter(1, "b");
    raw.EndBatchEdit();
    // {1} takes the translated key "<b>" and {0} the raw "a", which shows that placeholders follow
    // parameter index, not order of appearance.
    EXPECT_EQ(raw.Value(), "<b>/a");
    EXPECT_TRUE(log_.messages(LogType::Error).empty());
}

TEST_F(LocalizedTextTest, AFormatErrorKeepsTheRawTextAndIsLogged) {
    WithLocalization();
    LocalizedText raw(std::string("{0} and {1}"), false);
    // The setter recomputes immediately with one argument for two placeholders, so the error is
    // logged here; reading Value() afterwards uses the cache and logs nothing more.
    raw.SetRawStringParameter(0, "one");
    EXPECT_EQ(raw.Value(), "{0} and {1}");
    EXPECT_THAT(
        log_.messages(LogType::Error),
        ElementsAre("Incorrect parameters count (1) in LocalizedText using localized string key \"\". FormatException "
                    "message: Index (zero based) must be greater than or equal to zero and less than the size of the "
                    "argument list."));
    log_.Clear();
    // The parameter "one" is still in the list, so formatting is attempted again and fails on the
    // missing brace. With an empty list the text would be shown without parsing and without an
    // error.
    raw.SetRawString("{0");  // malformed
    EXPECT_EQ(raw.Value(), "{0");
    EXPECT_EQ(log_.Count(LogType::Error), 1);
}

TEST_F(LocalizedTextTest, ParametersGrowTheListWithBlankKeyEntries) {
    LocalizedText text(std::string("v{0}"), false);
    text.SetRawStringParameter(3, "x");
    // The reference stays valid through the later setters because they edit this same vector and
    // do not replace it.
    const auto& list = *text.localizedTextParams;
    ASSERT_EQ(list.size(), 4u);
    // The gap before index 3 holds default entries: flagged as keys, with neither text set. With a
    // service running they would be looked up under an empty key.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(list[i]->isValueLocalizedStringKey);
        EXPECT_FALSE(list[i]->localizedStringKey.has_value());
        EXPECT_FALSE(list[i]->rawString.has_value());
    }
    EXPECT_FALSE(list[3]->isValueLocalizedStringKey);
    EXPECT_EQ(list[3]->rawString, "x");
    // No service is installed, so the parameters are not applied and the placeholder stays
    // visible.
    EXPECT_EQ(text.Value(), "v{0}");

    // Changing an entry in place keeps its other text.
    text.SetLocalizedStringParameter(3, "key");
    EXPECT_TRUE(list[3]->isValueLocalizedStringKey);
    EXPECT_EQ(list[3]->rawString, "x");
    EXPECT_EQ(list[3]->localizedStringKey, "key");

    {
        // The inner block limits how long exceptions are really thrown; the same call is repeated
        // after it to cover the logging mode.
        ThrowingExceptions raising;
        try {
            text.SetRawStringParameter(-1, "y");
            ADD_FAILURE() << "no argument error";
        } catch (const ::Engine::ArgumentException& error) {
            EXPECT_STREQ(error.what(), "Index has to be greater than 0");
        }
    }
    text.SetRawStringParameter(-1, "y");
    EXPECT_TRUE(log_.Contains(LogType::Error, "Exception has not been thrown! Index has to be greater than 0"));
    // The index is refused before the list is touched, so both failed calls leave its size at 4.
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(LocalizedTextTest, BatchesRecomputeOnceAtTheOutermostEnd) {
    LocalizedText text("old");
    // This first read clears the initial dirty state, so the counters below measure the batch
    // alone.
    EXPECT_EQ(text.Value(), "old");
    Counted counted(text);
    text.BeginBatchEdit();
    text.BeginBatchEdit();
    text.SetLocalizedStringKey("new");
    text.SetRawStringParameter(0, "p");
    // Every setter still announces the change inside a batch; it is the recompute that waits.
    EXPECT_EQ(counted.dirty, 2);
    EXPECT_EQ(counted.updated, 0);
    text.EndBatchEdit();
    // Two begins need two ends: this one leaves the semaphore locked, so the cached text is still
    // "old".
    EXPECT_EQ(counted.updated, 0);
    EXPECT_EQ(text.ToString(), "old");
    text.EndBatchEdit();
    EXPECT_EQ(counted.updated, 1);
    // There is no service, so the parameter "p" set in the batch does not show and the bare key
    // does.
    EXPECT_EQ(text.ToString(), "new");

    text.BeginBatchEdit();
    text.SetRawString("raw");
    EXPECT_EQ(text.ToString(), "new");
    // Value() does not wait for the batch: it finds the text dirty and computes it now, whereas
    // ToString() just above returned the old cache. That clears the flag, so the end below has
    // nothing left to do.
    EXPECT_EQ(text.Value(), "raw");
    text.EndBatchEdit();
    EXPECT_EQ(text.localizedEntry->localizedStringKey, "new");  // the key stays stored

    // Outside a batch each setter recomputes at once.
    Counted outside(text);
    // Setting a key also flips the entry back from raw text to key, which is why "k" is shown and
    // not the stored "raw".
    text.SetLocaleKey("k");
    EXPECT_EQ(outside.updated, 1);
    EXPECT_EQ(text.ToString(), "k");
}

TEST_F(LocalizedTextTest, MissingTextsWarnAndBecomeEmpty) {
    LocalizedText text("k");
    text.SetLocalizedStringKey(std::nullopt);
    EXPECT_EQ(log_.Count(LogType::Warning), 1);
    EXPECT_TRUE(log_.Contains(LogType::Warning, "Setting null reference as a key. Make sure this was intended!"));
    // The stored key is an empty string, not nullopt: the setter replaces a missing value before
    // storing it.
    EXPECT_EQ(text.localizedEntry->localizedStringKey, "");
    text.SetRawString(std::nullopt);
    EXPECT_TRUE(log_.Contains(LogType::Warning, "Setting null reference as a text. Make sure this was intended!"));
    EXPECT_EQ(text.Value(), "");
    text.SetRawStringParameter(0, std::nullopt);  // parameters keep what they are given
    EXPECT_FALSE((*text.localizedTextParams)[0]->rawString.has_value());
    // Still the two warnings from the main text's setters; the missing parameter added none.
    EXPECT_EQ(log_.Count(LogType::Warning), 2);
}

// ---- commands ----

TEST_F(LocalizedTextTest, LanguageCommandsSwitchThroughTheServiceAndOnlyWarnWithoutIt) {
    ::Engine::Testing::TestHost host;
    auto& holder = ::Engine::SceneObject::Create("Language");
    auto& param = holder.AddComponent<Vantorin::Localization::LanguageParam>();
    param.language = "German";

    // Both calls run without a service, one with a parameter and one with null, and each must log
    // one warning instead of failing.
    Vantorin::Localization::LocalizationCommands::SetActiveLanguage(&param);
    Vantorin::Localization::LocalizationCommands::SetActiveLanguage(nullptr);
    EXPECT_EQ(log_.Count(LogType::Warning), 2);
    WithLocalization();
    // Now the service exists and the parameter is what is missing, which adds the third warning
    // and must not reach SetActiveLanguage.
    Vantorin::Localization::LocalizationCommands::SetActiveLanguage(nullptr);
    EXPECT_EQ(log_.Count(LogType::Warning), 3);
    Vantorin::Localization::LocalizationCommands::SetActiveLanguage(&param);
    // The current command logs no obsolescence warning, so the flag set during its switch is
    // false; this is the baseline for the check after the older command.
    EXPECT_FALSE(localization_->warnedBeforeSwitch);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Vantorin::Localization::LocaleCommands::SetActiveLanguage(&param);
#pragma GCC diagnostic pop
    EXPECT_TRUE(localization_->warnedBeforeSwitch);
    EXPECT_TRUE(log_.Contains(
        LogType::Warning,
        "LocaleCommands is obsolete and will be removed in the future. Use LocalizationCommands instead."));
    // One "German" from each command class; the calls with null or without a service left no
    // trace.
    EXPECT_THAT(localization_->switched, ElementsAre("German", "German"));
}

TEST_F(LocalizedTextTest, LogAndDataCommands) {
    ::Engine::Testing::TestHost host;
    // Each command must log its text unchanged under its own severity, which the three lists below
    // check separately.
    Vantorin::LogEvents::Warning("x");
    Vantorin::LogEvents::Info("i");
    Vantorin::LogEvents::Error("e");
    EXPECT_THAT(log_.messages(LogType::Warning), ElementsAre("x"));
    EXPECT_THAT(log_.messages(LogType::Log), ElementsAre("i"));
    EXPECT_THAT(log_.messages(LogType::Error), ElementsAre("e"));
    log_.Clear();

    auto& holder = ::Engine::SceneObject::Create("Data");
    auto& text = holder.AddComponent<Vantorin::SetStringPropertyParam>();
    text.propertyKey = "name";
    text.propertyValue = "Ada";
    auto& flag = holder.AddComponent<Vantorin::SetBoolPropertyParam>();
    flag.propertyKey = "sound";
    flag.propertyValue = true;
    Vantorin::Data::DataCommands::SetStringProperty(&text);
    Vantorin::Data::DataCommands::SetBoolProperty(&flag);
    Vantorin::Data::DataCommands::SetBoolProperty(nullptr);
    // No data service is installed yet, so all three calls warn, the null one included; the next
    // line checks that nothing else was logged.
    EXPECT_EQ(log_.Count(LogType::Warning), 3);
    EXPECT_EQ(log_.lines().size(), 3u);

    auto data = std::make_shared<FakeData>();
    // The properties start with values that differ from those in the params, so the final checks
    // can pass only if the commands really wrote.
    data->texts["name"] = std::make_shared<Vantorin::SmartProperty<std::string>>("");
    data->flags["sound"] = std::make_shared<Vantorin::SmartProperty<bool>>(false);
    Core::SetServices({data});
    Vantorin::Data::DataCommands::SetStringProperty(&text);
    Vantorin::Data::DataCommands::SetBoolProperty(&flag);
    EXPECT_EQ(data->texts["name"]->Value(), "Ada");
    EXPECT_TRUE(data->flags["sound"]->Value());
}

// A component with an event and a localized text set in scene data.
class Trigger : public ::Engine::Behaviour {
public:
    ::Engine::BoundEvent onUse;
    LocalizedText label;
    std::shared_ptr<LocalizedText> caption;
};

TEST_F(LocalizedTextTest, SceneBindingsCallTheMarkedCommandsByName) {
    Vantorin::RegisterFoundationSceneTypes();
    // ElementsAre compares order as well as content, so adding, removing or moving a command means
    // updating this list.
    EXPECT_THAT(Vantorin::EventMethodNames(),
                ElementsAre("Vantorin.Core.RequestBack", "Vantorin.LogEvents.Info", "Vantorin.LogEvents.Warning",
                            "Vantorin.LogEvents.Error", "Vantorin.Data.DataCommands.SetStringProperty",
                            "Vantorin.Data.DataCommands.SetBoolProperty",
                            "Vantorin.Localization.LocalizationCommands.SetActiveLanguage",
                            "Vantorin.Localization.LocaleCommands.SetActiveLanguage"));
    // Being listed is not enough: scene data resolves commands by name, so every listed name must
    // also be known to BoundEvent.
    for (const auto& name : Vantorin::EventMethodNames()) EXPECT_TRUE(::Engine::BoundEvent::HasCommand(name)) << name;

    ::Engine::ComponentRegistry::Register<Trigger>("Tests.Commands.Trigger", [](auto& f) {
        // The label is held by value and the caption through a shared pointer, so loading covers
        // both ways a component can hold a localized text.
        f.Field("onUse", &Trigger::onUse).Field("label", &Trigger::label).Field("caption", &Trigger::caption);
    });
    ::Engine::Testing::TestHost host;
    auto data = std::make_shared<FakeData>();
    data->texts["nick"] = std::make_shared<Vantorin::SmartProperty<std::string>>("");
    WithLocalization();
    // Both services go into one call because the button's event below needs localization for the
    // language switch and data for the string property.
    Core::SetServices({localization_, data});
    // The scene covers several lookups at once: "#lang" finds a component by id, "/Params" finds
    // an object by path, and one command name is unknown on purpose. The caption, its entries and
    // the string property param use former field names that must still load.
    const auto result = ::Engine::SceneLoader::LoadText(R"({"objects": [
      {"name": "Params", "components": [
        {"type": "Vantorin.Localization.LanguageParam", "id": "lang", "fields": {"language": "French"}},
        {"type": "Vantorin.SetStringPropertyParam", "fields": {"prefKey": "nick", "prefValue": "Bo"}}]},
      {"name": "Button", "components": [{"type": "Tests.Commands.Trigger", "fields": {"onUse": [
        {"command": "Vantorin.LogEvents.Warning", "text": "pressed"},
        {"command": "Vantorin.Localization.LocalizationCommands.SetActiveLanguage", "target": "#lang"},
        {"command": "Vantorin.Data.DataCommands.SetStringProperty", "target": "/Params"},
        {"command": "Vantorin.Nothing"}],
        "label": {"localizedEntry": {"isValueLocalizedStringKey": false, "rawString": "Hi {0}"},
                  "localizedTextParams": [{"localizedStringKey": "who"}]},
        "caption": {"labelText": {"isLocaleKey": true, "localeKey": "old"}, "labelTextParams": [{"isLocaleKey": false, "rawString": "p"}]}
      }}]}
    ]})",
                                                        "scenes/Commands.json", host.scene());
    // The unknown name is reported while loading, before the event is invoked; clearing the log
    // afterwards keeps that message out of the checks on the event itself.
    EXPECT_TRUE(log_.Contains("unknown command 'Vantorin.Nothing'")) << log_.Text();
    log_.Clear();
    ::Engine::SceneObject::Find("Button")->GetComponent<Trigger>()->onUse.Invoke();
    // The three known commands all run when the event is invoked, so the unknown one does not
    // disable its neighbours.
    EXPECT_THAT(log_.messages(LogType::Warning), ElementsAre("pressed"));
    EXPECT_THAT(localization_->switched, ElementsAre("French"));
    EXPECT_EQ(data->texts["nick"]->Value(), "Bo");

    // Localized texts read from scene data, under their current and their former field names.
    auto* button = ::Engine::SceneObject::Find("Button")->GetComponent<Trigger>();
    // The parameter entry gives a key but no flag, so the default of true applies: "who" becomes
    // "<who>" and fills {0} of the raw text.
    EXPECT_EQ(button->label.Value(), "Hi <who>");
    // Loading has to create the object, since a shared pointer member starts out null.
    ASSERT_NE(button->caption, nullptr);
    EXPECT_EQ(button->caption->localizedEntry->localizedStringKey, "old");
    // The key "old" is translated and the raw parameter "p" is appended by the fake, although the
    // data names them through former fields.
    EXPECT_EQ(button->caption->Value(), "<old> p");
    // The unknown command accounts for the single error, so the former field names must not be
    // counted as errors.
    EXPECT_EQ(result.errors, 1);
}

TEST(SmallContracts, FacebookAccessTokenCopiesItsPermissions) {
    std::vector<std::string> permissions{"email", "public_profile"};
    const Vantorin::Plugins::FacebookAccessToken token("t", "u", ::Engine::DateTime(42), permissions);
    // Changing the caller's vector after construction shows that the token keeps its own copy:
    // "later" must not appear in Permissions().
    permissions.push_back("later");
    EXPECT_EQ(token.TokenString(), "t");
    EXPECT_EQ(token.UserId(), "u");
    EXPECT_EQ(token.ExpirationTime(), ::Engine::DateTime(42));
    EXPECT_THAT(token.Permissions(), ElementsAre("email", "public_profile"));
    // A default-constructed token has an empty permission list, so callers can iterate it without
    // a special case.
    EXPECT_TRUE(Vantorin::Plugins::FacebookAccessToken().Permissions().empty());
    Vantorin::Plugins::FacebookLoginResult login{token};
    EXPECT_EQ(login.accessToken.UserId(), "u");
}

}  // namespace
