/*
 * Keeps the throw-or-report flag in step with one text property. Initialize subscribes to that
 * property and applies its current value, later changes arrive through the same handler, and
 * Deinitialize unsubscribes and clears the flag. The subscription lives in a single mutex-guarded
 * Watch, while callers of Throw read the atomic flag without taking that mutex.
 */
#include "sdk/foundation/core/Exceptions.h"

#include "platform/core/Debug.h"
#include "sdk/foundation/json/PropertyTree.h"

#include <algorithm>
#include <mutex>

namespace Vantorin {
namespace {

struct Watch {
    std::mutex mutex;
    std::shared_ptr<StringProperty> throwExceptionsProperty;
    Engine::EventToken token = 0;
};

Watch& Watched() {
    static Watch watch;
    return watch;
}

std::string ToLowerInvariant(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

void StopWatching(Watch& watch) {
    if (watch.throwExceptionsProperty) watch.throwExceptionsProperty->ValueChanged().Remove(watch.token);
    watch.throwExceptionsProperty.reset();
    watch.token = 0;
}

}  // namespace

void Exceptions::Initialize(PropertyTree* diagnosticsConfig) {
    auto& watch = Watched();
    std::lock_guard lock(watch.mutex);
    // Drops the earlier subscription first, so a second Initialize leaves a single handler
    // attached and the former tree can no longer move the flag.
    StopWatching(watch);
    std::shared_ptr<StringProperty> property;
    if (diagnosticsConfig) property = diagnosticsConfig->GetProperty(throwExceptionsPropertyPath);
    // Detached: stands in for a configuration without the setting.
    if (!property) property = std::make_shared<StringProperty>("true");
    watch.throwExceptionsProperty = property;
    watch.token = property->ValueChanged().Add(&Exceptions::ThrowExceptionsPropertyOnValueChanged);
    // Applies the value the property already holds. The handler takes no lock, so it can run while
    // this function holds the mutex.
    ThrowExceptionsPropertyOnValueChanged(property->Value());
}

void Exceptions::Deinitialize() {
    auto& watch = Watched();
    std::lock_guard lock(watch.mutex);
    StopWatching(watch);
    throwExceptions.store(false);
}

void Exceptions::ThrowExceptionsPropertyOnValueChanged(const std::string& value) {
    throwExceptions.store(ToLowerInvariant(value) == "true");
}

void Exceptions::Report(const std::exception& exception) {
    WouldThrow.Raise(exception);
    Engine::Debug::LogError(std::string("Exception has not been thrown! ") + exception.what());
}

}  // namespace Vantorin
