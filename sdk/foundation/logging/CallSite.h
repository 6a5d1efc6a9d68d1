#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::FilteredLogger {

// Where a log call comes from: the namespace, class and method whose dotted prefixes make the call's
// logger categories. Call sites pass it implicitly (the compiler's location of the call, from which the
// qualified function name is read) or explicitly.
class CallSite {
public:
    CallSite() = default;
    CallSite(std::source_location where) : functionName_(where.function_name()) {}  // NOLINT: implicit by design
    CallSite(std::string_view namespaceName, std::string_view className, std::string_view methodName)
        : namespaceName_(namespaceName), className_(className), methodName_(methodName), isExplicit_(true) {}

    bool IsKnown() const { return isExplicit_ || (functionName_ && *functionName_); }

    // "A.B.C.M" gives A, A.B, A.B.C and A.B.C.M; without a namespace only "C.M".
    std::vector<std::string> Categories() const;

    // Splits a compiler function signature ("void A::B::C::M(int) [with ...]") into its dotted parts,
    // without return type, parameters, template arguments and anonymous namespaces; a lambda counts
    // as the function that encloses it.
    static std::vector<std::string> QualifiedNameParts(std::string_view signature);

private:
    const char* functionName_ = nullptr;
    std::string_view namespaceName_;
    std::string_view className_;
    std::string_view methodName_;
    bool isExplicit_ = false;
};

// The categories argument of one log call: given by the caller, or derived from its call site the
// first time an output needs them, and reused for every further output of the same call.
class LogCategories {
public:
    LogCategories() = default;
    explicit LogCategories(const CallSite& site) : site_(site) {}
    explicit LogCategories(std::vector<std::string> given) : categories_(std::move(given)) {}

    // Null when the call has none: none given, and none derived (autogeneration off or nothing known).
    const std::vector<std::string>* Get(bool autogenerate);

private:
    CallSite site_;
    std::optional<std::vector<std::string>> categories_;
};

}  // namespace Vantorin::FilteredLogger
