#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

class TypeRegistry;
template <class T>
class TypeBuilder;

enum class TypeKind { Class, Interface };

// One registered type: the run-time description that stands in for reflection. Names follow the dotted
// form "Namespace.Name"; generic definitions carry their arity ("Name`1"), closed generic types their
// arguments ("Name`1[[Arg.Full, ArgAssembly]]"), arrays a trailing "[]". A handle stays valid for the
// life of its registry and is never changed once published, so any thread may read it.
class TypeInfo {
public:
    using CastFunction = void* (*)(void*);

    const std::string& FullName() const { return fullName; }
    // The part after the namespace, e.g. "Box`1" for "Game.Box`1[[Game.Item, Game]]".
    const std::string& Name() const { return name; }
    const std::string& Namespace() const { return namespaceName; }
    // The registration unit the type came from.
    const std::string& AssemblyName() const { return assemblyName; }
    std::string AssemblyQualifiedName() const { return fullName + ", " + assemblyName; }

    TypeKind Kind() const { return kind; }
    bool IsInterface() const { return kind == TypeKind::Interface; }
    bool IsClass() const { return kind == TypeKind::Class; }
    // Interfaces count as abstract.
    bool IsAbstract() const { return isAbstract || kind == TypeKind::Interface; }
    bool IsObsolete() const { return isObsolete; }

    bool IsArray() const { return elementType != nullptr; }
    const TypeInfo* ElementType() const { return elementType; }

    bool IsGenericType() const { return genericDefinition != nullptr; }
    bool IsGenericTypeDefinition() const { return genericDefinition == this; }
    // The open definition of a closed generic type, itself for a definition, null otherwise.
    const TypeInfo* GenericTypeDefinition() const { return genericDefinition; }
    const std::vector<const TypeInfo*>& GenericArguments() const { return genericArguments; }
    int GenericArity() const { return genericArity; }

    // The class this one derives from; null at the root and for interfaces.
    const TypeInfo* BaseType() const { return baseType; }
    // Every interface implemented, directly or through bases and other interfaces: declared ones first,
    // each followed by the interfaces it extends, then those of the base class.
    const std::vector<const TypeInfo*>& Interfaces() const { return interfaces; }
    const std::vector<std::string>& FormerNames() const { return formerNames; }

    // True when other is this type or derives from or implements it.
    bool IsAssignableFrom(const TypeInfo* other) const;

    bool CanCreateInstance() const { return static_cast<bool>(factory); }
    // A new instance through the parameterless factory, as this very type; null when there is none
    // or the factory failed to produce one.
    std::shared_ptr<void> CreateInstance() const;
    // A new instance seen as T (a registered ancestor of this type, or this type); null when the type
    // cannot be created or is not a T.
    template <class T>
    std::shared_ptr<T> CreateInstance() const;
    // An instance of this type seen as the ancestor target; null when target is not one.
    std::shared_ptr<void> CastTo(const std::shared_ptr<void>& instance, const TypeInfo* target) const;

    // Declared data attached to this very type at registration (never inherited); null when absent.
    template <class A>
    const A* GetAttribute() const;

    // The C++ type registered, null for types without one (generic definitions, arrays).
    const std::type_info* NativeType() const { return nativeType; }
    const TypeRegistry& Registry() const { return *registry; }

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;

    struct Ancestor {
        const TypeInfo* type;
        std::vector<CastFunction> path;  // empty entries: relation declared without a C++ cast
    };

    const Ancestor* FindAncestor(const TypeInfo* type) const;

    TypeRegistry* registry = nullptr;
    std::string fullName;
    std::string name;
    std::string namespaceName;
    std::string assemblyName;
    TypeKind kind = TypeKind::Class;
    bool isAbstract = false;
    bool isObsolete = false;
    const std::type_info* nativeType = nullptr;
    const TypeInfo* baseType = nullptr;
    CastFunction baseCast = nullptr;
    std::vector<std::pair<const TypeInfo*, CastFunction>> declaredInterfaces;
    std::vector<const TypeInfo*> interfaces;
    std::vector<Ancestor> ancestors;
    const TypeInfo* elementType = nullptr;
    const TypeInfo* genericDefinition = nullptr;
    std::vector<const TypeInfo*> genericArguments;
    int genericArity = 0;
    std::function<std::shared_ptr<void>()> factory;
    std::vector<std::string> formerNames;
    std::vector<std::pair<std::type_index, std::shared_ptr<const void>>> attributes;
};

// Registers types of one unit ("assembly"). Each call returns a builder; the type is published when the
// builder goes out of scope at the end of the statement, complete, so readers never see it half-built.
class TypeRegistry {
public:
    class Unit;

    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // The process-wide registry the modules fill.
    static TypeRegistry& Instance();

    // Runs fill once per unit name; later calls with the same name do nothing and return false.
    // A unit registers the units it builds on first (fill may call RegisterAssembly), so registration
    // order, which is also enumeration order, follows dependencies.
    bool RegisterAssembly(const std::string& assemblyName, const std::function<void(Unit&)>& fill);
    bool IsAssemblyRegistered(std::string_view assemblyName) const;
    std::vector<std::string> Assemblies() const;

    // Exact full name; the first type registered under it when several units use the same name.
    const TypeInfo* FindByFullName(std::string_view fullName) const;
    // Full name or assembly-qualified name ("Name, Unit", optionally followed by Version, Culture and
    // PublicKeyToken parts, which are ignored), with generic arguments and array marks; arrays of known
    // types are made on demand. Null when nothing matches.
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* MakeArrayType(const TypeInfo* element) const;

    template <class T>
    const TypeInfo* Of() const {
        return Of(typeid(T));
    }
    const TypeInfo* Of(const std::type_info& type) const;
    // The registered full name of a C++ type, else its demangled name in dotted form.
    std::string NameOf(const std::type_info& type) const;

    // All registered types in registration order (arrays made on demand are not listed).
    std::vector<const TypeInfo*> Types() const;
    // The types registered from position `from` on, for readers that follow the registry as it grows.
    std::vector<const TypeInfo*> TypesFrom(std::size_t from) const;
    std::size_t TypeCount() const;
    std::vector<const TypeInfo*> TypesOf(std::string_view assemblyName) const;
    // The concrete classes that are or implement base, in registration order.
    std::vector<const TypeInfo*> ImplementationsOf(const TypeInfo* base) const;
    template <class T>
    std::vector<const TypeInfo*> ImplementationsOf() const {
        return ImplementationsOf(Of<T>());
    }

    class Unit {
    public:
        const std::string& Name() const { return name; }
        TypeRegistry& Registry() { return registry; }

        template <class T>
        TypeBuilder<T> Class(std::string fullName);
        template <class T>
        TypeBuilder<T> Interface(std::string fullName);
        // An open generic definition ("Name`N"); it has no C++ type and no instances.
        TypeBuilder<void> GenericDefinition(std::string fullName, TypeKind kind = TypeKind::Class);
        // A closed generic type (a template instantiation); its full name is made from the definition
        // and the arguments.
        template <class T>
        TypeBuilder<T> Generic(const TypeInfo* definition, std::vector<const TypeInfo*> arguments);

    private:
        friend class TypeRegistry;
        Unit(TypeRegistry& registry, std::string name) : registry(registry), name(std::move(name)) {}
        TypeRegistry& registry;
        std::string name;
    };

private:
    template <class T>
    friend class TypeBuilder;

    std::unique_ptr<TypeInfo> Start(const Unit& unit, std::string fullName, TypeKind kind,
                                    const std::type_info* native) const;
    void Publish(std::unique_ptr<TypeInfo> info);
    static std::string ClosedGenericName(const TypeInfo* definition, const std::vector<const TypeInfo*>& arguments);
    const TypeInfo* FindUnlocked(std::string_view name) const;
    const TypeInfo* FindByFullNameUnlocked(std::string_view fullName, std::string_view assembly) const;
    const TypeInfo* MakeArrayTypeUnlocked(const TypeInfo* element) const;

    mutable std::shared_mutex dataMutex;
    std::recursive_mutex registrationMutex;
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::string, std::vector<const TypeInfo*>> byFullName;
    std::unordered_map<std::type_index, const TypeInfo*> byNative;
    std::vector<std::string> assemblies;
    mutable std::mutex arrayMutex;
    mutable std::unordered_map<const TypeInfo*, std::unique_ptr<TypeInfo>> arrays;
};

// Fluent description of one type, published by the destructor (not when unwinding from an error).
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeBuilder&&) = delete;
    TypeBuilder(const TypeBuilder&) = delete;
    ~TypeBuilder() {
        if (info && std::uncaught_exceptions() == exceptionsAtStart) registry.Publish(std::move(info));
    }

    // The class T derives from (registered before).
    template <class B>
    TypeBuilder& Base() {
        static_assert(!std::is_void_v<T>, "a type without a C++ type names its base by handle");
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "T must derive from B");
        SetBase(Required<B>(), &UpCast<B>);
        return *this;
    }
    // Interfaces T implements directly (registered before).
    template <class... I>
    TypeBuilder& Implements() {
        static_assert(!std::is_void_v<T>, "a type without a C++ type names its interfaces by handle");
        static_assert((std::is_base_of_v<I, T> && ...), "T must derive from every interface it names");
        (AddInterface(Required<I>(), &UpCast<I>), ...);
        return *this;
    }
    // For types without a C++ type: relations without a cast.
    TypeBuilder& Base(const TypeInfo* base)
        requires std::is_void_v<T>
    {
        SetBase(base, nullptr);
        return *this;
    }
    TypeBuilder& Implements(const TypeInfo* iface)
        requires std::is_void_v<T>
    {
        AddInterface(iface, nullptr);
        return *this;
    }
    // Marks a class abstract even when C++ could construct it; it then has no factory.
    TypeBuilder& Abstract() {
        info->isAbstract = true;
        info->factory = nullptr;
        return *this;
    }
    TypeBuilder& Obsolete() {
        info->isObsolete = true;
        return *this;
    }
    TypeBuilder& FormerlyKnownAs(std::string previousFullName) {
        info->formerNames.push_back(std::move(previousFullName));
        return *this;
    }
    // Declared data; one value per attribute type.
    template <class A>
    TypeBuilder& With(A attribute) {
        const std::type_index key(typeid(A));
        for (auto& [type, value] : info->attributes)
            if (type == key) throw std::invalid_argument("Attribute declared twice on " + info->fullName);
        info->attributes.emplace_back(key, std::make_shared<const A>(std::move(attribute)));
        return *this;
    }
    // Replaces the parameterless factory (or gives one to a type C++ cannot default-construct).
    template <class F>
    TypeBuilder& Factory(F make)
        requires(!std::is_void_v<T>)
    {
        info->factory = [make = std::move(make)]() -> std::shared_ptr<void> {
            std::shared_ptr<T> made = make();
            return made;
        };
        return *this;
    }

    const std::string& FullName() const { return info->fullName; }

private:
    friend class TypeRegistry::Unit;

    TypeBuilder(TypeRegistry& registry, std::unique_ptr<TypeInfo> info)
        : registry(registry), info(std::move(info)), exceptionsAtStart(std::uncaught_exceptions()) {
        if constexpr (!std::is_void_v<T>) {
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
                if (this->info->IsClass())
                    this->info->factory = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
            }
            if (std::is_abstract_v<T>) this->info->isAbstract = true;
        }
    }

    template <class B>
    static void* UpCast(void* instance) {
        return static_cast<B*>(static_cast<T*>(instance));
    }

    template <class B>
    const TypeInfo* Required() const {
        const TypeInfo* type = registry.Of<B>();
        if (!type)
            throw std::invalid_argument("Register " + registry.NameOf(typeid(B)) + " before " + info->fullName);
        return type;
    }

    void SetBase(const TypeInfo* base, TypeInfo::CastFunction cast) {
        if (!base || !base->IsClass() || info->IsInterface())
            throw std::invalid_argument("Invalid base class for " + info->fullName);
        if (info->baseType) throw std::invalid_argument("Second base class for " + info->fullName);
        info->baseType = base;
        info->baseCast = cast;
    }
    void AddInterface(const TypeInfo* iface, TypeInfo::CastFunction cast) {
        if (!iface || !iface->IsInterface())
            throw std::invalid_argument("Invalid interface for " + info->fullName);
        info->declaredInterfaces.emplace_back(iface, cast);
    }

    TypeRegistry& registry;
    std::unique_ptr<TypeInfo> info;
    int exceptionsAtStart;
};

template <class T>
std::shared_ptr<T> TypeInfo::CreateInstance() const {
    const TypeInfo* target = registry->Of<T>();
    if (!target) return nullptr;
    auto instance = CastTo(CreateInstance(), target);
    return std::static_pointer_cast<T>(instance);
}

template <class A>
const A* TypeInfo::GetAttribute() const {
    const std::type_index key(typeid(A));
    for (const auto& [type, value] : attributes)
        if (type == key) return static_cast<const A*>(value.get());
    return nullptr;
}

template <class T>
TypeBuilder<T> TypeRegistry::Unit::Class(std::string fullName) {
    return TypeBuilder<T>(registry, registry.Start(*this, std::move(fullName), TypeKind::Class, &typeid(T)));
}

template <class T>
TypeBuilder<T> TypeRegistry::Unit::Interface(std::string fullName) {
    return TypeBuilder<T>(registry, registry.Start(*this, std::move(fullName), TypeKind::Interface, &typeid(T)));
}

template <class T>
TypeBuilder<T> TypeRegistry::Unit::Generic(const TypeInfo* definition, std::vector<const TypeInfo*> arguments) {
    if (!definition || !definition->IsGenericTypeDefinition() ||
        static_cast<int>(arguments.size()) != definition->GenericArity())
        throw std::invalid_argument("Generic type needs its definition and one argument per parameter");
    for (const TypeInfo* argument : arguments)
        if (!argument) throw std::invalid_argument("Missing generic argument for " + definition->FullName());
    auto info = registry.Start(*this, ClosedGenericName(definition, arguments), definition->Kind(), &typeid(T));
    info->genericDefinition = definition;
    info->genericArguments = std::move(arguments);
    info->genericArity = definition->GenericArity();
    info->assemblyName = definition->AssemblyName();
    return TypeBuilder<T>(registry, std::move(info));
}

}  // namespace Engine
