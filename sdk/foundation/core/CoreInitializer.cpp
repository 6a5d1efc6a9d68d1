/*
 * Finds service types through reflection, wraps each usable one in an initializer record, orders
 * the records by their declared dependencies, then starts the services one after another and later
 * stops them in reverse order. Initialize loads the local config, may wait for a remote config
 * handler, and then has InitializeServices build and sort the list that ContinueSequence walks. A
 * record hides whether its service answers within the call or later through events, so the walk
 * can pause and resume. The attempt counter and the initializing flag are shared by these steps
 * and let a late answer to an ended start be ignored. Deinitialize drops the config and the list,
 * so the next start builds both again.
 */
#include "sdk/foundation/core/CoreInitializer.h"

#include "platform/core/Application.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/utility/ExtensionMethods.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/foundation/core/ServicesFacadeConfigNode.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <type_traits>

namespace Vantorin::Initialization {
namespace {

using Utility::ReflectionUtility;

// A function-local static, so the limit is shared by the whole process and not tied to one
// CoreInitializer. An empty optional means no limit, while an empty vector filters out every type.
std::optional<std::vector<std::string>>& DiscoveryLimit() {
    static std::optional<std::vector<std::string>> limit;
    return limit;
}

std::string NameOf(Type type) { return type ? type->FullName() : std::string(); }

// A completion that takes effect once.
template <class... Args>
std::function<void(Args...)> Once(std::type_identity_t<std::function<void(Args...)>> completion) {
    // The flag sits on the heap because std::function may be copied: with a plain bool inside the
    // lambda, each copy would have its own flag and could run the completion again.
    auto done = std::make_shared<bool>(false);
    return [done, completion = std::move(completion)](Args... args) {
        // The flag is raised before the completion runs, so a completion that triggers its own
        // wrapper again stops here.
        if (*done) return;
        *done = true;
        if (completion) completion(args...);
    };
}

// Follows nested exceptions from the outermost inward, one message per line.
// std::rethrow_if_nested does nothing when there is no nested exception, which ends the recursion.
// A nested object that is not a std::exception adds no text.
std::string Describe(const std::exception& error) {
    std::string text = error.what();
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        text += "\n" + Describe(inner);
    } catch (...) {}
    return text;
}

// Keeps "not declared" apart from "declared but empty": a null pointer gives an empty optional, an
// empty list gives an empty vector. ComputeDependencies relies on this, because just the first
// case falls back to the default dependencies. The name is stored beside the type so that an
// unresolved type can still be reported.
std::optional<std::vector<ServiceReference>> Resolve(const std::vector<std::string>* names) {
    if (!names) return std::nullopt;
    std::vector<ServiceReference> references;
    for (const auto& name : *names) references.push_back({name, ReflectionUtility::GetType(name)});
    return references;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many characters from b as
    // a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, hence the cast for
               // characters above 127.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A service initializer matches a dependency by its implementation or identifying type; a type
// related to the identifying one only when that dependency type is marked obsolete.
bool Matches(const CoreServiceInitializer& service, Type dependency) {
    if (!dependency) return false;
    if (dependency == service.ServiceType() || dependency == service.ServiceIdentifyingType()) return true;
    const Type identifying = service.ServiceIdentifyingType();
    // Either side may be the base of the other. The obsolete mark is read from the dependency, not
    // from the service: a dependency on an obsolete base of the identifying type matches, while
    // the same base without the mark does not.
    if (identifying && (identifying->IsAssignableFrom(dependency) || dependency->IsAssignableFrom(identifying)))
        return dependency->IsObsolete();
    return false;
}

// Ready services placed by a test in place of a start.
class PlacedServiceInitializer : public CoreServiceInitializer {
public:
    explicit PlacedServiceInitializer(std::shared_ptr<ICoreService> service) {
        // Reads the dynamic type, so it has to follow the null check and come before the pointer
        // is moved away. A null service leaves the type null.
        if (service) type_ = ::Engine::TypeRegistry::Instance().Of(typeid(*service));
        ServiceInstance = std::move(service);
        // Makes InitializeService answer true at once without calling the service.
        IsServiceInitialized = true;
    }
    Type ServiceType() const override { return type_; }
    Type ServiceIdentifyingType() const override { return type_; }
    void CreateServiceInstance() override {}

protected:
    std::string KindName() const override { return "PlacedServiceInitializer"; }

private:
    Type type_ = nullptr;
};

}  // namespace

// ---- CoreServiceInitializer ----

CoreServiceInitializer::~CoreServiceInitializer() { Unsubscribe(); }

std::string CoreServiceInitializer::ToString() const { return ServiceTypeName() + " - " + KindName(); }

std::string CoreServiceInitializer::ServiceTypeName() const { return NameOf(ServiceType()); }

// A declaration on the identifying type wins over one on the implementation. Without an
// identifying type the implementation is not asked at all, and the result is null.
const ServiceInitializationConfigurationAttribute* CoreServiceInitializer::ServiceInitializationConfiguration() const {
    const Type identifying = ServiceIdentifyingType();
    if (!identifying) return nullptr;
    if (const auto* own = identifying->GetAttribute<ServiceInitializationConfigurationAttribute>()) return own;
    const Type implementation = ServiceType();
    return implementation ? implementation->GetAttribute<ServiceInitializationConfigurationAttribute>() : nullptr;
}

// With no declaration the answer is false, so a failing service does not stop the start.
bool CoreServiceInitializer::FailCoreInitializationOnServiceInitializationFail() const {
    const auto* declaration = ServiceInitializationConfiguration();
    return declaration && declaration->FailCoreInitializationOnServiceInitializationFail;
}

// Works from attributes on the implementation. Without a resolved type both lists stay as they
// are.
void CoreServiceInitializer::ReadDependencies() {
    const Type type = ServiceType();
    if (!type) return;
    const auto* required = type->GetAttribute<RequiredServicesAttribute>();
    const auto* after = type->GetAttribute<InitializeAfterServicesAttribute>();
    RequiredServices = Resolve(required ? &required->RequiredServicesTypeNames : nullptr);
    InitializeAfterServices = Resolve(after ? &after->ServicesTypeNames : nullptr);
}

void CoreServiceInitializer::CreateServiceInstance() {
    const Type type = ServiceType();
    if (!type) return;
    const std::shared_ptr<void> made = type->CreateInstance();
    if (!made) return;
    // The untyped pointer goes through CastTo first, because a static cast from void does not
    // adjust the address and would be wrong if the ICoreService base did not sit at the start of
    // the object.
    ServiceInstance = std::static_pointer_cast<ICoreService>(
        type->CastTo(made, ::Engine::TypeRegistry::Instance().Of<ICoreService>()));
    const Type identifying = ServiceIdentifyingType();
    const std::shared_ptr<void> identified = identifying ? type->CastTo(made, identifying) : nullptr;
    if (!ServiceInstance || !identified) {
        Exceptions::Throw(std::invalid_argument("'" + type->Name() + "' is not an implementation of '" +
                                                NameOf(identifying) + "'. Invalid 'Services Facade Config'."));
        // Matters when Throw comes back instead of raising: an unfit type must not go on to the
        // event subscriptions and the slot below.
        return;
    }
    if (auto async = std::dynamic_pointer_cast<IAsyncCoreService>(ServiceInstance)) {
        AsyncService = async;
        // The service may outlive this record (a caller keeps it): it reaches the record weakly.
        const std::weak_ptr<CoreServiceInitializer> weak = weak_from_this();
        // The order of these three additions is a contract with Unsubscribe, which finds the
        // tokens by position: 0 success, 1 failure, 2 deinitialized.
        asyncTokens_.push_back(async->InitializationSucceeded().Add([weak] {
            if (auto self = weak.lock()) self->OnAsyncInitialized(true);
        }));
        asyncTokens_.push_back(async->InitializationFailed().Add([weak] {
            if (auto self = weak.lock()) self->OnAsyncInitialized(false);
        }));
        asyncTokens_.push_back(async->Deinitialized().Add([weak] {
            if (auto self = weak.lock()) self->OnAsyncDeinitialized();
        }));
    }
    // The slot gets the pointer cast to the identifying type, not ServiceInstance, since slots are
    // bound by that type and hold an untyped pointer to it.
    if (CorePropertyInfo) CorePropertyInfo->set(identified);
}

// Can run more than once: ClearServiceInstance resets AsyncService after calling it, so the later
// call from the destructor has nothing left to remove.
void CoreServiceInitializer::Unsubscribe() {
    if (AsyncService) {
        AsyncService->InitializationSucceeded().Remove(asyncTokens_.size() > 0 ? asyncTokens_[0] : 0);
        AsyncService->InitializationFailed().Remove(asyncTokens_.size() > 1 ? asyncTokens_[1] : 0);
        AsyncService->Deinitialized().Remove(asyncTokens_.size() > 2 ? asyncTokens_[2] : 0);
    }
    asyncTokens_.clear();
}

// Unsubscribing comes first because it needs AsyncService, which the next step releases.
void CoreServiceInitializer::ClearServiceInstance() {
    Unsubscribe();
    AsyncService.reset();
    ServiceInstance.reset();
    if (CorePropertyInfo) CorePropertyInfo->set(nullptr);
}

// The callback must not be empty, as the direct paths call it unchecked. It runs before this
// method returns for a ready, missing or synchronous service, and from OnAsyncInitialized for an
// asynchronous one.
void CoreServiceInitializer::InitializeService(std::function<void(bool)> callback) {
    if (IsServiceInitialized) {
        callback(true);
        return;
    }
    if (AsyncService) {
        // Stored before Initialize is called, because the service may raise its event within that
        // call and the answer would then find no callback.
        initializeCallback_ = Once<bool>(std::move(callback));
        Log::InfoFormat("Will initialize service asynchronously: {0}",
                        ServiceIdentifyingType() ? ServiceIdentifyingType()->Name() : std::string());
        AsyncService->Initialize();
        return;
    }
    if (!ServiceInstance) {
        callback(false);
        return;
    }
    if (!ServiceType() || ServiceType()->Name() != "EditorLoggerConfiguratorService")
        Log::InfoFormat("Will initialize service synchronously: {0}",
                        ServiceIdentifyingType() ? ServiceIdentifyingType()->Name() : std::string());
    ServiceInstance->Initialize();
    // The outcome is what the service reports afterwards, not the mere return of Initialize.
    IsServiceInitialized = ServiceInstance->IsInitialized();
    callback(IsServiceInitialized);
}

// The callback is taken out and the member cleared before the call, so a second event finds
// nothing to run and a callback stored meanwhile is not wiped. The explicit null is needed because
// a moved-from std::function has an unspecified state.
void CoreServiceInitializer::OnAsyncInitialized(bool result) {
    IsServiceInitialized = result;
    auto callback = std::move(initializeCallback_);
    initializeCallback_ = nullptr;
    if (callback) callback(result);
}

// A record without an instance counts as stopped and answers at once. As in InitializeService, the
// direct path needs a non-empty callback.
void CoreServiceInitializer::DeinitializeService(std::function<void()> callback) {
    if (AsyncService) {
        deinitializeCallback_ = Once<>(std::move(callback));
        AsyncService->Deinitialize();
        return;
    }
    if (ServiceInstance) ServiceInstance->Deinitialize();
    callback();
}

void CoreServiceInitializer::OnAsyncDeinitialized() {
    IsServiceInitialized = false;
    auto callback = std::move(deinitializeCallback_);
    deinitializeCallback_ = nullptr;
    if (callback) callback();
}

// ---- TypeConfigurableCoreServiceInitializer ----

TypeConfigurableCoreServiceInitializer::TypeConfigurableCoreServiceInitializer(Type serviceIdentifyingType,
                                                                               std::shared_ptr<PropertyTree> config)
    : serviceIdentifyingType_(serviceIdentifyingType), config_(std::move(config)) {
    if (!serviceIdentifyingType) throw std::invalid_argument("serviceIdentifyingType");
}

Type TypeConfigurableCoreServiceInitializer::TypeDefiningAttributeType() {
    return ::Engine::TypeRegistry::Instance().Of<ServiceTypeKeyAttribute>();
}

// The type has to be stored first, since ReadDependencies starts from ServiceType().
void TypeConfigurableCoreServiceInitializer::Initialize() {
    serviceType_ = ResolveServiceType();
    if (serviceType_) ReadDependencies();
}

// A type name in the config wins over the default of the attribute. A configured name that cannot
// be found gives null and an error instead of the default, so a misspelt entry does not quietly
// start another implementation. A missing or empty entry is no error and leads to DefaultType, and
// if that is empty too the result is null.
Type TypeConfigurableCoreServiceInitializer::ResolveServiceType() const {
    const auto* key = serviceIdentifyingType_->GetAttribute<ServiceTypeKeyAttribute>();
    if (!key) {
        Log::ErrorFormat("Cannot Initialize Service of type {0}. No 'ServiceTypeKeyAttribute' found on it.",
                         serviceIdentifyingType_->FullName());
        return nullptr;
    }
    if (config_) {
        const auto property = config_->GetProperty(key->TypeKey);
        const std::string configured = property ? property->Value() : std::string();
        if (!configured.empty()) {
            const Type type = ReflectionUtility::GetType(configured);
            if (!type)
                Log::ErrorFormat(
                    "The reflected type {0} was not found in Assembly. This might have happened because of "
                    "namespace change. Please verify your 'Services Facade Config'",
                    configured);
            return type;
        }
    }
    if (key->DefaultType.empty()) return nullptr;
    return ReflectionUtility::GetType(key->DefaultType);
}

// ---- TypeCoreServiceInitializer ----

TypeCoreServiceInitializer::TypeCoreServiceInitializer(Type serviceType)
    : serviceType_(serviceType), serviceIdentifyingType_(serviceType) {
    // The first interface carrying the attribute becomes the identifying type, and later ones are
    // ignored. Without such an interface the class identifies itself. The type must not be null,
    // as it is used unchecked.
    for (const Type contract : serviceType->Interfaces())
        if (contract->GetAttribute<ServiceIdentifyingTypeAttribute>()) {
            serviceIdentifyingType_ = contract;
            break;
        }
    ReadDependencies();
}

// ---- CoreInitializer ----

CoreInitializer::CoreInitializer(Type coreClassType, std::vector<CoreSlot> coreProperties)
    : coreClassType_(coreClassType), coreProperties_(std::move(coreProperties)) {
    if (!coreClassType) throw std::invalid_argument("coreClassType");
}

CoreInitializer::~CoreInitializer() = default;

// Compares types exactly and ignores inheritance. The result points into coreProperties_, so that
// vector must not be resized while such pointers are held.
const CoreSlot* CoreInitializer::FindSlot(Type type) const {
    if (!type) return nullptr;
    for (const auto& slot : coreProperties_)
        if (slot.type == type) return &slot;
    return nullptr;
}

// Loaded on first use and cached until ResetConfig. A null result is not cached, so the next call
// tries again.
std::shared_ptr<ServicesFacadeConfigNode> CoreInitializer::ServicesFacadeConfigNode() {
    if (!servicesFacadeConfigNode_ && config_)
        servicesFacadeConfigNode_ = config_->GetConfigNode<Initialization::ServicesFacadeConfigNode>(
            Initialization::ServicesFacadeConfigNode::ConfigKey);
    return servicesFacadeConfigNode_;
}

// A missing config, node or property counts as true. Once the property exists, "true" in any
// letter case is the one value accepted: "TRUE" gives true, while "1" or an empty value gives
// false.
bool CoreInitializer::InitializeAutomatically() const {
    if (!config_) return true;
    const auto node = config_->GetPropertyTree(Initialization::ServicesFacadeConfigNode::ConfigKey);
    if (!node) return true;
    const auto property = node->GetProperty(Initialization::ServicesFacadeConfigNode::InitializeCoreAutomaticallyKey);
    if (!property) return true;
    return EqualsIgnoreCase(property->Value(), "true");
}

// Does nothing while a config is held; ResetConfig makes the next start load afresh. The slot is
// looked up before loading, so an unfit class is rejected with nothing loaded, and Initialize
// turns the exception into a failed start.
void CoreInitializer::InitializeLocalConfig() {
    if (config_) return;
    const CoreSlot* slot = FindSlot(::Engine::TypeRegistry::Instance().Of<Vantorin::Config>());
    if (!slot)
        throw std::invalid_argument("Type '" + coreClassType_->FullName() +
                                    "' does not contain public static Config property and as such is not fit to be "
                                    "treated as 'Core' class.");
    config_ = ConfigTools::LoadConfig();
    slot->set(config_);
}

// Callers get their own share of the current list, so a walk stays valid even if SetInitializers
// replaces the list meanwhile. The vector is read-only through this pointer, but the records in it
// still change.
std::shared_ptr<const CoreInitializer::Initializers> CoreInitializer::ServiceInitializers() const {
    return coreServiceInitializers_.load();
}

void CoreInitializer::SetInitializers(std::shared_ptr<const Initializers> list) {
    coreServiceInitializers_.store(std::move(list));
}

// The first match in list order ends the search, even if its instance is still null. When both
// types are known, the type relation decides; otherwise isAsked tests the live instance, and a
// record without one cannot match.
std::shared_ptr<ICoreService> CoreInitializer::FindService(Type asked,
                                                           const std::function<bool(ICoreService*)>& isAsked) const {
    const auto list = ServiceInitializers();
    if (!list) return nullptr;
    for (const auto& initializer : *list) {
        const Type type = initializer->ServiceType();
        const bool matches = asked && type
                                 ? asked->IsAssignableFrom(type)
                                 : initializer->ServiceInstance && isAsked(initializer->ServiceInstance.get());
        if (matches) return initializer->ServiceInstance;
    }
    return nullptr;
}

// Empties the slots that accept offers before filling them. An empty optional removes the list
// itself, whereas an empty vector leaves a list with no records.
void CoreInitializer::PlaceServices(std::optional<std::vector<std::shared_ptr<ICoreService>>> services) {
    for (const auto& slot : coreProperties_)
        if (slot.offer) slot.offer(nullptr);
    if (!services) {
        SetInitializers(nullptr);
        return;
    }
    auto list = std::make_shared<Initializers>();
    for (const auto& service : *services) {
        list->push_back(std::make_shared<PlacedServiceInitializer>(service));
        if (!service) continue;
        // A slot that already holds something is not offered again, so where two services fit the
        // same slot the earlier one in the vector keeps it.
        for (const auto& slot : coreProperties_)
            if (slot.offer && !slot.get()) slot.offer(service);
    }
    SetInitializers(std::move(list));
}

void CoreInitializer::LimitDiscoveryTo(std::optional<std::vector<std::string>> assemblyNames) {
    DiscoveryLimit() = std::move(assemblyNames);
}

// A call during a running or finished start is refused, and its callback is neither stored nor
// called. An accepted start reports through the stored callback, possibly before this method
// returns.
void CoreInitializer::Initialize(std::function<void(bool)> callback) {
    if (isInitialized_) {
        Log::Warning("Core is already initialized. Cannot initialize it again until it's deinitialized.");
        return;
    }
    if (isInitializing_) {
        Log::Warning(
            "Core is in process of initialization. Cannot Initialize it again until current initialization process "
            "fails or until it's deinitialized.");
        return;
    }
    isInitializing_ = true;
    initializationCallback = std::move(callback);
    // Later answers compare this copy with attempt_. If start 1 failed while its handler was
    // pending and start 2 is running, the late answer carries 1, finds 2 and is dropped.
    const std::uint64_t thisAttempt = ++attempt_;
    try {
        InitializeLocalConfig();
        remoteConfigHandlerPropertyInfo_ = FindSlot(::Engine::TypeRegistry::Instance().Of<IRemoteConfigHandler>());
        if (remoteConfigHandlerPropertyInfo_) {
            const auto facade = ServicesFacadeConfigNode();
            const std::string handlerType =
                facade ? facade->remoteConfigHandlerTypeName
                       : std::string(Initialization::ServicesFacadeConfigNode::DefaultRemoteConfigHandlerTypeName);
            remoteConfigHandler_ = ReflectionUtility::CreateInstance<IRemoteConfigHandler>(handlerType);
            if (remoteConfigHandler_) {
                remoteConfigHandlerPropertyInfo_->set(remoteConfigHandler_);
                const bool waitForRemoteConfig = facade && facade->waitForRemoteConfig;
                // Outside the editor the remote config is loaded regardless of the facade node; in
                // the editor it needs the option to be set.
                if (!::Engine::Application::isEditor() ||
                    (facade && facade->loadRemoteConfigOnInitializationInEditor)) {
                    // Pausing takes both a handler that can be awaited and the option to wait. The
                    // method then returns with isInitializing_ still set, and the callback goes on
                    // to the services. Otherwise the handler is started without a callback and the
                    // services do not wait for it.
                    if (remoteConfigHandler_->IsAwaitable() && waitForRemoteConfig) {
                        remoteConfigHandler_->Initialize([this, thisAttempt] {
                            if (thisAttempt != attempt_ || !isInitializing_) return;
                            // This may run after Initialize has returned, beyond the reach of its
                            // catch block, so failures are handled here.
                            try {
                                InitializeServices();
                            } catch (const std::exception& e) {
                                Log::ErrorFormat("Exception while initializing services:\n{0}", Describe(e));
                                FailStart();
                            }
                        });
                        return;
                    }
                    remoteConfigHandler_->Initialize(nullptr);
                } else if (waitForRemoteConfig) {
                    Log::WarningFormat(
                        "Loading remote config on initialization is disabled, so option '{0}'will not work",
                        std::string("waitForRemoteConfig"));
                }
            }
        }
        InitializeServices();
        LogHashMismatch();
    } catch (const std::exception& e) {
        // Whatever went wrong, the start ends as failed so that a later one is accepted.
        Log::ErrorFormat("Exception while initializing services:\n{0}", Describe(e));
        // Skipped if the start has already ended, so that the callback is not called a second
        // time.
        if (thisAttempt == attempt_ && isInitializing_) FailStart();
    }
}

void CoreInitializer::LogHashMismatch() {
    const CoreSlot* plugins = FindSlot(::Engine::TypeRegistry::Instance().Of<Plugins::IPluginsService>());
    // The static cast fits because the slot was looked up by exactly this type.
    const auto facade = plugins ? std::static_pointer_cast<Plugins::IPluginsService>(plugins->get()) : nullptr;
    if (!facade || ConfigTools::IsConfigFileUnchanged()) return;
    if (auto* tracking = facade->Tracking()) tracking->LogEvent("core_config_hash_mismatch");
}

// The flag and the callback are cleared before the callback runs, so it may call Initialize again
// at once.
void CoreInitializer::FailStart() {
    isInitializing_ = false;
    currentlyInitializedServiceIndex_ = 0;
    auto callback = std::move(initializationCallback);
    initializationCallback = nullptr;
    if (callback) callback(false);
}

void CoreInitializer::InitializeServices() {
    // Called for its side effect: OnServiceResult reads the cached node directly, without loading
    // it.
    ServicesFacadeConfigNode();
    auto diagnostics = config_ ? config_->GetPropertyTree("diagnostics") : nullptr;
    Exceptions::Initialize(diagnostics.get());

    auto& registry = ::Engine::TypeRegistry::Instance();
    const Type contract = registry.Of<ICoreService>();
    std::vector<Type> types = ReflectionUtility::GetInheritingTypes(contract, true, true);
    if (const auto& limit = DiscoveryLimit())
        std::erase_if(types, [&](Type type) {
            return std::find(limit->begin(), limit->end(), type->AssemblyName()) == limit->end();
        });

    std::vector<Type> configurableContracts;
    std::vector<std::shared_ptr<TypeConfigurableCoreServiceInitializer>> configurable;
    for (const Type type : types) {
        if (!type->GetAttribute<ServiceTypeKeyAttribute>()) continue;
        configurableContracts.push_back(type);
        auto initializer = std::make_shared<TypeConfigurableCoreServiceInitializer>(type, config_);
        initializer->Initialize();
        configurable.push_back(std::move(initializer));
    }

    auto list = std::make_shared<Initializers>();
    for (const Type type : types) {
        if (type->IsInterface() || type->IsAbstract()) continue;
        // Classes behind a configurable contract are left out here, because the record of that
        // contract picks the implementation. Otherwise an implementation that was not chosen would
        // start as well.
        const bool implementsConfigurable = std::any_of(configurableContracts.begin(), configurableContracts.end(),
                                                        [&](Type c) { return c->IsAssignableFrom(type); });
        if (!implementsConfigurable) list->push_back(std::make_shared<TypeCoreServiceInitializer>(type));
    }
    for (const auto& initializer : configurable)
        if (initializer->CanCreateInstance()) list->push_back(initializer);

    // These stand in for services that declare no dependencies. Contracts dropped from the list
    // stay in here, but a default that matches nothing is not reported, since the check covers
    // declared requirements alone.
    defaultDependencies_.clear();
    for (const auto& initializer : configurable) defaultDependencies_.push_back(initializer->ServiceIdentifyingType());

    // Records keep a pointer into coreProperties_. If several slots share the identifying type,
    // the last one is bound.
    for (const auto& initializer : *list) {
        const Type identifying = initializer->ServiceIdentifyingType();
        for (const auto& slot : coreProperties_)
            if (slot.type == identifying && slot.set) initializer->CorePropertyInfo = &slot;
    }
    // Published before sorting because ComputeDependencies, called by the sort, looks up its
    // candidates through ServiceInitializers.
    SetInitializers(list);

    // Raised before the sort, as CheckRequiredServices may lower it during the sort. The result is
    // read further down, after the cycle handling.
    canInitialize_ = true;
    std::vector<std::shared_ptr<CoreServiceInitializer>> sorted;
    try {
        sorted = ExtensionMethods::TopologicalSort(
            *list,
            [this](const std::shared_ptr<CoreServiceInitializer>& service) { return ComputeDependencies(service); },
            true);
    } catch (const CyclicDependencyException& cycle) {
        for (const auto& initializer : *list) initializer->dependencies.reset();  // a cycle would keep itself alive
        Log::Error(
            "Core initialization failed. Cyclic dependency between services found. Details can be found in inner "
            "exception:\n'" +
            std::string(cycle.what()) + "'");
        FailStart();
        return;
    }
    for (const auto& initializer : *list) initializer->dependencies.reset();
    auto ordered = std::make_shared<Initializers>(std::move(sorted));
    // From here on the position in the list is the start order, and its reverse is the stop order.
    SetInitializers(ordered);

    if (!canInitialize_) {
        FailStart();
        return;
    }
    // Creation is finished for the whole list before the first service is started.
    for (const auto& initializer : *ordered) initializer->CreateServiceInstance();
    InitializeSequentially();
}

// Computed once per record and kept until InitializeServices resets it, so the returned reference
// is valid until then. With just an "after" list, that list alone counts. With a "required" list,
// matches from both lists count. With neither, the default dependencies are used.
const CoreInitializer::Initializers& CoreInitializer::ComputeDependencies(
    const std::shared_ptr<CoreServiceInitializer>& service) {
    if (service->dependencies) return *service->dependencies;
    const auto list = ServiceInitializers();
    Initializers dependencies;
    const bool hasRequired = service->RequiredServices.has_value();
    std::vector<ServiceReference> required;
    if (hasRequired)
        required = *service->RequiredServices;
    else
        for (const Type type : defaultDependencies_) required.push_back({NameOf(type), type});

    bool complete = false;
    if (service->InitializeAfterServices) {
        for (const auto& candidate : *list)
            for (const auto& after : *service->InitializeAfterServices)
                if (Matches(*candidate, after.type)) dependencies.push_back(candidate);
        complete = !hasRequired;
    }
    if (!complete) {
        for (const auto& candidate : *list)
            for (const auto& type : required)
                if (Matches(*candidate, type.type)) dependencies.push_back(candidate);
    }
    // Must be stored before the check, which reads the dependencies from the record.
    service->dependencies = std::move(dependencies);
    if (hasRequired && !complete) CheckRequiredServices(*service);
    return *service->dependencies;
}

// A required type needs exactly one match: none means missing, two or more mean redundant. If A
// has one match and B is met by X and Y, A passes and the message names B with both X and Y. The
// failure reaches InitializeServices through canInitialize_, after the sort has ended.
bool CoreInitializer::CheckRequiredServices(const CoreServiceInitializer& service) {
    const auto& dependencies = *service.dependencies;
    std::vector<std::string> missing;
    std::vector<std::pair<std::string, std::vector<std::string>>> redundant;
    for (const auto& required : *service.RequiredServices) {
        std::vector<std::string> matching;
        for (const auto& dependency : dependencies)
            if (Matches(*dependency, required.type)) matching.push_back(dependency->ServiceTypeName());
        if (matching.size() == 1) continue;
        // An unresolved type ends up as missing and is reported by its written name, since Matches
        // rejects a null type. The redundant branch can therefore use the type unchecked.
        if (matching.empty())
            missing.push_back(required.type ? required.type->FullName() : required.name);
        else
            redundant.emplace_back(required.type->FullName(), std::move(matching));
        break;  // the remaining types are not counted
    }
    if (missing.empty() && redundant.empty()) return true;
    canInitialize_ = false;
    std::string message =
        "Cannot Initialize Core. Services required by '" + service.ServiceTypeName() + "' are not set up correctly.";
    if (!missing.empty()) {
        message += "\nMissing required services: ";
        for (std::size_t i = 0; i < missing.size(); ++i) message += (i ? ", '" : "'") + missing[i] + "'";
        message += ".";
    }
    if (!redundant.empty()) {
        message += "\nRedundant implementations found of required service types:";
        for (const auto& [type, implementations] : redundant) {
            message += "\n'" + type + "': ";
            for (const auto& implementation : implementations) message += "'" + implementation + "', ";
        }
    }
    message +=
        "\nCheck Service Facade Config Node, install missing services or remove redundant implementations of services.";
    Log::Error(message);
    return false;
}

// Shared by a loop and the callback of one service. While inCall is true the callback just records
// its verdict for the loop; once it is false the callback has to carry on itself. An empty verdict
// after the call means the answer is still to come.
struct CoreInitializer::Sequence {
    bool inCall = true;
    std::optional<bool> verdict;
};

void CoreInitializer::InitializeSequentially() {
    currentlyInitializedServiceIndex_ = 0;
    ContinueSequence(attempt_);
}

void CoreInitializer::OnServiceResult(const CoreServiceInitializer& service, bool result, bool& verdict) const {
    Log::InfoFormat("Initialize service of type '{0}'", service.ServiceTypeName());
    const auto facade = servicesFacadeConfigNode_;
    // The conditional yields a temporary vector in both cases, and binding it to a const reference
    // keeps it alive to the end of the method.
    const auto& ignored = facade ? facade->ignoredInitializationFailureTypes : std::vector<std::string>{};
    // True means the start goes on. A failure ends it when the service is declared critical and
    // its type name is not on the ignored list.
    verdict = result || !service.FailCoreInitializationOnServiceInitializationFail() ||
              std::find(ignored.begin(), ignored.end(), service.ServiceTypeName()) != ignored.end();
    if (!verdict)
        Log::ErrorFormat("Core initialization failed. Service that failed to initialize is '{0}'",
                         service.ServiceTypeName());
}

// With three services where the second answers late, the loop runs 0, moves to 1 and returns. The
// late answer raises the index to 2 and calls this again, which runs 2, reaches 3 and finishes
// with success. Looping over immediate answers instead of recursing keeps the stack from growing
// with the number of services.
void CoreInitializer::ContinueSequence(std::uint64_t startAttempt) {
    try {
        // Services that answer within the call run back to back here; a later answer resumes the loop.
        while (true) {
            // Checked on each turn, because code run by a service or callback may have ended this
            // start.
            if (startAttempt != attempt_ || !isInitializing_) return;
            const auto list = ServiceInitializers();
            if (!list || currentlyInitializedServiceIndex_ >= static_cast<std::int32_t>(list->size())) {
                OnInitializationFinished(true);
                return;
            }
            const auto service = (*list)[static_cast<std::size_t>(currentlyInitializedServiceIndex_)];
            auto sequence = std::make_shared<Sequence>();
            // Capturing the record keeps it alive until the answer arrives, even if the list has
            // been replaced by then.
            service->InitializeService([this, sequence, service, startAttempt](bool result) {
                if (startAttempt != attempt_ || !isInitializing_) return;
                bool verdict = false;
                OnServiceResult(*service, result, verdict);
                if (sequence->inCall) {
                    sequence->verdict = verdict;
                    return;
                }
                if (!verdict) {
                    OnInitializationFinished(false);
                    return;
                }
                ++currentlyInitializedServiceIndex_;
                ContinueSequence(startAttempt);
            });
            sequence->inCall = false;
            // No answer yet: the loop ends here and the callback above resumes it.
            if (!sequence->verdict) return;
            if (!*sequence->verdict) {
                OnInitializationFinished(false);
                return;
            }
            ++currentlyInitializedServiceIndex_;
        }
    } catch (const std::exception& e) {
        Log::ErrorFormat("Exception while initializing services:\n{0}", Describe(e));
        // The same guard as in Initialize: a start that has already been reported is not reported
        // again.
        if (startAttempt == attempt_ && isInitializing_) OnInitializationFinished(false);
    }
}

// State is settled before the callback runs, so the callback may start again after a failure or
// call Deinitialize after a success.
void CoreInitializer::OnInitializationFinished(bool result) {
    Log::InfoFormat("'{0}' initialization finished with {1}.", coreClassType_->Name(),
                    std::string(result ? "success" : "failure"));
    isInitializing_ = false;
    isInitialized_ = result;
    currentlyInitializedServiceIndex_ = 0;
    auto callback = std::move(initializationCallback);
    initializationCallback = nullptr;
    if (callback) callback(result);
}

// Unlike Initialize, a refused call still runs its callback. isInitialized_ stays true until
// FinishDeinitialization, so Initialize is refused in the meantime.
void CoreInitializer::Deinitialize(bool clearServiceInstances, std::function<void()> callback) {
    if (!isInitialized_) {
        Log::Warning("Cannot start deinitialization process until Core is initialized.");
        if (callback) callback();
        return;
    }
    if (isDeinitializing_) {
        Log::Warning(
            "Core is being deinitialized. Cannot start another deinitialization process until current one is "
            "finished.");
        if (callback) callback();
        return;
    }
    isDeinitializing_ = true;
    deinitializationCallback_ = std::move(callback);
    // Kept in a member because the last service or the handler may answer long after this call has
    // returned.
    clearOnFinish_ = clearServiceInstances;
    Log::InfoFormat("Deinitializing Core class of type '{0}'", coreClassType_->FullName());
    const auto list = ServiceInitializers();
    DeinitializeFrom(list ? list->size() : 0);
}

// The count is the number of services still to stop, and the next one is at count - 1: starting
// from 3, the positions are 2, 1, 0. A service that answers late resumes with the rest, and
// immediate answers stay in the loop. The remote config handler is stopped after the services.
void CoreInitializer::DeinitializeFrom(std::size_t count) {
    const auto list = ServiceInitializers();
    while (list && count > 0) {
        const auto service = (*list)[count - 1];
        Log::InfoFormat("Deinitialize service of type '{0}'", service->ServiceTypeName());
        auto sequence = std::make_shared<Sequence>();
        service->DeinitializeService([this, sequence, count] {
            if (sequence->inCall) {
                sequence->verdict = true;
                return;
            }
            DeinitializeFrom(count - 1);
        });
        sequence->inCall = false;
        if (!sequence->verdict) return;
        --count;
    }
    if (!remoteConfigHandler_) {
        FinishDeinitialization(clearOnFinish_);
        return;
    }
    // Wrapped so that a handler completing twice does not finish the deinitialization twice.
    remoteConfigHandler_->Deinitialize(Once<>([this] {
        if (remoteConfigHandlerPropertyInfo_) remoteConfigHandlerPropertyInfo_->set(nullptr);
        remoteConfigHandler_.reset();
        FinishDeinitialization(clearOnFinish_);
    }));
}

void CoreInitializer::ClearServiceInstances() {
    if (const auto list = ServiceInitializers())
        for (const auto& initializer : *list) initializer->ClearServiceInstance();
}

void CoreInitializer::ResetConfig() {
    if (config_) config_->ClearWeakReferences();
    config_.reset();
    // The node came from the config just dropped, so it goes as well and the next start reads a
    // new one.
    servicesFacadeConfigNode_.reset();
    if (const CoreSlot* tree = FindSlot(::Engine::TypeRegistry::Instance().Of<PropertyTree>())) tree->set(nullptr);
}

void CoreInitializer::FinishDeinitialization(bool clearServiceInstances) {
    // Has to come before the list is dropped, as it walks that list. Without clearing, the slots
    // keep their services, because the destructor of a record just unsubscribes.
    if (clearServiceInstances) ClearServiceInstances();
    ResetConfig();
    SetInitializers(nullptr);
    // Both flags are cleared before the callback, so that it may start the core again.
    isInitialized_ = false;
    isDeinitializing_ = false;
    if (deinitializationCallback_) deinitializationCallback_();
}

}  // namespace Vantorin::Initialization
