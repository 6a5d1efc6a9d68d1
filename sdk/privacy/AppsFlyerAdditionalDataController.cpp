/*
 * Collects extra key-value pairs from pluggable sources and delivers them to one callback per
 * request. GetAdditionalData makes sure the sources exist, starts one task for each source that
 * initializes, and leaves WaitForAll to run in the background. Each task merges its answer into a
 * shared Request under its lock; when the tasks are done, RunCallback hands a copy of the result
 * to the main thread. A failure inside one of these tasks is caught before the callback step, so
 * the pairs of the other sources are still delivered.
 */
#include "sdk/privacy/AppsFlyerAdditionalDataController.h"

#include "platform/core/TaskCombinators.h"
#include "platform/core/Waits.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/PrivacyConfig.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <exception>
#include <mutex>

namespace Vantorin::Attribution::AppsFlyer {

namespace {
constexpr const char* ClassName = "AppsFlyerAdditionalDataController";

}  // namespace

// State of one GetAdditionalData call. The tasks hold it by shared_ptr, so it outlives the method
// that made it; overlapping calls have separate requests and do not mix their pairs.
struct AppsFlyerAdditionalDataController::Request {
    std::mutex mutex;
    AttributionParameters data;
    Callback callback;
};

// ---- sources ----

void AppsFlyerAdditionalDataController::CreateDataSources() {
    // The pointer, not the size, marks the work as done: with no enabled source the vector is
    // empty, yet later calls still return here. A source skipped below is therefore not tried
    // again by this controller.
    if (attributionDataSources) return;
    attributionDataSources = std::make_shared<std::vector<Source>>();
    const auto types = Utility::ReflectionUtility::GetInheritingTypes(
        ::Engine::TypeRegistry::Instance().Of<IAttributionAdditionalDataSource>());
    for (const auto& type : types) {
        std::shared_ptr<IAttributionAdditionalDataSource> made;
        try {
            made = Utility::ReflectionUtility::CreateInstance<IAttributionAdditionalDataSource>(type);
        } catch (const std::exception& e) {
            // One broken source must not keep the attribution start waiting for good.
            Log::ErrorFormat("{0} :: {1} :: Failed to create additional data source '{2}'. Skipping it. error={3}",
                             ClassName, "CreateDataSources", type->Name(), std::string(e.what()));
            continue;
        } catch (...) {
            Log::ErrorFormat("{0} :: {1} :: Failed to create additional data source '{2}'. Skipping it. error={3}",
                             ClassName, "CreateDataSources", type->Name(), std::string("unknown error"));
            continue;
        }
        // Enabled() is asked once, here, so a source that becomes enabled later stays out.
        if (made && made->Enabled()) attributionDataSources->push_back(Source{std::move(made), type->Name()});
    }
    Log::InfoFormat("{0} :: {1} :: Created '{2}' data sources", ClassName, "CreateDataSources",
                    static_cast<int>(attributionDataSources->size()));
}

// ---- requests ----

void AppsFlyerAdditionalDataController::GetAdditionalData(Callback callback) {
    CreateDataSources();
    Log::InfoFormat("{0} :: {1}", ClassName, "GetAdditionalData");
    auto request = std::make_shared<Request>();
    request->callback = std::move(callback);

    // Without a config node the limit is 0, which sends the sources through PlainRequest, where
    // the wait has no limit.
    const float timeoutSeconds = configNode ? configNode->additionalDataTimeoutSeconds : 0.0f;
    std::vector<::Engine::Task<>> requests;
    ::Engine::Task<> sharedTimeout;
    for (const auto& source : *attributionDataSources) {
        // A std::exception here leaves the source out of this request only; the next request
        // initializes it again.
        try {
            source.source->Initialize();
        } catch (const std::exception& e) {
            Log::ErrorFormat("Exception when getting additional data from data source '{0}':'{1}'", source.typeName,
                             std::string(e.what()));
            continue;
        }
        if (timeoutSeconds > 0 && dynamic_cast<IAttributionAdditionalDataSourceWithTimeout*>(source.source.get())) {
            // One delay serves all sources with the time-out interface and starts with the first
            // of them, so the limits do not add up: at 5 seconds, three silent sources end
            // together after about 5 seconds, not 15.
            if (!sharedTimeout) sharedTimeout = ::Engine::Tasks::Delay(timeoutSeconds, true);
            Log::InfoFormat("{0} :: {1} will time out after '{2}' for '{3}", ClassName, "GetAdditionalData",
                            timeoutSeconds, source.typeName);
            requests.push_back(TimeoutRequest(request, source, sharedTimeout));
        } else {
            requests.push_back(PlainRequest(request, source));
        }
    }
    // Nobody awaits this task: the caller gets control back while sources may still be working.
    WaitForAll(request, std::move(requests)).Forget();
}

::Engine::Task<> AppsFlyerAdditionalDataController::PlainRequest(std::shared_ptr<Request> request, Source source) {
    // Failures end here, so WhenAll sees a normal end and one source's error does not disturb the
    // others.
    try {
        auto asked = source.source->GetAdditionalDataAsync();
        const AdditionalData data = co_await asked;
        Log::InfoFormat("{0} additional data retrieved successfully from '{1}'", ClassName, source.typeName);
        ApplySourceAdditionalData(*request, data);
    } catch (const std::exception& e) {
        Log::ErrorFormat("Exception when getting additional data from data source '{0}':'{1}'", source.typeName,
                         std::string(e.what()));
    } catch (...) {
        Log::ErrorFormat("Exception when getting additional data from data source '{0}':'{1}'", source.typeName,
                         std::string("unknown error"));
    }
}

::Engine::Task<> AppsFlyerAdditionalDataController::TimeoutRequest(std::shared_ptr<Request> request, Source source,
                                                                   ::Engine::Task<> timeout) {
    ::Engine::Task<AdditionalData> asked;
    // A throw before a task is returned leaves asked invalid; the code then skips the wait and
    // goes on to the after-time-out pairs.
    try {
        asked = source.source->GetAdditionalDataAsync();
    } catch (const std::exception& e) {
        Log::ErrorFormat("Exception when getting additional data from data source '{0}':'{1}'", source.typeName,
                         std::string(e.what()));
    }
    if (asked.IsValid() && !asked.IsCompleted()) {
        const std::vector<::Engine::Task<>> either{::Engine::Task<>(asked), timeout};
        co_await ::Engine::Tasks::WhenAny(either);
    }
    // The state of the source's task decides, not which task ended the wait, so an answer that
    // arrives together with the time-out is still used. One that comes after this check is
    // dropped, as nothing looks at asked again.
    if (asked.IsCompletedSuccessfully()) {
        Log::InfoFormat("{0} additional data retrieved successfully from '{1}'", ClassName, source.typeName);
        ApplySourceAdditionalData(*request, asked.Result());
        co_return;
    }
    if (asked.IsCompleted()) (void)asked.Exception();  // its failure is answered by the after-time-out pairs
    // Not null: GetAdditionalData picks this method only for sources that pass the same cast.
    auto* withTimeout = dynamic_cast<IAttributionAdditionalDataSourceWithTimeout*>(source.source.get());
    try {
        ApplySourceAdditionalData(*request, withTimeout->GetAdditionalDataAfterTimeout());
    } catch (const std::exception& e) {
        Log::ErrorFormat("Exception when getting additional data from data source '{0}':'{1}'", source.typeName,
                         std::string(e.what()));
    }
    Log::WarningFormat("{0} additional data retrieval failed from '{1}' - timeout", ClassName, source.typeName);
}

::Engine::Task<> AppsFlyerAdditionalDataController::WaitForAll(std::shared_ptr<Request> request,
                                                               std::vector<::Engine::Task<>> requests) {
    try {
        co_await ::Engine::Tasks::WhenAll(requests);
    } catch (...) {
        Log::ErrorFormat(
            "Failed to fetch additional data from attribution data source: {0}. Calling callback with whatever data "
            "was "
            "successfully fetched",
            ::Engine::MessageOf(std::current_exception()));
    }
    // Reached after the catch as well as after a normal end, so a failed task does not cost the
    // caller its callback.
    RunCallback(request);
}

// Which value comes first depends on the order of the answers, not of the sources: if one source
// adds k=1 and a slower one brings k=2, k stays 1 and the 2 is only logged.
void AppsFlyerAdditionalDataController::ApplySourceAdditionalData(Request& request, const AdditionalData& data) {
    std::lock_guard lock(request.mutex);
    for (const auto& [key, value] : data) {
        if (request.data.emplace(key, value).second) continue;
        Log::WarningFormat(
            "{0} failed to add additional data key '{1}' with value '{2}' to dictionary because key was already added",
            ClassName, key, value);
    }
}

void AppsFlyerAdditionalDataController::RunCallback(const std::shared_ptr<Request>& request) {
    Callback callback;
    AttributionParameters data;
    {
        // Taking the callback out under the lock makes a second run find nothing to call. The
        // explicit null is needed because a moved-from std::function may still hold a target. The
        // lock ends with this block, so it is not held while the callback runs.
        std::lock_guard lock(request->mutex);
        callback = std::move(request->callback);
        request->callback = nullptr;
        data = request->data;
    }
    if (!callback) return;
    Utility::ThreadUtility::ExecuteOnMainThread([callback = std::move(callback), data = std::move(data)] {
        Log::InfoFormat("{0} :: {1} :: Running callback", ClassName, "GetAdditionalData");
        try {
            callback(data);
        } catch (const std::exception& e) {
            Log::ErrorFormat("{0} exception while executing callback of {1}: {2}", ClassName, "GetAdditionalData",
                             std::string(e.what()));
            // Rethrown after logging, so whatever runs the main-thread work sees the failure too.
            throw;
        }
    });
}

}  // namespace Vantorin::Attribution::AppsFlyer
