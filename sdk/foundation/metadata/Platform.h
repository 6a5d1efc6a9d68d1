#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Vantorin {

// The platform the app was built for, read from a resource the build writes.
class Platform {
public:
    static constexpr int MissingPlatformFile = -2;
    static constexpr int Unknown = 0;
    static constexpr int iOS = 1;
    static constexpr int tvOS = 2;
    static constexpr int Android = 3;
    static constexpr int Amazon = 4;
    static constexpr int Windows = 5;
    static constexpr int WSAPlayer = 5;
    static constexpr int macOS = 7;
    static constexpr int WindowsStandalone = 8;
    static constexpr int Linux = 9;
    static constexpr int WebGL = 10;
    static constexpr int SamsungTV = 11;
    static constexpr int Switch = 12;
    static constexpr int DedicatedServer = 13;
    static constexpr int PS4 = 14;
    static constexpr int PS5 = 15;
    static constexpr int XboxOne = 16;
    static constexpr int XboxSeries = 17;

    static constexpr const char* CoreResourcesPath = "Assets/Core/Resources/";
    static constexpr const char* PlatformFileResourcePath = "Core/BuildDefines/platformInfo";

    static const std::vector<int> AllPlatforms;
    // Told the new value whenever a read of the file changes it.
    static std::function<void(int)> platformChanged;

    // While the file has not been read successfully, every read looks for it again.
    static int Current();
    static std::string CurrentPlatformName() { return GetPlatformName(Current()); }
    static std::string GetPlatformName(int platform);
    static int ReadPlatformFile();
    static void ReloadCurrentPlatformFile();

    // Tests only: forget the value read.
    static void ResetForTests();

private:
    static int current;
};

}  // namespace Vantorin
