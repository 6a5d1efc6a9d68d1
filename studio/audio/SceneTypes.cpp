#include "studio/audio/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "studio/audio/Sound.h"

namespace VorlGames::VorlAudio {

void RegisterSceneTypes() {
    using Engine::ComponentRegistry;
    using Common::GetAssetMethod;
    ComponentRegistry::RegisterEnum<GetAssetMethod>("GetAssetMethod", {{"DirectReference", GetAssetMethod::DirectReference},
                                                                       {"ByResources", GetAssetMethod::ByResources},
                                                                       {"ByAddressable", GetAssetMethod::ByAddressable}});
    ComponentRegistry::RegisterStruct<Common::GetAsset<AudioClip>>("AudioClipGetAsset", [](auto& f) {
        using G = Common::GetAsset<AudioClip>;
        f.Field("getAssetMethod", &G::getAssetMethod).Field("assetPath", &G::assetPath);
    });
    ComponentRegistry::RegisterStruct<Sound>("Sound", [](auto& f) {
        f.Field("audioClipGetAsset", &Sound::audioClipGetAsset)
            .Field("releaseAssetOnStop", &Sound::releaseAssetOnStop)
            .Field("useRandomVolume", &Sound::useRandomVolume)
            .Field("defaultVolume", &Sound::defaultVolume)
            .Field("randomRangeVolume", &Sound::randomRangeVolume)
            .Field("useRandomPitch", &Sound::useRandomPitch)
            .Field("defaultPitch", &Sound::defaultPitch)
            .Field("randomRangePitch", &Sound::randomRangePitch);
    });
}

}  // namespace VorlGames::VorlAudio
