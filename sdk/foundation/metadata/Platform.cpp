/*
 * Turns the text of a build resource into a platform number and keeps it in a static, so later
 * callers get it without another read. Current() starts the first read,
 * ReloadCurrentPlatformFile() repeats it on request, and both end in the same step that stores the
 * number and tells platformChanged when it differs.
 */
#include "sdk/foundation/metadata/Platform.h"

#include "platform/storage/Resources.h"

#include <charconv>

namespace Vantorin {

const std::vector<int> Platform::AllPlatforms = {
    iOS,   tvOS,      Amazon, Android,         Windows, macOS, WindowsStandalone, Linux,
    WebGL, SamsungTV, Switch, DedicatedServer, PS4,     PS5,   XboxOne,           XboxSeries};
std::function<void(int)> Platform::platformChanged;
int Platform::current = -1;

int Platform::Current() {
    // Both -1 (nothing read) and MissingPlatformFile (-2) lead to a fresh read, while Unknown (0)
    // is kept like a real platform.
    if (current < 0) ReloadCurrentPlatformFile();
    return current;
}

std::string Platform::GetPlatformName(int platform) {
    switch (platform) {
        case iOS: return "iOS";
        case tvOS: return "tvOS";
        case Android: return "Android";
        case Amazon: return "Amazon";
        case WSAPlayer: return "WSAPlayer";
        case macOS: return "macOS";
        case WindowsStandalone: return "WindowsStandalone";
        case Linux: return "Linux";
        case WebGL: return "WebGL";
        case SamsungTV: return "SamsungTV";
        case Switch: return "Nintendo Switch";
        case DedicatedServer: return "Dedicated Server";
        case PS4: return "PS4";
        case PS5: return "PS5";
        case XboxOne: return "XboxOne";
        case XboxSeries: return "XboxSeries";
        default: return "Unknown";
    }
}

int Platform::ReadPlatformFile() {
    const auto text = ::Engine::Storage::Resources::LoadText(PlatformFileResourcePath);
    if (!text) return MissingPlatformFile;
    // The view points into text, which has to stay alive until parsing ends.
    std::string_view digits = *text;
    while (!digits.empty() &&
           (digits.front() == ' ' || digits.front() == '\t' || digits.front() == '\r' || digits.front() == '\n'))
        digits.remove_prefix(1);
    while (!digits.empty() &&
           (digits.back() == ' ' || digits.back() == '\t' || digits.back() == '\r' || digits.back() == '\n'))
        digits.remove_suffix(1);
    int value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // "13\n" is trimmed and gives 13; "13x" stops before the end and gives Unknown, as do blank
    // text and a number too large for int.
    if (digits.empty() || error != std::errc() || stop != end) return Unknown;
    return value;
}

void Platform::ReloadCurrentPlatformFile() {
    const int read = ReadPlatformFile();
    const bool changed = read != current;
    // Stored before the call, so a handler that asks Current() gets the new number.
    current = read;
    if (changed && platformChanged) platformChanged(current);
}

void Platform::ResetForTests() { current = -1; }

}  // namespace Vantorin
