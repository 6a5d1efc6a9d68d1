/*
 * Looks up registered types by name, including names they had before a rename, and answers
 * questions about inheritance, fields and kinds. One mutex-guarded table caches the registry:
 * lookups lock it through WithTable, which first takes in newly registered types, and results
 * leave as copies. Former names are mapped on first need and kept current after that. Ignored
 * assemblies have to be registered before the first such lookup, because that lookup closes the
 * list.
 */
#include "sdk/foundation/core/ReflectionUtility.h"

#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <unordered_map>

namespace Vantorin::Utility {
namespace {

// The engine's own units: they never hold SDK services, configuration nodes or other SDK contracts.
std::set<std::string> DefaultIgnoredAssemblies() {
    return {"Engine.Core",     "Engine.Runtime", "Engine.Storage", "Engine.Scene",  "Engine.Physics", "Engine.Input",
            "Engine.Tween",    "Engine.Render",  "Engine.Audio",   "Engine.Net",    "Engine.Android", "Engine.Services",
            "Engine.Vehicles", "Engine.Minimap", "Engine.UI",      "Engine.Testing"};
}

// The mutex guards all other members. registryTypesSeen is a position in the registry, not the
// size of types: ignored and duplicate types count towards it too.
struct Table {
    std::mutex mutex;
    std::set<std::string> ignored = DefaultIgnoredAssemblies();
    bool built = false;
    std::size_t registryTypesSeen = 0;
    std::vector<Type> types;
    std::unordered_map<std::string, Type> byFullName;
    bool formerNamesBuilt = false;
    std::unordered_map<std::string, std::string> formerTypeNamesMap;
};

// Built on first use, so code that runs during static initialization can reach it as well.
Table& TheTable() {
    static Table table;
    return table;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Errors found while the table is locked are logged once it is released: the logger itself may need
// the table.
using Problems = std::vector<std::string>;

void Report(const Problems& problems) {
    for (const auto& problem : problems)
        Log::Error({problem, CallSite("Vantorin.Utility", "ReflectionUtility", "CacheTypes")});
}

// The first mapping of a former name wins. Repeating the same pair is silent, while a different
// current name is reported and dropped.
void AddFormerName(Table& table, const std::string& previousName, const std::string& currentName, Problems& problems) {
    const auto [entry, added] = table.formerTypeNamesMap.emplace(previousName, currentName);
    if (!added && entry->second != currentName)
        problems.push_back("Former type name '" + previousName + "' is declared for both '" + entry->second +
                           "' and '" + currentName + "'. The first one is used.");
}

// Version, culture and key token are stripped from the current name, so the stored value has the
// short "Game.Item, Game" form.
void AddFormerNamesOf(Table& table, Type type, Problems& problems) {
    for (const auto& previous : type->FormerNames())
        AddFormerName(table, previous,
                      ReflectionUtility::StripAssemblyFullyQualifiedTypeName(type->AssemblyQualifiedName()), problems);
}

// Brings the table up to date with the registry; call with the table locked.
void Sync(Table& table, Problems& problems) {
    // Set even when the registry has nothing new: from here on TryRegisterIgnoredAssembly refuses.
    table.built = true;
    auto& registry = Engine::TypeRegistry::Instance();
    if (registry.TypeCount() == table.registryTypesSeen) return;
    const auto added = registry.TypesFrom(table.registryTypesSeen);
    // Advances by everything read, before filtering. With 10 types seen and 3 new ones, of which 2
    // are ignored, it becomes 13; counting only the kept one would give 11, and the count check
    // above would never match again.
    table.registryTypesSeen += added.size();
    for (Type type : added) {
        if (table.ignored.count(type->AssemblyName())) continue;
        // For two types with the same full name the first registered stays, and the later one
        // enters neither the list nor the former names.
        if (!table.byFullName.emplace(type->FullName(), type).second) continue;
        table.types.push_back(type);
        // Before the first former-name lookup this is skipped, since FindFormerName then goes
        // through the whole type list itself.
        if (table.formerNamesBuilt) AddFormerNamesOf(table, type, problems);
    }
}

// Runs use on the locked, up-to-date table. The mutex is not recursive, so use must not call
// anything that enters WithTable or locks the table again. The plain auto return type makes a
// copy, so no reference into the table outlives the lock.
template <class F>
auto WithTable(F&& use) {
    RegisterFoundationTypes();
    auto& table = TheTable();
    Problems problems;
    struct ReportOnExit {
        Problems& problems;
        ~ReportOnExit() { Report(problems); }
    } reportOnExit{problems};
    // Declared after reportOnExit, so it is destroyed first: the mutex is free by the time the
    // problems are logged, also when use throws.
    std::lock_guard lock(table.mutex);
    Sync(table, problems);
    return use(table, problems);
}

// Takes the exact key, normally "Type, Assembly", and makes a single step: a result that is itself
// a former name is not followed further.
std::optional<std::string> FindFormerName(const std::string& key) {
    return WithTable([&](Table& table, Problems& problems) -> std::optional<std::string> {
        if (!table.formerNamesBuilt) {
            // Builds the map once; types registered later are added by Sync.
            table.formerNamesBuilt = true;
            for (Type type : table.types) AddFormerNamesOf(table, type, problems);
        }
        const auto found = table.formerTypeNamesMap.find(key);
        if (found == table.formerTypeNamesMap.end()) return std::nullopt;
        return found->second;
    });
}

// "[[A, AsmA],[B, AsmB]]" -> "A, AsmA", "B, AsmB".
bool ParseGenericArguments(std::string_view text, std::vector<std::string>& arguments) {
    text = Trim(text);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    const std::string_view inner = text.substr(1, text.size() - 2);
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= inner.size(); ++i) {
        // The extra round past the end acts as a closing comma for the last item. For "[A,
        // AsmA],[B, AsmB]" the comma at 9 ends the first item and the imagined one at 19 ends the
        // second.
        const char c = i < inner.size() ? inner[i] : ',';
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth < 0) return false;
        } else if (c == ',' && depth == 0) {
            const std::string_view item = Trim(inner.substr(start, i - start));
            if (item.size() < 2 || item.front() != '[' || item.back() != ']') return false;
            arguments.emplace_back(Trim(item.substr(1, item.size() - 2)));
            start = i + 1;
        }
    }
    // An unclosed bracket leaves depth above 0, so the imagined comma never ends that item and the
    // text is rejected here.
    return depth == 0 && !arguments.empty();
}

// "Game.Item, Game" -> "Game.Item[], Game".
std::string InsertArrayMark(const std::string& qualifiedName) {
    const auto comma = qualifiedName.rfind(", ");
    if (comma == std::string::npos) return qualifiedName + "[]";
    return qualifiedName.substr(0, comma) + "[]" + qualifiedName.substr(comma);
}

}  // namespace

// Locks directly instead of through WithTable, so reading the list does not close it.
std::set<std::string> ReflectionUtility::IgnoredAssemblies() {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    return table.ignored;
}

// False without a warning means the name was already in the list; false with one means the list is
// closed. The inner block releases the lock before the warning is logged, as the logger may need
// the table.
bool ReflectionUtility::TryRegisterIgnoredAssembly(const std::string& assemblyName) {
    {
        auto& table = TheTable();
        std::lock_guard lock(table.mutex);
        if (!table.built) return table.ignored.insert(assemblyName).second;
    }
    Log::WarningFormat(
        "Failed to register assembly '{0}' to be ignored because type cache is already loaded. Make sure you call "
        "'{1}' before Core is initialized",
        assemblyName, "TryRegisterIgnoredAssembly");
    return false;
}

Type ReflectionUtility::GetType(std::string_view fullName) {
    Type cached = WithTable([&](Table& table, Problems&) -> Type {
        const auto found = table.byFullName.find(std::string(fullName));
        return found == table.byFullName.end() ? nullptr : found->second;
    });
    // The registry is asked last, which still finds types the table leaves out, such as those of
    // ignored assemblies.
    return cached ? cached : Engine::TypeRegistry::Instance().Find(fullName);
}

bool ReflectionUtility::TryGetType(std::string_view fullName, Type& type) {
    type = GetType(fullName);
    return type != nullptr;
}

// Returns a snapshot in registration order, without ignored assemblies; types registered later
// appear in the next call.
std::vector<Type> ReflectionUtility::GetAllTypes() {
    return WithTable([](Table& table, Problems&) { return table.types; });
}

std::string ReflectionUtility::StripAssemblyFullyQualifiedTypeName(std::string_view typeName) {
    static const std::regex parts(R"(, ((Culture|PublicKeyToken)=\w*)|(, Version=\d+.\d+.\d+.\d+))");
    return std::regex_replace(std::string(typeName), parts, "");
}

// "Game.Box`1[[Game.Item, Game]]" becomes "Game.Box". A name without the mark, or with the mark as
// its last character, comes back unchanged.
std::string ReflectionUtility::StripGenericSpecification(std::string_view typeName) {
    const auto mark = typeName.find('`');
    if (mark == std::string_view::npos || mark + 1 >= typeName.size()) return std::string(typeName);
    return std::string(typeName.substr(0, mark));
}

void ReflectionUtility::AddFormerTypeName(Type type, const std::string& previousName) {
    if (type) AddFormerTypeName(type->AssemblyQualifiedName(), previousName);
}

void ReflectionUtility::AddFormerTypeName(const std::string& currentTypeName, const std::string& previousName) {
    // Names declared by the types enter the map before this one and so win over it. This has to be
    // a separate call, because nesting it in the one below would lock the mutex twice.
    FindFormerName(previousName);  // makes sure the map exists first
    WithTable([&](Table& table, Problems& problems) {
        AddFormerName(table, previousName, StripAssemblyFullyQualifiedTypeName(currentTypeName), problems);
        return 0;
    });
}

// Tries the current name first and former names only after that. An empty name gives null, and so
// does an unknown non-generic one.
Type ReflectionUtility::GetTypeIncludingFormerNames(std::string_view typeName) {
    if (typeName.empty()) return nullptr;
    const std::string stripped = StripAssemblyFullyQualifiedTypeName(typeName);
    // The last comma separates the assembly: "Game.Item, Game" gives "Game.Item" and "Game". In a
    // generic name without an assembly it can fall inside the arguments, but such a name ends in
    // "]]" and does not reach the former-name lookup.
    const auto comma = stripped.rfind(',');
    std::string typePart = stripped;
    std::string assemblyName;
    if (comma != std::string::npos && comma > 0) {
        typePart = std::string(Trim(std::string_view(stripped).substr(0, comma)));
        assemblyName = std::string(Trim(std::string_view(stripped).substr(comma + 1)));
    }
    const bool isGeneric = stripped.size() >= 2 && stripped.compare(stripped.size() - 2, 2, "]]") == 0;

    Type type = assemblyName.empty() ? GetType(stripped) : Engine::TypeRegistry::Instance().Find(typeName);
    if (type) return type;
    if (!isGeneric) {
        TryGetFormerType(typePart, assemblyName, type);
        return type;
    }
    Exceptions::Throw(std::invalid_argument("Invalid type name exception for type '" + std::string(typeName) +
                                            "'. Generic types names are required to have assembly name specified"));
    return nullptr;
}

// Replaces the renamed parts of a name and asks the registry for the result.
// "Game.OldBox`1[[Game.OldItem, Game]]" with assembly "Game" becomes "Game.Box`1[[Game.Item,
// Game]], Game" when both names are mapped. The type is null whenever the result is false.
bool ReflectionUtility::TryGetFormerType(std::string_view fullTypeName, std::string_view assemblyName, Type& type) {
    type = nullptr;
    std::string name(Trim(fullTypeName));
    const bool isArray = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
    // The array mark is taken off because former names are looked up by element type; it is put
    // back before the registry is asked.
    if (isArray) name.resize(name.size() - 2);

    std::string definition = name;
    std::string argumentsText;
    const auto mark = name.find('`');
    if (mark != std::string::npos) {
        const auto open = name.find('[', mark);
        if (open != std::string::npos) argumentsText = name.substr(open);
        definition = StripGenericSpecification(name);
    }
    // Generic types are looked up without arity or arguments, as in "Game.OldBox, Game", so a
    // former name must be declared in that form to be found.
    const std::string key = assemblyName.empty() ? definition : definition + ", " + std::string(assemblyName);
    const auto current = FindFormerName(key);
    auto& registry = Engine::TypeRegistry::Instance();

    if (argumentsText.empty()) {
        // Only a generic name may go on without a mapping of its own, since it may be just its
        // arguments that were renamed.
        if (!current) return false;
        type = registry.Find(isArray ? InsertArrayMark(*current) : *current);
        return type != nullptr;
    }

    std::vector<std::string> arguments;
    if (!ParseGenericArguments(argumentsText, arguments)) {
        Log::ErrorFormat("'{0}' is not a valid generic arguments format.", argumentsText);
        return false;
    }
    std::string resolvedArguments;
    for (const auto& argument : arguments) {
        // Recursion resolves nested generics and renamed arguments alike. The table is not locked
        // at this point, which the nested lookups depend on.
        const Type resolved = GetTypeIncludingFormerNames(argument);
        if (!resolved) {
            Log::ErrorFormat("Unknown type '{0}' while resolving generic type.", argument);
            return false;
        }
        if (!resolvedArguments.empty()) resolvedArguments += ",";
        resolvedArguments += "[" + StripAssemblyFullyQualifiedTypeName(resolved->AssemblyQualifiedName()) + "]";
    }
    std::string currentDefinition = definition;
    std::string currentAssembly(assemblyName);
    if (current) {
        // Without a comma the whole text is the definition, and the assembly passed in stays in
        // use.
        const auto currentComma = current->rfind(',');
        currentDefinition =
            StripGenericSpecification(std::string(Trim(std::string_view(*current).substr(0, currentComma))));
        if (currentComma != std::string::npos)
            currentAssembly = std::string(Trim(std::string_view(*current).substr(currentComma + 1)));
    }
    // The arity comes from the number of parsed arguments, since both definitions had theirs
    // stripped.
    std::string rebuilt = currentDefinition + "`" + std::to_string(arguments.size()) + "[" + resolvedArguments + "]";
    if (isArray) rebuilt += "[]";
    if (!currentAssembly.empty()) rebuilt += ", " + currentAssembly;
    type = registry.Find(rebuilt);
    if (!type)
        Log::ErrorFormat("Invalid generic arguments format for type '{0}'. Passed arguments string was: '{1}'",
                         std::string(fullTypeName), argumentsText);
    return type != nullptr;
}

std::vector<Type> ReflectionUtility::GetInheritingTypes(Type baseType, bool includeAbstract, bool includeInterfaces,
                                                        std::string_view customAssembly,
                                                        std::span<const Type> excludingDerivingFrom,
                                                        bool includeBaseType) {
    std::vector<Type> result;
    if (!baseType) return result;
    // A custom assembly is read straight from the registry, so its types are found even if that
    // assembly is ignored.
    const auto candidates =
        customAssembly.empty() ? GetAllTypes() : Engine::TypeRegistry::Instance().TypesOf(customAssembly);
    for (Type type : candidates) {
        if (type->IsAbstract() && !includeAbstract) continue;
        if (type->IsInterface() && !includeInterfaces) continue;
        if (type == baseType && !includeBaseType) continue;
        if (!InheritsOrImplements(type, baseType)) continue;
        // An exclusion removes the type itself and everything derived from it; null entries have
        // no effect.
        const bool excluded = std::any_of(
            excludingDerivingFrom.begin(), excludingDerivingFrom.end(),
            [&](Type exclusion) { return exclusion && (type == exclusion || InheritsOrImplements(type, exclusion)); });
        if (!excluded) result.push_back(type);
    }
    return result;
}

// Interfaces and non-generic bases are left to IsAssignableFrom. For a generic class the base
// chain is walked, so a type derived from Box<int> also matches the open definition of Box.
bool ReflectionUtility::InheritsOrImplements(Type checkedType, Type baseType) {
    if (!checkedType || !baseType) return false;
    if (!baseType->IsGenericType() || baseType->IsInterface()) return baseType->IsAssignableFrom(checkedType);
    for (Type walked = checkedType; walked; walked = walked->BaseType()) {
        if (walked->IsGenericType() && walked->GenericTypeDefinition() == baseType) return true;
        if (baseType->IsAssignableFrom(walked)) return true;
    }
    return false;
}

// Null for abstract and reference types, and for object kinds without a reset operation; otherwise
// each call makes a new instance.
std::shared_ptr<void> ReflectionUtility::GetDefaultValue(Type type) {
    if (!type || type->IsAbstract() || type->GetValueKind() == Engine::ValueKind::Reference) return nullptr;
    if (type->GetValueKind() == Engine::ValueKind::Object && !type->Operations().reset) return nullptr;
    return type->CreateInstance();
}

// Fields of the most derived type come first, then those of each base. A name declared at two
// levels appears twice, and the caller does not own the pointers.
std::vector<const Engine::FieldInfo*> ReflectionUtility::GetAllFieldsForType(Type type) {
    std::vector<const Engine::FieldInfo*> fields;
    for (Type walked = type; walked; walked = walked->BaseType())
        for (const auto& field : walked->Fields()) fields.push_back(&field);
    return fields;
}

bool ReflectionUtility::IsListOrArray(Type type) {
    return type && (type->IsArray() || type->GetValueKind() == Engine::ValueKind::List);
}

bool ReflectionUtility::IsDictionary(Type type) {
    return type && type->GetValueKind() == Engine::ValueKind::Dictionary;
}

// A null type throws too, because IsListOrArray is false for it.
Type ReflectionUtility::GetArrayTypeElementType(Type type) {
    if (!IsListOrArray(type)) throw std::invalid_argument("Give type is not an array type");
    return type->ItemType();
}

}  // namespace Vantorin::Utility
