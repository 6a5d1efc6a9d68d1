#pragma once

#include "platform/core/Task.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/core/CoreModuleInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {

// One module's line of the version report.
struct CoreModuleDataWithStatus {
    std::string moduleId;
    std::string currentStream;
    std::string currentVersion;
    ::Engine::DateTime currentVersionReleaseDate;
    std::string latestNewerPublicVersion;
    ::Engine::DateTime latestNewerPublicVersionReleaseDate;
    std::int32_t newerPublicVersionsCount = 0;
    // 0: no known issue; 1, 2: warning; 3: error.
    std::int32_t status = 0;
    std::string statusDetails;
};

struct VersionResponseDto {
    std::vector<CoreModuleDataWithStatus> entries;
};

// Asks the publisher's module version report which of the given modules are outdated or have known
// issues. One check per checker. The answer is awaited on the main thread.
class VersionChecker {
public:
    static constexpr const char* APIRoute = "/api/v2/modules/version-report";

    // baseAddress: the report service's address (HTTPS), without the route.
    explicit VersionChecker(std::string baseAddress) : baseAddress_(std::move(baseAddress)) {}

    // The report's entries; null for an unexpected status or an unreadable answer (both logged). A
    // request that got no answer at all fails the task.
    ::Engine::Task<std::shared_ptr<const std::vector<CoreModuleDataWithStatus>>> CheckModules(
        std::vector<CoreModuleData> modules) const;

    // The request body, laid out line by line as the service expects, values escaped.
    static std::string RequestBody(const std::vector<CoreModuleData>& modules);

private:
    static ::Engine::Task<std::shared_ptr<const std::vector<CoreModuleDataWithStatus>>> Check(std::string url,
                                                                                              std::string body);

    std::string baseAddress_;
};

// Registers the report's records for the JSON reader.
void RegisterVersionReportTypes(::Engine::TypeRegistry::Unit& unit);

}  // namespace Vantorin::TesterGUI
