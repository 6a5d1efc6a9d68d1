#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Text {

// A TrueType font loaded from a file or a built-in resource.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Null, with an error line, when the file is missing or not a font.
    static std::shared_ptr<Font> LoadFromFile(const std::filesystem::path& path);
    // A built-in resource by its name with extension ("LegacyRuntime.ttf").
    static std::shared_ptr<Font> LoadResource(std::string_view name);
    // A font of the addressable content by key, completing on a later frame; none, without a message,
    // when the key has no content.
    static Task<std::shared_ptr<Font>> LoadAddressableAsync(std::string key, CancellationToken token = {});

    const std::string& name() const { return name_; }
    // Whether the font has a glyph of its own for the code point.
    bool HasCharacter(char32_t codePoint) const;

private:
    struct Handle;
    Font(std::string name, std::unique_ptr<Handle> handle);

    std::string name_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace Engine::Text
