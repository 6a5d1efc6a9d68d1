#pragma once

#include "platform/core/TaskCompletionSource.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <exception>
#include <memory>
#include <optional>
#include <vector>

// A remote config service that a test answers: each fetch waits until the test answers, fails or faults
// it, unless an answer was set beforehand, which every later fetch then gets at once. Tests put it into
// the SDK core with Core::SetServices.
namespace Vantorin::Firebase::Testing {

class ScriptedRemoteConfigService final : public IFirebaseRemoteConfigService {
public:
    int fetches = 0;
    // When set, fetches complete with it right away (none: as a failed fetch).
    std::optional<std::shared_ptr<const RemoteConfigValues>> immediateAnswer;

    void AnswerAll(const RemoteConfigValues& values) {
        remoteConfig = values;
        Complete(std::make_shared<const RemoteConfigValues>(values));
    }
    void FailAll() { Complete(nullptr); }
    // Fetches that throw, as a broken bridge would.
    void FaultAll(std::exception_ptr error) {
        auto waiting = std::move(pending_);
        pending_.clear();
        for (auto& source : waiting) source.TrySetException(error);
    }
    bool Waiting() const { return !pending_.empty(); }

    ::Engine::Task<std::shared_ptr<const RemoteConfigValues>> FetchRemoteConfigAsync() override {
        ++fetches;
        if (immediateAnswer) return ::Engine::Tasks::FromResult(*immediateAnswer);
        pending_.emplace_back();
        return pending_.back().Task();
    }
    void FetchRemoteConfig(RemoteConfigSuccessCallback successCallback,
                           RemoteConfigFailCallback failCallback) override {
        ++fetches;
        if (immediateAnswer && *immediateAnswer) {
            if (successCallback) successCallback(**immediateAnswer);
        } else if (failCallback) {
            failCallback();
        }
    }
    void FetchRemoteConfig() override { ++fetches; }
    std::string GetCoreDiffKey() const override { return "CORE_CONFIG_DIFF"; }

    ::Engine::Event<>& FirebaseRemoteConfigInitializedSuccessful() override { return initializedSuccessful_; }
    ::Engine::Event<const RemoteConfigValues&>& RemoteConfigLoadingSucceeded() override { return loadingSucceeded_; }
    ::Engine::Event<>& RemoteConfigLoadingFailed() override { return loadingFailed_; }
    ::Engine::Event<const RemoteConfigValues&, const std::vector<std::string>&>& RemoteConfigUpdated() override {
        return updated_;
    }
    bool IsRemoteConfigInitialized() const override { return initialized_; }
    bool IsRemoteConfigLoaded() const override { return !remoteConfig.empty(); }
    bool IsFetching() const override { return !pending_.empty(); }
    const RemoteConfigValues& RemoteConfig() const override { return remoteConfig; }

    bool IsInitialized() const override { return initialized_; }
    void Initialize() override { initialized_ = true; }
    void Deinitialize() override { initialized_ = false; }

private:
    void Complete(std::shared_ptr<const RemoteConfigValues> values) {
        auto waiting = std::move(pending_);
        pending_.clear();
        for (auto& source : waiting) source.TrySetResult(values);
    }

    std::vector<::Engine::TaskCompletionSource<std::shared_ptr<const RemoteConfigValues>>> pending_;
    RemoteConfigValues remoteConfig;
    ::Engine::Event<> initializedSuccessful_;
    ::Engine::Event<const RemoteConfigValues&> loadingSucceeded_;
    ::Engine::Event<> loadingFailed_;
    ::Engine::Event<const RemoteConfigValues&, const std::vector<std::string>&> updated_;
    bool initialized_ = false;
};

}  // namespace Vantorin::Firebase::Testing
