/*
 * Fills a section with facts about the app, the system and the graphics device. FillContent asks
 * the platform for each value and stores it as text, so the rows are a snapshot and do not follow
 * later changes. Plain labels carry their caption inside the text, while copiable rows keep
 * caption and value apart. Finer graphics details go into a sub-section.
 */
#include "sdk/tester/overlay/BasicAppInfoFoldout.h"

#include "platform/core/Application.h"
#include "platform/core/SystemInfo.h"
#include "platform/runtime/RegionInfo.h"

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;
using ::Engine::Application;
using ::Engine::SystemInfo;

std::string BasicAppInfoFoldout::GraphicsMemoryText(int megabytes) {
    // Zero and negative sizes both read "Unknown"; 2048 reads "2048 MB".
    return megabytes <= 0 ? "Unknown" : std::to_string(megabytes) + " MB";
}

void BasicAppInfoFoldout::FillContent(IElementFactory& factory) {
    AddLabel(factory, "Region: " + ::Engine::RegionInfo::CurrentRegion().TwoLetterISORegionName());
    AddLabel(factory, "System language: " + SystemInfo::systemLanguage());
    AddLabel(factory, "Platform: " + std::string(::Engine::DevicePlatformName(Application::platform())));
    // The one row that can be absent: an empty installer name would leave a caption with nothing
    // after it.
    if (!Application::installerName().empty()) AddLabel(factory, "Installer: " + Application::installerName());
    AddLabel(factory, "Company name: " + Application::companyName());
    AddCopiableValue(factory, "Product Name", Application::productName());
    AddCopiableValue(factory, "Engine Version", Application::engineVersion());
    AddCopiableValue(factory, "Operating System", SystemInfo::operatingSystem());
    AddCopiableValue(factory, "Graphics Device Name", SystemInfo::graphicsDeviceName());
    AddCopiableValue(factory, "Graphics API", SystemInfo::graphicsApi());
    AddCopiableValue(factory, "Graphics API Details", SystemInfo::graphicsApiVersion());
    // Only rows added through this second factory land in the sub-section; those added to the
    // first one below stay in the main section.
    auto more = AddSubFactory(factory, "More Graphics Info");
    AddCopiableValue(*more, "Graphics Memory Size", GraphicsMemoryText(SystemInfo::graphicsMemorySizeMB()));
    AddCopiableValue(*more, "Graphics Shader Level", std::to_string(SystemInfo::graphicsShaderLevel()));
    // Value rows hold text, so flags and numbers are converted here.
    AddCopiableValue(*more, "Supports Compute Shaders", SystemInfo::supportsComputeShaders() ? "True" : "False");
    AddCopiableValue(*more, "Max Texture Size", std::to_string(SystemInfo::maxTextureSize()) + " px");
    AddCopiableValue(factory, "Version:", Application::version());
    AddCopiableValue(factory, "Persistent Data Path", Application::persistentDataPath());
    AddCopiableValue(factory, "Console log path", Application::consoleLogPath());
}

}  // namespace Vantorin::TesterGUI::Foldouts
