// The save store: the template on first start, the four rotating slots, its getters and setters, damaged saves.
#include "game/core/GameDataSaver.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Format.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/core/Time.h"
#include "platform/testing/Scopes.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Tollmere;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LogType;
using Engine::Storage::Database;
using Engine::Storage::Preferences;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;

namespace {

using Engine::Testing::PinnedClock;

// While alive, every file write of this process stops after `bytes`, as a full disk or a crash in the
// middle of a write leaves it (even for root, which folder permissions would not stop).
class CutWrites {
public:
    explicit CutWrites(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit cut = previous;
        cut.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cut);
    }
    ~CutWrites() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    CutWrites(const CutWrites&) = delete;
    CutWrites& operator=(const CutWrites&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

class SaveStoreTest : public ::testing::Test {
protected:
    std::filesystem::path Slot(int index) const { return host.dataPath() / std::string(GameDataSaver::saveNames[index]); }

    static std::string TemplateText() { return Engine::Storage::Resources::LoadText("Saves/InitialSave").value_or(""); }

    // A good slot file: the template with its level set to `marker`.
    void WriteGoodSlot(int index, int marker) const {
        Database db;
        ASSERT_TRUE(db.LoadFromText(TemplateText()));
        db.SetInt("Main", "Player", "Level", marker);
        ASSERT_TRUE(db.SaveFile(Slot(index)));
    }

    // A slot as this build writes it: numbered, with its level set to `marker`.
    void WriteNumberedSlot(int index, int marker, int sequence) const {
        Database db;
        ASSERT_TRUE(db.LoadFromText(TemplateText()));
        db.SetInt("Main", "Player", "Level", marker);
        db.AddInt("Main", "SaveSlot", "Sequence", sequence);
        ASSERT_TRUE(db.SaveFile(Slot(index)));
    }

    // Names of the files in the data folder that start with `prefix`, sorted.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(host.dataPath()))
            if (file.path().filename().string().starts_with(prefix)) names.push_back(file.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The level stored in a slot file, or -1 when it does not load.
    int LevelIn(int index) const {
        Database db;
        if (!db.LoadFile(Slot(index))) return -1;
        return db.GetInt("Main", "Player", "Level").value_or(-1);
    }

    int DataLoadedCount() const { return dataLoadedCount; }

    // A write and the writer thread's work, so the files can be read.
    void Save() {
        saver.SaveData();
        ASSERT_TRUE(saver.WaitForWrites(std::chrono::seconds(10)));
    }

    TestHost host;
    GameDataSaver& saver = MakeSaver();

private:
    GameDataSaver& MakeSaver() {
        auto& s = host.CreateObject("GameDataSaver").AddComponent<GameDataSaver>();
        s.OnDataLoaded.Add([this] { ++dataLoadedCount; });
        return s;
    }
    int dataLoadedCount = 0;
};

TEST_F(SaveStoreTest, FirstStartInstallsTheTemplateAndTheFirstWriteGoesToSave1) {
    ASSERT_FALSE(TemplateText().empty()) << "the template save must ship in data/";
    LogCapture log;
    saver.LoadData(false);

    EXPECT_TRUE(saver.IsDataLoaded());
    EXPECT_EQ(DataLoadedCount(), 1);
    EXPECT_EQ(log.Count("DataReady"), 1);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    EXPECT_EQ(host.dataFolder().Read("save"), TemplateText());

    Save();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    EXPECT_TRUE(std::filesystem::exists(Slot(1)));
    EXPECT_FALSE(std::filesystem::exists(Slot(2)));
    EXPECT_EQ(log.Count("DATA SAVER : SAVE DATA"), 1);

    // The preference reaches the disk with the slot it names.
    Preferences::Reload();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
}

TEST_F(SaveStoreTest, EveryPlainGetterSucceedsOnTheTemplate) {
    saver.LoadData(true);
    const std::vector<std::pair<const char*, std::function<void()>>> getters = {
        {"GetGameRuns", [&] { EXPECT_EQ(saver.GetGameRuns(), 0); }},
        {"GetMoneyCurrency", [&] { saver.GetMoneyCurrency(); }},
        {"GetPremiumCurrency", [&] { saver.GetPremiumCurrency(); }},
        {"GetDayTime", [&] { EXPECT_EQ(saver.GetDayTime(), 21600.0f); }},
        {"GetDayNumber", [&] { EXPECT_EQ(saver.GetDayNumber(), 0); }},
        {"GetLevel", [&] { saver.GetLevel(); }},
        {"GetExp", [&] { saver.GetExp(); }},
        {"GetTutorialStep", [&] { saver.GetTutorialStep(); }},
        {"GetTutorialStepProgress", [&] { saver.GetTutorialStepProgress(); }},
        {"GetScannedPackagesCount", [&] { saver.GetScannedPackagesCount(); }},
        {"GetDeliveredPackagesCount", [&] { saver.GetDeliveredPackagesCount(); }},
        {"GetPickedUpPackagesCount", [&] { saver.GetPickedUpPackagesCount(); }},
        {"GetStockedPackagesCount", [&] { saver.GetStockedPackagesCount(); }},
        {"GetEarnedMoneyFromDelivery", [&] { saver.GetEarnedMoneyFromDelivery(); }},
        {"GetShippedDeliveryTrucksCount", [&] { saver.GetShippedDeliveryTrucksCount(); }},
        {"GetPackagesIds", [&] { EXPECT_TRUE(saver.GetPackagesIds()->empty()); }},
        {"GetPackages", [&] { EXPECT_TRUE(saver.GetPackages().empty()); }},
        {"GetDeliveryContractsUnlockedIds", [&] { EXPECT_THAT(*saver.GetDeliveryContractsUnlockedIds(), ElementsAre("A")); }},
        {"GetDeliveryContractsData",
         [&] {
             auto contracts = saver.GetDeliveryContractsData();
             ASSERT_EQ(contracts.size(), 1u);
             ASSERT_NE(contracts[0], nullptr);
             EXPECT_EQ(contracts[0]->Id, "A");
         }},
        {"GetUpgradeContractsUnlockedIds", [&] { saver.GetUpgradeContractsUnlockedIds(); }},
        {"GetUpgradeContractsData", [&] { saver.GetUpgradeContractsData(); }},
    };
    for (const auto& [name, get] : getters) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(get());
    }
    // The exit time of a new game is "none stored".
    EXPECT_EQ(saver.database.GetString("Main", "Player", "Game_ExitTime"), "");
}

TEST_F(SaveStoreTest, WritesRotateThroughTheFourSlots) {
    saver.LoadData(false);
    GameDataSaver::SetLastSaveIndex(3);
    std::vector<int> slots;
    for (int marker = 1; marker <= 5; ++marker) {
        saver.SetLevel(marker);
        Save();
        slots.push_back(GameDataSaver::GetLastSaveIndex());
        EXPECT_EQ(LevelIn(slots.back()), marker);
    }
    EXPECT_THAT(slots, ElementsAre(0, 1, 2, 3, 0));
}

TEST_F(SaveStoreTest, ACutNewestSlotIsWalkedPastAndStaysOnDisk) {
    WriteGoodSlot(1, 11);
    WriteGoodSlot(2, 12);
    std::string full = host.dataFolder().Read("save_2");
    host.dataFolder().Write("save_2", full.substr(0, full.size() / 2));
    const std::string cut = host.dataFolder().Read("save_2");
    GameDataSaver::SetLastSaveIndex(2);

    saver.LoadData(false);
    EXPECT_EQ(saver.GetLevel(), 11);
    EXPECT_THAT(saver.InvalidPathIndices(), ElementsAre(2));
    Save();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 3);
    EXPECT_EQ(LevelIn(3), 11);
    EXPECT_EQ(host.dataFolder().Read("save_2"), cut);
}

TEST_F(SaveStoreTest, TheWalkGoesDownAndWrapsFromSlot0ToSlot3) {
    WriteGoodSlot(1, 21);
    host.dataFolder().Write("save", "not a save");
    // Reads, but the premium currency is missing: bad as well.
    Database noPremium;
    ASSERT_TRUE(noPremium.LoadFromText(TemplateText()));
    noPremium.RemoveEntry("Main", "Player");
    noPremium.AddFloat("Main", "Player", "Currency_Money", 5);
    ASSERT_TRUE(noPremium.SaveFile(Slot(3)));
    GameDataSaver::SetLastSaveIndex(0);

    saver.LoadData(false);
    EXPECT_THAT(saver.InvalidPathIndices(), ElementsAre(0, 3, 2));
    EXPECT_EQ(saver.LoadTryIndex(), 1);
    EXPECT_EQ(saver.GetLevel(), 21);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);  // loading moves no preference
}

TEST_F(SaveStoreTest, FourBadSlotsInstallTheTemplate) {
    for (int i = 0; i < 4; ++i) host.dataFolder().Write(std::string(GameDataSaver::saveNames[i]), "TollmereDB 1\ntable");
    GameDataSaver::SetLastSaveIndex(2);
    saver.LoadData(false);
    EXPECT_THAT(saver.InvalidPathIndices(), ElementsAre(2, 1, 0, 3));
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    EXPECT_EQ(host.dataFolder().Read("save"), TemplateText());
    EXPECT_EQ(host.dataFolder().Read("save_1"), "TollmereDB 1\ntable");  // bad files wait for the rotation
    EXPECT_EQ(saver.GetGameRuns(), 0);
}

TEST_F(SaveStoreTest, DataLoadedIsRaisedOnceAndForceNewIgnoresTheSlots) {
    WriteGoodSlot(0, 31);
    saver.LoadData(false);
    EXPECT_EQ(saver.GetLevel(), 31);
    saver.LoadData(true);
    EXPECT_EQ(saver.GetLevel(), 0);  // the template again
    EXPECT_EQ(DataLoadedCount(), 1);

    // Beside numbered slots, the new game is numbered above them: the next start keeps it.
    WriteNumberedSlot(3, 44, 9);
    saver.LoadData(true);
    saver.database.Clear();
    saver.LoadData(false);
    EXPECT_EQ(saver.GetLevel(), 0);
    EXPECT_EQ(saver.LoadTryIndex(), 0);

    bool cloudInitialized = false;
    saver.e_OnCloudSaveInitialized.Add([&](bool success) { cloudInitialized = !success; });
    saver.StartLoad();
    EXPECT_TRUE(cloudInitialized);
}

TEST_F(SaveStoreTest, APreferenceNamingNoSlotStartsAtTheNewestSlotFile) {
    enum class Stored { Index, Absent, Text, FileDeleted };
    struct Case {
        Stored stored;
        int preference;
        bool newestCut;  // the newest file is damaged: the walk goes on downwards from it
        int loadedLevel;
    };
    for (const Case& c : {Case{Stored::Index, 9, false, 42}, Case{Stored::Index, 4, false, 42},
                          Case{Stored::Index, -1, false, 42}, Case{Stored::Index, -1, true, 40},
                          Case{Stored::Absent, 0, false, 42}, Case{Stored::Text, 0, false, 42},
                          Case{Stored::FileDeleted, 0, false, 42}, Case{Stored::FileDeleted, 0, true, 40}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.stored)) + "/" + std::to_string(c.preference) +
                     (c.newestCut ? ", newest cut" : ""));
        // Slot 2 newest, then 0 and 3; no save_1.
        WriteGoodSlot(0, 40);
        WriteGoodSlot(2, 42);
        WriteGoodSlot(3, 43);
        if (c.newestCut) {
            const std::string full = host.dataFolder().Read("save_2");
            host.dataFolder().Write("save_2", full.substr(0, full.size() / 2));
        }
        auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(Slot(0), now - std::chrono::hours(2));
        std::filesystem::last_write_time(Slot(2), now - std::chrono::hours(1));
        std::filesystem::last_write_time(Slot(3), now - std::chrono::hours(3));
        GameDataSaver::SetLastSaveIndex(c.preference);
        std::string expectedWarning = "last save index " + std::to_string(c.preference) + " names no slot";
        switch (c.stored) {
            case Stored::Index: break;
            case Stored::Absent: Preferences::DeleteKey(GameDataSaver::LastSaveIndexKey); break;
            case Stored::Text: Preferences::SetString(GameDataSaver::LastSaveIndexKey, "2"); break;
            case Stored::FileDeleted:
                ASSERT_TRUE(Preferences::Save());
                std::filesystem::remove(host.dataPath() / std::string(Preferences::FileName));
                Preferences::Reload();
                break;
        }
        if (c.stored != Stored::Index) expectedWarning = "no readable last save index; starting at the newest slot save_2";

        LogCapture log;
        saver.database.Clear();
        saver.LoadData(false);
        EXPECT_TRUE(log.Contains(LogType::Warning, expectedWarning)) << log.Text();
        EXPECT_EQ(saver.GetLevel(), c.loadedLevel);
        EXPECT_NE(host.dataFolder().Read("save"), TemplateText());  // good slots are never replaced by the template
        Save();
        EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 3);  // the newest slot is never the next one written
        EXPECT_EQ(LevelIn(3), c.loadedLevel);
        EXPECT_EQ(LevelIn(0), 40);
        EXPECT_FALSE(std::filesystem::exists(Slot(1)));
    }
}

TEST_F(SaveStoreTest, ALostPreferenceFileBesideThreeWrittenSlotsLoadsTheNewestAndOverwritesNoProgress) {
    saver.LoadData(false);  // the template in "save"
    for (int level = 1; level <= 3; ++level) {
        saver.SetLevel(level);
        Save();  // save_1, save_2, save_3
    }
    auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 1; i <= 3; ++i) std::filesystem::last_write_time(Slot(i), now - std::chrono::minutes(10 - i));
    std::filesystem::remove(Slot(0));  // only the three slots with progress are left
    std::filesystem::remove(host.dataPath() / std::string(Preferences::FileName));
    Preferences::Reload();

    saver.database.Clear();
    saver.LoadData(false);
    EXPECT_EQ(saver.GetLevel(), 3);
    EXPECT_FALSE(std::filesystem::exists(Slot(0)));  // no template was installed
    for (int write = 0; write < 3; ++write) Save();  // save, save_1, save_2
    EXPECT_EQ(LevelIn(3), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LevelIn(i), 3) << i;
}

TEST_F(SaveStoreTest, ASlotThatCannotStartTheGameIsWalkedPast) {
    struct Case {
        std::string path;  // table/entry/field removed, or retyped
        bool retype;
    };
    const std::vector<Case> cases = {{"Main/Player/Currency_Money", false},
                                     {"Main/Player/Currency_Premium", false},
                                     {"Main/Player/DateTime_Time", false},
                                     {"Main/Player/DateTime_Time", true},
                                     {"Main/Player/Game_Runs", false},
                                     {"Main/Player/ShippedDeliveryTrucksCount", false},
                                     {"Packages/Packages/PackagesIds", false},
                                     {"Contracts/DeliveryContracts/DeliveryContractsUnlocked", false},
                                     {"Contracts/UpgradeContracts/UpgradeContractsUnlocked", false}};
    std::vector<std::string> required;
    for (const auto& field : saver.RequiredFields()) required.push_back(field.table + "/" + field.entry + "/" + field.field);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.retype ? " as text" : ""));
        EXPECT_THAT(required, ::testing::Contains(c.path));
        WriteGoodSlot(1, 51);
        Database newest;
        ASSERT_TRUE(newest.LoadFromText(TemplateText()));
        const auto first = c.path.find('/'), second = c.path.find('/', first + 1);
        const std::string table = c.path.substr(0, first), entry = c.path.substr(first + 1, second - first - 1),
                          field = c.path.substr(second + 1);
        ASSERT_TRUE(newest.RemoveField(table, entry, field));
        if (c.retype) newest.AddString(table, entry, field, "noon");
        ASSERT_TRUE(newest.SaveFile(Slot(2)));
        GameDataSaver::SetLastSaveIndex(2);

        LogCapture log;
        saver.database.Clear();
        saver.LoadData(false);
        EXPECT_THAT(saver.InvalidPathIndices(), ElementsAre(2));
        EXPECT_EQ(saver.GetLevel(), 51);
        EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot save_2 lacks " + c.path)) << log.Text();
    }
}

TEST_F(SaveStoreTest, LeftoverTemporaryFilesOfCutWritesAreRemovedByALoadAndByClearing) {
    WriteGoodSlot(1, 61);
    WriteGoodSlot(2, 62);
    GameDataSaver::SetLastSaveIndex(2);
    ASSERT_TRUE(Preferences::Save());
    const std::string slot1 = host.dataFolder().Read("save_1"), slot2 = host.dataFolder().Read("save_2");
    const std::vector<std::string> leftovers = {".save_2.4711.0.tmp", ".save.4711.3.tmp", ".save_3.12.7.tmp",
                                                ".Preferences.txt.4711.1.tmp"};
    const std::vector<std::string> others = {"save_2.tmp", ".save_2.notes.tmp", ".save_20.1.2.tmp", "notes.txt"};
    auto plant = [&] {
        for (const auto& name : leftovers) host.dataFolder().Write(name, slot2.substr(0, slot2.size() / 3));
        for (const auto& name : others) host.dataFolder().Write(name, "keep");
    };
    plant();

    saver.LoadData(false);
    EXPECT_EQ(saver.GetLevel(), 62);
    for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(host.dataPath() / name)) << name;
    for (const auto& name : others) EXPECT_EQ(host.dataFolder().Read(name), "keep") << name;
    EXPECT_EQ(host.dataFolder().Read("save_1"), slot1);
    EXPECT_EQ(host.dataFolder().Read("save_2"), slot2);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 2);

    plant();
    GameDataSaver::ClearLocalSave();
    for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(host.dataPath() / name)) << name;
    for (const auto& name : others) EXPECT_EQ(host.dataFolder().Read(name), "keep") << name;
}

TEST_F(SaveStoreTest, AFailedWriteIsLoggedAndKeepsTheNewestGoodSlotAsThePreference) {
    saver.LoadData(false);
    Save();  // save_1
    ASSERT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    const std::string save1 = host.dataFolder().Read("save_1");
    // A folder in the way of save_2 makes the next write fail.
    std::filesystem::create_directory(Slot(2));

    LogCapture log;
    saver.SetLevel(5);
    EXPECT_NO_THROW(saver.SaveData());
    EXPECT_TRUE(saver.WaitForWrites(std::chrono::seconds(10)));
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "DataSaver: the save to save_2 failed: "));
    EXPECT_TRUE(saver.LastWriteFailed());
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    EXPECT_TRUE(saver.IsSaveRequested());
    EXPECT_EQ(host.dataFolder().Read("save_1"), save1);

    std::filesystem::remove(Slot(2));
    Save();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 2);
    EXPECT_EQ(LevelIn(2), 5);
}

TEST_F(SaveStoreTest, AWriteCutShortKeepsTheSlotsOlderFileAndTheNextLoadTakesTheNewestGoodSlot) {
    saver.LoadData(false);
    for (int level = 1; level <= 4; ++level) {
        saver.SetLevel(level);
        Save();
    }
    // save_1, save_2, save_3 and save hold levels 1 to 4; the next write goes to save_1, the oldest.
    ASSERT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    const std::string oldest = host.dataFolder().Read("save_1");

    saver.SetLevel(5);
    LogCapture log;
    {
        CutWrites cut(256);
        EXPECT_NO_THROW(saver.SaveData());
        EXPECT_TRUE(saver.WaitForWrites(std::chrono::seconds(10)));
    }
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "DataSaver: the save to save_1 failed: "));
    EXPECT_EQ(host.dataFolder().Read("save_1"), oldest);
    for (const auto& file : std::filesystem::directory_iterator(host.dataPath()))
        EXPECT_FALSE(file.path().filename().string().ends_with(".tmp")) << file.path().filename();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    EXPECT_TRUE(saver.IsSaveRequested());

    // The app quits (writing its preferences) and the next start walks from the newest good slot,
    // not from the four writes old save_1.
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    saver.database.Clear();
    saver.LoadData(false);
    EXPECT_EQ(saver.LoadTryIndex(), 0);
    EXPECT_TRUE(saver.InvalidPathIndices().empty());
    EXPECT_EQ(saver.GetLevel(), 4);
    Save();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    EXPECT_EQ(LevelIn(1), 4);
}

TEST_F(SaveStoreTest, RequestedWritesWaitForTheTimeoutAndForTheStoreToBeReady) {
    // Requested before the store is ready: not written, not lost.
    saver.SaveIfNeed(false);
    Save();
    host.StepSeconds(31.0f, 0.25f);
    EXPECT_FALSE(std::filesystem::exists(Slot(0)));
    EXPECT_TRUE(saver.IsSaveRequested());

    saver.LoadData(false);  // t = 31; the due check at t = 30 moved the timer on
    host.StepSeconds(28.5f, 0.25f);
    EXPECT_FALSE(std::filesystem::exists(Slot(1)));
    host.Step(2, 0.25f);  // t = 60
    ASSERT_TRUE(saver.WaitForWrites(std::chrono::seconds(10)));
    EXPECT_TRUE(std::filesystem::exists(Slot(1)));
    EXPECT_FALSE(saver.IsSaveRequested());
    const float lastTimed = Engine::Time::time();

    // A request 10 s after the last timed write goes out 30 s after that write, not before.
    host.StepSeconds(10.0f, 0.25f);
    saver.SaveIfNeed(false);
    host.StepSeconds(19.5f, 0.25f);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    host.Step(2, 0.25f);
    EXPECT_FLOAT_EQ(Engine::Time::time() - lastTimed, 30.0f);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 2);

    // A forced write clears a pending request.
    saver.SaveIfNeed(false);
    saver.SaveIfNeed(true);
    EXPECT_FALSE(saver.IsSaveRequested());
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 3);
}

TEST_F(SaveStoreTest, ClearLocalSaveDeletesEverySlotFile) {
    WriteGoodSlot(0, 1);
    WriteGoodSlot(3, 1);
    GameDataSaver::SetLastSaveIndex(3);
    GameDataSaver::ClearLocalSave();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(std::filesystem::exists(Slot(i)));
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 3);
}

// ---- Tables, entries and fields ------------------------------------------------------------------

TEST_F(SaveStoreTest, EveryTableEntryAndFieldRoundTripsThroughAWriteAndALoad) {
    PinnedClock clock(DateTime(2024, 5, 6, 7, 8, 9, DateTimeKind::Utc));
    saver.LoadData(false);

    auto package = [](char16_t letter, int number) {
        return std::make_shared<PackageDatabox>(Engine::Vector3(1.5f, -2, 3.25f), Engine::Vector3(0, 270, -45), letter,
                                                number, 1, 2, 17, 12.5f, 3.75f, 9, 4, 2, true, "A");
    };
    struct Case {
        std::string path;  // table/entry/field
        std::function<void()> set;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"Main/Player/Game_Runs", [&] { saver.IncreaseGameRuns(false); }, [&] { EXPECT_EQ(saver.GetGameRuns(), 1); }},
        {"Main/Player/Game_ExitTime", [&] { saver.SetGameExitTime(DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc)); },
         [&] {
             EXPECT_EQ(saver.database.GetString("Main", "Player", "Game_ExitTime"), "5242508834427387904");
             EXPECT_EQ(saver.GetGameExitTime(), DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc));
             EXPECT_EQ(saver.GetGameExitTime().Kind(), DateTimeKind::Utc);
         }},
        {"Main/Player/Currency_Money", [&] { saver.SetMoneyCurrency(1234.56); },
         [&] { EXPECT_EQ(saver.GetMoneyCurrency(), 1234.56f); }},
        {"Main/Player/Currency_Premium", [&] { saver.SetPremiumCurrency(7.9); }, [&] { EXPECT_EQ(saver.GetPremiumCurrency(), 7); }},
        {"Main/Player/DateTime_Time", [&] { saver.SetDayTime(30000.5f); }, [&] { EXPECT_EQ(saver.GetDayTime(), 30000.5f); }},
        {"Main/Player/DateTime_Day", [&] { saver.SetDayNumber(12); }, [&] { EXPECT_EQ(saver.GetDayNumber(), 12); }},
        {"Main/Player/Level", [&] { saver.SetLevel(4); }, [&] { EXPECT_EQ(saver.GetLevel(), 4); }},
        {"Main/Player/Exp", [&] { saver.SetExp(10); }, [&] { EXPECT_EQ(saver.GetExp(), 10); }},
        // Each write numbers its slot; the load takes the highest number.
        {"Main/SaveSlot/Sequence", [] {},
         [&] { EXPECT_EQ(saver.database.GetInt("Main", "SaveSlot", "Sequence"), 1); }},
        {"Main/Player/TutorialStep", [&] { saver.SetTutorialStep(3); }, [&] { EXPECT_EQ(saver.GetTutorialStep(), 3); }},
        {"Main/Player/TutorialStepProgress", [&] { saver.SetTutorialStepProgress(0.1f); },
         [&] { EXPECT_EQ(saver.GetTutorialStepProgress(), 0.1f); }},
        {"Main/Player/ScannedPackagesCount", [&] { saver.SetScannedPackagesCount(9); },
         [&] { EXPECT_EQ(saver.GetScannedPackagesCount(), 9); }},
        {"Main/Player/DeliveredPackagesCount",
         [&] {
             saver.SetDeliveredPackagesCount(5);
             saver.IncreaseDeliveredPackagesCount();
         },
         [&] { EXPECT_EQ(saver.GetDeliveredPackagesCount(), 6); }},
        {"Main/Player/PickedUpPackagesCount",
         [&] {
             saver.SetPickedUpPackagesCount(2);
             saver.IncreasePickedUpPackagesCount();
         },
         [&] { EXPECT_EQ(saver.GetPickedUpPackagesCount(), 3); }},
        {"Main/Player/StockedPackagesCount",
         [&] {
             saver.SetStockedPackagesCount(7);
             saver.IncreaseStockedPackagesCount();
         },
         [&] { EXPECT_EQ(saver.GetStockedPackagesCount(), 8); }},
        {"Main/Player/EarnedMoneyFromDelivery",
         [&] {
             saver.SetEarnedMoneyFromDelivery(10);
             saver.IncreaseEarnedMoneyFromDelivery(2.5f);
         },
         [&] { EXPECT_EQ(saver.GetEarnedMoneyFromDelivery(), 12.5f); }},
        {"Main/Player/MinimapRouteTargets", [&] { saver.SetMinimapRouteTargets({"Upgrade_speed", "Truck_A"}); },
         [&] { EXPECT_THAT(*saver.GetMinimapRouteTargets(), ElementsAre("Upgrade_speed", "Truck_A")); }},
        {"Main/Player/ShippedDeliveryTrucksCount", [&] { saver.IncreaseShippedDeliveryTrucksCount(); },
         [&] { EXPECT_EQ(saver.GetShippedDeliveryTrucksCount(), 1); }},
        {"Main/GasStation/FuelPrice", [&] { saver.SetFuelPrice(1.75f); },
         [&] {
             EXPECT_TRUE(saver.ExistFuelPrice());
             EXPECT_EQ(saver.GetFuelPrice(), 1.75f);
         }},
        {"Packages/Packages/PackagesIds", [&] { saver.SetPackages({{"A1", package(u'A', 1)}, {"Ä2", package(u'Ä', 2)}}, false); },
         [&] {
             EXPECT_THAT(*saver.GetPackagesIds(), ElementsAre("A1", "Ä2"));
             auto packages = saver.GetPackages();
             ASSERT_EQ(packages.size(), 2u);
             ASSERT_NE(packages[1], nullptr);
             const auto& p = *packages[1];
             EXPECT_EQ(p.Letter, "Ä");
             EXPECT_EQ(p.Number, 2);
             EXPECT_EQ(p.WorldPosition, Engine::Vector3(1.5f, -2, 3.25f));
             EXPECT_EQ(p.WorldRotation, Engine::Vector3(0, 270, -45));
             EXPECT_EQ(p.Type, 1);
             EXPECT_EQ(p.Size, 2);
             EXPECT_EQ(p.CityPointId, 17);
             EXPECT_EQ(p.BaseReward, 12.5f);
             EXPECT_EQ(p.ExtraReward, 3.75f);
             EXPECT_EQ(p.ExpireDay, 9);
             EXPECT_EQ(p.NpcId, 4);
             EXPECT_EQ(p.State, 2);
             EXPECT_TRUE(p.Scanned);
             EXPECT_EQ(p.DeliveryContractId, "A");
         }},
        {"Packages/Packages/Package_A1", [] {}, [&] { EXPECT_EQ(saver.GetPackages().at(0)->Letter, "A"); }},
        {"Packages/Packages/Package_Ä2", [] {}, [] {}},
        {"Packages/RandomPackagesPickups/RandomPackagesPickupsSpawnedCount",
         [&] { saver.SetRandomPickupPackagesSpawnedCount(3); },
         [&] { EXPECT_EQ(saver.GetRandomPickupPackagesSpawnedCount(), 3); }},
        {"Packages/RandomPackagesPickups/RandomPickupPackagesToSpawnTimes",
         [&] { saver.SetRandomPickupPackagesToSpawnTimes({25200, 43200}); },
         [&] { EXPECT_THAT(*saver.GetRandomPickupPackagesToSpawnTimes(), ElementsAre(25200, 43200)); }},
        {"Environment/Vehicles/DeliveryCar",
         [&] { saver.SetDeliveryCarData(std::make_shared<DeliveryCarDatabox>(IdList{"A1"}, 35.5f, 0.25f)); },
         [&] {
             auto car = saver.GetDeliveryCarData();
             EXPECT_THAT(car->PackagesInside, ElementsAre("A1"));
             EXPECT_EQ(car->FuelTankAmount, 35.5f);
             EXPECT_EQ(car->Damage, 0.25f);
         }},
        {"Environment/Vehicles/Forklift", [&] { saver.SetForkliftData(std::make_shared<ForkliftDatabox>(IdList{"", "Ä2", ""})); },
         [&] { EXPECT_THAT(saver.GetForkliftData()->PackagesStack->PackagesInside, ElementsAre("", "Ä2", "")); }},
        {"Environment/AdsLimits/Limits",
         [&] {
             saver.IncrementAdLimitsTodaysFuelDiscounts();
             saver.GetAdsLimitsData()->TodaysShipmentRewardDoublers = 2;
         },
         [&] {
             auto limits = saver.GetAdsLimitsData();
             EXPECT_EQ(limits->TodaysFuelDiscounts, 1);
             EXPECT_EQ(limits->TodaysShipmentRewardDoublers, 2);
             EXPECT_EQ(limits->LastRefreshDateUTC, "2024-05-06 07:08:09");
         }},
        {"Environment/Achievements/AchievementsData",
         [&] {
             auto record = std::make_shared<AchievementsDatabox>();
             record->CompletedAchievements = {"First_Steps"};
             saver.SetAchievementsData(record);
         },
         [&] { EXPECT_THAT(saver.GetAchievementsData()->CompletedAchievements, ElementsAre("First_Steps")); }},
        {"Environment/RateUs/RateUsData",
         [&] {
             auto record = std::make_shared<RateUsDatabox>();
             record->WasRated = true;
             record->LastTimeAppearance = "2024-05-06 09:08:09";
             record->ShownPopupCounter = 2;
             record->LastAppearanceDeliveriesCount = 40;
             saver.SetRateUsData(record);
         },
         [&] {
             auto record = saver.GetRateUsData();
             EXPECT_TRUE(record->WasRated);
             EXPECT_FALSE(record->WasFeedbackSent);
             EXPECT_EQ(record->LastTimeAppearance, "2024-05-06 09:08:09");
             EXPECT_EQ(record->ShownPopupCounter, 2);
             EXPECT_EQ(record->LastAppearanceDeliveriesCount, 40);
         }},
        {"Environment/Delivery/DeliveryTruck_A",
         [&] {
             saver.SetDeliveryTruckData(
                 "A", std::make_shared<DeliveryTruckDatabox>(std::vector<IdList>{{"A1", ""}, {""}}, IdList{"Ä2"}, true, false, true));
         },
         [&] {
             auto truck = saver.GetDeliveryTruckData("A");
             ASSERT_EQ(truck->PackagesStacks.size(), 2u);
             EXPECT_THAT(truck->PackagesStacks[0]->PackagesInside, ElementsAre("A1", ""));
             EXPECT_THAT(truck->PackagesStacks[1]->PackagesInside, ElementsAre(""));
             EXPECT_THAT(truck->PackagesInside, ElementsAre("Ä2"));
             EXPECT_TRUE(truck->Shipped);
             EXPECT_FALSE(truck->ComeToday);
             EXPECT_TRUE(truck->Summoned);
         }},
        {"Environment/PlayerBase_Racks/Rack_12", [&] { saver.SetRackData(12, std::make_shared<RackDatabox>(IdList{"", "A1"})); },
         [&] { EXPECT_THAT(saver.GetRackData(12)->PackagesStack->PackagesInside, ElementsAre("", "A1")); }},
        {"Contracts/DeliveryContracts/DeliveryContractsUnlocked",
         [&] {
             saver.SetDeliveryContractsData({std::make_shared<ContractDatabox>("A", 2), std::make_shared<ContractDatabox>("B", 0)},
                                            false);
         },
         [&] {
             EXPECT_THAT(*saver.GetDeliveryContractsUnlockedIds(), ElementsAre("A", "B"));
             auto contracts = saver.GetDeliveryContractsData();
             ASSERT_EQ(contracts.size(), 2u);
             EXPECT_EQ(contracts[0]->Level, 2);
             EXPECT_EQ(contracts[1]->Id, "B");
         }},
        {"Contracts/DeliveryContracts/DeliveryContract_A", [] {}, [] {}},
        {"Contracts/DeliveryContracts/DeliveryContract_B", [] {}, [] {}},
        {"Contracts/UpgradeContracts/UpgradeContractsUnlocked",
         [&] { saver.SetUpgradeContractsData({std::make_shared<ContractDatabox>("speed", 1)}, false); },
         [&] {
             auto contracts = saver.GetUpgradeContractsData();
             ASSERT_EQ(contracts.size(), 1u);
             EXPECT_EQ(contracts[0]->Id, "speed");
             EXPECT_EQ(contracts[0]->Level, 1);
         }},
        {"Contracts/UpgradeContracts/UpgradeContract_speed", [] {}, [] {}},
    };

    for (const auto& c : cases) c.set();
    Save();
    const int written = GameDataSaver::GetLastSaveIndex();
    EXPECT_THAT(host.dataFolder().Read(std::string(GameDataSaver::saveNames[written])),
                ::testing::HasSubstr("string \"Game_ExitTime\" \"5242508834427387904\"\n"));
    saver.database.Clear();
    saver.LoadData(false);
    ASSERT_EQ(saver.LoadTryIndex(), written);

    std::vector<std::string> stored;
    for (const auto& table : saver.database.Tables())
        for (const auto& entry : saver.database.Entries(table))
            for (const auto& field : saver.database.Fields(table, entry)) stored.push_back(table + "/" + entry + "/" + field);
    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.path);
    EXPECT_THAT(stored, ::testing::UnorderedElementsAreArray(expected));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        c.check();
    }
}

TEST_F(SaveStoreTest, HeldRecordsAndListsChangedThroughTheirGettersAreSavedWithoutASet) {
    saver.LoadData(false);
    saver.GetRateUsData()->ShownPopupCounter = 3;
    saver.GetMinimapRouteTargets()->push_back("Truck_A");
    saver.GetRackData(12)->PackagesStack->PackagesInside.push_back("A7");
    Save();
    saver.database.Clear();
    saver.LoadData(false);
    EXPECT_EQ(saver.GetRateUsData()->ShownPopupCounter, 3);
    EXPECT_THAT(*saver.GetMinimapRouteTargets(), ElementsAre("Truck_A"));
    EXPECT_THAT(saver.GetRackData(12)->PackagesStack->PackagesInside, ElementsAre("A7"));
}

TEST_F(SaveStoreTest, AccessPatternsOfMissingFields) {
    PinnedClock clock(DateTime(2024, 3, 1, 10, 0, 0, DateTimeKind::Utc));
    saver.LoadData(false);

    // Premium is truncated toward zero.
    saver.SetPremiumCurrency(-0.5);
    EXPECT_EQ(saver.GetPremiumCurrency(), 0);
    saver.SetPremiumCurrency(1e12);
    EXPECT_EQ(saver.GetPremiumCurrency(), 2147483647);

    // No exit time stored reads as now in UTC, so the time away is zero.
    EXPECT_EQ(saver.GetGameExitTime(), clock.now);
    saver.database.SetString("Main", "Player", "Game_ExitTime", "soon");
    EXPECT_EQ(saver.GetGameExitTime(), clock.now);

    // Upserts add, get-or-add adds the same record it returns, plain gets throw.
    EXPECT_FALSE(saver.ExistFuelPrice());
    EXPECT_THROW(saver.GetFuelPrice(), MissingSaveFieldException);
    saver.SetFuelPrice(2);
    EXPECT_TRUE(saver.ExistFuelPrice());
    auto rack = saver.GetRackData(12);
    EXPECT_EQ(saver.database.GetRecord("Environment", "PlayerBase_Racks", "Rack_12"), rack);
    EXPECT_TRUE(rack->PackagesStack->PackagesInside.empty());
    auto car = saver.GetDeliveryCarData();
    EXPECT_TRUE(car->PackagesInside.empty());
    EXPECT_EQ(car->FuelTankAmount, 0);
    EXPECT_EQ(saver.GetDeliveryCarData(), car);
    EXPECT_EQ(saver.GetRandomPickupPackagesSpawnedCount(), 0);
    EXPECT_TRUE(saver.GetRandomPickupPackagesToSpawnTimes()->empty());

    // Set-only writes to a missing field store nothing.
    saver.database.RemoveEntry("Main", "Player");
    saver.SetLevel(3);
    EXPECT_FALSE(saver.database.Exists("Main", "Player", "Level"));
    EXPECT_THROW(saver.GetLevel(), MissingSaveFieldException);

    // Replacing the parcels with none leaves only an empty id list; the pick-ups stay.
    saver.SetRandomPickupPackagesSpawnedCount(2);
    saver.SetPackages({{"A1", std::make_shared<PackageDatabox>()}}, false);
    EXPECT_TRUE(saver.IsSaveRequested());
    saver.SetPackages({}, true);
    EXPECT_FALSE(saver.IsSaveRequested());
    EXPECT_THAT(saver.database.Fields("Packages", "Packages"), ElementsAre("PackagesIds"));
    EXPECT_EQ(saver.GetRandomPickupPackagesSpawnedCount(), 2);
    // An id without its record gives an empty element.
    saver.SetPackagesIds({"X9"});
    ASSERT_EQ(saver.GetPackages().size(), 1u);
    EXPECT_EQ(saver.GetPackages()[0], nullptr);
}

TEST_F(SaveStoreTest, AdLimitsResetTwentyFourHoursAfterTheLastReset) {
    PinnedClock clock(DateTime(2024, 3, 1, 10, 0, 0, DateTimeKind::Utc));
    saver.LoadData(false);
    saver.IncrementAdLimitsTodaysFuelDiscounts();
    auto limits = saver.GetAdsLimitsData();
    limits->TodaysShipmentRewardDoublers = 2;
    EXPECT_EQ(limits->LastRefreshDateUTC, "2024-03-01 10:00:00");

    clock.now = DateTime(2024, 3, 2, 9, 59, 59, DateTimeKind::Utc);
    EXPECT_EQ(saver.GetAdsLimitsData()->TodaysFuelDiscounts, 1);
    EXPECT_EQ(saver.GetAdsLimitsData()->TodaysShipmentRewardDoublers, 2);

    clock.now = DateTime(2024, 3, 2, 10, 0, 0, DateTimeKind::Utc);
    auto reset = saver.GetAdsLimitsData();
    EXPECT_EQ(reset, limits);  // the stored record, changed in place
    EXPECT_EQ(reset->TodaysFuelDiscounts, 0);
    EXPECT_EQ(reset->TodaysShipmentRewardDoublers, 0);
    EXPECT_EQ(reset->LastRefreshDateUTC, "2024-03-02 10:00:00");

    reset->LastRefreshDateUTC = "damaged";
    reset->TodaysFuelDiscounts = 4;
    LogCapture log;
    EXPECT_EQ(saver.GetAdsLimitsData()->TodaysFuelDiscounts, 0);
    EXPECT_TRUE(log.Contains(LogType::Warning, "unreadable ad limits date"));
}

}  // namespace

// ---- numbered slots, the writer, rejected slots, damaged values ----

TEST_F(SaveStoreTest, TheHighestNumberedCompleteSlotLoadsWhateverThePreferenceSays) {
    struct Case {
        const char* what;
        int preference;
        std::vector<std::pair<int, int>> slots;  // index, sequence (the level is 100 + sequence)
        int loaded;
        int nextWrite;
    };
    const std::vector<Case> cases = {
        // Killed between the slot's rename and its pointer: the pointer lags by one.
        {"pointer lags", 1, {{0, 4}, {1, 5}, {2, 6}}, 2, 3},
        {"pointer on the newest", 2, {{0, 4}, {1, 5}, {2, 6}}, 2, 3},
        {"wrapped", 3, {{0, 8}, {1, 5}, {2, 6}, {3, 7}}, 0, 1},
        {"pointer names an older slot", 0, {{0, 4}, {3, 9}}, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; ++i) std::filesystem::remove(Slot(i));
        for (auto [index, sequence] : c.slots) WriteNumberedSlot(index, 100 + sequence, sequence);
        const std::string newest = host.dataFolder().Read(std::string(GameDataSaver::saveNames[c.loaded]));
        GameDataSaver::SetLastSaveIndex(c.preference);
        LogCapture log;
        saver.database.Clear();
        saver.LoadData(false);
        EXPECT_EQ(saver.LoadTryIndex(), c.loaded);
        int highest = 0;
        for (auto [index, sequence] : c.slots) highest = std::max(highest, sequence);
        EXPECT_EQ(saver.GetLevel(), 100 + highest);
        EXPECT_TRUE(log.Contains(Engine::Format("DataSaver: loaded slot {0} (sequence {1})",
                                                GameDataSaver::saveNames[c.loaded], highest)))
            << log.Text();

        saver.SetLevel(1000);
        Save();
        EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), c.nextWrite);
        EXPECT_EQ(LevelIn(c.nextWrite), 1000);
        EXPECT_EQ(host.dataFolder().Read(std::string(GameDataSaver::saveNames[c.loaded])), newest);
        EXPECT_EQ(saver.database.GetInt("Main", "SaveSlot", "Sequence"), highest + 1);
    }
}

TEST_F(SaveStoreTest, AWriteTakesTheStateOfItsFrameAndTheNewestStateReachesTheDisk) {
    saver.LoadData(false);
    saver.SetLevel(7);
    saver.SaveData();
    // A change right after the hand-over is not in that write, but in the next.
    saver.SetLevel(8);
    ASSERT_TRUE(saver.WaitForWrites(std::chrono::seconds(10)));
    EXPECT_EQ(LevelIn(1), 7);

    // A burst of writes: whatever was coalesced, the last state is on the disk, in the slot the
    // preference names, and the next start loads it.
    for (int level = 20; level < 40; ++level) {
        saver.SetLevel(level);
        saver.SaveData();
    }
    ASSERT_TRUE(saver.WaitForWrites(std::chrono::seconds(10)));
    EXPECT_FALSE(saver.LastWriteFailed());
    EXPECT_EQ(LevelIn(GameDataSaver::GetLastSaveIndex()), 39);
    Preferences::Reload();
    saver.database.Clear();
    saver.LoadData(false);
    EXPECT_EQ(saver.GetLevel(), 39);
}

TEST_F(SaveStoreTest, SlotsThatCannotStartAGameAreKeptAsideAndTheNextWritesLeaveThem) {
    // Each slot lacks a field a newer build reads, or is of a newer format, or is cut.
    Database lacking;
    ASSERT_TRUE(lacking.LoadFromText(TemplateText()));
    lacking.SetInt("Main", "Player", "Level", 77);
    ASSERT_TRUE(lacking.RemoveField("Main", "Player", "Exp"));
    ASSERT_TRUE(lacking.SaveFile(Slot(0)));
    ASSERT_TRUE(lacking.SaveFile(Slot(1)));
    std::string newer = host.dataFolder().Read("save_1");
    newer.replace(0, std::string("TollmereDB 1").size(), "TollmereDB 2");
    host.dataFolder().Write("save_2", newer);
    host.dataFolder().Write("save_3", newer.substr(0, newer.size() / 2));
    std::vector<std::string> before;
    for (int i = 0; i < 4; ++i) before.push_back(host.dataFolder().Read(std::string(GameDataSaver::saveNames[i])));
    GameDataSaver::SetLastSaveIndex(1);

    LogCapture log;
    saver.LoadData(false);
    EXPECT_TRUE(saver.StartedOverRejectedSlots());
    EXPECT_EQ(saver.GetLevel(), 0);  // a new game
    EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot save_1 was rejected (lacks Main/Player/Exp)")) << log.Text();
    EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot save_2 was rejected (unreadable: ")) << log.Text();
    EXPECT_TRUE(log.Contains(LogType::Error, "DataSaver: no slot could be used"));
    EXPECT_EQ(host.dataFolder().Read("save"), TemplateText());

    // Five writes go round all four slots; each rejected file was moved aside first and stays as it was.
    for (int write = 0; write < 5; ++write) Save();
    const auto aside = FilesStartingWith("save");
    for (int i = 0; i < 4; ++i) {
        const std::string name(GameDataSaver::saveNames[i]);
        SCOPED_TRACE(name);
        auto kept = std::find_if(aside.begin(), aside.end(),
                                 [&](const std::string& file) { return file.starts_with(name + ".rejected-"); });
        ASSERT_NE(kept, aside.end()) << ::testing::PrintToString(aside);
        EXPECT_EQ(host.dataFolder().Read(*kept), before[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot " + name + " (")) << log.Text();
    }
    EXPECT_EQ(aside.size(), 8u) << ::testing::PrintToString(aside);

    // A later start takes the new game's slots and finds nothing to reject.
    saver.database.Clear();
    saver.LoadData(false);
    EXPECT_FALSE(saver.StartedOverRejectedSlots());
    EXPECT_TRUE(saver.InvalidPathIndices().empty());
}

TEST_F(SaveStoreTest, OutOfRangeValuesOfALoadedSlotFallBackToTheNewGamesValues) {
    Database initial;
    ASSERT_TRUE(initial.LoadFromText(TemplateText()));
    struct Case {
        const char* field;
        bool isFloat;
        double value;
        const char* shown;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"DateTime_Time", true, nan, "NaN"},
        {"DateTime_Time", true, 1e30, "1E+30"},
        {"DateTime_Time", true, -5, "-5"},
        {"DateTime_Time", true, 86400, "86400"},
        {"DateTime_Day", false, -1, "-1"},
        {"Level", false, -3, "-3"},
        {"Level", false, std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {"Exp", false, -1, "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.shown);
        Database damaged;
        ASSERT_TRUE(damaged.LoadFromText(TemplateText()));
        damaged.SetInt("Main", "Player", "DeliveredPackagesCount", 42);
        if (c.isFloat) damaged.SetFloat("Main", "Player", c.field, static_cast<float>(c.value));
        else damaged.SetInt("Main", "Player", c.field, static_cast<std::int32_t>(c.value));
        damaged.AddInt("Main", "SaveSlot", "Sequence", 3);
        ASSERT_TRUE(damaged.SaveFile(Slot(1)));
        LogCapture log;
        saver.database.Clear();
        saver.LoadData(false);
        EXPECT_EQ(saver.GetDeliveredPackagesCount(), 42);  // the slot itself loaded
        if (c.isFloat) EXPECT_EQ(saver.GetDayTime(), *initial.GetFloat("Main", "Player", c.field));
        else EXPECT_EQ(*saver.database.GetInt("Main", "Player", c.field), *initial.GetInt("Main", "Player", c.field));
        EXPECT_TRUE(log.Contains(LogType::Warning, std::string("DataSaver: the saved ") + c.field + " (" + c.shown +
                                                       ") is out of range"))
            << log.Text();
    }
    // Values at the edges are kept.
    saver.SetDayTime(86399.5f);
    saver.SetDayNumber(0);
    Save();
    saver.database.Clear();
    LogCapture log;
    saver.LoadData(false);
    EXPECT_EQ(saver.GetDayTime(), 86399.5f);
    EXPECT_FALSE(log.Contains("out of range"));
}

TEST_F(SaveStoreTest, TheTemplateCheckNamesWhatStopsANewGame) {
    EXPECT_EQ(saver.CheckInitialSave(), std::nullopt);
    saver.initialSaveFileName = "Saves/NoSuchSave";
    ASSERT_TRUE(saver.CheckInitialSave());
    EXPECT_THAT(*saver.CheckInitialSave(), ::testing::HasSubstr("'Saves/NoSuchSave' is missing"));
}
