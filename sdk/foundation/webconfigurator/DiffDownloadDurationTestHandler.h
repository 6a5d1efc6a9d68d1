#pragma once

#include "platform/core/Event.h"
#include "platform/runtime/DateTime.h"

#include <memory>
#include <string>

namespace Vantorin::Web {
class WebRequest;
}
namespace Vantorin::WebConfigurator::Configuration {
class RemoteDiffConfigNode;
}

namespace Vantorin::WebConfigurator::Testing {

// The body of a modification-time report.
struct TimeDiffPayload {
    ::Engine::DateTime modificationTimeStamp;
};

// Tells the remote configuration service when the diff a device received was last modified, so that
// it can measure how long diffs take to arrive. Owned through a std::shared_ptr.
class DiffDownloadDurationTestHandler : public std::enable_shared_from_this<DiffDownloadDurationTestHandler> {
public:
    static constexpr const char* FirebaseRemoteConfigParameterSendTimeDiff = "SEND_TIME_DIFF";
    static constexpr const char* TimeDiffEndpoint = "test/upload-time-diff";
    static constexpr const char* ModificationTimeStampHeaderName = "ModificationTimeStamp";

    ~DiffDownloadDurationTestHandler();

    // `webRequest` is the request whose answer carried the diff. Reports only when the Firebase
    // switch asks for it.
    void TrySendDiffDownloadReport(std::shared_ptr<Web::WebRequest> webRequest);
    // Reports once the diff has reached the "diffInfo" node.
    void SendDiffDownloadReport(std::shared_ptr<Web::WebRequest> webRequest);

    const std::string& ModificationTimeStampHeader() const { return modificationTimeStampHeader; }
    const ::Engine::DateTime& ModificationTimeDate() const { return modificationTimeDate; }
    bool IsSendingReport() const { return webRequestDiff != nullptr; }

private:
    void OnDiffInfoUpdated(const std::shared_ptr<Web::WebRequest>& webRequest);
    bool ReadModificationTime(const Web::WebRequest& webRequest);
    void SendReport();
    void Unsubscribe();

    std::string modificationTimeStampHeader;
    std::shared_ptr<Web::WebRequest> webRequestDiff;
    ::Engine::DateTime modificationTimeDate;
    std::shared_ptr<Configuration::RemoteDiffConfigNode> diffInfo_;
    ::Engine::EventToken diffInfoUpdatedToken_ = 0;
};

}  // namespace Vantorin::WebConfigurator::Testing
