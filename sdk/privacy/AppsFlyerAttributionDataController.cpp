/*
 * Converts attribution callbacks into stored results and raises events about them. An incoming
 * payload goes through ToAttributionData, which copies nested plugin values into plain ones; the
 * result and its status are written to one static record, and then the matching event fires. This
 * order matters: a handler that asks the static getters sees the state its event is about. The
 * record has no lock, so callbacks and getters must stay on one thread.
 */
#include "sdk/privacy/AppsFlyerAttributionDataController.h"

#include "sdk/foundation/logging/Log.h"

#include <exception>
#include <vector>

namespace Vantorin::Attribution::AppsFlyer {

using ::Engine::Services::AppsFlyerDeepLinkStatus;
using ::Engine::Services::PluginValue;

namespace {
constexpr const char* ClassName = "AppsFlyerAttributionDataController";

// Each pointer is null until its first successful result; an Unspecified status means that no
// callback of that kind has been recorded yet.
struct ProcessData {
    std::shared_ptr<const AttributionData> conversionData;
    ConversionStatus conversionDataStatus = ConversionStatus::Unspecified;
    std::shared_ptr<const AttributionData> deepLinkData;
    DeepLinkStatus deepLinkDataStatus = DeepLinkStatus::Unspecified;
};

// A function-local static is built on first use, so the record does not depend on the order in
// which globals are initialized.
ProcessData& Process() {
    static ProcessData data;
    return data;
}

// The recursion has two routes: a list calls ToAny for each item, and a dictionary goes through
// ToAttributionData, which calls ToAny again. A list of the integer 1 and {"b": null} becomes a
// vector of std::any holding a std::int64_t and an AttributionData whose "b" is an empty any.
// Readers must name the exact type: an any_cast of that 1 to int throws.
std::any ToAny(const PluginValue& value) {
    struct Visitor {
        std::any operator()(std::monostate) const { return {}; }
        std::any operator()(bool v) const { return v; }
        std::any operator()(std::int64_t v) const { return v; }
        std::any operator()(double v) const { return v; }
        std::any operator()(const std::string& v) const { return v; }
        std::any operator()(const PluginValue::List& list) const {
            std::vector<std::any> out;
            for (const auto& item : list) out.push_back(ToAny(item));
            return out;
        }
        std::any operator()(const PluginValue::Dictionary& dictionary) const {
            return AppsFlyerAttributionDataController::ToAttributionData(dictionary);
        }
    };
    return std::visit(Visitor{}, value.value());
}
}  // namespace

AttributionData AppsFlyerAttributionDataController::ToAttributionData(
    const ::Engine::Services::PluginDictionary& dictionary) {
    AttributionData data;
    for (const auto& [key, value] : dictionary) data.emplace(key, ToAny(value));
    return data;
}

void AppsFlyerAttributionDataController::OnConversionDataSuccess(const std::string& parsedConversionData) {
    Log::InfoFormat("{0} :: {1} :: conversionData={2}", ClassName, "OnConversionDataSuccess", parsedConversionData);
    auto& process = Process();
    std::shared_ptr<const AttributionData> data;
    // Only parsing and conversion are inside the try, so an exception from a
    // ConversionDataReceived handler is not taken for a bad payload.
    try {
        data = std::make_shared<const AttributionData>(
            ToAttributionData(::Engine::Services::AppsFlyer::CallbackStringToDictionary(parsedConversionData)));
    } catch (const std::exception& e) {
        const std::string message = e.what();
        Log::ErrorFormat("{0} :: {1} :: Exception while parsing conversion data={2}", ClassName,
                         "OnConversionDataSuccess", message);
        process.conversionData = nullptr;
        process.conversionDataStatus = ConversionStatus::Failed;
        ConversionDataFailed.Raise(message);
        return;
    }
    process.conversionData = data;
    process.conversionDataStatus = ConversionStatus::Received;
    // The local pointer keeps the pairs alive for the handlers even if one of them causes the
    // stored result to be replaced.
    ConversionDataReceived.Raise(*data);
}

void AppsFlyerAttributionDataController::OnConversionDataFail(const std::string& error) {
    Log::WarningFormat("{0} :: {1} :: error={2}", ClassName, "OnConversionDataFail", error);
    // Only the status changes here; it, not the stored pointer, tells the latest outcome.
    Process().conversionDataStatus = ConversionStatus::Failed;
    ConversionDataFailed.Raise(error);
}

void AppsFlyerAttributionDataController::OnDeepLink(const ::Engine::Services::DeepLinkEventsArgs& args) {
    auto& process = Process();
    switch (args.status) {
        case AppsFlyerDeepLinkStatus::FOUND: {
            auto data = std::make_shared<const AttributionData>(ToAttributionData(args.deepLink));
            process.deepLinkData = data;
            process.deepLinkDataStatus = DeepLinkStatus::Found;
            DeepLinkDataReceived.Raise(*data);
            return;
        }
        // NOT_FOUND and errors raise the same event; listeners can tell them apart by
        // DeepLinkDataStatus(), which is NotFound here and Error below.
        case AppsFlyerDeepLinkStatus::NOT_FOUND: {
            process.deepLinkDataStatus = DeepLinkStatus::NotFound;
            const std::string message = "Deep link not found";
            DeepLinkDataFailed.Raise(message);
            return;
        }
        default: {
            process.deepLinkDataStatus = DeepLinkStatus::Error;
            const std::string message = std::string("Deep link Error:  ") + ::Engine::Services::ToString(args.error);
            DeepLinkDataFailed.Raise(message);
            return;
        }
    }
}

// Callers share the stored object. A later callback swaps the pointer and leaves the old pairs
// untouched, so a result someone holds stays a snapshot.
std::shared_ptr<const AttributionData> AppsFlyerAttributionDataController::ConversionData() {
    return Process().conversionData;
}
ConversionStatus AppsFlyerAttributionDataController::ConversionDataStatus() { return Process().conversionDataStatus; }
std::shared_ptr<const AttributionData> AppsFlyerAttributionDataController::DeepLinkData() {
    return Process().deepLinkData;
}
DeepLinkStatus AppsFlyerAttributionDataController::DeepLinkDataStatus() { return Process().deepLinkDataStatus; }

void AppsFlyerAttributionDataController::ResetProcessStateForTests() { Process() = ProcessData{}; }

}  // namespace Vantorin::Attribution::AppsFlyer
