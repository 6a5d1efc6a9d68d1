/*
 * Turns the origin of a log call into dotted category names, from the broadest to the narrowest.
 * An explicit site supplies namespace, class and method directly, while a compiler signature is
 * first cut into parts by QualifiedNameParts; both then go through Join and Prefixes.
 * LogCategories runs this at most once, when an output asks for it, and keeps the result.
 */
#include "sdk/foundation/logging/CallSite.h"

namespace Vantorin::FilteredLogger {
namespace {

std::vector<std::string> Prefixes(const std::string& dotted) {
    std::vector<std::string> result;
    for (std::size_t dot = dotted.find('.'); dot != std::string::npos; dot = dotted.find('.', dot + 1))
        result.push_back(dotted.substr(0, dot));
    result.push_back(dotted);
    return result;
}

std::string Join(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        // Skipping empty parts keeps stray dots out: an empty class with method "M" gives "M", not
        // ".M".
        if (parts[i].empty()) continue;
        if (!text.empty()) text += '.';
        text += parts[i];
    }
    return text;
}

}  // namespace

std::vector<std::string> CallSite::QualifiedNameParts(std::string_view signature) {
    if (const auto with = signature.find(" [with "); with != std::string_view::npos)
        signature = signature.substr(0, with);
    // The name ends at the first parameter list outside template arguments; for a lambda that is the
    // enclosing function's.
    int angle = 0;
    std::size_t end = signature.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const char c = signature[i];
        if (c == '<') {
            ++angle;
        } else if (c == '>') {
            --angle;
        } else if (angle == 0 && c == ' ') {
            // A space directly after "operator" belongs to a conversion such as "operator bool",
            // so it must not restart the name.
            const std::string_view before = signature.substr(0, i);
            if (before.size() < 8 || before.substr(before.size() - 8) != "operator")
                start = i + 1;  // drops return type
        } else if (angle == 0 && c == '(') {
            const std::string_view before = signature.substr(0, i);
            // In "A::operator()(int)" the first parenthesis is part of the name and the second
            // opens the parameters.
            if (before.size() >= 8 && before.substr(before.size() - 8) == "operator") continue;
            end = i;
            break;
        }
    }
    if (start > end) start = 0;
    // "void A::B::M(int)" gives start 5 and end 12, hence "A::B::M".
    std::string_view name = signature.substr(start, end - start);
    // Cuts the operator's symbol or target type, so "A::operator bool" becomes "A::operator"; 10
    // is the length of "::operator".
    if (const auto op = name.find("::operator"); op != std::string_view::npos) name = name.substr(0, op + 10);

    std::vector<std::string> parts;
    std::string current;
    angle = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') {
            ++angle;
        } else if (c == '>') {
            --angle;
        } else if (angle == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            if (!current.empty() && current != "{anonymous}") parts.push_back(current);
            current.clear();
            ++i;
        } else if (angle == 0) {
            current += c;
        }
    }
    if (!current.empty() && current != "{anonymous}") parts.push_back(current);
    return parts;
}

std::vector<std::string> CallSite::Categories() const {
    std::string namespacePart;
    std::string typeAndMethod;
    if (isExplicit_) {
        namespacePart = std::string(namespaceName_);
        typeAndMethod = Join({std::string(className_), std::string(methodName_)}, 0, 2);
    } else if (functionName_) {
        const auto parts = QualifiedNameParts(functionName_);
        if (parts.empty()) return {};
        // C++ does not tell a namespace from a class: the last two parts are class and method, a
        // function directly in a namespace counts as a method of that namespace.
        const std::size_t typeStart = parts.size() >= 3 ? parts.size() - 2 : parts.size() - 1;
        // Parts A, B, C, M split into "A.B" and "C.M"; parts A, M split into "A" and "M".
        namespacePart = Join(parts, 0, typeStart);
        typeAndMethod = Join(parts, typeStart, parts.size());
    }
    if (typeAndMethod.empty() && namespacePart.empty()) return {};
    if (namespacePart.empty()) return {typeAndMethod};
    return Prefixes(typeAndMethod.empty() ? namespacePart : namespacePart + "." + typeAndMethod);
}

const std::vector<std::string>* LogCategories::Get(bool autogenerate) {
    // An empty result is stored too and not derived again. With autogenerate false nothing is
    // stored, so a later request with true can still derive.
    if (!categories_ && autogenerate && site_.IsKnown()) categories_ = site_.Categories();
    if (!categories_ || categories_->empty()) return nullptr;
    return &*categories_;
}

}  // namespace Vantorin::FilteredLogger
