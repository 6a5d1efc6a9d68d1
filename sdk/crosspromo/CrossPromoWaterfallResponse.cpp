/*
 * Turns the text of a queue answer into records without null queues, items or assets. Parse first
 * refuses text that does not open and close as an object, then lets the JSON reader fill the
 * records through the type registry, and last repairs the result in place. Callers get null for
 * text that cannot be read.
 */
#include "sdk/crosspromo/CrossPromoWaterfallResponse.h"

#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>
#include <exception>

namespace Vantorin::CrossPromo::WaterfallSource {

namespace {

// The outermost bracket closes the text: a cut-off answer is not read as a shorter one.
bool IsWholeObject(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    // The first test guards the indexing: text that is empty or all white space has no position to
    // read. Only the outer braces are looked at, so faults further in are left to the reader.
    // `{"queues":[` fails here because it ends in a bracket.
    return first != std::string_view::npos && text[first] == '{' && text[last] == '}';
}

// Keeps the order of what remains and returns how many entries went.
template <class T>
std::size_t DropNulls(std::vector<std::shared_ptr<T>>& list) {
    const auto before = list.size();
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    return before - list.size();
}

}  // namespace

std::shared_ptr<CrossPromoWaterfallResponse> CrossPromoWaterfallResponse::Parse(std::string_view text,
                                                                                std::string_view logPrefix) {
    RegisterCrossPromoTypes();
    const std::string prefix(logPrefix);
    if (!IsWholeObject(text)) {
        Log::ErrorFormat("{0} The queue answer is not a complete JSON object.", prefix);
        return nullptr;
    }
    std::shared_ptr<CrossPromoWaterfallResponse> response;
    try {
        response = Json::DeserializeFromString<CrossPromoWaterfallResponse>(text, StringNullTreatment::Default);
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} The queue answer could not be read: {1}", prefix, std::string(error.what()));
        return nullptr;
    }
    if (!response) return nullptr;
    // Nulls go from the outside in, since each loop below dereferences the entries of the list
    // just cleaned.
    std::size_t dropped = DropNulls(response->queues);
    for (const auto& queue : response->queues) {
        dropped += DropNulls(queue->queue);
        for (const auto& item : queue->queue) {
            dropped += DropNulls(item->assets);
            if (!item->clickTargets) item->clickTargets = std::make_shared<CrossPromoClickTarget>();
            if (!item->analytics) item->analytics = std::make_shared<CrossPromoAnalytics>();
            // Null analytics entries are removed too, but they do not count towards the warning.
            DropNulls(item->analytics->onClick);
            DropNulls(item->analytics->onImpression);
        }
    }
    if (dropped > 0)
        Log::WarningFormat("{0} Skipped {1} empty entries of the queue answer.", prefix, static_cast<int>(dropped));
    return response;
}

}  // namespace Vantorin::CrossPromo::WaterfallSource
