/*
 * Keeps the build's version, number and date, read from the configuration once and then served
 * from a cache. The first ConfigNode call loads the section and runs Init to turn the date text
 * into DateTime; later calls return the same node. A mutex guards the cache, though not the fields
 * of the node handed out.
 */
#include "sdk/foundation/metadata/BuildInfo.h"

#include "platform/runtime/Format.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/FoundationTypes.h"

#include <mutex>

namespace Vantorin {

namespace {
struct Cache {
    std::mutex mutex;
    std::shared_ptr<BuildInfoConfigNode> configNode;
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}
}  // namespace

void BuildInfoConfigNode::Init() {
    // Resetting first means a repeated Init cannot keep an older date. Empty text leaves the
    // minimum without a warning.
    DateTime = ::Engine::DateTime::MinValue();
    if (dateTimeText.empty()) return;
    ::Engine::DateTime parsed;
    if (::Engine::DateTime::TryParse(dateTimeText, parsed, ::Engine::CultureInfo::InvariantCulture()))
        DateTime = parsed;
    else
        Log::WarningFormat("[BuildInfo] Build date \"{0}\" is not a date; the build date stays unset", dateTimeText);
}

void BuildInfoConfigNode::UpdateBuildInfo(const std::string& productName, const std::string& buildVersion,
                                          int buildNumber, const std::string& buildDate,
                                          const ::Engine::DateTime& buildDateTime) {
    version = buildVersion;
    build = buildNumber;
    // Written with the same invariant culture Init reads with, so the device's language has no
    // influence. DateTime itself changes only when Init runs.
    dateTimeText = buildDateTime.ToString("", ::Engine::CultureInfo::InvariantCulture());
    // For product "Demo", version "1.2", build 34 and date text D this gives "Demo (1.2 build:34
    // (D))".
    infoString = productName + " (" + buildVersion + " build:" + std::to_string(buildNumber) + " (" + buildDate + "))";
}

std::shared_ptr<BuildInfoConfigNode> BuildInfo::ConfigNode() {
    auto& cache = TheCache();
    // Held through loading and Init, so simultaneous first callers cause one load and none sees a
    // node before its date is read. std::mutex is not recursive: nothing called from here may ask
    // for ConfigNode again on this thread.
    std::lock_guard lock(cache.mutex);
    if (cache.configNode) return cache.configNode;
    RegisterFoundationTypes();
    // The editor's play mode writes a stand-in section first; this app never runs inside the editor.
    auto config = ConfigTools::LoadConfig();
    auto node =
        config ? config->GetDeserializedPropertyTree<BuildInfoConfigNode>(BuildInfoConfigNode::ConfigKey) : nullptr;
    // A missing section is cached as a default node too, with "N/A" and build 0, and is not looked
    // for again.
    if (!node) node = std::make_shared<BuildInfoConfigNode>();
    cache.configNode = node;
    node->Init();
    return node;
}

void BuildInfo::ResetForTests() {
    auto& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // Callers that still hold the old node keep it alive; the next ConfigNode call loads a new
    // one.
    cache.configNode.reset();
}

}  // namespace Vantorin
