#pragma once

#include "studio/fennet/IAdsShowBehaviour.h"
#include "studio/fennet/RandomWeightedPicker.h"

#include <cstdint>
#include <memory>
#include <stack>

namespace Fennet::Ads {

// Weighted random; reports are ignored.
class AdsShowBehaviourRandom final : public IAdsShowBehaviour {
public:
    void Initialize(std::vector<AdsNetworkInfo> networks) override;
    void ReportNetworkSuccess(const AdsNetworkInfo&) override {}
    void ReportNetworkFail(const AdsNetworkInfo&) override {}
    std::optional<AdsNetworkInfo> Next() override;

private:
    std::vector<AdsNetworkInfo> _networks;
    std::unique_ptr<RandomWeightedPicker<AdsNetworkInfo>> _randomPicker;
};

// Heaviest first, each in turn; reports are ignored.
class AdsShowBehaviourWeightIsPriority final : public IAdsShowBehaviour {
public:
    void Initialize(std::vector<AdsNetworkInfo> networks) override;
    void ReportNetworkSuccess(const AdsNetworkInfo&) override {}
    void ReportNetworkFail(const AdsNetworkInfo&) override {}
    std::optional<AdsNetworkInfo> Next() override;

private:
    std::vector<AdsNetworkInfo> _networks;
    std::int32_t _currentIndex = 0;
};

// Lightest first, each as many times as the metadata under its name says; a failure moves on.
class AdsShowBehaviourWeightIsPriorityAndSpecified final : public IAdsShowBehaviour {
public:
    void Initialize(std::vector<AdsNetworkInfo> networks) override;
    void ReportNetworkSuccess(const AdsNetworkInfo&) override {}
    void ReportNetworkFail(const AdsNetworkInfo& network) override;
    std::optional<AdsNetworkInfo> Next() override;

private:
    void GenerateStackIfNeed();
    void StackUpdated();

    std::vector<AdsNetworkInfo> _networks;
    std::int32_t _currentNetworkLeft = 0;
    std::optional<std::stack<AdsNetworkInfo>> _networksStacks;
};

// Lightest first, kept until it fails; a success starts again from the lightest.
class AdsShowBehaviourWeightIsPriorityAndForce final : public IAdsShowBehaviour {
public:
    void Initialize(std::vector<AdsNetworkInfo> networks) override;
    void ReportNetworkSuccess(const AdsNetworkInfo& network) override;
    void ReportNetworkFail(const AdsNetworkInfo& network) override;
    std::optional<AdsNetworkInfo> Next() override;

private:
    void GenerateStackIfNeed(bool rebuild = false);

    std::vector<AdsNetworkInfo> _networks;
    std::stack<AdsNetworkInfo> _networksStacks;
};

class AdsShowBehaviourFactory {
public:
    // The policy named by the metadata "show_type"; random when absent or unknown.
    static std::unique_ptr<IAdsShowBehaviour> Create();
};

}  // namespace Fennet::Ads
