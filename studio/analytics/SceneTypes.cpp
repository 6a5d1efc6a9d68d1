#include "studio/analytics/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "studio/analytics/AnalyticsManager.h"

namespace VorlGames::VorlAnalytics::Scripts {

// The plug-in settings assets join with the analytics plug-ins.
void RegisterSceneTypes() {
    Engine::ComponentRegistry::Register<AnalyticsManager>("AnalyticsManager",
                                                          [](auto& f) { f.Field("debugType", &AnalyticsManager::debugType); });
}

}  // namespace VorlGames::VorlAnalytics::Scripts
