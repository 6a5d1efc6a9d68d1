/*
 * Tells the scene loader how to fill a LocaleData and the LocalizationManager, whose localeData
 * list is made of the former. Codes and the table name are read straight into their fields, while
 * the display name and icon arrive as plain strings and are turned into a localized string and a
 * sprite.
 */
#include "studio/localization/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "studio/localization/LocalizationManager.h"

namespace VorlGames::VorlLocalization::Runtime {

using Engine::ComponentRegistry;
using Engine::FieldReader;
using Engine::SceneValue;
using Scripts::LocaleData;
using Scripts::LocalizationManager;

void RegisterSceneTypes() {
    // {"localeCode": "de", "displayName": "LANGUAGE_DE", "displayIcon": "Localization/Icons/de"}: the
    // name is a key of the manager's table, the icon a picture of data/.
    ComponentRegistry::RegisterStruct<LocaleData>("LocaleData", [](auto& f) {
        f.Field("localeCode", &LocaleData::localeCode)
            .Custom("displayName",
                    [](LocaleData& data, const SceneValue& v, FieldReader& r) {
                        std::string key;
                        // A value that cannot be read leaves the name as constructed, with an
                        // empty key.
                        if (Engine::SceneFields::ReadValue(v, key, r))
                            data.displayName = Engine::Localization::LocalizedString("Strings", key);
                    })
            .Custom("displayIcon", [](LocaleData& data, const SceneValue& v, FieldReader& r) {
                std::string name;
                // An empty name clears the icon without calling Load; an unreadable one leaves it
                // untouched.
                if (Engine::SceneFields::ReadValue(v, name, r))
                    data.displayIcon = name.empty() ? nullptr : Engine::Render::Sprite::Load(name);
            });
    });
    ComponentRegistry::Register<LocalizationManager>("LocalizationManager", [](auto& f) {
        f.Field("localizationTable", &LocalizationManager::localizationTable)
            .Field("localeData", &LocalizationManager::localeData);
    });
}

}  // namespace VorlGames::VorlLocalization::Runtime
