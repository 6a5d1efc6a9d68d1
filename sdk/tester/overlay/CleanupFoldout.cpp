#include "sdk/tester/overlay/CleanupFoldout.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/storage/Preferences.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/testmenu/TestCrash.h"

#include <filesystem>
#include <system_error>

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;

std::string CleanupFoldout::ClearFolder(const std::string& path) {
    // The outcome is reported only after the delete: a folder that could not go must not read as gone.
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) return "Could not delete " + path + ": " + error.message();
    return "Deleted " + path + " and everything in it";
}

void CleanupFoldout::CrashTest() { Native::RunAndroidCrashTest(); }

void CleanupFoldout::FillContent(IElementFactory& factory) {
    const std::string path = ::Engine::Application::persistentDataPath();
    AddLabel(factory, path);
    // A confirmation may run after this fill's factory is gone: its result line goes to the section the
    // factory filled, while that is still shown, and to the engine console.
    const auto result = [section = std::weak_ptr<::Engine::UI::VisualElement>(factory.Content()),
                         name = Name()](const std::string& line) {
        if (auto target = section.lock()) target->Add(std::make_shared<::Engine::UI::Label>(line));
        ::Engine::Debug::Log("[" + name + "] " + line);
    };
    AddConfirmation(factory, "Clear Persistent Data Path", [result, path] { result(ClearFolder(path)); });
    AddConfirmation(factory, "Clear Player Prefs", [result] {
        ::Engine::Storage::Preferences::DeleteAll();
        (void)::Engine::Storage::Preferences::Save();
        result("Deleted every player preference");
    });
    AddConfirmation(factory, "CrashTest", [result] {
        result("Starting crash test (Android only)");
        CrashTest();
    });
    AddConfirmation(factory, "Quit", [] { ::Engine::Application::Quit(); });
    AddButton(factory, "Core Reinit", [] {
        ::Engine::Debug::Log("Re-initializing Core");
        Core::Deinitialize([] { Core::Initialize(); });
    });
}

}  // namespace Vantorin::TesterGUI::Foldouts
