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
        : payload(std::move(text)), binaryData(std::vector<std::uint8_t>(payload.begin(), payload.end())) {}

    const std::string& Payload() const override { return payload; }
    const std::optional<std::vector<std::uint8_t>>& BinaryData() const override { return binaryData; }
    std::string ContentType() const override { return "application/octet-stream"; }
    std::string DefaultMethod() const override { return "POST"; }
    bool AttachToUri() const override { return false; }

private:
    std::string payload;
    std::optional<std::vector<std::uint8_t>> binaryData;
};

// Sends the configuration patch stored on the device to the remote configuration service, so that
// testers there can see what a device runs.
class UploadConfigDiffService : public CoreService {
public:
    static constexpr const char* UploadConfigDiffEndpoint = "test/upload-config-diff";

    static std::string GetTargetDiffPath();
    void SendRequestUploadConfigDiff();
    bool IsUploading() const { return state->webRequest != nullptr; }

protected:
    void InitializeService() override {}
    void DeinitializeService() override { state->webRequest.reset(); }

private:
    // Shared with the request's completion, which may come after the service is gone.
    struct State {
        std::shared_ptr<Web::WebRequest> webRequest;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace Vantorin::WebConfigurator::Testing
