// GameDataSaver::SaveData, the write that every experience gain forces. The frame's part is the
// snapshot of the whole database handed to the writer thread (BM_SaveData*); the writer's part, the
// slot file (atomic: temporary file, flush, rename) and then the slot preference, is measured with it
// in BM_SaveDataMidGameToDisk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/GameSandbox.h"
#include "game/core/GameDataSaver.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"

namespace {

using namespace Tollmere;

struct Store {
    Store() {
        // The store logs every write; keep the benchmark's output readable.
        previousSink = Engine::Debug::SetSink([](Engine::LogType, const std::string&, const Engine::Object*) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "tollmere-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        (void)Engine::Storage::PersistentData::SetPath(folder);
        Engine::Storage::Resources::SetRoot(TollmereBench::SourceData());
        saver = &Engine::SceneObject::Create("GameDataSaver").AddComponent<GameDataSaver>();
        saver->LoadData(true);
    }
    ~Store() {
        Engine::Object::DestroyAtOnce(&saver->sceneObject());
        std::filesystem::remove_all(folder);
        Engine::Debug::SetSink(previousSink);
    }
    Engine::Debug::Sink previousSink;
    std::filesystem::path folder;
    GameDataSaver* saver = nullptr;
};

// What a save holds a few days into a game: parcels everywhere, racks, trucks and contracts.
void FillMidGame(GameDataSaver& saver) {
    std::vector<GameDataSaver::IdentifiedPackage> packages;
    for (int i = 0; i < 80; ++i) {
        char letter = static_cast<char>('A' + i % 4);
        packages.emplace_back(std::string(1, letter) + std::to_string(100 + i),
                              std::make_shared<PackageDatabox>(
                                  Engine::Vector3(i * 1.5f, 0.25f, -i * 0.75f), Engine::Vector3(0, i * 7.0f, 0),
                                  char16_t(letter), 100 + i, i % 2, i % 3, i % 40, 12.5f + i, 2.25f, 3 + i % 5, i % 30,
                                  i % 4, i % 2 == 0, std::string(1, letter)));
    }
    saver.SetPackages(packages, false);
    for (int rack = 0; rack < 12; ++rack) {
        IdList slots;
        for (int s = 0; s < 8; ++s) slots.push_back(s % 3 == 0 ? "" : "A" + std::to_string(100 + rack * 8 + s));
        saver.SetRackData(rack, std::make_shared<RackDatabox>(slots));
    }
    for (const char* truck : {"A", "B", "C", "D"})
        saver.SetDeliveryTruckData(truck,
                                   std::make_shared<DeliveryTruckDatabox>(std::vector<IdList>(4, IdList(6, "B105")),
                                                                          IdList{"C101", "C102"}, false, true, false));
    saver.SetDeliveryCarData(std::make_shared<DeliveryCarDatabox>(IdList(10, "D110"), 42.5f, 0.1f));
    GameDataSaver::ContractList contracts;
    for (const char* id : {"A", "B", "C", "D"}) contracts.push_back(std::make_shared<ContractDatabox>(id, 2));
    saver.SetDeliveryContractsData(contracts, false);
    saver.SetMinimapRouteTargets({"Truck_A", "Upgrade_speed", "GasStation"});
    saver.GetAdsLimitsData();
    saver.GetRateUsData();
    saver.GetAchievementsData()->CompletedAchievements = {"First_Steps", "Delivered_10"};
}

void BM_SaveDataTemplate(benchmark::State& state) {
    Store store;
    for (auto _ : state) store.saver->SaveData();
    state.counters["fields"] = static_cast<double>(store.saver->database.FieldCount());
}
BENCHMARK(BM_SaveDataTemplate)->Unit(benchmark::kMicrosecond);

void BM_SaveDataMidGame(benchmark::State& state) {
    Store store;
    FillMidGame(*store.saver);
    for (auto _ : state) store.saver->SaveData();
    state.counters["fields"] = static_cast<double>(store.saver->database.FieldCount());
}
BENCHMARK(BM_SaveDataMidGame)->Unit(benchmark::kMicrosecond);

// A write until it is on the disk, the writer thread's work included.
void BM_SaveDataMidGameToDisk(benchmark::State& state) {
    Store store;
    FillMidGame(*store.saver);
    for (auto _ : state) {
        store.saver->SaveData();
        benchmark::DoNotOptimize(store.saver->WaitForWrites(std::chrono::seconds(10)));
    }
}
BENCHMARK(BM_SaveDataMidGameToDisk)->Unit(benchmark::kMicrosecond);

// The share of the preference file in each write.
void BM_PreferencesSave(benchmark::State& state) {
    Store store;
    for (auto _ : state) {
        Engine::Storage::Preferences::SetInt(GameDataSaver::LastSaveIndexKey, static_cast<int>(state.iterations() % 4));
        benchmark::DoNotOptimize(Engine::Storage::Preferences::Save());
    }
}
BENCHMARK(BM_PreferencesSave)->Unit(benchmark::kMicrosecond);

}  // namespace
