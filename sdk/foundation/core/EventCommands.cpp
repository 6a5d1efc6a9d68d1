/*
 * Connects events bound in scenes to foundation functions and describes the fields of foundation
 * types to the scene layer. RegisterFoundationSceneTypes registers those fields under string
 * names, then the commands through Mark, which also records each name for EventMethodNames. A
 * bound call brings a target, a component and a text; ParameterOf turns the first two into a typed
 * parameter for the data and language commands. In these, a missing parameter or service ends in a
 * logged warning and no change. The names are fixed strings, so renaming a C++ class or member
 * does not rename them.
 */
#include "sdk/foundation/core/EventCommands.h"

#include "platform/scene/BoundEvent.h"
#include "platform/scene/ComponentRegistry.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/localization/LocalizedText.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/testmenu/SecretTestMenu.h"
#include "sdk/foundation/core/ServiceContracts.h"
#include "sdk/foundation/config/SmartProperty.h"

namespace Vantorin {
namespace {

// The parameter component of a bound call: the one the call names, else the first of its kind on the
// target object.
template <class P>
const P* ParameterOf(::Engine::SceneObject* target, ::Engine::Component* component) {
    // dynamic_cast gives null both for a null component and for one of another type, so either
    // case falls back to the target. The result is null when that yields nothing too, and callers
    // must accept it.
    if (auto* named = dynamic_cast<P*>(component)) return named;
    return target ? target->GetComponent<P>() : nullptr;
}

// One body serves both property types: find is the IDataService getter to use, and V follows from
// what it returns. The checks go from parameter to service to property because each needs the one
// before it, and a failed check returns before anything is written.
template <class P, class V>
void SetDataProperty(const P* propertyParam, const char* command,
                     std::shared_ptr<SmartProperty<V>> (Data::IDataService::*find)(const std::string&)) {
    if (!propertyParam) {
        Log::WarningFormat("DataCommands.{0} called without a parameter; nothing was set.", std::string(command));
        return;
    }
    const auto data = Core::Data();
    if (!data) {
        Log::WarningFormat("DataCommands.{0}: no data service is installed; property '{1}' was not set.",
                           std::string(command), propertyParam->propertyKey);
        return;
    }
    const auto property = ((*data).*find)(propertyParam->propertyKey);
    if (!property) {
        Log::WarningFormat("DataCommands.{0}: the data has no property '{1}'; nothing was set.", std::string(command),
                           propertyParam->propertyKey);
        return;
    }
    property->SetValue(propertyParam->propertyValue);
}

// A function-local static is constructed on first use, whatever the initialization order of other
// files. There is no lock, so registration must not overlap with a call to EventMethodNames.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

// Registering and recording go together; a command registered directly with BoundEvent would be
// absent from EventMethodNames.
void Mark(const std::string& name, ::Engine::BoundEvent::Command command) {
    ::Engine::BoundEvent::RegisterCommand(name, std::move(command));
    Names().push_back(name);
}

}  // namespace

void LogEvents::Info(const std::string& message) { Log::Info(message); }
void LogEvents::Warning(const std::string& message) { Log::Warning(message); }
void LogEvents::Error(const std::string& message) { Log::Error(message); }

void Data::DataCommands::SetStringProperty(const SetStringPropertyParam* propertyParam) {
    SetDataProperty(propertyParam, "SetStringProperty", &IDataService::GetStringProperty);
}

void Data::DataCommands::SetBoolProperty(const SetBoolPropertyParam* propertyParam) {
    SetDataProperty(propertyParam, "SetBoolProperty", &IDataService::GetBoolProperty);
}

namespace Localization {
namespace {

// Shared by the current and the obsolete command class; command goes into the warnings so the log
// shows which one was called.
void SwitchLanguage(const LanguageParam* langParam, const char* command) {
    if (!langParam) {
        Log::WarningFormat("{0}.SetActiveLanguage called without a language parameter; the language was not changed.",
                           std::string(command));
        return;
    }
    const auto service = Core::Localization();
    if (!service) {
        Log::WarningFormat("{0}: no localization service is installed; the language stays as it is (asked for '{1}').",
                           std::string(command), langParam->language);
        return;
    }
    service->SetActiveLanguage(langParam->language);
}

}  // namespace

void LocalizationCommands::SetActiveLanguage(const LanguageParam* langParam) {
    SwitchLanguage(langParam, "LocalizationCommands");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Warns on each call, even when the parameter turns out to be missing, then takes the same path as
// LocalizationCommands.
void LocaleCommands::SetActiveLanguage(const LanguageParam* langParam) {
    Log::Warning("LocaleCommands is obsolete and will be removed in the future. Use LocalizationCommands instead.");
    SwitchLanguage(langParam, "LocaleCommands");
}
#pragma GCC diagnostic pop

}  // namespace Localization

// Returns a copy in registration order, empty until RegisterFoundationSceneTypes has run.
std::vector<std::string> EventMethodNames() { return Names(); }

void RegisterFoundationSceneTypes() {
    // The initializer of a static local runs once, even with concurrent callers, so repeated calls
    // neither register again nor add duplicate names.
    static const bool registered = [] {
        using ::Engine::Component;
        using ::Engine::SceneObject;
        using ::Engine::ComponentRegistry;
        // Two names lead to one member: a value stored as prefKey fills propertyKey, just as one
        // stored as propertyKey does. Removing an alias would cut off scenes that use it.
        ComponentRegistry::Register<SetStringPropertyParam>("Vantorin.SetStringPropertyParam", [](auto& f) {
            f.Field("propertyKey", &SetStringPropertyParam::propertyKey)
                .Field("prefKey", &SetStringPropertyParam::propertyKey)
                .Field("propertyValue", &SetStringPropertyParam::propertyValue)
                .Field("prefValue", &SetStringPropertyParam::propertyValue);
        });
        ComponentRegistry::Register<SetBoolPropertyParam>("Vantorin.SetBoolPropertyParam", [](auto& f) {
            f.Field("propertyKey", &SetBoolPropertyParam::propertyKey)
                .Field("prefKey", &SetBoolPropertyParam::propertyKey)
                .Field("propertyValue", &SetBoolPropertyParam::propertyValue)
                .Field("prefValue", &SetBoolPropertyParam::propertyValue);
        });
        ComponentRegistry::Register<WebConfigurator::Testing::SecretTestMenu>(
            "Vantorin.WebConfigurator.Testing.SecretTestMenu",
            [](auto& f) { f.Field("sequence", &WebConfigurator::Testing::SecretTestMenu::sequence); });
        using Localization::LocalizedEntry;
        using Localization::LocalizedText;
        ComponentRegistry::RegisterStruct<LocalizedEntry>("Vantorin.Localization.LocalizedEntry", [](auto& f) {
            f.Field("isValueLocalizedStringKey", &LocalizedEntry::isValueLocalizedStringKey)
                .Field("isLocaleKey", &LocalizedEntry::isValueLocalizedStringKey)
                .Field("localizedStringKey", &LocalizedEntry::localizedStringKey)
                .Field("localeKey", &LocalizedEntry::localizedStringKey)
                .Field("rawString", &LocalizedEntry::rawString);
        });
        // Reads into a local list and assigns it only when the read succeeds, so a failed read
        // leaves localizedTextParams as it was. Each successful read allocates a new list, so
        // texts do not come to share one here.
        const auto readParameters = [](LocalizedText& text, const ::Engine::SceneValue& value,
                                       ::Engine::FieldReader& reader) {
            Localization::LocalizedEntryList list;
            if (::Engine::SceneFields::ReadValue(value, list, reader))
                text.localizedTextParams = std::make_shared<Localization::LocalizedEntryList>(std::move(list));
        };
        ComponentRegistry::RegisterStruct<LocalizedText>("Vantorin.Localization.LocalizedText",
                                                         [readParameters](auto& f) {
                                                             f.Field("localizedEntry", &LocalizedText::localizedEntry)
                                                                 .Field("labelText", &LocalizedText::localizedEntry)
                                                                 .Custom("localizedTextParams", readParameters)
                                                                 .Custom("labelTextParams", readParameters);
                                                         });
        ComponentRegistry::Register<Localization::LanguageParam>("Vantorin.Localization.LanguageParam", [](auto& f) {
            f.Field("language", &Localization::LanguageParam::language);
        });

        // This command ignores all three arguments; the log commands below use only the text.
        Mark("Vantorin.Core.RequestBack", [](SceneObject*, Component*, const std::string&) { Core::RequestBack(); });
        Mark("Vantorin.LogEvents.Info",
             [](SceneObject*, Component*, const std::string& text) { LogEvents::Info(text); });
        Mark("Vantorin.LogEvents.Warning",
             [](SceneObject*, Component*, const std::string& text) { LogEvents::Warning(text); });
        Mark("Vantorin.LogEvents.Error",
             [](SceneObject*, Component*, const std::string& text) { LogEvents::Error(text); });
        // Uses the target and component but not the text. A call that names no component, on a
        // target carrying a SetStringPropertyParam, passes that one; with neither, null goes on
        // and ends in a warning.
        Mark("Vantorin.Data.DataCommands.SetStringProperty",
             [](SceneObject* target, Component* component, const std::string&) {
                 Data::DataCommands::SetStringProperty(ParameterOf<SetStringPropertyParam>(target, component));
             });
        Mark("Vantorin.Data.DataCommands.SetBoolProperty",
             [](SceneObject* target, Component* component, const std::string&) {
                 Data::DataCommands::SetBoolProperty(ParameterOf<SetBoolPropertyParam>(target, component));
             });
        Mark("Vantorin.Localization.LocalizationCommands.SetActiveLanguage",
             [](SceneObject* target, Component* component, const std::string&) {
                 Localization::LocalizationCommands::SetActiveLanguage(
                     ParameterOf<Localization::LanguageParam>(target, component));
             });
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Mark("Vantorin.Localization.LocaleCommands.SetActiveLanguage",
             [](SceneObject* target, Component* component, const std::string&) {
                 Localization::LocaleCommands::SetActiveLanguage(
                     ParameterOf<Localization::LanguageParam>(target, component));
             });
#pragma GCC diagnostic pop
        return true;
    }();
    (void)registered;
}

}  // namespace Vantorin
