/*
 * Tells the component registry how to read the audio enums, structs and components from scene
 * data. Plain fields pair a name in the data with a member, while categories go through
 * ReadCategory, because they are used as raw pointers and need an owner as well. Each category
 * reader therefore stores the raw pointer and keeps the shared one beside it. RegisterSceneTypes
 * must run before data of these types is read.
 */
#include "studio/audio/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/AudioManager.h"
#include "studio/audio/MusicPlayer.h"
#include "studio/audio/Sound.h"

namespace VorlGames::VorlAudio {

using namespace Runtime::Scripts;

// Reads into a pointer to a mutable category, then returns it as const, so holders share the asset
// without being able to change it.
std::shared_ptr<const AudioCategory> ReadCategory(const Engine::SceneValue& value, Engine::FieldReader& reader) {
    std::shared_ptr<AudioCategory> category;
    Engine::SceneFields::ReadValue(value, category, reader);
    return category;
}

void RegisterSceneTypes() {
    using Engine::ComponentRegistry;
    using Common::GetAssetMethod;
    ComponentRegistry::RegisterEnum<GetAssetMethod>("GetAssetMethod",
                                                    {{"DirectReference", GetAssetMethod::DirectReference},
                                                     {"ByResources", GetAssetMethod::ByResources},
                                                     {"ByAddressable", GetAssetMethod::ByAddressable}});
    ComponentRegistry::RegisterStruct<Common::GetAsset<AudioClip>>("AudioClipGetAsset", [](auto& f) {
        using G = Common::GetAsset<AudioClip>;
        // The method and the path are the two members data can set; a direct asset has to be
        // assigned in code.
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
            .Field("randomRangePitch", &Sound::randomRangePitch)
            .Custom("audioCategory", [](Sound& s, const Engine::SceneValue& v, Engine::FieldReader& r) {
                // The raw pointer is taken before the move, because the move leaves the local
                // pointer null. Swapping the next two lines would store a null category.
                auto category = ReadCategory(v, r);
                s.audioCategory = category.get();
                s.audioCategoryAsset = std::move(category);
            });
    });
    // This is the form AudioClip::FromText reads when a clip's text opens with a brace.
    ComponentRegistry::RegisterStruct<AudioClipFile>("AudioClipFile",
                                                     [](auto& f) { f.Field("length", &AudioClipFile::length); });
    ComponentRegistry::RegisterStruct<AudioChannel>("AudioChannel", [](auto& f) {
        f.Custom("category", [](AudioChannel& c, const Engine::SceneValue& v, Engine::FieldReader& r) {
             // Here the owner is filled first and the raw pointer is taken from it, so both name
             // the same object.
             c.categoryAsset = ReadCategory(v, r);
             c.category = c.categoryAsset.get();
         }).Field("volume", &AudioChannel::volume);
    });
    ComponentRegistry::Register<AudioManager>("AudioManager", [](auto& f) {
        // Both defaults put their owners in the one categoryAssets list. A null category sets the
        // pointer and adds nothing to the list.
        f.Custom("defaultMusicCategory",
                 CategoryField(&AudioManager::defaultMusicCategory, &AudioManager::categoryAssets))
            .Custom("defaultOneShotSfxCategory",
                    CategoryField(&AudioManager::defaultOneShotSfxCategory, &AudioManager::categoryAssets))
            .Field("channels", &AudioManager::channels);
    });
    using Components::MusicPlayer;
    ComponentRegistry::Register<MusicPlayer>("MusicPlayer", [](auto& f) {
        f.Field("playOnStart", &MusicPlayer::playOnStart).Field("musicSound", &MusicPlayer::musicSound);
    });
}

}  // namespace VorlGames::VorlAudio
