/*
 * Keeps the throwExceptions flag in step with a watched setting, and reports exceptions that are
 * not thrown. Initialize subscribes to the setting and applies its current value; Deinitialize
 * ends the subscription and leaves the flag false. The mutex guards the setting and its token; the
 * change handler does not take it, so Initialize can call the handler while holding it.
 */
#include "sdk/foundation/Exceptions.h"

#include "platform/core/Debug.h"

#include <algorithm>
#include <mutex>

namespace Vantorin {
namespace {

// Stands in for the setting when the configuration has none.
class DetachedSetting : public IWatchedSetting {
public:
    explicit DetachedSetting(std::string value) : value(std::move(value)) {}
    std::string Value() const override { return value; }
    Token Subscribe(ChangedHandler) override { return 0; }
    void Unsubscribe(Token) override {}

private:
    std::string value;
};

struct Watch {
    std::mutex mutex;
    std::shared_ptr<IWatchedSetting> throwExceptionsProperty;
    IWatchedSetting::Token token = 0;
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
    // The token belongs to the setting that issued it, so it is given back before that setting is
    // let go.
    if (watch.throwExceptionsProperty) watch.throwExceptionsProperty->Unsubscribe(watch.token);
    watch.throwExceptionsProperty.reset();
    watch.token = 0;
}

}  // namespace

void Exceptions::Initialize(ISettingsNode* diagnosticsConfig) {
    auto& watch = Watched();
    std::lock_guard lock(watch.mutex);
    // A repeated Initialize must not leave the earlier subscription active.
    StopWatching(watch);
    std::shared_ptr<IWatchedSetting> property;
    if (diagnosticsConfig) property = diagnosticsConfig->GetSetting(throwExceptionsPropertyPath);
    if (!property) property = std::make_shared<DetachedSetting>("true");
    watch.throwExceptionsProperty = property;
    // Subscribed before the value is read, so a change right after the read still reaches the
    // handler.
    watch.token = property->Subscribe(&Exceptions::ThrowExceptionsPropertyOnValueChanged);
    ThrowExceptionsPropertyOnValueChanged(property->Value());
}

void Exceptions::Deinitialize() {
    auto& watch = Watched();
    std::lock_guard lock(watch.mutex);
    StopWatching(watch);
    throwExceptions.store(false);
}

void Exceptions::ThrowExceptionsPropertyOnValueChanged(const std::string& value) {
    // Casing does not matter, but anything else turns throwing off: "TRUE" is on, "1" is off.
    throwExceptions.store(ToLowerInvariant(value) == "true");
}

void Exceptions::Report(const std::exception& exception) {
    WouldThrow.Raise(exception);
    Engine::Debug::LogError(std::string("Exception has not been thrown! ") + exception.what());
}

}  // namespace Vantorin
