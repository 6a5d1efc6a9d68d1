#pragma once

#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/apiconnector/ApiGetRequest.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking {

// A GET whose answer is a JSON object read into a T (a record registered with the type registry).
// `Data` is null until a send succeeded, and for an answer that is not one whole object of T.
template <class T>
class JsonApiGetRequest : public ApiGetRequest {
public:
    using DataCallback = std::function<void(std::shared_ptr<T>)>;

    JsonApiGetRequest(const std::string& url, const Route& route) : JsonApiGetRequest(url, route, {}) {}
    JsonApiGetRequest(const std::string& url, const Route& route,
                      const std::map<std::string, std::string>& additionalRequestHeaders)
        : ApiGetRequest(url, route) {
        for (const auto& [name, value] : additionalRequestHeaders) RequestHeaders[name] = value;
        for (const auto& [name, value] : RequestHeaders) SetRequestHeader(name, value);
    }

    std::shared_ptr<T> Data() const { return DataOf(*state_); }

    ::Engine::Task<std::shared_ptr<T>> SendAsync() { return YieldData(state_, ApiGetRequest::SendAsync()); }

    // Engine::ArgumentException without a callback.
    void Send(DataCallback callback) {
        if (!callback) throw ::Engine::ArgumentException("Cannot be null:callback");
        ApiGetRequest::Send([shared = state_, callback = std::move(callback)](::Engine::Net::EngineWebRequest&) {
            shared->hasSucceeded = RequestSucceeded(*shared);
            callback(DataOf(*shared));
        });
    }

    std::map<std::string, std::string> RequestHeaders{{"accept", "application/json"}};

private:
    static std::shared_ptr<T> DataOf(const State& state) {
        if (!state.hasSucceeded) return nullptr;
        const std::string body = state.request->downloadedText();
        // A cut answer must not pass as a shorter one.
        const auto tree = JsonParser::ParseCompleteObject(body);
        if (!tree) {
            Log::ErrorFormat("{0} The answer is not one complete JSON object.", LOGPrefix);
            return nullptr;
        }
        try {
            return Json::DeserializeFromPropertyTree<T>(tree, StringNullTreatment::Default);
        } catch (const std::exception& error) {
            Log::ErrorFormat("{0} The answer could not be read: {1}", LOGPrefix, std::string(error.what()));
            return nullptr;
        }
    }

    static ::Engine::Task<std::shared_ptr<T>> YieldData(std::shared_ptr<State> state, ::Engine::Task<> sending) {
        co_await sending;
        co_return DataOf(*state);
    }
};

}  // namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking
