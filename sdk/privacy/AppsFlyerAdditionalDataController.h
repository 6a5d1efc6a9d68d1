#pragma once

#include "platform/core/Task.h"
#include "sdk/contracts/AttributionAdditionalData.h"
#include "sdk/privacy/AppsFlyerConfigNode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Attribution::AppsFlyer {

// Gathers the pairs of every enabled IAttributionAdditionalDataSource for the attribution SDK's start.
// Sources are created once per controller; each request asks all of them again, merges their answers
// into one dictionary (first value of a key wins) and calls back on the main thread once every source
// answered, failed or (with the time-out interface) ran out of time. A source may answer on any thread,
// so the merge holds the request's lock. The wait itself runs as a main-thread task.
class AppsFlyerAdditionalDataController {
public:
    using Callback = std::function<void(const AttributionParameters& additionalData)>;

    void Initialize(std::shared_ptr<AppsFlyerConfigNode> node) { configNode = std::move(node); }
    void CreateDataSources();
    void GetAdditionalData(Callback callback);

private:
    struct Source {
        std::shared_ptr<IAttributionAdditionalDataSource> source;
        std::string typeName;
    };
    struct Request;

    static ::Engine::Task<> PlainRequest(std::shared_ptr<Request> request, Source source);
    static ::Engine::Task<> TimeoutRequest(std::shared_ptr<Request> request, Source source, ::Engine::Task<> timeout);
    static ::Engine::Task<> WaitForAll(std::shared_ptr<Request> request, std::vector<::Engine::Task<>> requests);
    static void ApplySourceAdditionalData(Request& request, const AdditionalData& data);
    static void RunCallback(const std::shared_ptr<Request>& request);

    std::shared_ptr<AppsFlyerConfigNode> configNode;
    std::shared_ptr<std::vector<Source>> attributionDataSources;
};

}  // namespace Vantorin::Attribution::AppsFlyer
