// One frame of a retained-mode overlay: the flex layout and the draw list of a document holding a tool
// column of panels and a console list view over 3000 lines.

#include "platform/ui/Controls.h"
#include "platform/ui/ElementLayout.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PanelDrawList.h"
#include "platform/ui/ScrollView.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace Engine::UI;

// The tree is returned by its owning root, while listOut is a plain pointer into it and stays
// valid only as long as that root lives. The list's bind callback keeps a reference to lines, so
// the caller's vector must outlive the tree as well.
std::shared_ptr<VisualElement> OverlayTree(std::vector<std::string>& lines, ListViewElement*& listOut) {
    auto root = std::make_shared<VisualElement>();
    root->style.flexDirection = FlexDirection::Row;
    root->style.backgroundColor = Engine::Color(0.14f, 0.14f, 0.14f, 0.7f);
    auto tools = std::make_shared<ScrollViewElement>();
    tools->style.width = Length::Percent(34);
    for (int p = 0; p < 12; ++p) {
        auto foldout = std::make_shared<FoldoutElement>("Panel " + std::to_string(p), p < 3);
        for (int r = 0; r < 6; ++r) {
            auto row = std::make_shared<VisualElement>();
            row->style.flexDirection = FlexDirection::Row;
            row->Add(std::make_shared<Label>("Value " + std::to_string(r)));
            row->Add(std::make_shared<ButtonElement>("Copy"));
            foldout->Add(row);
        }
        foldout->Add(std::make_shared<ToggleElement>("Enabled"));
        foldout->Add(std::make_shared<SliderElement>("Scale", 0, 2));
        tools->Add(foldout);
    }
    auto list = std::make_shared<ListViewElement>();
    list->style.flexGrow = 1;
    list->makeItem = [] { return std::make_shared<Label>(); };
    // The cast to Label is unchecked and holds because makeItem above creates nothing but Labels;
    // changing the row type means changing both callbacks. The index is used without a range
    // check, so it has to stay below the count given to SetItemCount.
    list->bindItem = [&lines](VisualElement& row, int index) {
        static_cast<Label&>(row).text = lines[static_cast<std::size_t>(index)];
    };
    list->SetItemCount(lines.size());
    listOut = list.get();
    root->Add(tools);
    root->Add(list);
    return root;
}

// The tree and its 3000 lines are built once, outside the timed loop, so the figure covers
// scrolling, layout and draw list building but not construction.
void BM_OverlayFrameWith3000LineConsole(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back("[" + std::to_string(i) + "] <color=#ffff00>Warning</color> parcel " + std::to_string(i * 7));
    ListViewElement* list = nullptr;
    // lines is declared before root and so is destroyed after it, which keeps the reference held
    // by the bind callback valid for the tree's whole life.
    auto root = OverlayTree(lines, list);
    Panel panel;
    // The panel gets a raw pointer; the local root is what keeps the elements alive.
    panel.root = root.get();
    panel.screenRect = {0, 0, 1280, 720};
    std::vector<DrawCommand> commands;
    int frame = 0;
    for (auto _ : state) {
        // The target changes on each iteration, so the list is not laid out at one fixed offset:
        // it runs 2999, 2998 and so on to 2950, then returns to 2999 on the 51st frame.
        list->ScrollToItem(static_cast<int>(lines.size()) - 1 - (frame++ % 50));  // following new lines
        ElementLayout::Run(*root, {0, 0, 1280, 720});
        // Clearing keeps the vector's capacity, so later frames reuse the storage instead of
        // timing its growth.
        commands.clear();
        BuildDrawList(panel, commands);
        benchmark::DoNotOptimize(commands.data());
    }
    // Both counters are read after the loop and describe the last frame, not an average.
    state.counters["commands"] = static_cast<double>(commands.size());
    state.counters["rows"] = list->rowCount();
}
BENCHMARK(BM_OverlayFrameWith3000LineConsole)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- the tester overlay itself ----

#include "game/ui/SimpleCheatsFoldout.h"
#include "platform/core/Debug.h"
#include "platform/render/Screen.h"
#include "platform/storage/Preferences.h"
#include "bench/GameSandbox.h"
#include "platform/ui/DocumentComponent.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/tester/overlay/OutputPanel.h"
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"
#include "sdk/tester/overlay/TesterGUIService.h"

namespace {

// One frame of the open overlay with every panel filled and 3000 lines in the console, one more line
// arriving each frame: the engine frame (console redraw, scheduled steps, layout) and the draw list.
void BM_TesterOverlayFrameAllPanelsFilled(benchmark::State& state) {
    using namespace Vantorin;
    TollmereBench::GameSandbox sandbox;
    ::Engine::Storage::Preferences::Reload();
    ::Engine::Render::Screen::SetResolution(1280, 720);
    TesterGUI::RegisterTesterGuiTypes();
    Tollmere::RegisterGameTesterPanels();
    Core::ResetForTests();
    const std::string config = R"({"TesterGUIConfigNode": {"generalConfiguration": {"useFirebaseRemoteConfig": false,
        "fillContentMoment": "OnTesterGUIOpened"}}})";
    // The parsed tree is dereferenced unchecked, so the literal above must remain valid JSON.
    Core::SetConfig(std::make_shared<Config>(*Json::GetPropertyTreeFromJson(config)));
    // The using directive makes Vantorin::Engine visible beside the global Engine, so a bare
    // Engine would be ambiguous here; hence the full qualification and the leading colons
    // elsewhere in this function.
    auto hostService = std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    auto service = std::make_shared<TesterGUI::TesterGUIService>();
    hostService->Initialize();
    Core::SetServices({hostService, service});
    service->Initialize();
    Core::InitializationSucceeded().Raise();
    // The backlog is logged after the service is initialized but before it is shown, so none of
    // these 3000 calls is timed.
    for (int i = 0; i < 3000; ++i)
        ::Engine::Debug::Log("[Bench] parcel " + std::to_string(i) + " delivered to the city");
    service->Show();
    ::Engine::Application::Step(1.0 / 60.0);
    ::Engine::Application::Step(1.0 / 60.0);
    // Fetched only after Show and two engine steps, and checked for null before the loop relies on
    // it.
    auto* document = TesterGUI::TesterGUIDocumentHandler::Instance().Doc();
    if (!service->IsVisible() || !document) {
        state.SkipWithError("the overlay did not open");
        return;
    }
    // DrawCommand and BuildDrawList resolve through the Engine::UI directive in the earlier
    // unnamed namespace, which is the same namespace reopened.
    std::vector<DrawCommand> commands;
    int frame = 0;
    for (auto _ : state) {
        ::Engine::Debug::Log("[Bench] frame " + std::to_string(frame++));
        ::Engine::Application::Step(1.0 / 60.0);
        commands.clear();
        BuildDrawList(document->panel(), commands);
        benchmark::DoNotOptimize(commands.data());
    }
    state.counters["commands"] = static_cast<double>(commands.size());
    state.counters["panels"] = static_cast<double>(service->Foldouts().size());
    // Each iteration logs one more line, so this need not equal the 3000 from set-up.
    state.counters["lines"] = service->Console()->AllMessages().Count();
    // The tester service is shut down before the host service, the reverse of their
    // initialization, and Core is reset last.
    service->Deinitialize();
    hostService->Deinitialize();
    Core::ResetForTests();
}
BENCHMARK(BM_TesterOverlayFrameAllPanelsFilled)->Unit(benchmark::kMicrosecond);

}  // namespace
