/*
 * Four policies for choosing the next ad network, and the factory that selects one from metadata.
 * Initialize must come first: until then Next returns nothing. The random and the plain priority
 * policy move by Next alone, while the two stack policies keep the current network on top and drop
 * it when a failure is reported. An emptied stack is refilled from the sorted list, so the order
 * starts over.
 */
#include "studio/fennet/AdsShowBehaviours.h"

#include "studio/fennet/Fennet.h"
#include "studio/fennet/FennetSettings.h"

#include <algorithm>

namespace Fennet::Ads {
namespace {
// Stable, so equal weights keep their configured order, which StackOf then reverses: weights 5, 5,
// 1 for A, B, C sort as A, B, C and come off the stack as C, B, A.
std::vector<AdsNetworkInfo> SortedByWeight(std::vector<AdsNetworkInfo> networks) {
    std::stable_sort(networks.begin(), networks.end(),
                     [](const AdsNetworkInfo& a, const AdsNetworkInfo& b) { return a.Weight > b.Weight; });
    return networks;
}

// Heaviest pushed first, so the lightest is on top.
std::stack<AdsNetworkInfo> StackOf(const std::vector<AdsNetworkInfo>& sorted) {
    std::stack<AdsNetworkInfo> stack;
    for (const AdsNetworkInfo& network : sorted) stack.push(network);
    return stack;
}
}  // namespace

void AdsShowBehaviourRandom::Initialize(std::vector<AdsNetworkInfo> networks) {
    _networks = std::move(networks);
    _randomPicker = std::make_unique<RandomWeightedPicker<AdsNetworkInfo>>(_networks);
}

std::optional<AdsNetworkInfo> AdsShowBehaviourRandom::Next() {
    if (!_randomPicker) return std::nullopt;
    return _randomPicker->Next();
}

void AdsShowBehaviourWeightIsPriority::Initialize(std::vector<AdsNetworkInfo> networks) {
    _networks = SortedByWeight(std::move(networks));
}

std::optional<AdsNetworkInfo> AdsShowBehaviourWeightIsPriority::Next() {
    if (_networks.empty()) return std::nullopt;
    const auto count = static_cast<std::int32_t>(_networks.size());
    // Initialize does not reset the index, so after a shorter list it can be too high: 4 with 3
    // networks is clamped to 2, and the next call starts at 0.
    const std::int32_t index = std::clamp(_currentIndex, 0, count - 1);
    if (++_currentIndex >= count) _currentIndex = 0;
    return _networks[static_cast<std::size_t>(index)];
}

void AdsShowBehaviourWeightIsPriorityAndSpecified::Initialize(std::vector<AdsNetworkInfo> networks) {
    _networks = SortedByWeight(std::move(networks));
    GenerateStackIfNeed();
}

void AdsShowBehaviourWeightIsPriorityAndSpecified::GenerateStackIfNeed() {
    if (_networksStacks && !_networksStacks->empty()) return;
    _networksStacks = StackOf(_networks);
    StackUpdated();
}

void AdsShowBehaviourWeightIsPriorityAndSpecified::StackUpdated() {
    if (!_networksStacks || _networksStacks->empty()) return;
    const std::string& name = _networksStacks->top().NetworkName;
    // Read whenever a network comes to the top. Without metadata it gets one turn; a count below 1
    // makes Next pass over it.
    _currentNetworkLeft = Fennet::HasMetadataKey(name) ? Fennet::GetMetadataValue<std::int32_t>(name, 0) : 1;
}

std::optional<AdsNetworkInfo> AdsShowBehaviourWeightIsPriorityAndSpecified::Next() {
    // Iterative rather than recursive, and bounded: when every count is below 1 there is nothing to
    // hand out, which shows once the rest of this pass and one full pass more found nothing.
    const std::size_t passLimit = 2 * _networks.size() + 1;
    for (std::size_t skipped = 0; skipped <= passLimit; ++skipped) {
        GenerateStackIfNeed();
        if (_networksStacks->empty()) return std::nullopt;
        // With B (weight 1, count 2) above A (weight 5, no metadata) the picks run B, B, A, B, B,
        // A. A network stays on top after its last turn, so a failure report can still remove it.
        if (_currentNetworkLeft >= 1) {
            --_currentNetworkLeft;
            return _networksStacks->top();
        }
        _networksStacks->pop();
        StackUpdated();
    }
    return std::nullopt;
}

void AdsShowBehaviourWeightIsPriorityAndSpecified::ReportNetworkFail(const AdsNetworkInfo&) {
    if (_networksStacks && !_networksStacks->empty()) _networksStacks->pop();
    StackUpdated();
    // StackUpdated covers a stack that still has a top; if the pop emptied it, this call refills
    // it and reads the new top's count.
    GenerateStackIfNeed();
}

void AdsShowBehaviourWeightIsPriorityAndForce::Initialize(std::vector<AdsNetworkInfo> networks) {
    _networks = SortedByWeight(std::move(networks));
    GenerateStackIfNeed();
}

void AdsShowBehaviourWeightIsPriorityAndForce::GenerateStackIfNeed(bool rebuild) {
    if (rebuild || _networksStacks.empty()) _networksStacks = StackOf(_networks);
}

std::optional<AdsNetworkInfo> AdsShowBehaviourWeightIsPriorityAndForce::Next() {
    GenerateStackIfNeed();
    if (_networksStacks.empty()) return std::nullopt;
    return _networksStacks.top();
}

void AdsShowBehaviourWeightIsPriorityAndForce::ReportNetworkFail(const AdsNetworkInfo&) {
    // Next leaves its pick on top, so the argument is not needed. With weights 5, 3, 1 a failure
    // of 1 leads to 3; once 5 has failed too, the stack refills and 1 is back.
    if (!_networksStacks.empty()) _networksStacks.pop();
    GenerateStackIfNeed();
}

void AdsShowBehaviourWeightIsPriorityAndForce::ReportNetworkSuccess(const AdsNetworkInfo&) {
    // Rebuilt even when not empty, to bring back the networks dropped by earlier failures.
    GenerateStackIfNeed(true);
}

std::unique_ptr<IAdsShowBehaviour> AdsShowBehaviourFactory::Create() {
    // Read at creation, so a later change of the metadata does not alter a policy already made.
    const std::string key(FennetSettings::AdsBehaviourKey);
    const std::int32_t showType = Fennet::HasMetadataKey(key) ? Fennet::GetMetadataValue<std::int32_t>(key, 0) : 0;
    switch (showType) {
        case 1: return std::make_unique<AdsShowBehaviourWeightIsPriority>();
        case 2: return std::make_unique<AdsShowBehaviourWeightIsPriorityAndSpecified>();
        case 3: return std::make_unique<AdsShowBehaviourWeightIsPriorityAndForce>();
        default: return std::make_unique<AdsShowBehaviourRandom>();
    }
}

}  // namespace Fennet::Ads
