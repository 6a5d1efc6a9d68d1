/*
 * Holds one process-wide set of device facts, filled from the operating system on first access and
 * overwritten by the setters. String getters return references into that shared set, so a later
 * setter call changes what an earlier caller sees through its reference. No lock guards the
 * values.
 */
#include "platform/core/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace Engine {
namespace {
struct Facts {
    std::string operatingSystem, systemLanguage = "English", deviceModel = "Desktop";
    int systemMemoryMB = 0;
    // Graphics values start as placeholders for a run without a window, and nothing here queries a
    // graphics driver.
    std::string deviceName = "Null Device", api = "Null", apiVersion = "NULL 1.0 [1.0]";
    int graphicsMemoryMB = 0, shaderLevel = 0, maxTexture = 0;
    bool compute = false;

    Facts() {
        utsname name{};
        // If uname fails the text stays empty; otherwise it joins system name, release and
        // machine, as in "Linux 6.1.0 x86_64".
        if (uname(&name) == 0) operatingSystem = std::string(name.sysname) + " " + name.release + " " + name.machine;
        const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
        // sysconf returns -1 on failure, which leaves the size at 0. Widening before the
        // multiplication keeps the byte count from overflowing where long has 32 bits: 4194304
        // pages of 4096 bytes give 16384 MB.
        if (pages > 0 && pageSize > 0)
            systemMemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    }
};
Facts& F() {
    static Facts facts;
    return facts;
}
}  // namespace

const std::string& SystemInfo::operatingSystem() { return F().operatingSystem; }
void SystemInfo::SetOperatingSystem(std::string text) { F().operatingSystem = std::move(text); }
const std::string& SystemInfo::systemLanguage() { return F().systemLanguage; }
void SystemInfo::SetSystemLanguage(std::string name) { F().systemLanguage = std::move(name); }
const std::string& SystemInfo::deviceModel() { return F().deviceModel; }
void SystemInfo::SetDeviceModel(std::string model) { F().deviceModel = std::move(model); }
int SystemInfo::systemMemorySizeMB() { return F().systemMemoryMB; }
void SystemInfo::SetSystemMemorySizeMB(int megabytes) { F().systemMemoryMB = megabytes; }
const std::string& SystemInfo::graphicsDeviceName() { return F().deviceName; }
void SystemInfo::SetGraphicsDeviceName(std::string name) { F().deviceName = std::move(name); }
const std::string& SystemInfo::graphicsApi() { return F().api; }
void SystemInfo::SetGraphicsApi(std::string name) { F().api = std::move(name); }
const std::string& SystemInfo::graphicsApiVersion() { return F().apiVersion; }
void SystemInfo::SetGraphicsApiVersion(std::string text) { F().apiVersion = std::move(text); }
int SystemInfo::graphicsMemorySizeMB() { return F().graphicsMemoryMB; }
void SystemInfo::SetGraphicsMemorySizeMB(int megabytes) { F().graphicsMemoryMB = megabytes; }
int SystemInfo::graphicsShaderLevel() { return F().shaderLevel; }
void SystemInfo::SetGraphicsShaderLevel(int level) { F().shaderLevel = level; }
bool SystemInfo::supportsComputeShaders() { return F().compute; }
void SystemInfo::SetSupportsComputeShaders(bool supported) { F().compute = supported; }
int SystemInfo::maxTextureSize() { return F().maxTexture; }
void SystemInfo::SetMaxTextureSize(int pixels) { F().maxTexture = pixels; }
// Constructs fresh facts, which queries the system again, and assigns them over the old ones, so
// every value set earlier is lost.
void SystemInfo::ResetForTests() { F() = Facts(); }

}  // namespace Engine
