/*
 * Makes the analytics manager loadable from scene data by registering its name and field readers.
 * The plain field is bound by member pointer, while the plug-in list goes through a custom reader
 * that turns each resource name into shared settings.
 */
#include "studio/analytics/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/SceneValue.h"
#include "studio/analytics/AnalyticsManager.h"

namespace VorlGames::VorlAnalytics::Scripts {

void RegisterSceneTypes() {
    Engine::ComponentRegistry::Register<AnalyticsManager>("AnalyticsManager", [](auto& f) {
        f.Field("debugType", &AnalyticsManager::debugType)
            // Settings assets by resource name; null stands for an empty entry.
            .Custom("plugins",
                    [](AnalyticsManager& manager, const Engine::SceneValue& value, Engine::FieldReader& reader) {
                        // Returns before the clear, so a value of the wrong kind leaves the
                        // existing list untouched.
                        if (!value.IsArray()) return reader.WrongKind("an array", value);
                        manager.plugins.clear();
                        for (const auto& entry : value.AsArray()) {
                            if (entry.IsString())
                                manager.plugins.push_back(Loggers::LoadSettings(entry.AsString()));
                            else if (entry.IsNull())
                                manager.plugins.push_back(nullptr);
                            else
                                reader.WrongKind("a resource name or null", entry);
                        }
                    });
    });
}

}  // namespace VorlGames::VorlAnalytics::Scripts
