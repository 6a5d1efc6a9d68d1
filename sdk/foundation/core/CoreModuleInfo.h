#pragma once

#include "sdk/foundation/json/PropertyTree.h"

#include <string>
#include <vector>

namespace Vantorin {

// A version number of two to four parts; parts not given read -1.
struct VersionNumber {
    int Major = 0;
    int Minor = 0;
    int Build = -1;
    int Revision = -1;

    std::string ToString() const;
    friend bool operator==(const VersionNumber&, const VersionNumber&) = default;
    // Major.minor[.build[.revision]] of plain decimal parts; false for anything else.
    static bool TryParse(const std::string& text, VersionNumber& result);
};

// One SDK module installed when the app was built.
class CoreModuleData {
public:
    std::string id;
    std::string version;
    std::string displayName;
    std::string subscriptionStream;

    const std::string& Stream() const { return subscriptionStream; }
    bool IsPublicStream() const { return subscriptionStream == "public"; }
    bool IsCustomStream() const { return subscriptionStream != "public" && subscriptionStream != "alpha"; }
    // Everything after a "/" and past the fourth part is ignored; anything unreadable is 0.0.0.
    VersionNumber Version() const;
};

// The installer file the editor tools keep beside the project; read and written only by them.
namespace InstallerXml {
struct Module {
    std::string Id;
    std::string version;
    std::string subscriptionStream;
};
struct Modules {
    std::vector<Module> modules;
};
struct InstalledModules {
    Modules moduleRoot;
};
}  // namespace InstallerXml

// The SDK modules shipped with the app, read once from a resource.
class CoreModuleInfo {
public:
    static constexpr const char* FileName = "CoreModuleVersions";
    static constexpr const char* FileExtension = ".json";
    static constexpr const char* ResourceLoadPath = "Core/CoreModuleVersions";
    static constexpr const char* RelativeFilePath = "Core/Resources/Core/CoreModuleVersions.json";
    static constexpr const char* InstallerXmlPath = "Assets/Core/Settings/Installer.xml";
    static std::string FullFilePath();

    // In the resource's order; filled on first use and kept for the life of the process.
    static const InsertionOrderedMap<CoreModuleData>& Modules();
    static const InsertionOrderedMap<std::string>& Versions();
    static bool HasKey(const std::string& moduleId);
    static std::vector<CoreModuleData> ModulesSorted();
    static void CreateModuleList() {}

    // Tests only: forget the caches.
    static void ResetForTests();
};

}  // namespace Vantorin
