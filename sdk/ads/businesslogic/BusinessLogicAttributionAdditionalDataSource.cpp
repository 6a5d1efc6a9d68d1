/*
 * Builds the short list of name and value pairs that describes the installed ad, attribution and
 * cross-promotion modules. Everything is read from the installed-module list at the time of the
 * call, and the asynchronous entry point wraps the same static method that the tester panel calls
 * directly.
 */
#include "sdk/ads/businesslogic/BusinessLogicAttributionAdditionalDataSource.h"

#include "sdk/foundation/core/CoreModuleInfo.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>
#include <string>

namespace Vantorin::BusinessLogic {

namespace {

constexpr const char* ClassName = "BusinessLogicAttributionAdditionalDataSource";
constexpr const char* MethodName = "GetAdditionalDataAsync";

bool Installed(const char* moduleId) { return CoreModuleInfo::HasKey(moduleId); }

// The module's version in its dotted form; empty when it is not installed.
std::string VersionOf(const char* moduleId) {
    const auto& modules = CoreModuleInfo::Modules();
    const auto* module = modules.Find(moduleId);
    return module ? module->Version().ToString() : std::string();
}

}  // namespace

void BusinessLogicAttributionAdditionalDataSource::Initialize() { (void)CoreModuleInfo::Modules(); }

::Engine::Task<Attribution::AdditionalData> BusinessLogicAttributionAdditionalDataSource::GetAdditionalDataAsync() {
    // The pairs are gathered on the calling thread before the task is made, so there is nothing
    // left to wait for.
    return ::Engine::Tasks::FromResult(GetAdditionalData());
}

Attribution::AdditionalData BusinessLogicAttributionAdditionalDataSource::GetAdditionalData() {
    Attribution::AdditionalData pairs;
    try {
        // "ironsource" wins when both mediation modules are installed. With neither, the version
        // is empty and the value is " AL".
        const bool levelPlay = Installed("ironsource");
        pairs.emplace_back("ads",
                           VersionOf(levelPlay ? "ironsource" : "applovin_max") + " " + (levelPlay ? "IS" : "AL"));
        pairs.emplace_back("af", VersionOf("appsflyer_sdk"));
        // The first installed selector in this order decides the word; "-" stands for none.
        const char* selector = Installed("qmsdk_selector")                    ? "qm"
                               : Installed("advertisements_pattern_selector") ? "pt"
                                                                              : "-";
        // A missing cross-promotion module shows as a dash in place of the version, for example "-
        // qm".
        const std::string crossPromotion = Installed("decoreator_cross_promotion")
                                               ? VersionOf("decoreator_cross_promotion") + " " + selector
                                               : std::string("- ") + selector;
        pairs.emplace_back("cp", crossPromotion);
        Log::InfoFormat("{0} :: {1} :: cp :: {2}", ClassName, MethodName, crossPromotion);
    } catch (const std::exception& error) {
        // Pairs added before the failure are still returned.
        Log::ErrorFormat("{0} :: {1} :: Error while sending AppsFlyer Additional Metadata.\n{2}\n{3}", ClassName,
                         MethodName, std::string(error.what()), std::string());
    }
    return pairs;
}

}  // namespace Vantorin::BusinessLogic
