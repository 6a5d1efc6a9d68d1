/*
 * Loads an icon file through the frame host's routines and publishes the result in a State object
 * that the routines share with the display. One routine loads the still picture and reports
 * success or failure; for a GIF path a second one decodes the frames, turns them into textures and
 * then swaps the current texture for as long as the display lives. Dispose must stop the routines
 * before it destroys textures, because both sides work on the same State.
 */
#include "sdk/crosspromo/IconDisplay.h"

#include "platform/core/Time.h"
#include "platform/net/EngineWebRequest.h"
#include "platform/render/Texture2D.h"
#include "sdk/crosspromo/codecs/GifDecoder.h"
#include "sdk/crosspromo/codecs/GifLoading.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>
#include <set>
#include <utility>

namespace Vantorin::CrossPromo::InteractiveIcons {

namespace {

bool IsGifPath(const std::string& path) { return path.ends_with(".gif"); }

std::string FileUrlOf(const std::string& path) { return "file://" + path; }

// The still picture of an icon file: PNG or JPEG, or a GIF's first frame, so that a GIF icon is shown
// (and impressed) like any other while its animation decodes.
std::shared_ptr<::Engine::Render::Texture2D> PictureOf(const std::vector<std::uint8_t>& bytes, bool isGif) {
    auto texture = std::make_shared<::Engine::Render::Texture2D>(2, 2);
    if (texture->LoadImage(bytes)) return texture;
    // Only a GIF path gets a second try through the decoder. When that throws or finds no image,
    // the result is null as well, and the caller logs the file as not a picture.
    if (!isGif) return nullptr;
    try {
        Codecs::GifDecoder decoder(bytes);
        if (const Codecs::GifImage* first = decoder.NextImage()) return first->CreateTexture();
    } catch (const std::exception&) {}
    return nullptr;
}

}  // namespace

IconDisplay::IconDisplay(std::shared_ptr<::Vantorin::Engine::IEngineBehaviourHostService> host, std::string id,
                         std::string assetPath, ShownCallback shownCallback)
    : host_(std::move(host)), id_(std::move(id)), assetPath_(std::move(assetPath)) {
    // A reservation, not a limit: CreateTextures adds a frame for each image it can turn into a
    // texture.
    state_->frames.reserve(MaxFramesCount);
    // Without a host no routine starts, so no texture appears and shownCallback is not called.
    if (!host_) {
        Log::Warning("[CP] Icon " + id_ + " has no frame host to load on.");
        return;
    }
    // A GIF path starts two routines that each read the file for themselves, and either may finish
    // first.
    if (IsGifPath(assetPath_)) routines_.push_back(host_->StartCoroutine(LoadGifFromStorage(state_, assetPath_)));
    routines_.push_back(host_->StartCoroutine(LoadSpriteFromStorage(state_, assetPath_, std::move(shownCallback))));
}

IconDisplay::~IconDisplay() { Dispose(); }

std::shared_ptr<::Engine::Render::Texture2D> IconDisplay::Tex() const { return state_->tex; }

bool IconDisplay::IsReady() const { return state_->tex != nullptr || !state_->frames.empty(); }

const std::vector<Codecs::DisplayFrame>& IconDisplay::frames() const { return state_->frames; }

void IconDisplay::Dispose() {
    // The owner may call Dispose and the destructor calls it again, so a second run has to do
    // nothing.
    if (state_->disposed) return;
    state_->disposed = true;
    if (host_)
        for (const auto& routine : routines_) host_->StopCoroutine(routine);
    routines_.clear();
    // The current texture is the picture or one of the frames: each is destroyed once.
    std::set<::Engine::Render::Texture2D*> destroyed;
    // Compares by address. For a GIF of three frames with the second one showing, tex, picture and
    // the frames are five references to four textures, and the repeated one is skipped.
    auto destroy = [&destroyed](const std::shared_ptr<::Engine::Render::Texture2D>& texture) {
        if (texture && destroyed.insert(texture.get()).second) texture->Destroy();
    };
    destroy(state_->tex);
    destroy(state_->picture);
    for (const auto& frame : state_->frames) destroy(frame.texture);
    state_->frames.clear();
    state_->tex.reset();
    state_->picture.reset();
}

// ---- loading ----

::Engine::Routine IconDisplay::LoadSpriteFromStorage(std::shared_ptr<State> state, std::string path,
                                                     ShownCallback shownCallback) {
    ::Engine::Net::EngineWebRequest request(FileUrlOf(path));
    const bool received = co_await request.SendWebRequest();
    std::shared_ptr<::Engine::Render::Texture2D> texture;
    if (received) {
        texture = PictureOf(request.downloadedData(), IsGifPath(path));
        if (!texture) Log::Warning("[CP] Icon file " + path + " is not a picture.");
    } else {
        Log::Warning("[CP] Icon file " + path + " could not be read: " + request.error());
    }
    state->picture = texture;
    // A GIF's frames may already cycle; the picture only fills in while nothing is shown.
    if (!state->tex) state->tex = texture;
    // Called on failure too, with false, and after the state is set, so a listener that reads
    // Tex() finds the picture. The result concerns the still picture alone, not the GIF's frames.
    if (shownCallback) shownCallback(texture != nullptr);
}

::Engine::Routine IconDisplay::LoadGifFromStorage(std::shared_ptr<State> state, std::string path) {
    ::Engine::Net::EngineWebRequest request(FileUrlOf(path));
    if (!co_await request.SendWebRequest()) {
        Log::Warning("[CP] GIF icon " + path + " could not be read: " + request.error());
        co_return;
    }
    // The decoder fills this shared list, so images added before an exception are still here for
    // CreateTextures.
    state->images = std::make_shared<std::vector<Codecs::GifImage>>();
    state->images->reserve(MaxFramesCount);
    auto decoding = Codecs::LoadGifFramesAsync(request.downloadedData(), state->images);
    try {
        co_await decoding;
    } catch (const std::exception& error) {
        // The frames decoded before the error still animate.
        Log::Warning("[CP] GIF icon " + path + " decoded partly: " + std::string(error.what()));
    }
    CreateTextures(*state);
    co_await CycleGif(state);
}

void IconDisplay::CreateTextures(State& state) {
    for (const auto& image : *state.images) {
        // An image that gives no texture is dropped together with its delay, so frames holds only
        // textures that can be shown.
        if (auto texture = image.CreateTexture())
            state.frames.push_back({std::move(texture), image.delayInMilliseconds});
    }
    state.images->clear();
}

// ---- animation ----

::Engine::Routine IconDisplay::CycleGif(std::shared_ptr<State> state) {
    // An empty list would make the index and the modulo below invalid.
    if (state->frames.empty()) co_return;
    double now = 0;
    double lastSwitch = 0;
    std::size_t shown = 0;
    while (true) {
        co_await ::Engine::Tasks::NextFrame();
        now += ::Engine::Time::deltaTime();
        // With a delay of 100 ms and game frames of 16 ms, the switch comes on the seventh game
        // frame, at 112 ms. The next delay counts from there, so the 12 ms are not made up, and
        // one game frame moves the GIF by one step at most. The first switch goes to index 1;
        // until then the still picture stands in for the first frame.
        if (now - lastSwitch > state->frames[shown].delayInMilliseconds / 1000.0) {
            lastSwitch = now;
            shown = (shown + 1) % state->frames.size();
            state->tex = state->frames[shown].texture;
        }
    }
}

}  // namespace Vantorin::CrossPromo::InteractiveIcons
