#pragma once

#include "platform/core/Routine.h"
#include "sdk/crosspromo/codecs/GifImage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Render {
class Texture2D;
}
namespace Vantorin::Engine {
class IEngineBehaviourHostService;
}

namespace Vantorin::CrossPromo::InteractiveIcons {

// Loads one icon file from local storage and keeps what it shows: the picture texture and, for a GIF,
// its frames cycled on scaled time. The load and the cycle run as routines of the per-frame host; a GIF
// is decoded on a worker and its textures are made on the main thread afterwards. Owns every texture it
// makes and destroys each once in Dispose (also run when it is destroyed). Main thread only.
class IconDisplay {
public:
    static constexpr int MaxFramesCount = 60;
    using ShownCallback = std::function<void(bool)>;

    IconDisplay(std::shared_ptr<::Vantorin::Engine::IEngineBehaviourHostService> host, std::string id,
                std::string assetPath, ShownCallback shownCallback);
    ~IconDisplay();
    IconDisplay(const IconDisplay&) = delete;
    IconDisplay& operator=(const IconDisplay&) = delete;

    const std::string& id() const { return id_; }
    const std::string& assetPath() const { return assetPath_; }
    // The texture shown now: the picture, then the GIF's current frame once it cycles.
    std::shared_ptr<::Engine::Render::Texture2D> Tex() const;
    // A texture or at least one frame exists.
    bool IsReady() const;
    const std::vector<Codecs::DisplayFrame>& frames() const;
    void Dispose();

private:
    // What the routines share with the display; they hold it, not the display.
    struct State {
        std::vector<Codecs::DisplayFrame> frames;
        std::shared_ptr<std::vector<Codecs::GifImage>> images;
        std::shared_ptr<::Engine::Render::Texture2D> tex;
        std::shared_ptr<::Engine::Render::Texture2D> picture;
        bool disposed = false;
    };

    static ::Engine::Routine LoadSpriteFromStorage(std::shared_ptr<State> state, std::string path,
                                                   ShownCallback shownCallback);
    static ::Engine::Routine LoadGifFromStorage(std::shared_ptr<State> state, std::string path);
    static ::Engine::Routine CycleGif(std::shared_ptr<State> state);
    static void CreateTextures(State& state);

    std::shared_ptr<::Vantorin::Engine::IEngineBehaviourHostService> host_;
    std::string id_;
    std::string assetPath_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::vector<::Engine::RoutineHandle> routines_;
};

}  // namespace Vantorin::CrossPromo::InteractiveIcons
