#pragma once

#include <functional>
#include <string>

namespace Engine {

// The system clipboard's text. Without a window it is kept in the process; the desktop window installs
// its system clipboard as the backend while it is open. Main thread.
class Clipboard {
public:
    static void SetText(const std::string& text);
    static std::string GetText();

    struct Backend {
        std::function<void(const std::string&)> set;
        std::function<std::string()> get;
    };
    // An empty backend goes back to the in-process clipboard.
    static void SetBackend(Backend backend);
};

}  // namespace Engine
