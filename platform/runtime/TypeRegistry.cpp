/*
 * Keeps the process's run-time type descriptions and answers lookups by name, by C++ type and by
 * inheritance. A description is begun by Start, filled in by a builder and handed to Publish,
 * which flattens its ancestors and interfaces and then adds it to the indexes; value types made on
 * demand enter through PublishValueType instead. The indexes are guarded by dataMutex_ and the
 * array table by arrayMutex_, and code that needs both takes dataMutex_ first. Methods ending in
 * Unlocked expect the caller to hold dataMutex_ where they read the indexes. Published
 * descriptions stay unchanged, so casts and ancestor checks take no lock.
 */
#include "platform/runtime/TypeRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Engine {
namespace {

// The casts to unsigned char are needed because isspace is undefined for negative char values,
// which non-ASCII bytes can produce.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Splits at the commas outside square brackets; nothing when the brackets do not balance.
bool SplitTopLevel(std::string_view text, std::vector<std::string_view>& parts) {
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            ++depth;
        } else if (text[i] == ']') {
            // Catches a closing bracket that comes before its opening one, which the final depth
            // check alone would miss in a text such as "][".
            if (--depth < 0) return false;
        } else if (text[i] == ',' && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (depth != 0) return false;
    // The last piece has no comma after it. Empty text also arrives here and yields one empty
    // piece, so parts[0] exists after success.
    parts.push_back(text.substr(start));
    return true;
}

// "Box`2" -> 2; 0 when the name carries no arity mark.
int ArityOf(std::string_view baseName) {
    const auto mark = baseName.rfind('`');
    if (mark == std::string_view::npos || mark + 1 == baseName.size()) return 0;
    int arity = 0;
    for (std::size_t i = mark + 1; i < baseName.size(); ++i) {
        // One non-digit after the mark voids the whole arity, so "Box`2x" counts as having none.
        if (!std::isdigit(static_cast<unsigned char>(baseName[i]))) return 0;
        arity = arity * 10 + (baseName[i] - '0');
    }
    return arity;
}

std::string Demangle(const std::type_info& type) {
    int status = 0;
    // With a null buffer the function allocates the result by malloc, so it has to be released
    // with free, which also accepts the null of a failed call.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    std::string dotted;
    dotted.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Turns each "::" into one dot, so "Game::Item" becomes "Game.Item"; the extra increment
        // skips the second colon.
        if (text[i] == ':' && i + 1 < text.size() && text[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += text[i];
        }
    }
    return dotted;
}

}  // namespace

// A type is not listed among its own ancestors, so callers test for identity separately.
const TypeInfo::Ancestor* TypeInfo::FindAncestor(const TypeInfo* type) const {
    for (const auto& ancestor : ancestors_)
        if (ancestor.type == type) return &ancestor;
    return nullptr;
}

bool TypeInfo::IsAssignableFrom(const TypeInfo* other) const {
    if (!other) return false;
    return other == this || other->FindAncestor(this) != nullptr;
}

// The result points at the object as this very type, which is the starting point CastTo expects.
std::shared_ptr<void> TypeInfo::CreateInstance() const {
    if (!factory_) return nullptr;
    return factory_();
}

// Walks the stored cast path one step at a time, because with multiple inheritance a base may lie
// at a different address inside the object. The instance must really be of this type, as a void
// pointer carries nothing to check that against.
std::shared_ptr<void> TypeInfo::CastTo(const std::shared_ptr<void>& instance, const TypeInfo* target) const {
    if (!instance || !target) return nullptr;
    if (target == this) return instance;
    const Ancestor* ancestor = FindAncestor(target);
    if (!ancestor) return nullptr;
    void* pointer = instance.get();
    for (CastFunction cast : ancestor->path) {
        // A relation declared by handle has no cast, so this returns null even though
        // IsAssignableFrom is true for the same pair.
        if (!cast) return nullptr;
        pointer = cast(pointer);
    }
    // The aliasing constructor shares ownership with instance while pointing at the adjusted
    // address, so the whole object lives as long as the result does.
    return std::shared_ptr<void>(instance, pointer);
}

// Follows the same path as CastTo but leaves ownership alone: the result is usable only as long as
// the object behind instance.
void* TypeInfo::CastPointer(void* instance, const TypeInfo* target) const {
    if (!instance || !target) return nullptr;
    if (target == this) return instance;
    const Ancestor* ancestor = FindAncestor(target);
    if (!ancestor) return nullptr;
    for (CastFunction cast : ancestor->path) {
        if (!cast) return nullptr;
        instance = cast(instance);
    }
    return instance;
}

// Widens the stored bytes according to the enum's size and signedness: the byte 0xFF reads as -1
// when signed and as 255 when unsigned. Copying through memcpy avoids reading the enum through a
// pointer to an unrelated type.
std::int64_t TypeInfo::ReadEnum(const void* value) const {
    switch (enumSize_) {
        case 1: {
            std::uint8_t v;
            std::memcpy(&v, value, 1);
            return enumSigned_ ? std::int64_t(std::int8_t(v)) : std::int64_t(v);
        }
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, value, 2);
            return enumSigned_ ? std::int64_t(std::int16_t(v)) : std::int64_t(v);
        }
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, value, 4);
            return enumSigned_ ? std::int64_t(std::int32_t(v)) : std::int64_t(v);
        }
        // Signedness makes no difference at full width: an unsigned value above INT64_MAX comes
        // back as the negative number with the same bits, and WriteEnum restores it.
        case 8: {
            std::int64_t v;
            std::memcpy(&v, value, 8);
            return v;
        }
        // The size stays 0 for a type that is not an enum.
        default: return 0;
    }
}

// Keeps only the low bytes that fit the enum, without a range check: -1 into one byte stores 0xFF,
// and 300 stores 44.
void TypeInfo::WriteEnum(void* value, std::int64_t number) const {
    const auto bits = static_cast<std::uint64_t>(number);
    switch (enumSize_) {
        case 1: {
            const auto v = static_cast<std::uint8_t>(bits);
            std::memcpy(value, &v, 1);
            break;
        }
        case 2: {
            const auto v = static_cast<std::uint16_t>(bits);
            std::memcpy(value, &v, 2);
            break;
        }
        case 4: {
            const auto v = static_cast<std::uint32_t>(bits);
            std::memcpy(value, &v, 4);
            break;
        }
        case 8: std::memcpy(value, &bits, 8); break;
        default: break;
    }
}

// Takes ownership of info and returns the description to use, which may be another one. Describe
// looks up and builds without holding the lock throughout, so two threads can build the same type;
// the first to publish wins and the later copy is destroyed.
const TypeInfo* TypeRegistry::PublishValueType(std::unique_ptr<TypeInfo> info) {
    std::unique_lock lock(dataMutex_);
    const std::type_index native(*info->nativeType_);
    if (const auto found = byNative_.find(native); found != byNative_.end()) return found->second;
    const TypeInfo* published = info.get();
    byNative_.emplace(native, published);
    if (info->valueKind_ == ValueKind::Array) {
        // The array of an element has one description; one made earlier by name gives way to this one.
        std::lock_guard arrayLock(arrayMutex_);
        auto& slot = arrays_[info->elementType_];
        // The old description is moved aside, not destroyed, because Find or MakeArrayType may
        // already have handed out its address. From here on both return the new one.
        if (slot) replacedArrays_.push_back(std::move(slot));
        slot = std::move(info);
        return published;
    }
    // A reference carries the full name of its pointee, so listing it would make a name lookup
    // ambiguous between the two. Arrays returned above are not listed either; Find reaches them
    // through their element.
    if (info->valueKind_ != ValueKind::Reference) byFullName_[info->fullName_].push_back(published);
    valueTypes_.push_back(std::move(info));
    return published;
}

TypeRegistry& TypeRegistry::Instance() {
    // Never destroyed: other process-wide objects may still name types while they shut down.
    union Holder {
        TypeRegistry registry;
        Holder() : registry() {}
        // A union does not destroy its members by itself, so this empty body is what keeps the
        // registry alive at process exit.
        ~Holder() {}
    };
    static Holder holder;
    return holder.registry;
}

bool TypeRegistry::RegisterAssembly(const std::string& assemblyName, const std::function<void(Unit&)>& fill) {
    // Recursive, because fill may register the units it depends on from the same thread. Other
    // threads wait until the running registration has finished.
    std::lock_guard registration(registrationMutex_);
    {
        std::unique_lock lock(dataMutex_);
        if (std::find(assemblies_.begin(), assemblies_.end(), assemblyName) != assemblies_.end()) return false;
        // The name is recorded before fill runs, so units that register each other in a circle end
        // with false instead of recursing forever. The data lock is released first, since the
        // calls inside fill take it themselves.
        assemblies_.push_back(assemblyName);
    }
    Unit unit(*this, assemblyName);
    fill(unit);
    return true;
}

bool TypeRegistry::IsAssemblyRegistered(std::string_view assemblyName) const {
    std::shared_lock lock(dataMutex_);
    return std::find(assemblies_.begin(), assemblies_.end(), assemblyName) != assemblies_.end();
}

std::vector<std::string> TypeRegistry::Assemblies() const {
    std::shared_lock lock(dataMutex_);
    return assemblies_;
}

TypeBuilder<void> TypeRegistry::Unit::GenericDefinition(std::string fullName, TypeKind kind) {
    auto info = registry_.Start(*this, std::move(fullName), kind, nullptr);
    info->genericArity_ = ArityOf(info->fullName_);
    if (info->genericArity_ == 0)
        throw std::invalid_argument("Generic definition without arity mark: " + info->fullName_);
    // Pointing at itself is what marks a definition; closed types point at their definition
    // instead.
    info->genericDefinition_ = info.get();
    return TypeBuilder<void>(registry_, std::move(info));
}

// Checks the name and the C++ type, then returns a description that no lookup can see until
// Publish.
std::unique_ptr<TypeInfo> TypeRegistry::Start(const Unit& unit, std::string fullName, TypeKind kind,
                                              const std::type_info* native) const {
    // A comma is accepted only along with a bracket, as in closed generic names; elsewhere Find
    // would take it for the start of the unit name.
    if (fullName.empty() || (fullName.find(',') != std::string::npos && fullName.find('[') == std::string::npos))
        throw std::invalid_argument("Invalid type name '" + fullName + "'");
    {
        std::shared_lock lock(dataMutex_);
        // Also catches a C++ type that Describe has already published as a value type, so an enum
        // has to be registered before the first field that uses it.
        if (native && byNative_.count(std::type_index(*native)))
            throw std::invalid_argument("Type registered twice: " + fullName);
        if (FindByFullNameUnlocked(fullName, unit.Name()))
            throw std::invalid_argument("Name registered twice in " + unit.Name() + ": " + fullName);
    }
    auto info = std::make_unique<TypeInfo>();
    info->registry_ = const_cast<TypeRegistry*>(this);
    info->fullName_ = std::move(fullName);
    info->assemblyName_ = unit.Name();
    info->kind_ = kind;
    info->nativeType_ = native;
    // Cuts off the generic arguments before looking for the last dot, because they contain dots
    // too: "Game.Box`1[[Game.Item, Game]]" gives namespace "Game" and name "Box`1".
    const std::string_view base = std::string_view(info->fullName_).substr(0, info->fullName_.find('['));
    const auto dot = base.rfind('.');
    info->namespaceName_ = dot == std::string_view::npos ? std::string() : std::string(base.substr(0, dot));
    info->name_ = std::string(dot == std::string_view::npos ? base : base.substr(dot + 1));
    return info;
}

// Flattens the ancestry first, reading only types that are already published, and takes the lock
// just to add the result to the indexes.
void TypeRegistry::Publish(std::unique_ptr<TypeInfo> info) {
    auto addAncestor = [&info](const TypeInfo* type, TypeInfo::CastFunction cast) {
        if (!info->FindAncestor(type)) info->ancestors_.push_back({type, {cast}});
        for (const auto& inherited : type->ancestors_) {
            // The first path found to an ancestor stays, so a directly declared interface keeps
            // its own cast even when the base class offers another route.
            if (info->FindAncestor(inherited.type)) continue;
            // Begins with the step to the direct parent and goes on with the parent's own path: if
            // B derives from A and C from B, then C reaches A through C to B, then B to A.
            std::vector<TypeInfo::CastFunction> path{cast};
            path.insert(path.end(), inherited.path.begin(), inherited.path.end());
            info->ancestors_.push_back({inherited.type, std::move(path)});
        }
    };
    auto addInterface = [&info](const TypeInfo* type) {
        if (std::find(info->interfaces_.begin(), info->interfaces_.end(), type) == info->interfaces_.end())
            info->interfaces_.push_back(type);
    };
    for (const auto& [iface, cast] : info->declaredInterfaces_) {
        addAncestor(iface, cast);
        addInterface(iface);
        for (const TypeInfo* inherited : iface->interfaces_) addInterface(inherited);
    }
    if (info->baseType_) {
        addAncestor(info->baseType_, info->baseCast_);
        for (const TypeInfo* inherited : info->baseType_->interfaces_) addInterface(inherited);
    }

    // The address stays right after publishing, because moving the unique_ptr hands over ownership
    // without moving the object.
    for (auto& field : info->fields_) field.declaringType_ = info.get();

    // One exclusive lock covers all three containers, so a reader finds the type in each of them
    // or in none.
    std::unique_lock lock(dataMutex_);
    const TypeInfo* published = info.get();
    byFullName_[published->fullName_].push_back(published);
    if (published->nativeType_) byNative_.emplace(std::type_index(*published->nativeType_), published);
    types_.push_back(std::move(info));
}

// Produces the one spelling under which closed types are indexed: "Game.Box`1" with Game.Item from
// unit Game becomes "Game.Box`1[[Game.Item, Game]]". Lookups must build their key here as well.
std::string TypeRegistry::ClosedGenericName(const TypeInfo* definition, const std::vector<const TypeInfo*>& arguments) {
    std::string name = definition->FullName() + "[";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) name += ",";
        name += "[" + arguments[i]->AssemblyQualifiedName() + "]";
    }
    return name + "]";
}

const TypeInfo* TypeRegistry::FindByFullName(std::string_view fullName) const {
    std::shared_lock lock(dataMutex_);
    return FindByFullNameUnlocked(fullName, {});
}

// Types sharing a name are kept in publishing order, and an empty assembly accepts the first of
// them.
const TypeInfo* TypeRegistry::FindByFullNameUnlocked(std::string_view fullName, std::string_view assembly) const {
    const auto found = byFullName_.find(std::string(fullName));
    if (found == byFullName_.end()) return nullptr;
    for (const TypeInfo* type : found->second)
        if (assembly.empty() || type->AssemblyName() == assembly) return type;
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    std::shared_lock lock(dataMutex_);
    return FindUnlocked(name);
}

// Resolves nested names by calling itself for each generic argument. It takes no data lock because
// the caller holds it, and a shared_mutex must not be locked again by the thread that owns it.
const TypeInfo* TypeRegistry::FindUnlocked(std::string_view name) const {
    std::vector<std::string_view> parts;
    if (!SplitTopLevel(name, parts)) return nullptr;
    std::string_view typeName = Trim(parts[0]);
    // Parts after the unit name are version, culture and key: nothing here depends on them.
    const std::string_view assembly = parts.size() > 1 ? Trim(parts[1]) : std::string_view();
    int arrayRank = 0;
    // Strips array marks from the right and counts them, so "Game.Item[][]" leaves "Game.Item"
    // with rank 2. The size test leaves a bare "[]" unstripped.
    while (typeName.size() > 2 && typeName.substr(typeName.size() - 2) == "[]") {
        typeName.remove_suffix(2);
        ++arrayRank;
    }
    if (typeName.empty()) return nullptr;

    const TypeInfo* type = nullptr;
    const auto open = typeName.find('[');
    if (open == std::string_view::npos) {
        type = FindByFullNameUnlocked(typeName, assembly);
    } else {
        if (typeName.back() != ']') return nullptr;
        // Searched in all units, because a unit named after the closed type qualifies that type
        // and not its definition.
        const TypeInfo* definition = FindByFullNameUnlocked(Trim(typeName.substr(0, open)), {});
        if (!definition || !definition->IsGenericTypeDefinition()) return nullptr;
        std::vector<std::string_view> argumentTexts;
        // Drops the outermost bracket pair: "[[A, U],[B, U]]" becomes "[A, U],[B, U]", which
        // splits into two arguments.
        if (!SplitTopLevel(typeName.substr(open + 1, typeName.size() - open - 2), argumentTexts)) return nullptr;
        if (static_cast<int>(argumentTexts.size()) != definition->GenericArity()) return nullptr;
        std::vector<const TypeInfo*> arguments;
        for (std::string_view text : argumentTexts) {
            text = Trim(text);
            // An argument may also come without its own brackets, as in "Box`1[Game.Item]"; it
            // then carries no unit name.
            if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
            const TypeInfo* argument = FindUnlocked(text);
            if (!argument) return nullptr;
            arguments.push_back(argument);
        }
        // Rebuilds the name from the resolved arguments, so extra spaces, version parts and
        // omitted unit names in the request do not prevent a match.
        type = FindByFullNameUnlocked(ClosedGenericName(definition, arguments), assembly);
    }
    // Wraps the element once per mark, each pass using the previous array as its element.
    for (int i = 0; type && i < arrayRank; ++i) type = MakeArrayTypeUnlocked(type);
    return type;
}

const TypeInfo* TypeRegistry::MakeArrayType(const TypeInfo* element) const {
    if (!element) return nullptr;
    return MakeArrayTypeUnlocked(element);
}

// Creates the description on first request and returns the same one afterwards. It locks
// arrayMutex_ itself, which lets Find add arrays while holding only a shared data lock. A
// description made here has no native type, and its operations stay null.
const TypeInfo* TypeRegistry::MakeArrayTypeUnlocked(const TypeInfo* element) const {
    std::lock_guard lock(arrayMutex_);
    auto& slot = arrays_[element];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->registry_ = const_cast<TypeRegistry*>(this);
        slot->fullName_ = element->FullName() + "[]";
        slot->name_ = element->Name() + "[]";
        slot->namespaceName_ = element->Namespace();
        slot->assemblyName_ = element->AssemblyName();
        slot->elementType_ = element;
        slot->valueKind_ = ValueKind::Array;
    }
    return slot.get();
}

const TypeInfo* TypeRegistry::Of(const std::type_info& type) const {
    std::shared_lock lock(dataMutex_);
    const auto found = byNative_.find(std::type_index(type));
    return found == byNative_.end() ? nullptr : found->second;
}

// Once a shared_ptr type has been described, this gives the name of its pointee, since that is the
// full name the reference carries.
std::string TypeRegistry::NameOf(const std::type_info& type) const {
    if (const TypeInfo* registered = Of(type)) return registered->FullName();
    return Demangle(type);
}

std::vector<const TypeInfo*> TypeRegistry::Types() const { return TypesFrom(0); }

// The list only grows at its end, so a reader can pass the number of types it has already seen and
// receive just the newer ones; a position past the end gives an empty result.
std::vector<const TypeInfo*> TypeRegistry::TypesFrom(std::size_t from) const {
    std::shared_lock lock(dataMutex_);
    std::vector<const TypeInfo*> result;
    for (std::size_t i = from; i < types_.size(); ++i) result.push_back(types_[i].get());
    return result;
}

std::size_t TypeRegistry::TypeCount() const {
    std::shared_lock lock(dataMutex_);
    return types_.size();
}

std::vector<const TypeInfo*> TypeRegistry::TypesOf(std::string_view assemblyName) const {
    std::shared_lock lock(dataMutex_);
    std::vector<const TypeInfo*> result;
    for (const auto& type : types_)
        if (type->AssemblyName() == assemblyName) result.push_back(type.get());
    return result;
}

// Scans every registered type, leaving out base itself even when it is concrete, along with
// interfaces, abstract classes and open generic definitions. A null base, such as an unregistered
// C++ type gives, yields an empty list.
std::vector<const TypeInfo*> TypeRegistry::ImplementationsOf(const TypeInfo* base) const {
    std::vector<const TypeInfo*> result;
    if (!base) return result;
    std::shared_lock lock(dataMutex_);
    for (const auto& type : types_) {
        if (type.get() == base || !type->IsClass() || type->IsAbstract() || type->IsGenericTypeDefinition()) continue;
        if (base->IsAssignableFrom(type.get())) result.push_back(type.get());
    }
    return result;
}

}  // namespace Engine
