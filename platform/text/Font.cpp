#include "platform/text/Font.h"

#include "platform/core/Debug.h"
#include "platform/storage/AddressableContentAsync.h"
#include "platform/storage/Resources.h"

#include <SDL2/SDL_ttf.h>

#include <mutex>

namespace Engine::Text {

namespace {
// The library is initialised once for the process and stays; fonts are closed as they go.
bool EnsureLibrary() {
    static const bool ready = TTF_Init() == 0;
    return ready;
}
std::mutex& LibraryMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

struct Font::Handle {
    TTF_Font* font = nullptr;
    ~Handle() {
        std::lock_guard lock(LibraryMutex());
        if (font) TTF_CloseFont(font);
    }
};

Font::Font(std::string name, std::unique_ptr<Handle> handle) : name_(std::move(name)), handle_(std::move(handle)) {}

Font::~Font() = default;

std::shared_ptr<Font> Font::LoadFromFile(const std::filesystem::path& path) {
    std::lock_guard lock(LibraryMutex());
    if (!EnsureLibrary()) {
        Debug::LogError(std::string("Font: the font library could not start: ") + TTF_GetError());
        return nullptr;
    }
    // The size only matters for drawing; glyph coverage is the same at any size.
    TTF_Font* opened = TTF_OpenFont(path.string().c_str(), 16);
    if (!opened) {
        Debug::LogError("Font: could not load " + path.filename().string() + ": " + TTF_GetError());
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->font = opened;
    return std::shared_ptr<Font>(new Font(path.stem().string(), std::move(handle)));
}

std::shared_ptr<Font> Font::LoadResource(std::string_view name) {
    const auto path = Storage::Resources::Resolve(name);
    if (!path) {
        Debug::LogError("Font: no built-in font " + std::string(name));
        return nullptr;
    }
    return LoadFromFile(*path);
}

Task<std::shared_ptr<Font>> Font::LoadAddressableAsync(std::string key, CancellationToken token) {
    Storage::AddressableHandle handle =
        co_await Storage::AddressableContentAsync::LoadAsync(std::move(key), std::move(token));
    std::shared_ptr<const Storage::AddressableAsset> asset = handle.Result();
    // The font reads its own file, so the content need not stay held.
    std::shared_ptr<Font> font = asset ? LoadFromFile(asset->path) : nullptr;
    Storage::AddressableContentAsync::Release(handle);
    co_return font;
}

bool Font::HasCharacter(char32_t codePoint) const {
    std::lock_guard lock(LibraryMutex());
    return handle_ && handle_->font && TTF_GlyphIsProvided32(handle_->font, static_cast<Uint32>(codePoint)) != 0;
}

}  // namespace Engine::Text
