/*
 * Each direction looks for its own backend function and falls back to a string held in the
 * process, so a backend with only one of the two set splits reads from writes.
 */
#include "platform/core/Clipboard.h"

namespace Engine {
namespace {
std::string& InProcess() {
    static std::string text;
    return text;
}
Clipboard::Backend& Current() {
    static Clipboard::Backend backend;
    return backend;
}
}  // namespace

void Clipboard::SetText(const std::string& text) {
    if (Current().set)
        Current().set(text);
    else
        InProcess() = text;
}

std::string Clipboard::GetText() { return Current().get ? Current().get() : InProcess(); }

void Clipboard::SetBackend(Backend backend) { Current() = std::move(backend); }

}  // namespace Engine
