// Saving and loading a data-table database of 2,000 fields, shaped like a game save.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/storage/Database.h"

namespace {

using namespace Engine::Storage;

// A stand-alone record with the mix a save holds: float arrays, strings, integers, floats and a
// flag. Every member has a default, so a filler may set only some of them and the rest stay zero,
// false or empty.
struct ParcelRecord : Record {
    std::array<float, 3> WorldPosition{};
    std::array<float, 3> WorldRotation{};
    std::string Letter;
    std::int32_t Number = 0, Size = 0, Type = 0, CityPointId = 0;
    float BaseReward = 0, ExtraReward = 0;
    std::int32_t ExpireDay = 0, NpcId = 0, State = 0;
    bool Scanned = false;
    std::string DeliveryContractId;
};

// Fills four tables of ten entries with fifty fields each, 4 * 10 * 50 = 2,000. The values depend
// only on the counter n, so each call builds the same content and the benchmarks work on equal
// data.
Database MakeDatabase() {
    // All fourteen members are listed by name and pointer; a member added to ParcelRecord needs
    // its own line here. This runs on each MakeDatabase call, so the same type and name are
    // registered repeatedly in one process.
    RecordRegistry::Register<ParcelRecord>("BenchParcelRecord", [](auto& r) {
        r.Field("WorldPosition", &ParcelRecord::WorldPosition)
            .Field("WorldRotation", &ParcelRecord::WorldRotation)
            .Field("Letter", &ParcelRecord::Letter)
            .Field("Number", &ParcelRecord::Number)
            .Field("Size", &ParcelRecord::Size)
            .Field("Type", &ParcelRecord::Type)
            .Field("CityPointId", &ParcelRecord::CityPointId)
            .Field("BaseReward", &ParcelRecord::BaseReward)
            .Field("ExtraReward", &ParcelRecord::ExtraReward)
            .Field("ExpireDay", &ParcelRecord::ExpireDay)
            .Field("NpcId", &ParcelRecord::NpcId)
            .Field("State", &ParcelRecord::State)
            .Field("Scanned", &ParcelRecord::Scanned)
            .Field("DeliveryContractId", &ParcelRecord::DeliveryContractId);
    });
    Database db;
    int n = 0;
    for (int t = 0; t < 4; ++t) {
        for (int e = 0; e < 10; ++e) {
            auto table = "Table" + std::to_string(t);
            auto entry = "Entry" + std::to_string(e);
            // f restarts for each entry while n runs on from 0 to 1999. Fifty is a multiple of
            // ten, so every entry gets the same mix: 20 integers, 10 floats, and 5 each of
            // strings, string lists, integer lists and records.
            for (int f = 0; f < 50; ++f, ++n) {
                auto field = "Field_" + std::to_string(f);
                switch (n % 10) {
                    case 0:
                    case 1:
                    case 2:
                    case 3: db.AddInt(table, entry, field, n * 37); break;
                    case 4:
                    case 5: db.AddFloat(table, entry, field, static_cast<float>(n) * 0.1f); break;
                    // The value itself contains quote characters, so the text form has to carry
                    // quotes inside a string.
                    case 6: db.AddString(table, entry, field, "value \"" + std::to_string(n) + "\""); break;
                    case 7: {
                        auto list = std::make_shared<std::vector<std::string>>();
                        for (int i = 0; i < 5; ++i) list->push_back("id-" + std::to_string(n + i));
                        db.AddStringList(table, entry, field, list);
                        break;
                    }
                    case 8:
                        // Parentheses select the count-and-value constructor: n = 18 gives eight
                        // elements of 18, not the pair 8 and 18.
                        db.AddIntList(table, entry, field, std::make_shared<std::vector<std::int32_t>>(8, n));
                        break;
                    default: {
                        auto parcel = std::make_shared<ParcelRecord>();
                        // For n = 9 the position is (2.25, 1.5, -6.75) and the contract below is
                        // "contract-2".
                        parcel->WorldPosition = {n * 0.25f, 1.5f, -n * 0.75f};
                        parcel->WorldRotation = {0, 90.5f, 0};
                        parcel->Letter = "B";
                        parcel->Number = n;
                        parcel->BaseReward = 12.3f;
                        parcel->DeliveryContractId = "contract-" + std::to_string(n % 7);
                        db.AddRecord(table, entry, field, parcel);
                    }
                }
            }
        }
    }
    return db;
}

struct Folder {
    std::filesystem::path path;
    Folder() {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "tollmere-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void BM_DatabaseToText(benchmark::State& state) {
    auto db = MakeDatabase();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Building the database stays outside the loop; only the conversion to text is timed.
        auto text = db.ToText();
        bytes = text.Value().size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["fields"] = static_cast<double>(db.FieldCount());
}
BENCHMARK(BM_DatabaseToText)->Unit(benchmark::kMicrosecond);

void BM_DatabaseFromText(benchmark::State& state) {
    auto text = MakeDatabase().ToText().Value();
    // One database takes every load, so from the second iteration on it already holds the previous
    // load's content.
    Database db;
    for (auto _ : state) {
        auto status = db.LoadFromText(text);
        if (!status) state.SkipWithError(status.Error().c_str());
    }
}
BENCHMARK(BM_DatabaseFromText)->Unit(benchmark::kMicrosecond);

// The whole save as the game does it: text, atomic write, flush to the device.
void BM_DatabaseSaveFile(benchmark::State& state) {
    // Declared before the database, so the directory is removed last. Each iteration saves to the
    // same path, and only the first finds no file there.
    Folder folder;
    auto db = MakeDatabase();
    for (auto _ : state) {
        auto status = db.SaveFile(folder.path / "save");
        if (!status) state.SkipWithError(status.Error().c_str());
    }
}
BENCHMARK(BM_DatabaseSaveFile)->Unit(benchmark::kMicrosecond);

void BM_DatabaseLoadFile(benchmark::State& state) {
    Folder folder;
    // Writes the input once, untimed. An error set before the loop keeps the loop from being
    // entered, so a failed save yields no load figures.
    if (!MakeDatabase().SaveFile(folder.path / "save")) state.SkipWithError("save failed");
    Database db;
    for (auto _ : state) {
        auto status = db.LoadFile(folder.path / "save");
        if (!status) state.SkipWithError(status.Error().c_str());
    }
}
BENCHMARK(BM_DatabaseLoadFile)->Unit(benchmark::kMicrosecond);

}  // namespace
