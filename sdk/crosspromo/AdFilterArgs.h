#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Vantorin::CrossPromo {

// What the installed-app filter is asked about. Two records are equal when their bundle id and numeric
// id are (the other fields only describe the ad); the hash follows the same two fields.
class AdFilterArgs : public IAdFilterArgs {
public:
    AdFilterArgs() = default;
    AdFilterArgs(std::string bundleId, std::string numericId, std::string advertisingIdentifier = {},
                 std::string idfv = {}, std::string name = {})
        : bundleId(std::move(bundleId)),
          numericId(std::move(numericId)),
          advertisingIdentifier(std::move(advertisingIdentifier)),
          idfv(std::move(idfv)),
          name(std::move(name)) {}
    // Only the two fields that identify the game are taken.
    static AdFilterArgs From(const IAdFilterArgs& args) { return AdFilterArgs(args.BundleId(), args.NumericId()); }

    std::string bundleId;
    std::string numericId;
    std::string advertisingIdentifier;
    std::string idfv;
    std::string name;

    std::string BundleId() const override { return bundleId; }
    std::string NumericId() const override { return numericId; }

    bool operator==(const AdFilterArgs& other) const {
        return bundleId == other.bundleId && numericId == other.numericId;
    }
    // The stored form of the hash: both fields' string hashes multiplied, in wrapping 32-bit arithmetic.
    std::int32_t GetHashCode() const;
};

}  // namespace Vantorin::CrossPromo

template <>
struct std::hash<Vantorin::CrossPromo::AdFilterArgs> {
    std::size_t operator()(const Vantorin::CrossPromo::AdFilterArgs& args) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(args.GetHashCode()));
    }
};
