#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Opens web pages in the system browser. Every request is recorded, so tests and headless runs can
// see what would have opened; a front end with a real desktop installs a launcher that opens it.
// Main thread only.
class SystemBrowser {
public:
    using Launcher = std::function<void(const std::string& url)>;

    static void OpenUrl(std::string_view url);

    // Returns the previous launcher; an empty one only records.
    static Launcher SetLauncher(Launcher launcher);
    // Every URL asked for since the last ClearRecord, in order.
    static const std::vector<std::string>& OpenedUrls();
    static void ClearRecord();
};

}  // namespace Engine
