#pragma once

#include "platform/core/TaskCompletionSource.h"
#include "sdk/privacy/FirebaseServices.h"

#include <memory>
#include <optional>
#include <vector>

// A remote config service that a test answers: each fetch waits until the test answers or fails it,
// unless an answer was set beforehand, which every later fetch then gets at once. Tests put it into
// the SDK core with Core::SetServices.
namespace Vantorin::Privacy::Testing {

class ScriptedRemoteConfigService final : public IFirebaseRemoteConfigService {
public:
    int fetches = 0;
    // When set, fetches complete with it right away (none: as a failed fetch).
    std::optional<std::shared_ptr<const RemoteConfigValues>> immediateAnswer;

    void AnswerAll(const RemoteConfigValues& values) { Complete(std::make_shared<const RemoteConfigValues>(values)); }
    void FailAll() { Complete(nullptr); }
    // Fetches that throw, as a broken bridge would.
    void FaultAll(std::exception_ptr error) {
        auto waiting = std::move(pending);
        pending.clear();
        for (auto& source : waiting) source.TrySetException(error);
    }
    bool Waiting() const { return !pending.empty(); }

    ::Engine::Task<std::shared_ptr<const RemoteConfigValues>> FetchRemoteConfigAsync() override {
        ++fetches;
        if (immediateAnswer) return ::Engine::Tasks::FromResult(*immediateAnswer);
        pending.emplace_back();
        return pending.back().Task();
    }
    void FetchRemoteConfig(std::function<void(const RemoteConfigValues&)> successCallback, std::function<void()> failCallback) override {
        ++fetches;
        if (immediateAnswer && *immediateAnswer) successCallback(**immediateAnswer);
        else if (failCallback) failCallback();
    }
    std::string GetCoreDiffKey() const override { return "CORE_CONFIG_DIFF"; }
    ::Engine::Event<RemoteConfigValues, std::vector<std::string>>& RemoteConfigUpdated() override { return updated; }

    bool IsInitialized() const override { return initialized; }
    void Initialize() override { initialized = true; }
    void Deinitialize() override { initialized = false; }

private:
    void Complete(std::shared_ptr<const RemoteConfigValues> values) {
        auto waiting = std::move(pending);
        pending.clear();
        for (auto& source : waiting) source.TrySetResult(values);
    }

    std::vector<::Engine::TaskCompletionSource<std::shared_ptr<const RemoteConfigValues>>> pending;
    ::Engine::Event<RemoteConfigValues, std::vector<std::string>> updated;
    bool initialized = false;
};

}  // namespace Vantorin::Privacy::Testing
