#pragma once

#include "platform/runtime/TypeRegistry.h"

#include <string>

namespace Vantorin::Advertisements {

// Gives the ad unit of a result interface its display name (tester panels, logs).
struct AdUnitNameAttribute : ::Engine::Attribute {
    explicit AdUnitNameAttribute(std::string adUnitName) : adUnitName(std::move(adUnitName)) {}
    std::string adUnitName;
};

// What a show hands back to its caller. Every member is writable: sources and controllers fill the
// record in stages.
class IAdResult {
public:
    virtual ~IAdResult() = default;
    virtual bool WasSuccess() const = 0;
    virtual void SetWasSuccess(bool value) = 0;
    virtual const std::string& ErrorDescription() const = 0;
    virtual void SetErrorDescription(std::string value) = 0;
    virtual const std::string& Placement() const = 0;
    virtual void SetPlacement(std::string value) = 0;
    virtual bool WasClicked() const = 0;
    virtual void SetWasClicked(bool value) = 0;
    // The class of the source that served the show; null until the controller fills it.
    virtual const ::Engine::TypeInfo* ProviderType() const = 0;
    virtual void SetProviderType(const ::Engine::TypeInfo* value) = 0;
};

// The kinds; each interface is the key of its ad unit's controller.
class IBannerAdResult : public virtual IAdResult {};
class IInterstitialAdResult : public virtual IAdResult {};
class IRewardedAdResult : public virtual IAdResult {
public:
    virtual bool WasRewarded() const = 0;
    virtual void SetWasRewarded(bool value) = 0;
};
// A kind with a source but no controller: no ad unit.
class IAppOpenAdResult : public virtual IAdResult {};

// The common implementation of the kinds.
class AdResultBase : public virtual IAdResult {
public:
    explicit AdResultBase(std::string placement) : placement(std::move(placement)) {}

    bool WasSuccess() const override { return wasSuccess_; }
    void SetWasSuccess(bool value) override { wasSuccess_ = value; }
    const std::string& ErrorDescription() const override { return errorDescription_; }
    void SetErrorDescription(std::string value) override { errorDescription_ = std::move(value); }
    const std::string& Placement() const override { return placement; }
    void SetPlacement(std::string value) override { placement = std::move(value); }
    bool WasClicked() const override { return wasClicked_; }
    void SetWasClicked(bool value) override { wasClicked_ = value; }
    const ::Engine::TypeInfo* ProviderType() const override { return providerType; }
    void SetProviderType(const ::Engine::TypeInfo* value) override { providerType = value; }

    // The record as the controllers' log lines show it.
    virtual std::string ToString() const;

protected:
    // The record's own class name.
    virtual const char* TypeName() const = 0;
    // The provider class's name, "null" without one.
    std::string ProviderTypeName() const;

private:
    bool wasSuccess_ = false;
    std::string errorDescription_;
    std::string placement;
    bool wasClicked_ = false;
    const ::Engine::TypeInfo* providerType = nullptr;
};

class BannerAdResult final : public AdResultBase, public IBannerAdResult {
public:
    using AdResultBase::AdResultBase;

protected:
    const char* TypeName() const override { return "BannerAdResult"; }
};

class InterstitialAdResult final : public AdResultBase, public IInterstitialAdResult {
public:
    using AdResultBase::AdResultBase;

protected:
    const char* TypeName() const override { return "InterstitialAdResult"; }
};

class RewardedAdResult final : public AdResultBase, public IRewardedAdResult {
public:
    using AdResultBase::AdResultBase;
    bool WasRewarded() const override { return wasRewarded_; }
    void SetWasRewarded(bool value) override { wasRewarded_ = value; }
    std::string ToString() const override;

protected:
    const char* TypeName() const override { return "RewardedAdResult"; }

private:
    bool wasRewarded_ = false;
};

class AppOpenAdResult final : public AdResultBase, public IAppOpenAdResult {
public:
    using AdResultBase::AdResultBase;

protected:
    const char* TypeName() const override { return "AppOpenAdResult"; }
};

// One paid impression, as the network reported it.
class IAdImpressionInfo {
public:
    virtual ~IAdImpressionInfo() = default;
    virtual const std::string& Mediation() const = 0;
    virtual const std::string& AdNetwork() const = 0;
    virtual const std::string& AdFormat() const = 0;
    virtual const std::string& AdUnitId() const = 0;
    virtual const std::string& Placement() const = 0;
    virtual double Revenue() const = 0;
};

class AdImpressionInfo final : public IAdImpressionInfo {
public:
    AdImpressionInfo(std::string mediation, std::string placement, double revenue, std::string adNetwork,
                     std::string adFormat, std::string adUnitId)
        : mediation_(std::move(mediation)),
          adNetwork_(std::move(adNetwork)),
          adFormat_(std::move(adFormat)),
          adUnitId(std::move(adUnitId)),
          placement(std::move(placement)),
          revenue_(revenue) {}

    const std::string& Mediation() const override { return mediation_; }
    const std::string& AdNetwork() const override { return adNetwork_; }
    const std::string& AdFormat() const override { return adFormat_; }
    const std::string& AdUnitId() const override { return adUnitId; }
    const std::string& Placement() const override { return placement; }
    double Revenue() const override { return revenue_; }

private:
    std::string mediation_, adNetwork_, adFormat_, adUnitId, placement;
    double revenue_;
};

// Registers the service contract and the result kinds with their ad unit names; later calls do nothing.
void RegisterAdvertisementsContractTypes();

}  // namespace Vantorin::Advertisements
