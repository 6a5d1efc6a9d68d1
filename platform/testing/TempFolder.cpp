/*
 * Creates a uniquely named folder in the constructor, removes the whole tree in the destructor,
 * and reads and writes files by paths relative to it.
 */
#include "platform/testing/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace Engine::Testing {

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("TempFolder: cannot create a folder from " + pattern);
    path_ = buffer.data();
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports a failed deletion instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(std::string_view relative, std::string_view content) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string TempFolder::Read(std::string_view relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    // A missing file and an empty one both read as ""; Exists tells them apart.
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempFolder::Exists(std::string_view relative) const { return std::filesystem::exists(path_ / relative); }

}  // namespace Engine::Testing
