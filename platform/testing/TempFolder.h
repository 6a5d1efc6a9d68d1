#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::Testing {

// A fresh folder under the system's temporary directory, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "tollmere-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }
    // Writes a file (creating folders on the way) / reads one back ("" when missing).
    void Write(std::string_view relative, std::string_view content) const;
    std::string Read(std::string_view relative) const;
    bool Exists(std::string_view relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace Engine::Testing
