#pragma once

#include "platform/core/TaskCompletionSource.h"
#include "sdk/contracts/IConsentService.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A consent service that a test answers: the asked flag, the consent records and the legal statuses are
// set by the test, and each opened consent management waits until the test answers it. Tests put it into the SDK core
// with Core::SetServices.
namespace Vantorin::Privacy::Testing {

class ScriptedConsentService final : public IConsentService {
public:
    bool asked = false;
    ::Engine::Event<ConsentType> changed;
    int managementOpens = 0;
    // Records of any type (GetConsents picks the asked type) and legal statuses by service id.
    std::vector<Consent> records;
    std::map<std::string, ConsentStatus> legalStatuses;

    // Completes the management screen opened last, as the platform would when the user leaves it.
    void AnswerManagement(ConsentViewResult result) {
        if (!pendingManagement_) return;
        auto pending = std::move(*pendingManagement_);
        pendingManagement_.reset();
        pending.TrySetResult(std::move(result));
    }
    bool ManagementOpen() const { return pendingManagement_.has_value(); }

    bool IsInitialized() const override { return initialized_; }
    void Initialize() override { initialized_ = true; }
    void Deinitialize() override { initialized_ = false; }

    ::Engine::Event<ConsentType>& ConsentChanged() override { return changed; }
    ::Engine::Event<ConsentType, std::string, ConsentStatus>& ConsentStatusChanged() override { return statusChanged_; }
    ::Engine::Event<std::string>& AskForConsentFailed() override { return askFailed_; }
    std::vector<Consent> GetConsents(ConsentType type) const override {
        std::vector<Consent> matching;
        for (const auto& record : records)
            if (record.Type() == type) matching.push_back(record);
        return matching;
    }
    ConsentStatus GetConsentStatus(const std::string& serviceId) const override {
        const auto found = legalStatuses.find(serviceId);
        return found == legalStatuses.end() ? ConsentStatus::Unknown : found->second;
    }
    bool DidAskForConsent(ConsentType type) const override { return type != ConsentType::None && asked; }
    ::Engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType) override {
        ::Engine::TaskCompletionSource<ConsentViewResult> done;
        done.TrySetResult(ConsentViewResult(std::vector<Consent>{}));
        return done.Task();
    }
    ::Engine::Task<ConsentViewResult> OpenConsentManagementAsync() override {
        ++managementOpens;
        pendingManagement_.emplace();
        return pendingManagement_->Task();
    }

private:
    bool initialized_ = true;
    ::Engine::Event<ConsentType, std::string, ConsentStatus> statusChanged_;
    ::Engine::Event<std::string> askFailed_;
    std::optional<::Engine::TaskCompletionSource<ConsentViewResult>> pendingManagement_;
};

}  // namespace Vantorin::Privacy::Testing
