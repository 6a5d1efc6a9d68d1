/*
 * Holds the application values that are not part of the runtime object, such as the installer
 * name, the engine version and the debug flags. They sit in one Facts object reached through F(),
 * and the Application accessors read and write it directly. Its member initialisers are the
 * start-up values, to which the test reset returns.
 */
#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/SystemInfo.h"

namespace Engine {
namespace {
struct Facts {
    std::string companyName = "Vorl Games", installerName, engineVersion = "1.0.0", consoleLogPath;
    bool developerConsoleVisible = false;
    bool debugBuild = false;
};
// The object is built on the first call, so static initialisers in other source files can use
// these accessors whatever the order they run in.
Facts& F() {
    static Facts facts;
    return facts;
}
}  // namespace

void ResetFactsForTests() {
    F() = Facts();
    SystemInfo::ResetForTests();
    // Drops the backend a test may have installed, so that it does not carry over into the next
    // test.
    Clipboard::SetBackend({});
}

const std::string& Application::companyName() { return F().companyName; }
void Application::SetCompanyName(std::string name) { F().companyName = std::move(name); }
const std::string& Application::installerName() { return F().installerName; }
void Application::SetInstallerName(std::string name) { F().installerName = std::move(name); }
// Any platform other than Desktop counts as mobile, AppleTV included.
bool Application::isMobilePlatform() { return platform() != DevicePlatform::Desktop; }
bool Application::isDebugBuild() { return F().debugBuild; }
void Application::SetDebugBuild(bool debugBuild) { F().debugBuild = debugBuild; }
const std::string& Application::engineVersion() { return F().engineVersion; }
void Application::SetEngineVersion(std::string version) { F().engineVersion = std::move(version); }
const std::string& Application::consoleLogPath() { return F().consoleLogPath; }
void Application::SetConsoleLogPath(std::string path) { F().consoleLogPath = std::move(path); }
bool Application::isDeveloperConsoleVisible() { return F().developerConsoleVisible; }
void Application::SetDeveloperConsoleVisible(bool visible) { F().developerConsoleVisible = visible; }

}  // namespace Engine
