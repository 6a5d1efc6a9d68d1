/*
 * Records each requested URL, then passes it to the installed launcher, if there is one. The
 * record and the launcher share one static state created on first use.
 */
#include "platform/core/SystemBrowser.h"

#include <utility>

namespace Engine {
namespace {
struct BrowserState {
    SystemBrowser::Launcher launcher;
    std::vector<std::string> opened;
};
BrowserState& State() {
    static BrowserState state;
    return state;
}
}  // namespace

void SystemBrowser::OpenUrl(std::string_view url) {
    auto& state = State();
    state.opened.emplace_back(url);
    // Recorded first, so the request stays listed even if the launcher throws.
    if (state.launcher) state.launcher(state.opened.back());
}

SystemBrowser::Launcher SystemBrowser::SetLauncher(Launcher launcher) {
    return std::exchange(State().launcher, std::move(launcher));
}

const std::vector<std::string>& SystemBrowser::OpenedUrls() { return State().opened; }

void SystemBrowser::ClearRecord() { State().opened.clear(); }

}  // namespace Engine
