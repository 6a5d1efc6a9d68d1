/*
 * Holds the last value written to each control in one process-wide table keyed by lower-case path;
 * a value stays until it is overwritten or cleared.
 */
#include "platform/input/InputControls.h"

#include <cctype>
#include <unordered_map>

namespace Engine::Input {
namespace {
std::unordered_map<std::string, Vector2>& Values() {
    static std::unordered_map<std::string, Vector2> values;
    return values;
}
}  // namespace

std::string InputControls::Normalize(std::string_view path) {
    std::string out(path);
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Vector2 InputControls::Read(std::string_view path) {
    auto& values = Values();
    auto it = values.find(Normalize(path));
    return it == values.end() ? Vector2::zero() : it->second;
}

void InputControls::Write(std::string_view path, const Vector2& value) {
    // Nothing is stored under an empty path, so an unbound composite part reads as zero.
    if (path.empty()) return;
    Values()[Normalize(path)] = value;
}

void InputControls::Clear() { Values().clear(); }

}  // namespace Engine::Input
