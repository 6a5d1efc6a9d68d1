#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "sdk/contracts/CoreServiceContracts.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/foundation/core/ServiceContracts.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin {
class Config;
class PropertyTree;
}  // namespace Vantorin

namespace Vantorin::Initialization {

class ServicesFacadeConfigNode;
using Type = const ::Engine::TypeInfo*;

// A writable static slot of the core class, found by its declared type.
struct CoreSlot {
    Type type = nullptr;
    // Writes a value seen as `type` (null clears the slot).
    std::function<void(const std::shared_ptr<void>&)> set;
    std::function<std::shared_ptr<void>()> get;
    // Writes a ready service when it is a `type`; tells whether it was.
    std::function<bool(const std::shared_ptr<ICoreService>&)> offer;
};

// A service named in a dependency declaration: its full name and the type it resolved to (none when
// no type has that name, so it matches nothing).
struct ServiceReference {
    std::string name;
    Type type = nullptr;
};

// Creates, starts and stops one service for the start-up engine.
class CoreServiceInitializer : public std::enable_shared_from_this<CoreServiceInitializer> {
public:
    virtual ~CoreServiceInitializer();

    // The implementation's full name, " - " and the initializer kind.
    virtual std::string ToString() const;
    virtual Type ServiceType() const = 0;
    virtual Type ServiceIdentifyingType() const = 0;
    virtual void Initialize() {}
    virtual void CreateServiceInstance();
    virtual void ClearServiceInstance();

    bool CanCreateInstance() const { return ServiceType() != nullptr; }
    const ServiceInitializationConfigurationAttribute* ServiceInitializationConfiguration() const;
    bool FailCoreInitializationOnServiceInitializationFail() const;
    std::string ServiceTypeName() const;

    // Starts the service and calls back once with its result (see CoreInitializer for the verdict).
    void InitializeService(std::function<void(bool)> callback);
    // Stops it and calls back once it has stopped.
    void DeinitializeService(std::function<void()> callback);

    std::shared_ptr<ICoreService> ServiceInstance;
    const CoreSlot* CorePropertyInfo = nullptr;
    std::optional<std::vector<ServiceReference>> RequiredServices;
    std::optional<std::vector<ServiceReference>> InitializeAfterServices;
    bool IsServiceInitialized = false;
    std::shared_ptr<IAsyncCoreService> AsyncService;

    // The dependencies the sort found, computed once per sort.
    std::optional<std::vector<std::shared_ptr<CoreServiceInitializer>>> dependencies;

protected:
    // Reads the dependency declarations of the implementation type itself.
    void ReadDependencies();
    virtual std::string KindName() const = 0;

private:
    void Unsubscribe();
    void OnAsyncInitialized(bool result);
    void OnAsyncDeinitialized();

    std::function<void(bool)> initializeCallback_;
    std::function<void()> deinitializeCallback_;
    std::vector<::Engine::EventToken> asyncTokens_;
};

// For a contract marked configurable: the configuration names the implementation.
class TypeConfigurableCoreServiceInitializer : public CoreServiceInitializer {
public:
    TypeConfigurableCoreServiceInitializer(Type serviceIdentifyingType, std::shared_ptr<PropertyTree> config);

    Type ServiceType() const override { return serviceType_; }
    Type ServiceIdentifyingType() const override { return serviceIdentifyingType_; }
    void Initialize() override;
    static Type TypeDefiningAttributeType();
    Type ResolveServiceType() const;

protected:
    std::string KindName() const override { return "TypeConfigurableCoreServiceInitializer"; }

private:
    Type serviceType_ = nullptr;
    Type serviceIdentifyingType_;
    std::shared_ptr<PropertyTree> config_;
};

// For a concrete service class, identified by the first of its contracts marked identifying.
class TypeCoreServiceInitializer : public CoreServiceInitializer {
public:
    explicit TypeCoreServiceInitializer(Type serviceType);

    Type ServiceType() const override { return serviceType_; }
    Type ServiceIdentifyingType() const override { return serviceIdentifyingType_; }

protected:
    std::string KindName() const override { return "TypeCoreServiceInitializer"; }

private:
    Type serviceType_;
    Type serviceIdentifyingType_;
};

// Finds every service of the program, picks the configured implementations, orders them by their
// dependencies and starts them strictly one after another; later stops them in reverse. Main thread.
class CoreInitializer {
public:
    using Initializers = std::vector<std::shared_ptr<CoreServiceInitializer>>;

    CoreInitializer(Type coreClassType, std::vector<CoreSlot> coreProperties);
    ~CoreInitializer();
    CoreInitializer(const CoreInitializer&) = delete;
    CoreInitializer& operator=(const CoreInitializer&) = delete;

    bool IsInitialized() const { return isInitialized_; }
    bool IsInitializing() const { return isInitializing_; }
    bool IsDeinitializing() const { return isDeinitializing_; }
    const std::shared_ptr<Vantorin::Config>& Config() const { return config_; }
    // True without a configuration, a "servicesFacade" section or its "initializeCoreAutomatically";
    // otherwise only when that reads "true" in any letter case.
    bool InitializeAutomatically() const;
    std::shared_ptr<Initialization::ServicesFacadeConfigNode> ServicesFacadeConfigNode();

    void InitializeLocalConfig();
    void Initialize(std::function<void(bool)> callback);
    void Deinitialize(std::function<void()> callback) { Deinitialize(true, std::move(callback)); }
    void Deinitialize(bool clearServiceInstances, std::function<void()> callback);

    // The initializers, in start-up order once sorted; null before the first start and after a stop.
    std::shared_ptr<const Initializers> ServiceInitializers() const;
    // The first service whose implementation matches (by registered type when the asked type is
    // registered, else by the instance's own type); null without one.
    std::shared_ptr<ICoreService> FindService(Type asked, const std::function<bool(ICoreService*)>& isAsked) const;

    // For tests: ready services stand in for a start (null clears them).
    void PlaceServices(std::optional<std::vector<std::shared_ptr<ICoreService>>> services);
    // For tests: only services of these registration units take part; none restores all.
    static void LimitDiscoveryTo(std::optional<std::vector<std::string>> assemblyNames);

private:
    struct Sequence;

    const CoreSlot* FindSlot(Type type) const;
    void InitializeServices();
    void LogHashMismatch();
    const Initializers& ComputeDependencies(const std::shared_ptr<CoreServiceInitializer>& service);
    bool CheckRequiredServices(const CoreServiceInitializer& service);
    void InitializeSequentially();
    void ContinueSequence(std::uint64_t attempt);
    void OnServiceResult(const CoreServiceInitializer& service, bool result, bool& verdict) const;
    void OnInitializationFinished(bool result);
    void FailStart();
    void DeinitializeFrom(std::size_t count);
    void FinishDeinitialization(bool clearServiceInstances);
    void ClearServiceInstances();
    void ResetConfig();
    void SetInitializers(std::shared_ptr<const Initializers> list);

    Type coreClassType_;
    std::shared_ptr<IRemoteConfigHandler> remoteConfigHandler_;
    const CoreSlot* remoteConfigHandlerPropertyInfo_ = nullptr;
    std::atomic<std::shared_ptr<const Initializers>> coreServiceInitializers_;
    std::function<void(bool)> initializationCallback;
    std::function<void()> deinitializationCallback_;
    std::int32_t currentlyInitializedServiceIndex_ = 0;
    std::vector<CoreSlot> coreProperties_;
    std::shared_ptr<Initialization::ServicesFacadeConfigNode> servicesFacadeConfigNode_;
    bool isInitialized_ = false;
    bool isInitializing_ = false;
    bool isDeinitializing_ = false;
    std::shared_ptr<Vantorin::Config> config_;

    // Start-up stays possible until a required check fails.
    bool canInitialize_ = true;
    std::vector<Type> defaultDependencies_;
    // Each start counts up, so completions of an abandoned start are ignored.
    std::uint64_t attempt_ = 0;
    bool clearOnFinish_ = true;
};

}  // namespace Vantorin::Initialization
