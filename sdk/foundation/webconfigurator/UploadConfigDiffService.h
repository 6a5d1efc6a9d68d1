#pragma once

#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/web/WebRequestPayload.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::Web {
class WebRequest;
}

namespace Vantorin::WebConfigurator::Testing {

// The device's last configuration patch as the raw body of an upload.
class UploadConfigDiffPayload : public Web::IWebRequestPayload {
public:
    explicit UploadConfigDiffPayload(std::string text)
        : payload_(std::move(text)), binaryData_(std::vector<std::uint8_t>(payload_.begin(), payload_.end())) {}

    const std::string& Payload() const override { return payload_; }
    const std::optional<std::vector<std::uint8_t>>& BinaryData() const override { return binaryData_; }
    std::string ContentType() const override { return "application/octet-stream"; }
    std::string DefaultMethod() const override { return "POST"; }
    bool AttachToUri() const override { return false; }

private:
    std::string payload_;
    std::optional<std::vector<std::uint8_t>> binaryData_;
};

// Sends the configuration patch stored on the device to the remote configuration service, so that
// testers there can see what a device runs.
class UploadConfigDiffService : public CoreService {
public:
    static constexpr const char* UploadConfigDiffEndpoint = "test/upload-config-diff";

    static std::string GetTargetDiffPath();
    void SendRequestUploadConfigDiff();
    bool IsUploading() const { return state_->webRequest != nullptr; }

protected:
    void InitializeService() override {}
    void DeinitializeService() override { state_->webRequest.reset(); }

private:
    // Shared with the request's completion, which may come after the service is gone.
    struct State {
        std::shared_ptr<Web::WebRequest> webRequest;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Vantorin::WebConfigurator::Testing
