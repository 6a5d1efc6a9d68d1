/*
 * Forwards analytics calls to one shared platform implementation, which each service fetches in
 * its constructor and keeps for its lifetime. User property values are the exception to plain
 * forwarding: they are shortened first. Consent is set through the analytics interface but read
 * back through a second interface that the same object must also implement, so no copy of the flag
 * is held here.
 */
#include "sdk/privacy/FirebaseService.h"

#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/SharedImplementation.h"

#include <stdexcept>

namespace Vantorin::Firebase {

namespace {

// Never destroyed: at exit the instance may still be subscribed to events that are gone by then.
std::shared_ptr<IFirebase>& Instance() {
    static auto* instance = new std::shared_ptr<IFirebase>;
    return *instance;
}

}  // namespace

// ---- the shared implementation ----

std::shared_ptr<IFirebase> FirebaseWrapper::Firebase() {
    return SharedImplementation(Instance(), "No Firebase implementation found.");
}

// Drops only this reference. A service built earlier keeps its own shared pointer and goes on
// using the old instance, so build services again after a reset.
void FirebaseWrapper::ResetForTests() { Instance().reset(); }

// ---- the service ----

FirebaseService::FirebaseService() : firebase_(FirebaseWrapper::Firebase()) {}

void FirebaseService::InitializeService() { firebase_->Initialize(); }
void FirebaseService::DeinitializeService() { firebase_->Deinitialize(); }

void FirebaseService::LogEvent(const std::string& eventName) { firebase_->LogEvent(eventName); }
void FirebaseService::LogEvent(const std::string& eventName, const EventParameters& parameters) {
    firebase_->LogEvent(eventName, parameters);
}
void FirebaseService::LogEventOnce(const std::string& eventName) { firebase_->LogEventOnce(eventName); }
void FirebaseService::SetConsent(bool hasConsent) { firebase_->SetConsent(hasConsent); }
void FirebaseService::SetUserId(const std::string& userID) { firebase_->SetUserId(userID); }
void FirebaseService::SetUserPropertyString(const std::string& name, const std::optional<std::string>& propertyString) {
    firebase_->SetUserPropertyString(name, TruncateIfNecessary(name, propertyString));
}
std::optional<std::string> FirebaseService::AppInstanceId() const { return firebase_->AppInstanceId(); }
void FirebaseService::SetAppInstanceId(std::optional<std::string> appInstanceId) {
    firebase_->SetAppInstanceId(std::move(appInstanceId));
}
void FirebaseService::SetSessionTimeoutDuration(std::int64_t seconds) { firebase_->SetSessionTimeoutDuration(seconds); }

Privacy::IConsentConsumer& FirebaseService::Consumer() const {
    // The cast runs on each consent query, so an implementation without this interface can still
    // be constructed and log events; only the consent getters and the event accessor throw.
    auto* consumer = dynamic_cast<Privacy::IConsentConsumer*>(firebase_.get());
    if (!consumer) throw std::logic_error("The Firebase implementation does not derive a consent flag");
    return *consumer;
}

bool FirebaseService::HasConsent() const { return Consumer().HasConsent(); }
bool FirebaseService::HasAskedForConsent() const { return Consumer().HasAskedForConsent(); }
::Engine::Event<bool>& FirebaseService::HasConsentChanged() { return Consumer().HasConsentChanged(); }

std::optional<std::string> FirebaseService::TruncateIfNecessary(const std::string& name,
                                                                const std::optional<std::string>& value) {
    // Null and empty differ: null stays null, while an empty string skips the loop and comes back
    // as an empty value.
    if (!value) {
        Log::WarningFormat("User-property '{0}' received a null value \xE2\x80\x93 passing null (clears property).",
                           name);
        return std::nullopt;
    }
    // Firebase counts characters, not bytes.
    std::size_t characters = 0, cut = value->size();
    for (std::size_t i = 0; i < value->size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and belong to a character already
        // counted, so a two-byte character adds one.
        if ((static_cast<unsigned char>((*value)[i]) & 0xC0) == 0x80) continue;
        // Tested only at the start of a character, so the cut never splits a valid sequence. With
        // 40 two-byte characters, the 37th starts at byte 72 and the first 72 bytes are kept.
        if (characters == UserPropertyValueMaxLength) {
            cut = i;
            break;
        }
        ++characters;
    }
    if (cut == value->size()) return value;
    const std::string truncated = value->substr(0, cut);
    Log::InfoFormat(
        "Length of the value for '{0}' User Property exceeded {1} characters and will be truncated before sending to "
        "Firebase. Original value: '{2}', Truncated value: '{3}'.",
        name, std::to_string(UserPropertyValueMaxLength), *value, truncated);
    return truncated;
}

}  // namespace Vantorin::Firebase
