#pragma once

#include <memory>
#include <vector>

namespace Engine {
class FieldReader;
class SceneValue;
}  // namespace Engine

namespace VorlGames::VorlAudio {

namespace Runtime::Scripts {
class AudioCategory;
}

// Makes sound assets, the audio manager and music players readable from scene and asset files.
void RegisterSceneTypes();

// A category field of scene data (the categories are held as plain pointers): the category asset by
// resource name, which the caller keeps alive; null for none or after an error line.
std::shared_ptr<const Runtime::Scripts::AudioCategory> ReadCategory(const Engine::SceneValue& value,
                                                                    Engine::FieldReader& reader);

// The reader of a component's category field, for FieldList::Custom: the pointer in `member`, the
// asset kept in the `held` list.
template <class Owner>
auto CategoryField(const Runtime::Scripts::AudioCategory* Owner::*member,
                   std::vector<std::shared_ptr<const Runtime::Scripts::AudioCategory>> Owner::*held) {
    return [member, held](Owner& owner, const Engine::SceneValue& value, Engine::FieldReader& reader) {
        auto category = ReadCategory(value, reader);
        owner.*member = category.get();
        if (category) (owner.*held).push_back(std::move(category));
    };
}

}  // namespace VorlGames::VorlAudio
