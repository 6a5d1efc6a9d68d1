/*
 * Keeps one configuration text in the preferences under a fixed key; a new submit replaces the old
 * text, which is not checked here.
 */
#include "studio/fennet/ConfigurationBackup.h"

#include "platform/storage/Preferences.h"
#include "studio/fennet/FennetSettings.h"

namespace Fennet {

void ConfigurationBackup::SubmitConfig(std::string_view json) {
    Engine::Storage::Preferences::SetString(FennetSettings::ConfigPrefsKey, json);
}

std::string ConfigurationBackup::GetLastSavedConfig() {
    return Engine::Storage::Preferences::GetString(FennetSettings::ConfigPrefsKey);
}

}  // namespace Fennet
