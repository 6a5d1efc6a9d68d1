/*
 * Fills three tester panels: one shows and fetches remote config and switches local overrides, one
 * sends a test event, one triggers a crash. The remote config panel redraws one values section
 * from three sources: the service's update event, the fetch button's reset and the fetch answer.
 * The override controls below it appear only when the configuration node holds at least one usable
 * override. Their list and hints show the state at the time of filling and are not redrawn when
 * the toggle changes.
 */
#include "sdk/privacy/FirebaseFoldouts.h"

#include "platform/core/Application.h"
#include "platform/ui/Controls.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"
#include "sdk/foundation/core/IFirebaseService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/testmenu/TestCrash.h"
#include "sdk/privacy/FirebaseRemoteConfigConfigNode.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Vantorin::Firebase {

using namespace TesterGUI::ElementFactoryExtensions;
using Configuration::FirebaseRemoteConfigConfigNode;
using TesterGUI::IElementFactory;
namespace UI = ::Engine::UI;

namespace {

// Compares the raw enabled field, so a key may match both an enabled and a disabled entry. With
// both present for a value "1" and overrides in use, the result is "1 [Override] [Override
// Available]"; with overrides off it is "1 [Override Available]", and with no entry at all plain
// "1".
std::string MarkedValue(const FirebaseRemoteConfigConfigNode& node, const std::string& key, const std::string& value) {
    const auto& overrides = node.overrideValues;
    const auto sameKey = [&key, &overrides](bool enabled) {
        return std::any_of(overrides.begin(), overrides.end(),
                           [&](const auto& entry) { return entry.key == key && entry.enabled == enabled; });
    };
    if (!sameKey(true) && !sameKey(false)) return value;
    if (!node.UseOverrideValues()) return value + " [Override Available]";
    std::string text = value;
    if (sameKey(true)) text += " [Override]";
    if (sameKey(false)) text += " [Override Available]";
    return text;
}

void RefreshRemoteValues(IElementFactory& section, const std::shared_ptr<FirebaseRemoteConfigConfigNode>& node,
                         const RemoteConfigValues& values) {
    // Clearing first makes each refresh a full rebuild; otherwise labels of earlier refreshes
    // would pile up.
    section.Clear();
    section.SetText(std::string(FirebaseRemoteConfigFoldout::RemoteValuesLabel) + " (" + std::to_string(values.size()) +
                    ")");
    // Without a node there is nothing to mark values against, and the section keeps just its title
    // with the count.
    if (!node) return;
    for (const auto& [key, value] : values) AddValueLabel(section, key, MarkedValue(*node, key, value));
}

}  // namespace

// ---- remote config ----

void FirebaseRemoteConfigFoldout::FillContent(IElementFactory& factory) {
    const auto service = Core::GetService<IFirebaseRemoteConfigService>();
    if (!service) {
        AddLabel(factory, "Firebase remote config service not available.");
        return;
    }
    const auto config = Core::Config();
    const auto node =
        config ? config->GetConfigNode<FirebaseRemoteConfigConfigNode>(FirebaseRemoteConfigConfigNode::ConfigKey)
               : nullptr;

    const auto remoteValues = AddSubFactory(factory, RemoteValuesLabel);
    AddLabel(*remoteValues, "No values received (Please fetch).");
    // The section stays with the service's handler, shown or not: a refresh never reaches a freed element.
    service->RemoteConfigUpdated().Add(
        [remoteValues, node](const RemoteConfigValues& values, const std::vector<std::string>&) {
            RefreshRemoteValues(*remoteValues, node, values);
        });

    // The button and the fetch callbacks hold weak pointers so that they do not themselves keep
    // the service or the panel alive. Each use locks its pointer first and does nothing when the
    // object is gone.
    const std::weak_ptr<IFirebaseRemoteConfigService> weakService = service;
    const std::weak_ptr<IElementFactory> weakSection = remoteValues;
    const std::weak_ptr<UI::VisualElement> panel = factory.Content();
    AddButton(factory, "Fetch Remote Config", [weakService, weakSection, panel, node] {
        const auto held = weakService.lock();
        if (!held) return;
        // The empty map turns the title into "Remote Values (0)" and drops the old labels, so
        // values of an earlier fetch cannot pass for the new answer.
        if (auto section = weakSection.lock()) RefreshRemoteValues(*section, node, {});
        held->FetchRemoteConfig(
            [weakSection, node](const RemoteConfigValues& values) {
                Log::Info("[FirebaseRemoteConfigFoldout] Config Received with " + std::to_string(values.size()) +
                          " values");
                if (auto section = weakSection.lock()) RefreshRemoteValues(*section, node, values);
            },
            [panel] {
                Log::Info("[FirebaseRemoteConfigFoldout] Fetch failed");
                if (auto content = panel.lock()) content->Add(std::make_shared<UI::Label>("Fetch failed."));
            });
    });

    if (!node) return;
    // Enabled() also demands a non-empty key, so an entry without a key is neither counted here
    // nor listed below.
    const auto enabledCount = std::count_if(node->overrideValues.begin(), node->overrideValues.end(),
                                            [](const auto& e) { return e.Enabled(); });
    if (enabledCount == 0) return;

    // Made before the toggle so the toggle's handler can refer to it, but added to the panel after
    // it. It stays hidden until the toggle is used.
    auto restart = factory.GetButton("Restart App to apply changes", [] { ::Engine::Application::Quit(); });
    restart->style.display = UI::DisplayStyle::None;
    const std::weak_ptr<UI::ButtonElement> weakRestart = restart;
    AddToggle(
        factory, "Use " + std::to_string(enabledCount) + " overrides",
        [weakRestart, node, panel](bool value) {
            if (auto shown = weakRestart.lock()) shown->style.display = UI::DisplayStyle::Flex;
            node->SetUseOverrideValues(value);
            // In the editor UseOverrideValues ignores the stored switch, so the toggle has no
            // effect there and the label says so.
            if (::Engine::Application::isEditor())
                if (auto content = panel.lock())
                    content->Add(std::make_shared<UI::Label>(
                        "This change is not saved in the Editor. Use the ConfigNode to enable/disable"));
        },
        node->UseOverrideValues());
    factory.Add(restart);

    if (node->UseOverrideValues()) {
        AddLabel(factory, "Used value overrides:");
        const auto box = AddRoundedBox(factory);
        for (const auto& entry : node->overrideValues)
            if (entry.Enabled()) box->Add(factory.GetLabel(entry.key + ": " + entry.value));
    } else {
        // UseOverrideValues is false for one of two reasons. If the node's own field is true, only
        // this installation's stored switch is lacking; if it is false, the toggle cannot turn the
        // overrides on.
        AddLabel(factory, node->useOverrideValues ? "Use the toggle to enable overrides for this install."
                                                  : "Overrides are disabled globally.");
    }
}

// ---- analytics and crash reporting ----

void FirebaseSDKFoldout::FillContent(IElementFactory& factory) {
    // The service is looked up at each press, not at filling, so a press without a service only
    // logs. The parameters cover a float, a string and a 32-bit integer.
    AddButton(factory, "Test Event", [] {
        Log::Info("FirebaseSDKFoldout :: Test Event");
        if (const auto service = Core::GetService<IFirebaseService>())
            service->LogEvent(
                "testEvent",
                EventParameters{{"keyA", 1.0f}, {"keyB", std::string("val2")}, {"keyC", std::int32_t{15}}});
    });
}

void FirebaseCrashlyticsFoldout::FillContent(IElementFactory& factory) {
    AddButton(factory, "Crash", [] {
        Log::Info("FirebaseCrashlyticsFoldout :: CrashTest");
        Native::RunAndroidCrashTest();
    });
}

}  // namespace Vantorin::Firebase
