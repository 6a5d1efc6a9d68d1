#pragma once

#include "platform/runtime/Array.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
class TypeInfo;
template <class T>
class TypeBuilder;
class DateTime;
class TimeSpan;
class Decimal;

enum class TypeKind { Class, Interface };

// Declared data on a field, or on a type (TypeBuilder::With); FindAttribute also finds derived kinds.
struct Attribute {
    virtual ~Attribute() = default;
};

// The engine's own storage markers on fields.
struct EngineSerializedAttribute : Attribute {};           // a non-public field the engine stores
struct EngineSerializedReferenceAttribute : Attribute {};  // the same, stored with its concrete type
struct NotSerializedAttribute : Attribute {};              // a public field the engine does not store
struct InspectorHiddenAttribute : Attribute {};            // a stored field the editor's inspector does not show

// What a value of a registered type is, for code that walks values without knowing their C++ type.
// Each scalar kind stands for exactly one C++ type: Text std::string, Boolean bool, Char char16_t,
// SByte..UInt64 the fixed-width integers, Single float, Double double, Decimal, DateTime, TimeSpan;
// Enum a registered enumeration; Nullable std::optional<T>; Reference std::shared_ptr<T> (may be
// empty, may hold a derived type); List std::vector<T>; Array Engine::Array<T> (fixed length);
// Dictionary std::map<K, V>; Object a registered class or struct with fields.
enum class ValueKind : std::uint8_t {
    Object,
    Text,
    Boolean,
    Char,
    SByte,
    Byte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    Decimal,
    Enum,
    DateTime,
    TimeSpan,
    Nullable,
    Reference,
    List,
    Array,
    Dictionary
};

// Type-erased access to a value, by kind; entries a kind does not use stay null.
struct ValueOperations {
    // Assigns a default-made value (null for types that cannot be made or assigned).
    void (*reset)(void* value) = nullptr;
    // List, Array.
    std::size_t (*size)(const void* sequence) = nullptr;
    void (*resize)(void* sequence, std::size_t length) = nullptr;  // an Array is replaced by a new one
    void* (*at)(void* sequence, std::size_t index) = nullptr;
    // Nullable.
    bool (*hasValue)(const void* nullable) = nullptr;
    void* (*emplace)(void* nullable) = nullptr;  // makes a default value when empty; its address
    // Reference: the object as its most derived type (aliasing the owner), and that type.
    std::shared_ptr<void> (*share)(const void* reference) = nullptr;
    const void* (*pointee)(const void* reference) = nullptr;  // the object seen as the declared type
    const std::type_info* (*dynamicType)(const void* reference) = nullptr;
    void (*assign)(void* reference, const std::shared_ptr<void>& pointee) = nullptr;  // pointee seen as T
    // Dictionary: keys and values by address.
    std::size_t (*count)(const void* dictionary) = nullptr;
    void (*forEach)(const void* dictionary,
                    const std::function<void(const void* key, const void* value)>& visit) = nullptr;
    void* (*getOrAdd)(void* dictionary, const void* key) = nullptr;
};

// One data field of a registered type. The address is taken from the object seen as the declaring type.
class FieldInfo {
public:
    const std::string& Name() const { return name_; }
    const TypeInfo* FieldType() const { return fieldType_; }
    const TypeInfo* DeclaringType() const { return declaringType_; }
    bool IsPublic() const { return isPublic_; }
    void* Address(void* declaringObject) const { return address_(declaringObject); }
    const void* Address(const void* declaringObject) const { return address_(const_cast<void*>(declaringObject)); }

    template <class A>
    const A* GetAttribute() const {
        for (const auto& attribute : attributes_)
            if (const auto* match = dynamic_cast<const A*>(attribute.get())) return match;
        return nullptr;
    }
    template <class A>
    bool HasAttribute() const {
        return GetAttribute<A>() != nullptr;
    }
    const std::vector<std::shared_ptr<const Attribute>>& Attributes() const { return attributes_; }

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;

    std::string name_;
    const TypeInfo* fieldType_ = nullptr;
    const TypeInfo* declaringType_ = nullptr;
    bool isPublic_ = true;
    std::function<void*(void*)> address_;
    std::vector<std::shared_ptr<const Attribute>> attributes_;
};

// One registered type: the run-time description that stands in for reflection. Names follow the dotted
// form "Namespace.Name"; generic definitions carry their arity ("Name`1"), closed generic types their
// arguments ("Name`1[[Arg.Full, ArgAssembly]]"), arrays a trailing "[]". A handle stays valid for the
// life of its registry and is never changed once published, so any thread may read it.
class TypeInfo {
public:
    using CastFunction = void* (*)(void*);

    const std::string& FullName() const { return fullName_; }
    // The part after the namespace, e.g. "Box`1" for "Game.Box`1[[Game.Item, Game]]".
    const std::string& Name() const { return name_; }
    const std::string& Namespace() const { return namespaceName_; }
    // The registration unit the type came from.
    const std::string& AssemblyName() const { return assemblyName_; }
    std::string AssemblyQualifiedName() const { return fullName_ + ", " + assemblyName_; }

    TypeKind Kind() const { return kind_; }
    bool IsInterface() const { return kind_ == TypeKind::Interface; }
    bool IsClass() const { return kind_ == TypeKind::Class; }
    // Interfaces count as abstract.
    bool IsAbstract() const { return isAbstract_ || kind_ == TypeKind::Interface; }
    bool IsObsolete() const { return isObsolete_; }

    bool IsArray() const { return elementType_ != nullptr; }
    const TypeInfo* ElementType() const { return elementType_; }

    ValueKind GetValueKind() const { return valueKind_; }
    // Texts, numbers, characters, booleans, enums, dates, time spans and their nullable forms: values
    // that are replaced whole, never changed in place.
    bool IsScalar() const { return valueKind_ != ValueKind::Object && valueKind_ < ValueKind::Reference; }
    // The item of a list, array or nullable, the pointee of a reference, the value of a dictionary.
    const TypeInfo* ItemType() const { return elementType_ ? elementType_ : itemType_; }
    const TypeInfo* KeyType() const { return keyType_; }
    const ValueOperations& Operations() const { return operations_; }
    // The fields this very type declares, in registration order (base types list their own).
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    // An enumeration's named values in declaration order, and access to a value by number.
    const std::vector<std::pair<std::string, std::int64_t>>& EnumValues() const { return enumValues_; }
    std::int64_t ReadEnum(const void* value) const;
    void WriteEnum(void* value, std::int64_t number) const;

    bool IsGenericType() const { return genericDefinition_ != nullptr; }
    bool IsGenericTypeDefinition() const { return genericDefinition_ == this; }
    // The open definition of a closed generic type, itself for a definition, null otherwise.
    const TypeInfo* GenericTypeDefinition() const { return genericDefinition_; }
    const std::vector<const TypeInfo*>& GenericArguments() const { return genericArguments_; }
    int GenericArity() const { return genericArity_; }

    // The class this one derives from; null at the root and for interfaces.
    const TypeInfo* BaseType() const { return baseType_; }
    // Every interface implemented, directly or through bases and other interfaces: declared ones first,
    // each followed by the interfaces it extends, then those of the base class.
    const std::vector<const TypeInfo*>& Interfaces() const { return interfaces_; }
    const std::vector<std::string>& FormerNames() const { return formerNames_; }

    // True when other is this type or derives from or implements it.
    bool IsAssignableFrom(const TypeInfo* other) const;

    bool CanCreateInstance() const { return static_cast<bool>(factory_); }
    // A new instance through the parameterless factory, as this very type; null when there is none
    // or the factory failed to produce one.
    std::shared_ptr<void> CreateInstance() const;
    // A new instance seen as T (a registered ancestor of this type, or this type); null when the type
    // cannot be created or is not a T.
    template <class T>
    std::shared_ptr<T> CreateInstance() const;
    // An instance of this type seen as the ancestor target; null when target is not one.
    std::shared_ptr<void> CastTo(const std::shared_ptr<void>& instance, const TypeInfo* target) const;
    // The same for a plain address of an instance of this type.
    void* CastPointer(void* instance, const TypeInfo* target) const;

    // Declared data attached to this very type at registration (never inherited); null when absent.
    template <class A>
    const A* GetAttribute() const;
    // Declared data of kind A (an Attribute, or derived from it) on this type or one of its base classes.
    template <class A>
    const A* FindAttribute() const {
        for (const TypeInfo* type = this; type; type = type->baseType_)
            for (const auto& attribute : type->attributeObjects_)
                if (const auto* match = dynamic_cast<const A*>(attribute.get())) return match;
        return nullptr;
    }

    // Every piece of declared data of kind A on this type and its base classes, this type's first.
    template <class A>
    std::vector<const A*> FindAttributes() const {
        std::vector<const A*> found;
        for (const TypeInfo* type = this; type; type = type->baseType_)
            for (const auto& attribute : type->attributeObjects_)
                if (const auto* match = dynamic_cast<const A*>(attribute.get())) found.push_back(match);
        return found;
    }

    // The C++ type registered, null for types without one (generic definitions, arrays).
    const std::type_info* NativeType() const { return nativeType_; }
    const TypeRegistry& Registry() const { return *registry_; }

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;

    struct Ancestor {
        const TypeInfo* type;
        std::vector<CastFunction> path;  // empty entries: relation declared without a C++ cast
    };

    const Ancestor* FindAncestor(const TypeInfo* type) const;

    TypeRegistry* registry_ = nullptr;
    std::string fullName_;
    std::string name_;
    std::string namespaceName_;
    std::string assemblyName_;
    TypeKind kind_ = TypeKind::Class;
    bool isAbstract_ = false;
    bool isObsolete_ = false;
    const std::type_info* nativeType_ = nullptr;
    const TypeInfo* baseType_ = nullptr;
    CastFunction baseCast_ = nullptr;
    std::vector<std::pair<const TypeInfo*, CastFunction>> declaredInterfaces_;
    std::vector<const TypeInfo*> interfaces_;
    std::vector<Ancestor> ancestors_;
    const TypeInfo* elementType_ = nullptr;
    const TypeInfo* genericDefinition_ = nullptr;
    std::vector<const TypeInfo*> genericArguments_;
    int genericArity_ = 0;
    std::function<std::shared_ptr<void>()> factory_;
    std::vector<std::string> formerNames_;
    std::vector<std::pair<std::type_index, std::shared_ptr<const void>>> attributes_;
    std::vector<std::shared_ptr<const Attribute>> attributeObjects_;
    ValueKind valueKind_ = ValueKind::Object;
    const TypeInfo* itemType_ = nullptr;
    const TypeInfo* keyType_ = nullptr;
    ValueOperations operations_;
    std::vector<FieldInfo> fields_;
    std::vector<std::pair<std::string, std::int64_t>> enumValues_;
    int enumSize_ = 0;
    bool enumSigned_ = false;
};

namespace Detail {
template <class T>
struct ValueShape {
    static constexpr int shape = 0;
};
template <class T>
struct ValueShape<std::optional<T>> {
    static constexpr int shape = 1;
    using Item = T;
};
template <class T>
struct ValueShape<std::shared_ptr<T>> {
    static constexpr int shape = 2;
    using Item = T;
};
template <class T>
struct ValueShape<std::vector<T>> {
    static constexpr int shape = 3;
    using Item = T;
};
template <class T>
struct ValueShape<Engine::Array<T>> {
    static constexpr int shape = 4;
    using Item = T;
};
template <class K, class V>
struct ValueShape<std::map<K, V>> {
    static constexpr int shape = 5;
    using Key = K;
    using Item = V;
};

template <class T>
constexpr ValueKind ScalarKindOf() {
    if constexpr (std::is_same_v<T, std::string>)
        return ValueKind::Text;
    else if constexpr (std::is_same_v<T, bool>)
        return ValueKind::Boolean;
    else if constexpr (std::is_same_v<T, char16_t>)
        return ValueKind::Char;
    else if constexpr (std::is_same_v<T, float>)
        return ValueKind::Single;
    else if constexpr (std::is_same_v<T, double>)
        return ValueKind::Double;
    else if constexpr (std::is_same_v<T, Decimal>)
        return ValueKind::Decimal;
    else if constexpr (std::is_same_v<T, DateTime>)
        return ValueKind::DateTime;
    else if constexpr (std::is_same_v<T, TimeSpan>)
        return ValueKind::TimeSpan;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
        return std::is_signed_v<T> ? ValueKind::SByte : ValueKind::Byte;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 2)
        return std::is_signed_v<T> ? ValueKind::Int16 : ValueKind::UInt16;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 4)
        return std::is_signed_v<T> ? ValueKind::Int32 : ValueKind::UInt32;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
        return std::is_signed_v<T> ? ValueKind::Int64 : ValueKind::UInt64;
    else
        return ValueKind::Object;
}

template <class T>
void ResetValue(void* value) {
    if constexpr (std::is_default_constructible_v<T> && std::is_move_assignable_v<T>) *static_cast<T*>(value) = T{};
}
}  // namespace Detail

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
    // The description of a value type F for fields: a registered type, else one made on first use for
    // the scalar kinds and for optional, shared_ptr, vector, Engine::Array and map of described types.
    // Such made types belong to no unit's list; an unregistered class or enum in them is an error.
    template <class F>
    const TypeInfo* Describe();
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
        const std::string& Name() const { return name_; }
        TypeRegistry& Registry() { return registry_; }

        template <class T>
        TypeBuilder<T> Class(std::string fullName);
        template <class T>
        TypeBuilder<T> Interface(std::string fullName);
        // An enumeration; its named values follow with TypeBuilder::Value.
        template <class T>
        requires std::is_enum_v<T> TypeBuilder<T> Enum(std::string fullName);
        // An open generic definition ("Name`N"); it has no C++ type and no instances.
        TypeBuilder<void> GenericDefinition(std::string fullName, TypeKind kind = TypeKind::Class);
        // A closed generic type (a template instantiation); its full name is made from the definition
        // and the arguments.
        template <class T>
        TypeBuilder<T> Generic(const TypeInfo* definition, std::vector<const TypeInfo*> arguments);

    private:
        friend class TypeRegistry;
        Unit(TypeRegistry& registry, std::string name) : registry_(registry), name_(std::move(name)) {}
        TypeRegistry& registry_;
        std::string name_;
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
    template <class F>
    std::unique_ptr<TypeInfo> MakeValueType();
    const TypeInfo* PublishValueType(std::unique_ptr<TypeInfo> info);

    mutable std::shared_mutex dataMutex_;
    std::recursive_mutex registrationMutex_;
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, std::vector<const TypeInfo*>> byFullName_;
    std::unordered_map<std::type_index, const TypeInfo*> byNative_;
    std::vector<std::string> assemblies_;
    mutable std::mutex arrayMutex_;
    mutable std::unordered_map<const TypeInfo*, std::unique_ptr<TypeInfo>> arrays_;
    // Value types made on first use, and array descriptions they replaced (kept: handles stay valid).
    std::vector<std::unique_ptr<TypeInfo>> valueTypes_;
    mutable std::vector<std::unique_ptr<TypeInfo>> replacedArrays_;
};

// Fluent description of one type, published by the destructor (not when unwinding from an error).
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeBuilder&&) = delete;
    TypeBuilder(const TypeBuilder&) = delete;
    ~TypeBuilder() {
        if (info_ && std::uncaught_exceptions() == exceptionsAtStart_) registry_.Publish(std::move(info_));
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
    TypeBuilder& Base(const TypeInfo* base) requires std::is_void_v<T> {
        SetBase(base, nullptr);
        return *this;
    }
    TypeBuilder& Implements(const TypeInfo* iface) requires std::is_void_v<T> {
        AddInterface(iface, nullptr);
        return *this;
    }
    // Marks a class abstract even when C++ could construct it; it then has no factory.
    TypeBuilder& Abstract() {
        info_->isAbstract_ = true;
        info_->factory_ = nullptr;
        return *this;
    }
    TypeBuilder& Obsolete() {
        info_->isObsolete_ = true;
        return *this;
    }
    TypeBuilder& FormerlyKnownAs(std::string previousFullName) {
        info_->formerNames_.push_back(std::move(previousFullName));
        return *this;
    }
    // Declared data; one value per attribute type.
    template <class A>
    TypeBuilder& With(A attribute) {
        const std::type_index key(typeid(A));
        for (auto& [type, value] : info_->attributes_)
            if (type == key) throw std::invalid_argument("Attribute declared twice on " + info_->fullName_);
        auto shared = std::make_shared<const A>(std::move(attribute));
        if constexpr (std::is_base_of_v<Attribute, A>) info_->attributeObjects_.push_back(shared);
        info_->attributes_.emplace_back(key, std::move(shared));
        return *this;
    }
    // A public data field declared by T (or one of its C++ bases not registered with fields of its
    // own), with its attributes.
    template <class F, class C, class... A>
    requires(std::is_base_of_v<C, T> && (std::is_base_of_v<Attribute, std::decay_t<A>> && ...))
        TypeBuilder& Field(std::string fieldName, F C::*member, A&&... fieldAttributes) {
        AddField(std::move(fieldName), member, true, std::forward<A>(fieldAttributes)...);
        return *this;
    }
    // A field that code outside the type does not reach (registered from inside the type).
    template <class F, class C, class... A>
    requires(std::is_base_of_v<C, T> && (std::is_base_of_v<Attribute, std::decay_t<A>> && ...))
        TypeBuilder& NonPublicField(std::string fieldName, F C::*member, A&&... fieldAttributes) {
        AddField(std::move(fieldName), member, false, std::forward<A>(fieldAttributes)...);
        return *this;
    }
    // A named value of an enumeration.
    template <class E = T>
    requires std::is_enum_v<E> TypeBuilder& Value(std::string valueName, E value) {
        info_->enumValues_.emplace_back(std::move(valueName), static_cast<std::int64_t>(value));
        return *this;
    }
    // Replaces the parameterless factory (or gives one to a type C++ cannot default-construct).
    template <class F>
    TypeBuilder& Factory(F make) requires(!std::is_void_v<T>) {
        info_->factory_ = [make = std::move(make)]() -> std::shared_ptr<void> {
            std::shared_ptr<T> made = make();
            return made;
        };
        return *this;
    }

    const std::string& FullName() const { return info_->fullName_; }

private:
    friend class TypeRegistry::Unit;

    TypeBuilder(TypeRegistry& registry, std::unique_ptr<TypeInfo> info)
        : registry_(registry), info_(std::move(info)), exceptionsAtStart_(std::uncaught_exceptions()) {
        if constexpr (!std::is_void_v<T>) {
            if constexpr (!std::is_abstract_v<T>) this->info_->operations_.reset = &Detail::ResetValue<T>;
            if constexpr (std::is_enum_v<T>) {
                this->info_->valueKind_ = ValueKind::Enum;
                this->info_->enumSize_ = sizeof(T);
                this->info_->enumSigned_ = std::is_signed_v<std::underlying_type_t<T>>;
            }
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
                if (this->info_->IsClass())
                    this->info_->factory_ = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
            }
            if (std::is_abstract_v<T>) this->info_->isAbstract_ = true;
        }
    }

    template <class B>
    static void* UpCast(void* instance) {
        return static_cast<B*>(static_cast<T*>(instance));
    }

    template <class B>
    const TypeInfo* Required() const {
        const TypeInfo* type = registry_.Of<B>();
        if (!type)
            throw std::invalid_argument("Register " + registry_.NameOf(typeid(B)) + " before " + info_->fullName_);
        return type;
    }

    void SetBase(const TypeInfo* base, TypeInfo::CastFunction cast) {
        if (!base || !base->IsClass() || info_->IsInterface())
            throw std::invalid_argument("Invalid base class for " + info_->fullName_);
        if (info_->baseType_) throw std::invalid_argument("Second base class for " + info_->fullName_);
        info_->baseType_ = base;
        info_->baseCast_ = cast;
    }
    template <class F, class C, class... A>
    void AddField(std::string fieldName, F C::*member, bool isPublic, A&&... fieldAttributes) {
        FieldInfo field;
        field.name_ = std::move(fieldName);
        field.fieldType_ = registry_.template Describe<F>();
        field.isPublic_ = isPublic;
        field.address_ = [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); };
        (field.attributes_.push_back(std::make_shared<const std::decay_t<A>>(std::forward<A>(fieldAttributes))), ...);
        info_->fields_.push_back(std::move(field));
    }
    void AddInterface(const TypeInfo* iface, TypeInfo::CastFunction cast) {
        if (!iface || !iface->IsInterface()) throw std::invalid_argument("Invalid interface for " + info_->fullName_);
        info_->declaredInterfaces_.emplace_back(iface, cast);
    }

    TypeRegistry& registry_;
    std::unique_ptr<TypeInfo> info_;
    int exceptionsAtStart_;
};

template <class T>
std::shared_ptr<T> TypeInfo::CreateInstance() const {
    const TypeInfo* target = registry_->Of<T>();
    if (!target) return nullptr;
    auto instance = CastTo(CreateInstance(), target);
    return std::static_pointer_cast<T>(instance);
}

template <class A>
const A* TypeInfo::GetAttribute() const {
    const std::type_index key(typeid(A));
    for (const auto& [type, value] : attributes_)
        if (type == key) return static_cast<const A*>(value.get());
    return nullptr;
}

template <class T>
TypeBuilder<T> TypeRegistry::Unit::Class(std::string fullName) {
    return TypeBuilder<T>(registry_, registry_.Start(*this, std::move(fullName), TypeKind::Class, &typeid(T)));
}

template <class T>
TypeBuilder<T> TypeRegistry::Unit::Interface(std::string fullName) {
    return TypeBuilder<T>(registry_, registry_.Start(*this, std::move(fullName), TypeKind::Interface, &typeid(T)));
}

template <class T>
requires std::is_enum_v<T> TypeBuilder<T> TypeRegistry::Unit::Enum(std::string fullName) {
    return TypeBuilder<T>(registry_, registry_.Start(*this, std::move(fullName), TypeKind::Class, &typeid(T)));
}

template <class F>
const TypeInfo* TypeRegistry::Describe() {
    if (const TypeInfo* known = Of<F>()) return known;
    return PublishValueType(MakeValueType<F>());
}

template <class F>
std::unique_ptr<TypeInfo> TypeRegistry::MakeValueType() {
    using Shape = Detail::ValueShape<F>;
    auto info = std::make_unique<TypeInfo>();
    info->registry_ = this;
    info->nativeType_ = &typeid(F);
    info->assemblyName_ = "Engine.Runtime";
    info->operations_.reset = &Detail::ResetValue<F>;
    if constexpr (std::is_default_constructible_v<F>)
        info->factory_ = [] { return std::static_pointer_cast<void>(std::make_shared<F>()); };
    auto generic = [&info](const char* definition, std::initializer_list<const TypeInfo*> arguments) {
        std::string name = std::string("Engine.") + definition + "[";
        bool first = true;
        for (const TypeInfo* argument : arguments) {
            name += (first ? "[" : ",[") + argument->AssemblyQualifiedName() + "]";
            first = false;
            info->genericArguments_.push_back(argument);
        }
        info->fullName_ = name + "]";
        info->genericArity_ = static_cast<int>(arguments.size());
    };
    if constexpr (Shape::shape == 0) {
        constexpr ValueKind kind = Detail::ScalarKindOf<F>();
        if constexpr (std::is_enum_v<F>) {
            static_assert(sizeof(F) <= 8);
            info->valueKind_ = ValueKind::Enum;
            info->enumSize_ = sizeof(F);
            info->enumSigned_ = std::is_signed_v<std::underlying_type_t<F>>;
            info->fullName_ = NameOf(typeid(F));
        } else if constexpr (kind == ValueKind::Object) {
            throw std::invalid_argument("Register " + NameOf(typeid(F)) + " before a field of its type");
        } else {
            static const char* const names[] = {"Object", "String", "Boolean", "Char",   "SByte",    "Byte",
                                                "Int16",  "UInt16", "Int32",   "UInt32", "Int64",    "UInt64",
                                                "Single", "Double", "Decimal", "Enum",   "DateTime", "TimeSpan"};
            info->valueKind_ = kind;
            info->fullName_ = std::string("Engine.") + names[static_cast<int>(kind)];
        }
    } else if constexpr (Shape::shape == 1) {
        using Item = typename Shape::Item;
        info->valueKind_ = ValueKind::Nullable;
        info->itemType_ = Describe<Item>();
        generic("Nullable`1", {info->itemType_});
        info->operations_.hasValue = [](const void* v) { return static_cast<const F*>(v)->has_value(); };
        info->operations_.emplace = [](void* v) -> void* {
            auto& o = *static_cast<F*>(v);
            if (!o) o.emplace();
            return &*o;
        };
    } else if constexpr (Shape::shape == 2) {
        using Item = typename Shape::Item;
        info->valueKind_ = ValueKind::Reference;
        info->itemType_ = Of<Item>();
        if (!info->itemType_)
            throw std::invalid_argument("Register " + NameOf(typeid(Item)) + " before a reference to it");
        info->fullName_ = info->itemType_->FullName();
        info->operations_.share = [](const void* v) -> std::shared_ptr<void> {
            const auto& p = *static_cast<const F*>(v);
            if (!p) return nullptr;
            if constexpr (std::is_polymorphic_v<Item>)
                return std::shared_ptr<void>(p, const_cast<void*>(dynamic_cast<const void*>(p.get())));
            else
                return std::shared_ptr<void>(p, const_cast<void*>(static_cast<const void*>(p.get())));
        };
        info->operations_.pointee = [](const void* v) -> const void* { return static_cast<const F*>(v)->get(); };
        info->operations_.dynamicType = [](const void* v) -> const std::type_info* {
            const auto& p = *static_cast<const F*>(v);
            if (!p) return nullptr;
            return &typeid(*p);
        };
        info->operations_.assign = [](void* v, const std::shared_ptr<void>& pointee) {
            *static_cast<F*>(v) = std::static_pointer_cast<Item>(pointee);
        };
    } else if constexpr (Shape::shape == 3 || Shape::shape == 4) {
        using Item = typename Shape::Item;
        static_assert(!std::is_same_v<Item, bool> || Shape::shape == 4, "std::vector<bool> has no element addresses");
        const TypeInfo* item = Describe<Item>();
        info->operations_.size = [](const void* v) { return static_cast<const F*>(v)->size(); };
        info->operations_.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<F*>(v))[i]; };
        if constexpr (Shape::shape == 3) {
            info->valueKind_ = ValueKind::List;
            info->itemType_ = item;
            generic("List`1", {item});
            info->operations_.resize = [](void* v, std::size_t n) { static_cast<F*>(v)->resize(n); };
        } else {
            info->valueKind_ = ValueKind::Array;
            info->elementType_ = item;
            info->fullName_ = item->FullName() + "[]";
            info->name_ = item->Name() + "[]";
            info->namespaceName_ = item->Namespace();
            info->assemblyName_ = item->AssemblyName();
            info->operations_.resize = [](void* v, std::size_t n) { *static_cast<F*>(v) = F(n); };
        }
    } else {
        using Key = typename Shape::Key;
        using Item = typename Shape::Item;
        info->valueKind_ = ValueKind::Dictionary;
        info->keyType_ = Describe<Key>();
        info->itemType_ = Describe<Item>();
        generic("Dictionary`2", {info->keyType_, info->itemType_});
        info->operations_.count = [](const void* v) { return static_cast<const F*>(v)->size(); };
        info->operations_.forEach = [](const void* v, const std::function<void(const void*, const void*)>& visit) {
            for (const auto& [key, value] : *static_cast<const F*>(v)) visit(&key, &value);
        };
        info->operations_.getOrAdd = [](void* v, const void* key) -> void* {
            return &(*static_cast<F*>(v))[*static_cast<const Key*>(key)];
        };
    }
    if (info->name_.empty()) {
        const std::string_view base = std::string_view(info->fullName_).substr(0, info->fullName_.find('['));
        const auto dot = base.rfind('.');
        info->namespaceName_ = dot == std::string_view::npos ? std::string() : std::string(base.substr(0, dot));
        info->name_ = std::string(dot == std::string_view::npos ? base : base.substr(dot + 1));
    }
    return info;
}

template <class T>
TypeBuilder<T> TypeRegistry::Unit::Generic(const TypeInfo* definition, std::vector<const TypeInfo*> arguments) {
    if (!definition || !definition->IsGenericTypeDefinition() ||
        static_cast<int>(arguments.size()) != definition->GenericArity())
        throw std::invalid_argument("Generic type needs its definition and one argument per parameter");
    for (const TypeInfo* argument : arguments)
        if (!argument) throw std::invalid_argument("Missing generic argument for " + definition->FullName());
    auto info = registry_.Start(*this, ClosedGenericName(definition, arguments), definition->Kind(), &typeid(T));
    info->genericDefinition_ = definition;
    info->genericArguments_ = std::move(arguments);
    info->genericArity_ = definition->GenericArity();
    info->assemblyName_ = definition->AssemblyName();
    return TypeBuilder<T>(registry_, std::move(info));
}

}  // namespace Engine
