// The save store: tables, entries and fields, numbered slots, the writer, rejected slots and damaged values.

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
    // Sets SIGXFSZ to ignored before lowering the limit, because that signal ends the process by
    // default; once it is ignored, a write past the limit fails with an error the writer can
    // report. The limit belongs to the whole process, so it reaches the writer thread as well as
    // the test's own thread.
    explicit CutWrites(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit cut = previous_;
        // Lowers just the soft limit. The hard limit stays as it was, so the destructor can raise
        // the soft one again without special rights.
        cut.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cut);
    }
    // Undoes the constructor in reverse order. With the handler put back first, a thread still
    // writing under the low limit could be hit by the signal's default action.
    ~CutWrites() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the old limit when it died, ending the cut while the first object was
    // still meant to hold it.
    CutWrites(const CutWrites&) = delete;
    CutWrites& operator=(const CutWrites&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Gives each test its own host, data folder and saver with nothing loaded yet, so a test can plant
// slot files and a preference before it calls LoadData. The helpers read and write slot files
// through separate Database objects, which keeps the checks on the disk independent of the saver's
// in-memory store.
class SaveStoreTest : public ::testing::Test {
protected:
    // The index is not checked, so callers must stay within 0 to 3. Index 0 is plain "save" and 3
    // is "save_3", the same order the rotation follows.
    std::filesystem::path Slot(int index) const {
        return host_.dataPath() / std::string(GameDataSaver::saveNames[index]);
    }

    // A template that does not load comes back as empty text instead of an error here; the first
    // test asserts that it is not empty, so that case fails with its own message.
    static std::string TemplateText() { return Engine::Storage::Resources::LoadText("Saves/InitialSave").value_or(""); }

    // A good slot file: the template with its level set to `marker`.
    void WriteGoodSlot(int index, int marker) const {
        // The file gets no sequence number of its own, so the load has to find it by walking from
        // the preference. The ASSERT lines return from this helper alone: the test goes on after a
        // failure, though it is marked as failed.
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
        // The number is what moves a slot from the preference walk to the choice by highest
        // sequence. It sits in an entry of its own, apart from the player's fields.
        db.AddInt("Main", "SaveSlot", "Sequence", sequence);
        ASSERT_TRUE(db.SaveFile(Slot(index)));
    }

    // Names of the files in the data folder that start with `prefix`, sorted.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        // The order of a directory listing is unspecified, hence the sort. The prefix "save" finds
        // the four slots and also any copies set aside under names such as "save_1.rejected-...",
        // but not temporary files, whose names begin with a dot.
        std::vector<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(host_.dataPath()))
            if (file.path().filename().string().starts_with(prefix)) names.push_back(file.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The level stored in a slot file, or -1 when it does not load.
    int LevelIn(int index) const {
        // Reads the file afresh, so a level that was changed in memory but never written cannot
        // satisfy a check. A file that loads but has no level also gives -1. Call it after the
        // writer has finished, or it may see the slot's previous content.
        Database db;
        if (!db.LoadFile(Slot(index))) return -1;
        return db.GetInt("Main", "Player", "Level").value_or(-1);
    }

    int DataLoadedCount() const { return dataLoadedCount_; }

    // A write and the writer thread's work, so the files can be read.
    void Save() {
        // The wait succeeds once the writer has nothing left to do, even when the write failed or
        // when SaveData handed nothing over because the store was not ready. Tests that care about
        // the result look at LastWriteFailed, the log or the files.
        saver_.SaveData();
        ASSERT_TRUE(saver_.WaitForWrites(std::chrono::seconds(10)));
    }

    // Must stay above saver_: members are initialised in the order they are declared, and
    // MakeSaver already uses the host.
    TestHost host_;
    GameDataSaver& saver_ = MakeSaver();

private:
    GameDataSaver& MakeSaver() {
        // The handler is attached before any test can call LoadData, so the count includes the
        // very first raise of OnDataLoaded.
        auto& s = host_.CreateObject("GameDataSaver").AddComponent<GameDataSaver>();
        s.OnDataLoaded.Add([this] { ++dataLoadedCount_; });
        return s;
    }
    // Initialised after saver_, so this zero is set once MakeSaver has returned. That loses
    // nothing, because MakeSaver just registers the handler and does not load.
    int dataLoadedCount_ = 0;
};

// With no slot file present the template becomes slot 0 and the preference says 0, so the first
// write goes to (0 + 1) % 4 = 1. Starting there leaves the installed template on disk until the
// rotation comes round again.
TEST_F(SaveStoreTest, FirstStartInstallsTheTemplateAndTheFirstWriteGoesToSave1) {
    ASSERT_FALSE(TemplateText().empty()) << "the template save must ship in data/";
    LogCapture log;
    saver_.LoadData(false);

    EXPECT_TRUE(saver_.IsDataLoaded());
    EXPECT_EQ(DataLoadedCount(), 1);
    EXPECT_EQ(log.Count("DataReady"), 1);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    EXPECT_EQ(host_.dataFolder().Read("save"), TemplateText());

    Save();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    EXPECT_TRUE(std::filesystem::exists(Slot(1)));
    EXPECT_FALSE(std::filesystem::exists(Slot(2)));
    // The capture was opened before the load, so a count of one also shows that installing the
    // template does not log this line.
    EXPECT_EQ(log.Count("DATA SAVER : SAVE DATA"), 1);

    // The preference reaches the disk with the slot it names.
    Preferences::Reload();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
}

TEST_F(SaveStoreTest, EveryPlainGetterSucceedsOnTheTemplate) {
    saver_.LoadData(true);
    // Forces the template in, so that each getter below meets a field the template itself
    // supplies. A plain getter added to the store belongs in this list; otherwise a template
    // lacking its field would first be noticed by a throw in the game.
    const std::vector<std::pair<const char*, std::function<void()>>> getters = {
        {"GetGameRuns", [&] { EXPECT_EQ(saver_.GetGameRuns(), 0); }},
        {"GetMoneyCurrency", [&] { saver_.GetMoneyCurrency(); }},
        {"GetPremiumCurrency", [&] { saver_.GetPremiumCurrency(); }},
        {"GetDayTime", [&] { EXPECT_EQ(saver_.GetDayTime(), 21600.0f); }},
        {"GetDayNumber", [&] { EXPECT_EQ(saver_.GetDayNumber(), 0); }},
        {"GetLevel", [&] { saver_.GetLevel(); }},
        {"GetExp", [&] { saver_.GetExp(); }},
        {"GetTutorialStep", [&] { saver_.GetTutorialStep(); }},
        {"GetTutorialStepProgress", [&] { saver_.GetTutorialStepProgress(); }},
        {"GetScannedPackagesCount", [&] { saver_.GetScannedPackagesCount(); }},
        {"GetDeliveredPackagesCount", [&] { saver_.GetDeliveredPackagesCount(); }},
        {"GetPickedUpPackagesCount", [&] { saver_.GetPickedUpPackagesCount(); }},
        {"GetStockedPackagesCount", [&] { saver_.GetStockedPackagesCount(); }},
        {"GetEarnedMoneyFromDelivery", [&] { saver_.GetEarnedMoneyFromDelivery(); }},
        {"GetShippedDeliveryTrucksCount", [&] { saver_.GetShippedDeliveryTrucksCount(); }},
        {"GetPackagesIds", [&] { EXPECT_TRUE(saver_.GetPackagesIds()->empty()); }},
        {"GetPackages", [&] { EXPECT_TRUE(saver_.GetPackages().empty()); }},
        {"GetDeliveryContractsUnlockedIds",
         [&] { EXPECT_THAT(*saver_.GetDeliveryContractsUnlockedIds(), ElementsAre("A")); }},
        {"GetDeliveryContractsData",
         [&] {
             auto contracts = saver_.GetDeliveryContractsData();
             // An ASSERT inside a lambda leaves only the lambda, which is enough to keep the next
             // lines from indexing an empty list or following a null record.
             ASSERT_EQ(contracts.size(), 1u);
             ASSERT_NE(contracts[0], nullptr);
             EXPECT_EQ(contracts[0]->Id, "A");
         }},
        {"GetUpgradeContractsUnlockedIds", [&] { saver_.GetUpgradeContractsUnlockedIds(); }},
        {"GetUpgradeContractsData", [&] { saver_.GetUpgradeContractsData(); }},
    };
    for (const auto& [name, get] : getters) {
        SCOPED_TRACE(name);
        // A throwing getter is recorded and the loop carries on, so one run names every field the
        // template lacks.
        EXPECT_NO_THROW(get());
    }
    // The exit time of a new game is "none stored".
    EXPECT_EQ(saver_.database.GetString("Main", "Player", "Game_ExitTime"), "");
}

// Starting from preference 3, markers 1 to 5 go to slots 0, 1, 2, 3 and 0 again. Each level is
// read back straight after its write because the fifth write replaces the first. Slot 0 holds just
// the installed template at the start, and that does not keep the first write away from it.
TEST_F(SaveStoreTest, WritesRotateThroughTheFourSlots) {
    saver_.LoadData(false);
    GameDataSaver::SetLastSaveIndex(3);
    std::vector<int> slots;
    for (int marker = 1; marker <= 5; ++marker) {
        saver_.SetLevel(marker);
        Save();
        slots.push_back(GameDataSaver::GetLastSaveIndex());
        EXPECT_EQ(LevelIn(slots.back()), marker);
    }
    EXPECT_THAT(slots, ElementsAre(0, 1, 2, 3, 0));
}

// The slots carry no numbers, so the load walks down from the preference: slot 2 is cut and
// rejected, slot 1 loads with level 11.
TEST_F(SaveStoreTest, ACutNewestSlotIsWalkedPastAndStaysOnDisk) {
    WriteGoodSlot(1, 11);
    WriteGoodSlot(2, 12);
    std::string full = host_.dataFolder().Read("save_2");
    host_.dataFolder().Write("save_2", full.substr(0, full.size() / 2));
    // Read back after the cut, so the last check compares the file with its damaged content and
    // not with the full text.
    const std::string cut = host_.dataFolder().Read("save_2");
    GameDataSaver::SetLastSaveIndex(2);

    saver_.LoadData(false);
    EXPECT_EQ(saver_.GetLevel(), 11);
    EXPECT_THAT(saver_.InvalidPathIndices(), ElementsAre(2));
    Save();
    // The next slot is counted from the preference, 2 + 1 = 3, and not from the slot that loaded.
    // Counting from slot 1 would give 2 and put the write on top of the rejected file.
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 3);
    EXPECT_EQ(LevelIn(3), 11);
    EXPECT_EQ(host_.dataFolder().Read("save_2"), cut);
}

// From preference 0 the walk visits 0, 3, 2 and then 1. Slot 0 is not a save, slot 3 lacks
// required fields and slot 2 does not exist; a missing file is listed as invalid just like a
// damaged one.
TEST_F(SaveStoreTest, TheWalkGoesDownAndWrapsFromSlot0ToSlot3) {
    WriteGoodSlot(1, 21);
    host_.dataFolder().Write("save", "not a save");
    // Reads, but the premium currency is missing: bad as well.
    Database noPremium;
    ASSERT_TRUE(noPremium.LoadFromText(TemplateText()));
    noPremium.RemoveEntry("Main", "Player");
    noPremium.AddFloat("Main", "Player", "Currency_Money", 5);
    ASSERT_TRUE(noPremium.SaveFile(Slot(3)));
    GameDataSaver::SetLastSaveIndex(0);

    saver_.LoadData(false);
    EXPECT_THAT(saver_.InvalidPathIndices(), ElementsAre(0, 3, 2));
    EXPECT_EQ(saver_.LoadTryIndex(), 1);
    EXPECT_EQ(saver_.GetLevel(), 21);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);  // loading moves no preference
}

// The files have a good first line followed by a table line with no name. Starting at preference
// 2, the walk goes 2, 1, 0, 3 and finds nothing to use, so the template takes slot 0 and the
// preference moves there.
TEST_F(SaveStoreTest, FourBadSlotsInstallTheTemplate) {
    for (int i = 0; i < 4; ++i)
        host_.dataFolder().Write(std::string(GameDataSaver::saveNames[i]), "TollmereDB 1\ntable");
    GameDataSaver::SetLastSaveIndex(2);
    saver_.LoadData(false);
    EXPECT_THAT(saver_.InvalidPathIndices(), ElementsAre(2, 1, 0, 3));
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    EXPECT_EQ(host_.dataFolder().Read("save"), TemplateText());
    EXPECT_EQ(host_.dataFolder().Read("save_1"), "TollmereDB 1\ntable");  // bad files wait for the rotation
    EXPECT_EQ(saver_.GetGameRuns(), 0);
}

// Loads three times with one saver. The event belongs to the first time the store becomes ready,
// so later loads leave the count at 1, whatever source they take.
TEST_F(SaveStoreTest, DataLoadedIsRaisedOnceAndForceNewIgnoresTheSlots) {
    WriteGoodSlot(0, 31);
    saver_.LoadData(false);
    EXPECT_EQ(saver_.GetLevel(), 31);
    saver_.LoadData(true);
    EXPECT_EQ(saver_.GetLevel(), 0);  // the template again
    EXPECT_EQ(DataLoadedCount(), 1);

    // Beside numbered slots, the new game is numbered above them: the next start keeps it.
    WriteNumberedSlot(3, 44, 9);
    saver_.LoadData(true);
    // Empties the store between the two loads, so the level checked below must come from a file.
    // Had the new game not been numbered above 9, the load would take slot 3 and give level 44.
    saver_.database.Clear();
    saver_.LoadData(false);
    EXPECT_EQ(saver_.GetLevel(), 0);
    EXPECT_EQ(saver_.LoadTryIndex(), 0);

    bool cloudInitialized = false;
    // The flag is stored inverted: it turns true only if the event is raised and its argument is
    // false, so both facts are checked by one expectation.
    saver_.e_OnCloudSaveInitialized.Add([&](bool success) { cloudInitialized = !success; });
    saver_.StartLoad();
    EXPECT_TRUE(cloudInitialized);
}

// Preferences 9, 4 and -1 lie outside 0 to 3, and the other cases leave no readable number at all.
// In each of them the walk starts at the file changed last, slot 2. When that one is cut, the walk
// steps down past the missing slot 1 to slot 0, hence level 40.
TEST_F(SaveStoreTest, APreferenceNamingNoSlotStartsAtTheNewestSlotFile) {
    enum class Stored { Index, Absent, Text, FileDeleted };
    struct Case {
        Stored stored;
        int preference;
        bool newestCut;  // the newest file is damaged: the walk goes on downwards from it
        int loadedLevel;
    };
    for (const Case& c :
         {Case{Stored::Index, 9, false, 42}, Case{Stored::Index, 4, false, 42}, Case{Stored::Index, -1, false, 42},
          Case{Stored::Index, -1, true, 40}, Case{Stored::Absent, 0, false, 42}, Case{Stored::Text, 0, false, 42},
          Case{Stored::FileDeleted, 0, false, 42}, Case{Stored::FileDeleted, 0, true, 40}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.stored)) + "/" + std::to_string(c.preference) +
                     (c.newestCut ? ", newest cut" : ""));
        // Slot 2 newest, then 0 and 3; no save_1.
        WriteGoodSlot(0, 40);
        // All three files are rewritten in each round. The Save at the end of the previous round
        // left a numbered file in slot 3, and a numbered slot would be chosen by its number
        // instead of by the walk under test.
        WriteGoodSlot(2, 42);
        WriteGoodSlot(3, 43);
        if (c.newestCut) {
            const std::string full = host_.dataFolder().Read("save_2");
            host_.dataFolder().Write("save_2", full.substr(0, full.size() / 2));
        }
        auto now = std::filesystem::file_time_type::clock::now();
        // The times are set after the last write to each file, since writing, including the cut
        // above, would move a file's time to now.
        std::filesystem::last_write_time(Slot(0), now - std::chrono::hours(2));
        std::filesystem::last_write_time(Slot(2), now - std::chrono::hours(1));
        std::filesystem::last_write_time(Slot(3), now - std::chrono::hours(3));
        GameDataSaver::SetLastSaveIndex(c.preference);
        // This text fits the cases that store a number. The others replace it below, because there
        // the load has no number to quote.
        std::string expectedWarning = "last save index " + std::to_string(c.preference) + " names no slot";
        switch (c.stored) {
            case Stored::Index: break;
            case Stored::Absent: Preferences::DeleteKey(GameDataSaver::LastSaveIndexKey); break;
            case Stored::Text: Preferences::SetString(GameDataSaver::LastSaveIndexKey, "2"); break;
            case Stored::FileDeleted:
                // Puts a preference file on the disk first, so that the removal takes away a real
                // file. Reload then drops the values held in memory; without it the old index
                // would still be found.
                ASSERT_TRUE(Preferences::Save());
                std::filesystem::remove(host_.dataPath() / std::string(Preferences::FileName));
                Preferences::Reload();
                break;
        }
        if (c.stored != Stored::Index)
            expectedWarning = "no readable last save index; starting at the newest slot save_2";

        LogCapture log;
        saver_.database.Clear();
        saver_.LoadData(false);
        EXPECT_TRUE(log.Contains(LogType::Warning, expectedWarning)) << log.Text();
        EXPECT_EQ(saver_.GetLevel(), c.loadedLevel);
        EXPECT_NE(host_.dataFolder().Read("save"), TemplateText());  // good slots are never replaced by the template
        Save();
        // The rotation goes on from the newest slot, 2 + 1 = 3, even in the rounds where the data
        // came from slot 0. Slot 3 is also the oldest of the three files.
        EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 3);  // the newest slot is never the next one written
        EXPECT_EQ(LevelIn(3), c.loadedLevel);
        EXPECT_EQ(LevelIn(0), 40);
        EXPECT_FALSE(std::filesystem::exists(Slot(1)));
    }
}

// The three saves are numbered 1 to 3, so the load can pick slot 3 without any preference.
TEST_F(SaveStoreTest, ALostPreferenceFileBesideThreeWrittenSlotsLoadsTheNewestAndOverwritesNoProgress) {
    saver_.LoadData(false);  // the template in "save"
    for (int level = 1; level <= 3; ++level) {
        saver_.SetLevel(level);
        Save();  // save_1, save_2, save_3
    }
    auto now = std::filesystem::file_time_type::clock::now();
    // Ages the files by 9, 8 and 7 minutes, so that the order of their times agrees with their
    // sequence numbers and does not depend on how fast the saves ran.
    for (int i = 1; i <= 3; ++i) std::filesystem::last_write_time(Slot(i), now - std::chrono::minutes(10 - i));
    std::filesystem::remove(Slot(0));  // only the three slots with progress are left
    std::filesystem::remove(host_.dataPath() / std::string(Preferences::FileName));
    Preferences::Reload();

    saver_.database.Clear();
    saver_.LoadData(false);
    EXPECT_EQ(saver_.GetLevel(), 3);
    EXPECT_FALSE(std::filesystem::exists(Slot(0)));  // no template was installed
    // These writes are meant to go to slots 0, 1 and 2. If the load had left the rotation at 0,
    // the third of them would land on slot 3, the newest progress at the time of the load.
    for (int write = 0; write < 3; ++write) Save();  // save, save_1, save_2
    EXPECT_EQ(LevelIn(3), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LevelIn(i), 3) << i;
}

// Each round pairs a good slot 1 at level 51 with a newer slot 2 that is damaged in one required
// field. The load has to reject slot 2, name the field in the log and go on to slot 1. A field of
// the wrong kind counts as missing.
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
    // Collected from the saver itself, so the test fails if a path in the cases is dropped from
    // the required fields.
    std::vector<std::string> required;
    for (const auto& field : saver_.RequiredFields())
        required.push_back(field.table + "/" + field.entry + "/" + field.field);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.retype ? " as text" : ""));
        EXPECT_THAT(required, ::testing::Contains(c.path));
        WriteGoodSlot(1, 51);
        Database newest;
        ASSERT_TRUE(newest.LoadFromText(TemplateText()));
        // For "Main/Player/DateTime_Time" the slashes are at 4 and 11: the table is the first 4
        // characters, the entry the 11 - 4 - 1 = 6 characters from position 5, and the field
        // starts at 12.
        const auto first = c.path.find('/'), second = c.path.find('/', first + 1);
        const std::string table = c.path.substr(0, first), entry = c.path.substr(first + 1, second - first - 1),
                          field = c.path.substr(second + 1);
        // Asserted because a field the template never had would leave slot 2 unchanged in this
        // respect, and the round would prove nothing about it.
        ASSERT_TRUE(newest.RemoveField(table, entry, field));
        // The old field is gone by now, so the name comes back holding text in place of a number.
        if (c.retype) newest.AddString(table, entry, field, "noon");
        ASSERT_TRUE(newest.SaveFile(Slot(2)));
        GameDataSaver::SetLastSaveIndex(2);

        LogCapture log;
        saver_.database.Clear();
        saver_.LoadData(false);
        EXPECT_THAT(saver_.InvalidPathIndices(), ElementsAre(2));
        EXPECT_EQ(saver_.GetLevel(), 51);
        EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot save_2 lacks " + c.path)) << log.Text();
    }
}

TEST_F(SaveStoreTest, LeftoverTemporaryFilesOfCutWritesAreRemovedByALoadAndByClearing) {
    WriteGoodSlot(1, 61);
    WriteGoodSlot(2, 62);
    GameDataSaver::SetLastSaveIndex(2);
    ASSERT_TRUE(Preferences::Save());
    const std::string slot1 = host_.dataFolder().Read("save_1"), slot2 = host_.dataFolder().Read("save_2");
    // The names to be removed are a dot, the name of a slot or of the preference file, two groups
    // of digits and ".tmp".
    const std::vector<std::string> leftovers = {".save_2.4711.0.tmp", ".save.4711.3.tmp", ".save_3.12.7.tmp",
                                                ".Preferences.txt.4711.1.tmp"};
    // Near misses that must survive: one lacks the leading dot, one has a word where the digits
    // belong, one names no slot (save_20), and one is an ordinary file.
    const std::vector<std::string> others = {"save_2.tmp", ".save_2.notes.tmp", ".save_20.1.2.tmp", "notes.txt"};
    // Called once before the load and again before ClearLocalSave, because each of the two has to
    // do the clean-up by itself. The leftovers hold a third of a real slot, like a write that
    // stopped early.
    auto plant = [&] {
        for (const auto& name : leftovers) host_.dataFolder().Write(name, slot2.substr(0, slot2.size() / 3));
        for (const auto& name : others) host_.dataFolder().Write(name, "keep");
    };
    plant();

    saver_.LoadData(false);
    EXPECT_EQ(saver_.GetLevel(), 62);
    for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(host_.dataPath() / name)) << name;
    for (const auto& name : others) EXPECT_EQ(host_.dataFolder().Read(name), "keep") << name;
    EXPECT_EQ(host_.dataFolder().Read("save_1"), slot1);
    EXPECT_EQ(host_.dataFolder().Read("save_2"), slot2);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 2);

    plant();
    GameDataSaver::ClearLocalSave();
    for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(host_.dataPath() / name)) << name;
    for (const auto& name : others) EXPECT_EQ(host_.dataFolder().Read(name), "keep") << name;
}

// A failure must change nothing that the next start depends on: the preference stays on slot 1,
// that file keeps its content and the write stays requested, so the progress in memory gets
// another try.
TEST_F(SaveStoreTest, AFailedWriteIsLoggedAndKeepsTheNewestGoodSlotAsThePreference) {
    saver_.LoadData(false);
    Save();  // save_1
    ASSERT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    const std::string save1 = host_.dataFolder().Read("save_1");
    // A folder in the way of save_2 makes the next write fail.
    std::filesystem::create_directory(Slot(2));

    LogCapture log;
    saver_.SetLevel(5);
    EXPECT_NO_THROW(saver_.SaveData());
    // The wait reports true although the write failed, because the writer is finished either way.
    // The failure shows in the log and in LastWriteFailed, and SaveData itself does not throw.
    EXPECT_TRUE(saver_.WaitForWrites(std::chrono::seconds(10)));
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "DataSaver: the save to save_2 failed: "));
    EXPECT_TRUE(saver_.LastWriteFailed());
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    EXPECT_TRUE(saver_.IsSaveRequested());
    EXPECT_EQ(host_.dataFolder().Read("save_1"), save1);

    // With the folder gone, the retry goes to slot 2 again, since the preference was left at 1.
    // Slot 2 now receives level 5, the state the failed write was meant to store.
    std::filesystem::remove(Slot(2));
    Save();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 2);
    EXPECT_EQ(LevelIn(2), 5);
}

// Four saves fill the ring, so the fifth has to replace an existing file. Cutting that write shows
// that the older file survives whole and that the preference stays on slot 0, which holds level 4.
TEST_F(SaveStoreTest, AWriteCutShortKeepsTheSlotsOlderFileAndTheNextLoadTakesTheNewestGoodSlot) {
    saver_.LoadData(false);
    for (int level = 1; level <= 4; ++level) {
        saver_.SetLevel(level);
        Save();
    }
    // save_1, save_2, save_3 and save hold levels 1 to 4; the next write goes to save_1, the oldest.
    ASSERT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    const std::string oldest = host_.dataFolder().Read("save_1");

    saver_.SetLevel(5);
    LogCapture log;
    {
        // The block must enclose the wait as well as SaveData: the bytes are written on the writer
        // thread, possibly after SaveData has returned. The limit is lifted again before the
        // checks and before the preferences are saved.
        CutWrites cut(256);
        EXPECT_NO_THROW(saver_.SaveData());
        EXPECT_TRUE(saver_.WaitForWrites(std::chrono::seconds(10)));
    }
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "DataSaver: the save to save_1 failed: "));
    EXPECT_EQ(host_.dataFolder().Read("save_1"), oldest);
    for (const auto& file : std::filesystem::directory_iterator(host_.dataPath()))
        EXPECT_FALSE(file.path().filename().string().ends_with(".tmp")) << file.path().filename();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    EXPECT_TRUE(saver_.IsSaveRequested());

    // The app quits (writing its preferences) and the next start walks from the newest good slot,
    // not from the four writes old save_1.
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 0);
    // Level 5 existed just in memory, so clearing the store stands for the lost session. The load
    // then finds slot 0 with the highest number and has nothing to reject.
    saver_.database.Clear();
    saver_.LoadData(false);
    EXPECT_EQ(saver_.LoadTryIndex(), 0);
    EXPECT_TRUE(saver_.InvalidPathIndices().empty());
    EXPECT_EQ(saver_.GetLevel(), 4);
    Save();
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    EXPECT_EQ(LevelIn(1), 4);
}

// Steps of 0.25 s are exact in binary floating point, so the times add up without drift and the
// checks can sit half a second either side of the due moment.
TEST_F(SaveStoreTest, RequestedWritesWaitForTheTimeoutAndForTheStoreToBeReady) {
    // Requested before the store is ready: not written, not lost.
    saver_.SaveIfNeed(false);
    Save();
    host_.StepSeconds(31.0f, 0.25f);
    EXPECT_FALSE(std::filesystem::exists(Slot(0)));
    EXPECT_TRUE(saver_.IsSaveRequested());

    saver_.LoadData(false);  // t = 31; the due check at t = 30 moved the timer on
    // Takes the clock from 31 to 59.5, just short of the next due check at 60. The request made
    // before the load is still pending and goes out at that check.
    host_.StepSeconds(28.5f, 0.25f);
    EXPECT_FALSE(std::filesystem::exists(Slot(1)));
    host_.Step(2, 0.25f);  // t = 60
    ASSERT_TRUE(saver_.WaitForWrites(std::chrono::seconds(10)));
    EXPECT_TRUE(std::filesystem::exists(Slot(1)));
    EXPECT_FALSE(saver_.IsSaveRequested());
    const float lastTimed = Engine::Time::time();

    // A request 10 s after the last timed write goes out 30 s after that write, not before.
    host_.StepSeconds(10.0f, 0.25f);
    saver_.SaveIfNeed(false);
    // 60 + 10 + 19.5 = 89.5, so nothing may have been written yet; the two steps that follow reach
    // 90, which is 30 s after the last timed write.
    host_.StepSeconds(19.5f, 0.25f);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 1);
    host_.Step(2, 0.25f);
    EXPECT_FLOAT_EQ(Engine::Time::time() - lastTimed, 30.0f);
    // Read without waiting for the writer: the index in memory moves when a write is handed over,
    // not when the file is finished.
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 2);

    // A forced write clears a pending request.
    saver_.SaveIfNeed(false);
    saver_.SaveIfNeed(true);
    EXPECT_FALSE(saver_.IsSaveRequested());
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), 3);
}

// Slots 1 and 2 never existed here, so clearing has to accept missing files. The preference keeps
// its 3, because just the files are removed.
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
    // The record of ad limits stores the time of its last reset, so the clock must stand still for
    // the expected text to match, and for no reset to happen between setting and checking.
    PinnedClock clock(DateTime(2024, 5, 6, 7, 8, 9, DateTimeKind::Utc));
    saver_.LoadData(false);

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
        {"Main/Player/Game_Runs", [&] { saver_.IncreaseGameRuns(false); }, [&] { EXPECT_EQ(saver_.GetGameRuns(), 1); }},
        {"Main/Player/Game_ExitTime", [&] { saver_.SetGameExitTime(DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc)); },
         [&] {
             // The time is stored as the decimal text of one 64-bit number: the 100-nanosecond
             // ticks since year 1, here 630822816000000000, plus 2 to the power 62 to mark UTC.
             // Keeping the mark in the number is what lets the kind be checked after the load.
             EXPECT_EQ(saver_.database.GetString("Main", "Player", "Game_ExitTime"), "5242508834427387904");
             EXPECT_EQ(saver_.GetGameExitTime(), DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc));
             EXPECT_EQ(saver_.GetGameExitTime().Kind(), DateTimeKind::Utc);
         }},
        {"Main/Player/Currency_Money", [&] { saver_.SetMoneyCurrency(1234.56); },
         [&] { EXPECT_EQ(saver_.GetMoneyCurrency(), 1234.56f); }},
        {"Main/Player/Currency_Premium", [&] { saver_.SetPremiumCurrency(7.9); },
         [&] { EXPECT_EQ(saver_.GetPremiumCurrency(), 7); }},
        {"Main/Player/DateTime_Time", [&] { saver_.SetDayTime(30000.5f); },
         [&] { EXPECT_EQ(saver_.GetDayTime(), 30000.5f); }},
        {"Main/Player/DateTime_Day", [&] { saver_.SetDayNumber(12); }, [&] { EXPECT_EQ(saver_.GetDayNumber(), 12); }},
        {"Main/Player/Level", [&] { saver_.SetLevel(4); }, [&] { EXPECT_EQ(saver_.GetLevel(), 4); }},
        {"Main/Player/Exp", [&] { saver_.SetExp(10); }, [&] { EXPECT_EQ(saver_.GetExp(), 10); }},
        // Each write numbers its slot; the load takes the highest number.
        {"Main/SaveSlot/Sequence", [] {},
         [&] { EXPECT_EQ(saver_.database.GetInt("Main", "SaveSlot", "Sequence"), 1); }},
        {"Main/Player/TutorialStep", [&] { saver_.SetTutorialStep(3); },
         [&] { EXPECT_EQ(saver_.GetTutorialStep(), 3); }},
        {"Main/Player/TutorialStepProgress", [&] { saver_.SetTutorialStepProgress(0.1f); },
         [&] { EXPECT_EQ(saver_.GetTutorialStepProgress(), 0.1f); }},
        {"Main/Player/ScannedPackagesCount", [&] { saver_.SetScannedPackagesCount(9); },
         [&] { EXPECT_EQ(saver_.GetScannedPackagesCount(), 9); }},
        {"Main/Player/DeliveredPackagesCount",
         [&] {
             // Sets a start value and then adds one, so that 6 proves the increase works from the
             // stored number and not from zero.
             saver_.SetDeliveredPackagesCount(5);
             saver_.IncreaseDeliveredPackagesCount();
         },
         [&] { EXPECT_EQ(saver_.GetDeliveredPackagesCount(), 6); }},
        {"Main/Player/PickedUpPackagesCount",
         [&] {
             saver_.SetPickedUpPackagesCount(2);
             saver_.IncreasePickedUpPackagesCount();
         },
         [&] { EXPECT_EQ(saver_.GetPickedUpPackagesCount(), 3); }},
        {"Main/Player/StockedPackagesCount",
         [&] {
             saver_.SetStockedPackagesCount(7);
             saver_.IncreaseStockedPackagesCount();
         },
         [&] { EXPECT_EQ(saver_.GetStockedPackagesCount(), 8); }},
        {"Main/Player/EarnedMoneyFromDelivery",
         [&] {
             saver_.SetEarnedMoneyFromDelivery(10);
             saver_.IncreaseEarnedMoneyFromDelivery(2.5f);
         },
         [&] { EXPECT_EQ(saver_.GetEarnedMoneyFromDelivery(), 12.5f); }},
        {"Main/Player/MinimapRouteTargets",
         [&] {
             saver_.SetMinimapRouteTargets({"Upgrade_speed", "Truck_A"});
         },
         [&] { EXPECT_THAT(*saver_.GetMinimapRouteTargets(), ElementsAre("Upgrade_speed", "Truck_A")); }},
        {"Main/Player/ShippedDeliveryTrucksCount", [&] { saver_.IncreaseShippedDeliveryTrucksCount(); },
         [&] { EXPECT_EQ(saver_.GetShippedDeliveryTrucksCount(), 1); }},
        {"Main/GasStation/FuelPrice", [&] { saver_.SetFuelPrice(1.75f); },
         [&] {
             EXPECT_TRUE(saver_.ExistFuelPrice());
             EXPECT_EQ(saver_.GetFuelPrice(), 1.75f);
         }},
        {"Packages/Packages/PackagesIds",
         [&] {
             // The second parcel has a letter outside ASCII in its id and its record, so the id
             // list, the field name built from it and the text of the record all have to survive
             // the file. Rows with empty functions below only claim the paths of records this call
             // creates.
             saver_.SetPackages({{"A1", package(u'A', 1)}, {"Ä2", package(u'Ä', 2)}}, false);
         },
         [&] {
             EXPECT_THAT(*saver_.GetPackagesIds(), ElementsAre("A1", "Ä2"));
             auto packages = saver_.GetPackages();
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
        {"Packages/Packages/Package_A1", [] {}, [&] { EXPECT_EQ(saver_.GetPackages().at(0)->Letter, "A"); }},
        {"Packages/Packages/Package_Ä2", [] {}, [] {}},
        {"Packages/RandomPackagesPickups/RandomPackagesPickupsSpawnedCount",
         [&] { saver_.SetRandomPickupPackagesSpawnedCount(3); },
         [&] { EXPECT_EQ(saver_.GetRandomPickupPackagesSpawnedCount(), 3); }},
        {"Packages/RandomPackagesPickups/RandomPickupPackagesToSpawnTimes",
         [&] {
             saver_.SetRandomPickupPackagesToSpawnTimes({25200, 43200});
         },
         [&] { EXPECT_THAT(*saver_.GetRandomPickupPackagesToSpawnTimes(), ElementsAre(25200, 43200)); }},
        {"Environment/Vehicles/DeliveryCar",
         [&] { saver_.SetDeliveryCarData(std::make_shared<DeliveryCarDatabox>(IdList{"A1"}, 35.5f, 0.25f)); },
         [&] {
             auto car = saver_.GetDeliveryCarData();
             EXPECT_THAT(car->PackagesInside, ElementsAre("A1"));
             EXPECT_EQ(car->FuelTankAmount, 35.5f);
             EXPECT_EQ(car->Damage, 0.25f);
         }},
        {"Environment/Vehicles/Forklift",
         [&] {
             saver_.SetForkliftData(std::make_shared<ForkliftDatabox>(IdList{"", "Ä2", ""}));
         },
         [&] { EXPECT_THAT(saver_.GetForkliftData()->PackagesStack->PackagesInside, ElementsAre("", "Ä2", "")); }},
        {"Environment/AdsLimits/Limits",
         [&] {
             // The first call creates the record and stamps its reset time. The next line changes
             // the doublers through the getter's pointer and calls no setter, so the value 2
             // reaches the file only because the getter returns the stored record.
             saver_.IncrementAdLimitsTodaysFuelDiscounts();
             saver_.GetAdsLimitsData()->TodaysShipmentRewardDoublers = 2;
         },
         [&] {
             auto limits = saver_.GetAdsLimitsData();
             EXPECT_EQ(limits->TodaysFuelDiscounts, 1);
             EXPECT_EQ(limits->TodaysShipmentRewardDoublers, 2);
             EXPECT_EQ(limits->LastRefreshDateUTC, "2024-05-06 07:08:09");
         }},
        {"Environment/Achievements/AchievementsData",
         [&] {
             auto record = std::make_shared<AchievementsDatabox>();
             record->CompletedAchievements = {"First_Steps"};
             saver_.SetAchievementsData(record);
         },
         [&] { EXPECT_THAT(saver_.GetAchievementsData()->CompletedAchievements, ElementsAre("First_Steps")); }},
        {"Environment/RateUs/RateUsData",
         [&] {
             auto record = std::make_shared<RateUsDatabox>();
             record->WasRated = true;
             record->LastTimeAppearance = "2024-05-06 09:08:09";
             record->ShownPopupCounter = 2;
             record->LastAppearanceDeliveriesCount = 40;
             saver_.SetRateUsData(record);
         },
         [&] {
             auto record = saver_.GetRateUsData();
             EXPECT_TRUE(record->WasRated);
             EXPECT_FALSE(record->WasFeedbackSent);
             EXPECT_EQ(record->LastTimeAppearance, "2024-05-06 09:08:09");
             EXPECT_EQ(record->ShownPopupCounter, 2);
             EXPECT_EQ(record->LastAppearanceDeliveriesCount, 40);
         }},
        {"Environment/Delivery/DeliveryTruck_A",
         [&] {
             saver_.SetDeliveryTruckData(
                 "A", std::make_shared<DeliveryTruckDatabox>(std::vector<IdList>{{"A1", ""}, {""}}, IdList{"Ä2"}, true,
                                                             false, true));
         },
         [&] {
             auto truck = saver_.GetDeliveryTruckData("A");
             // The stacks differ in length and hold empty ids, so both the grouping and the empty
             // places have to come back as they were.
             ASSERT_EQ(truck->PackagesStacks.size(), 2u);
             EXPECT_THAT(truck->PackagesStacks[0]->PackagesInside, ElementsAre("A1", ""));
             EXPECT_THAT(truck->PackagesStacks[1]->PackagesInside, ElementsAre(""));
             EXPECT_THAT(truck->PackagesInside, ElementsAre("Ä2"));
             EXPECT_TRUE(truck->Shipped);
             EXPECT_FALSE(truck->ComeToday);
             EXPECT_TRUE(truck->Summoned);
         }},
        {"Environment/PlayerBase_Racks/Rack_12",
         [&] {
             // The number is added to the field prefix, so rack 12 is stored as "Rack_12", the
             // path this row claims.
             saver_.SetRackData(12, std::make_shared<RackDatabox>(IdList{"", "A1"}));
         },
         [&] { EXPECT_THAT(saver_.GetRackData(12)->PackagesStack->PackagesInside, ElementsAre("", "A1")); }},
        {"Contracts/DeliveryContracts/DeliveryContractsUnlocked",
         [&] {
             // No ids are passed: the id list comes from the records, in their order. The call
             // replaces the whole entry, so each listed id must have its own record path in the
             // rows below.
             saver_.SetDeliveryContractsData(
                 {std::make_shared<ContractDatabox>("A", 2), std::make_shared<ContractDatabox>("B", 0)}, false);
         },
         [&] {
             EXPECT_THAT(*saver_.GetDeliveryContractsUnlockedIds(), ElementsAre("A", "B"));
             auto contracts = saver_.GetDeliveryContractsData();
             ASSERT_EQ(contracts.size(), 2u);
             EXPECT_EQ(contracts[0]->Level, 2);
             EXPECT_EQ(contracts[1]->Id, "B");
         }},
        {"Contracts/DeliveryContracts/DeliveryContract_A", [] {}, [] {}},
        {"Contracts/DeliveryContracts/DeliveryContract_B", [] {}, [] {}},
        {"Contracts/UpgradeContracts/UpgradeContractsUnlocked",
         [&] { saver_.SetUpgradeContractsData({std::make_shared<ContractDatabox>("speed", 1)}, false); },
         [&] {
             auto contracts = saver_.GetUpgradeContractsData();
             ASSERT_EQ(contracts.size(), 1u);
             EXPECT_EQ(contracts[0]->Id, "speed");
             EXPECT_EQ(contracts[0]->Level, 1);
         }},
        {"Contracts/UpgradeContracts/UpgradeContract_speed", [] {}, [] {}},
    };

    for (const auto& c : cases) c.set();
    Save();
    const int written = GameDataSaver::GetLastSaveIndex();
    EXPECT_THAT(host_.dataFolder().Read(std::string(GameDataSaver::saveNames[written])),
                ::testing::HasSubstr("string \"Game_ExitTime\" \"5242508834427387904\"\n"));
    saver_.database.Clear();
    saver_.LoadData(false);
    // Asserted, because if another slot had been loaded, the checks below would be comparing the
    // wrong file.
    ASSERT_EQ(saver_.LoadTryIndex(), written);

    std::vector<std::string> stored;
    // Lists what the loaded store really contains. The comparison works both ways: a path without
    // a row fails, and so does a row whose field was never written or got lost.
    for (const auto& table : saver_.database.Tables())
        for (const auto& entry : saver_.database.Entries(table))
            for (const auto& field : saver_.database.Fields(table, entry))
                stored.push_back(table + "/" + entry + "/" + field);
    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.path);
    EXPECT_THAT(stored, ::testing::UnorderedElementsAreArray(expected));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        c.check();
    }
}

// Callers may hold what these getters return and change it later. That works because the getters
// hand out the stored objects, adding them first when they are missing; a getter returning a copy
// would lose all three changes at the next write.
TEST_F(SaveStoreTest, HeldRecordsAndListsChangedThroughTheirGettersAreSavedWithoutASet) {
    saver_.LoadData(false);
    saver_.GetRateUsData()->ShownPopupCounter = 3;
    saver_.GetMinimapRouteTargets()->push_back("Truck_A");
    saver_.GetRackData(12)->PackagesStack->PackagesInside.push_back("A7");
    Save();
    saver_.database.Clear();
    saver_.LoadData(false);
    EXPECT_EQ(saver_.GetRateUsData()->ShownPopupCounter, 3);
    EXPECT_THAT(*saver_.GetMinimapRouteTargets(), ElementsAre("Truck_A"));
    EXPECT_THAT(saver_.GetRackData(12)->PackagesStack->PackagesInside, ElementsAre("A7"));
}

TEST_F(SaveStoreTest, AccessPatternsOfMissingFields) {
    PinnedClock clock(DateTime(2024, 3, 1, 10, 0, 0, DateTimeKind::Utc));
    saver_.LoadData(false);

    // Premium is truncated toward zero.
    saver_.SetPremiumCurrency(-0.5);
    EXPECT_EQ(saver_.GetPremiumCurrency(), 0);
    // The amount is far above what 32 bits can hold. It has to end at the largest value, since
    // converting such a double directly is undefined in C++.
    saver_.SetPremiumCurrency(1e12);
    EXPECT_EQ(saver_.GetPremiumCurrency(), 2147483647);

    // No exit time stored reads as now in UTC, so the time away is zero.
    EXPECT_EQ(saver_.GetGameExitTime(), clock.now);
    // Text that is no stored time is treated like no time at all, so a damaged value reads as now
    // and gives no time away.
    saver_.database.SetString("Main", "Player", "Game_ExitTime", "soon");
    EXPECT_EQ(saver_.GetGameExitTime(), clock.now);

    // Upserts add, get-or-add adds the same record it returns, plain gets throw.
    EXPECT_FALSE(saver_.ExistFuelPrice());
    EXPECT_THROW(saver_.GetFuelPrice(), MissingSaveFieldException);
    saver_.SetFuelPrice(2);
    EXPECT_TRUE(saver_.ExistFuelPrice());
    auto rack = saver_.GetRackData(12);
    // The record in the store is the very object the getter returned, so later changes to the rack
    // need no setter.
    EXPECT_EQ(saver_.database.GetRecord("Environment", "PlayerBase_Racks", "Rack_12"), rack);
    EXPECT_TRUE(rack->PackagesStack->PackagesInside.empty());
    auto car = saver_.GetDeliveryCarData();
    EXPECT_TRUE(car->PackagesInside.empty());
    EXPECT_EQ(car->FuelTankAmount, 0);
    EXPECT_EQ(saver_.GetDeliveryCarData(), car);
    EXPECT_EQ(saver_.GetRandomPickupPackagesSpawnedCount(), 0);
    EXPECT_TRUE(saver_.GetRandomPickupPackagesToSpawnTimes()->empty());

    // Set-only writes to a missing field store nothing.
    saver_.database.RemoveEntry("Main", "Player");
    saver_.SetLevel(3);
    EXPECT_FALSE(saver_.database.Exists("Main", "Player", "Level"));
    EXPECT_THROW(saver_.GetLevel(), MissingSaveFieldException);

    // Replacing the parcels with none leaves only an empty id list; the pick-ups stay.
    saver_.SetRandomPickupPackagesSpawnedCount(2);
    // Unforced, so the call just leaves a request. The forced call after it removes Package_A1
    // with the rest of the entry, hands over a write and clears that request.
    saver_.SetPackages({{"A1", std::make_shared<PackageDatabox>()}}, false);
    EXPECT_TRUE(saver_.IsSaveRequested());
    saver_.SetPackages({}, true);
    EXPECT_FALSE(saver_.IsSaveRequested());
    EXPECT_THAT(saver_.database.Fields("Packages", "Packages"), ElementsAre("PackagesIds"));
    EXPECT_EQ(saver_.GetRandomPickupPackagesSpawnedCount(), 2);
    // An id without its record gives an empty element.
    saver_.SetPackagesIds({"X9"});
    ASSERT_EQ(saver_.GetPackages().size(), 1u);
    EXPECT_EQ(saver_.GetPackages()[0], nullptr);
}

// The limits run for 24 hours from the stored reset time, not from midnight. One second before
// that the counters are kept; at exactly 24 hours both go to zero and the reset time moves to now.
TEST_F(SaveStoreTest, AdLimitsResetTwentyFourHoursAfterTheLastReset) {
    PinnedClock clock(DateTime(2024, 3, 1, 10, 0, 0, DateTimeKind::Utc));
    saver_.LoadData(false);
    saver_.IncrementAdLimitsTodaysFuelDiscounts();
    auto limits = saver_.GetAdsLimitsData();
    // Changed through the held pointer, which the later checks rely on: the reset edits the same
    // record, so anyone holding it sees the zeros too.
    limits->TodaysShipmentRewardDoublers = 2;
    EXPECT_EQ(limits->LastRefreshDateUTC, "2024-03-01 10:00:00");

    clock.now = DateTime(2024, 3, 2, 9, 59, 59, DateTimeKind::Utc);
    EXPECT_EQ(saver_.GetAdsLimitsData()->TodaysFuelDiscounts, 1);
    EXPECT_EQ(saver_.GetAdsLimitsData()->TodaysShipmentRewardDoublers, 2);

    clock.now = DateTime(2024, 3, 2, 10, 0, 0, DateTimeKind::Utc);
    auto reset = saver_.GetAdsLimitsData();
    EXPECT_EQ(reset, limits);  // the stored record, changed in place
    EXPECT_EQ(reset->TodaysFuelDiscounts, 0);
    EXPECT_EQ(reset->TodaysShipmentRewardDoublers, 0);
    EXPECT_EQ(reset->LastRefreshDateUTC, "2024-03-02 10:00:00");

    reset->LastRefreshDateUTC = "damaged";
    reset->TodaysFuelDiscounts = 4;
    LogCapture log;
    // A reset time that cannot be read gives no way to measure the 24 hours, so the counters are
    // reset and a warning is logged, instead of the limits staying used up.
    EXPECT_EQ(saver_.GetAdsLimitsData()->TodaysFuelDiscounts, 0);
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
        // Removes the file written in the previous round. Its number is above those of the slots
        // it was loaded from, so it could win over the ones this round plants.
        for (int i = 0; i < 4; ++i) std::filesystem::remove(Slot(i));
        for (auto [index, sequence] : c.slots) WriteNumberedSlot(index, 100 + sequence, sequence);
        // Taken before the load, to show after the write that the loaded slot still has the same
        // bytes.
        const std::string newest = host_.dataFolder().Read(std::string(GameDataSaver::saveNames[c.loaded]));
        GameDataSaver::SetLastSaveIndex(c.preference);
        LogCapture log;
        saver_.database.Clear();
        saver_.LoadData(false);
        EXPECT_EQ(saver_.LoadTryIndex(), c.loaded);
        int highest = 0;
        for (auto [index, sequence] : c.slots) highest = std::max(highest, sequence);
        EXPECT_EQ(saver_.GetLevel(), 100 + highest);
        EXPECT_TRUE(log.Contains(
            Engine::Format("DataSaver: loaded slot {0} (sequence {1})", GameDataSaver::saveNames[c.loaded], highest)))
            << log.Text();

        saver_.SetLevel(1000);
        Save();
        EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), c.nextWrite);
        EXPECT_EQ(LevelIn(c.nextWrite), 1000);
        EXPECT_EQ(host_.dataFolder().Read(std::string(GameDataSaver::saveNames[c.loaded])), newest);
        // The number is put into the store in memory as well as the file. Rounds one and two both
        // load 6 and both expect 7, though the same saver already wrote 7 in round one: a load
        // takes the count afresh from the disk.
        EXPECT_EQ(saver_.database.GetInt("Main", "SaveSlot", "Sequence"), highest + 1);
    }
}

// The write holds level 7 although the store says 8 before the writer must have finished, so the
// content is fixed inside SaveData and later changes cannot leak into it.
TEST_F(SaveStoreTest, AWriteTakesTheStateOfItsFrameAndTheNewestStateReachesTheDisk) {
    saver_.LoadData(false);
    saver_.SetLevel(7);
    saver_.SaveData();
    // A change right after the hand-over is not in that write, but in the next.
    saver_.SetLevel(8);
    ASSERT_TRUE(saver_.WaitForWrites(std::chrono::seconds(10)));
    EXPECT_EQ(LevelIn(1), 7);

    // A burst of writes: whatever was coalesced, the last state is on the disk, in the slot the
    // preference names, and the next start loads it.
    for (int level = 20; level < 40; ++level) {
        saver_.SetLevel(level);
        // Handed over without waiting, so a newer write may replace one that still waits. Which
        // slots were really written depends on timing, so the check below asks the preference for
        // the slot and does not assume an index.
        saver_.SaveData();
    }
    ASSERT_TRUE(saver_.WaitForWrites(std::chrono::seconds(10)));
    EXPECT_FALSE(saver_.LastWriteFailed());
    EXPECT_EQ(LevelIn(GameDataSaver::GetLastSaveIndex()), 39);
    Preferences::Reload();
    saver_.database.Clear();
    saver_.LoadData(false);
    EXPECT_EQ(saver_.GetLevel(), 39);
}

// When no slot can be used the game starts anew, but the player's files may still be worth
// something, so they have to outlive the rotation. Slots 0 and 1 lack a field, slot 2 has a format
// number of 2, and slot 3 is half of that file.
TEST_F(SaveStoreTest, SlotsThatCannotStartAGameAreKeptAsideAndTheNextWritesLeaveThem) {
    // Each slot lacks a field a newer build reads, or is of a newer format, or is cut.
    Database lacking;
    ASSERT_TRUE(lacking.LoadFromText(TemplateText()));
    lacking.SetInt("Main", "Player", "Level", 77);
    ASSERT_TRUE(lacking.RemoveField("Main", "Player", "Exp"));
    ASSERT_TRUE(lacking.SaveFile(Slot(0)));
    ASSERT_TRUE(lacking.SaveFile(Slot(1)));
    std::string newer = host_.dataFolder().Read("save_1");
    // Swaps the first line for one of the same length, so nothing but the format number differs
    // from save_1.
    newer.replace(0, std::string("TollmereDB 1").size(), "TollmereDB 2");
    host_.dataFolder().Write("save_2", newer);
    host_.dataFolder().Write("save_3", newer.substr(0, newer.size() / 2));
    std::vector<std::string> before;
    // Copies of the four files as they were before the load, in slot order, to be compared with
    // the files set aside.
    for (int i = 0; i < 4; ++i) before.push_back(host_.dataFolder().Read(std::string(GameDataSaver::saveNames[i])));
    GameDataSaver::SetLastSaveIndex(1);

    LogCapture log;
    saver_.LoadData(false);
    EXPECT_TRUE(saver_.StartedOverRejectedSlots());
    EXPECT_EQ(saver_.GetLevel(), 0);  // a new game
    EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot save_1 was rejected (lacks Main/Player/Exp)"))
        << log.Text();
    EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot save_2 was rejected (unreadable: ")) << log.Text();
    EXPECT_TRUE(log.Contains(LogType::Error, "DataSaver: no slot could be used"));
    EXPECT_EQ(host_.dataFolder().Read("save"), TemplateText());

    // Five writes go round all four slots; each rejected file was moved aside first and stays as it was.
    for (int write = 0; write < 5; ++write) Save();
    const auto aside = FilesStartingWith("save");
    for (int i = 0; i < 4; ++i) {
        const std::string name(GameDataSaver::saveNames[i]);
        SCOPED_TRACE(name);
        // The dot after the slot name matters: a search for "save" alone would also match the
        // files of the other slots.
        auto kept = std::find_if(aside.begin(), aside.end(),
                                 [&](const std::string& file) { return file.starts_with(name + ".rejected-"); });
        // Asserted before the iterator is used, since reading through the end iterator is
        // undefined.
        ASSERT_NE(kept, aside.end()) << ::testing::PrintToString(aside);
        EXPECT_EQ(host_.dataFolder().Read(*kept), before[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot " + name + " (")) << log.Text();
    }
    // Four current slots plus four files set aside. The fifth write reaches slot 1 a second time,
    // and the count shows that a slot is set aside just once, not on each write.
    EXPECT_EQ(aside.size(), 8u) << ::testing::PrintToString(aside);

    // A later start takes the new game's slots and finds nothing to reject.
    saver_.database.Clear();
    saver_.LoadData(false);
    EXPECT_FALSE(saver_.StartedOverRejectedSlots());
    EXPECT_TRUE(saver_.InvalidPathIndices().empty());
}

// One bad number must not cost the player the whole slot. The load keeps the slot, replaces just
// that field with the template's value and logs the bad one; the delivered count of 42 shows that
// the rest came through.
TEST_F(SaveStoreTest, OutOfRangeValuesOfALoadedSlotFallBackToTheNewGamesValues) {
    Database initial;
    ASSERT_TRUE(initial.LoadFromText(TemplateText()));
    struct Case {
        const char* field;
        bool isFloat;
        // A double holds both the 32-bit integers and the float cases exactly enough for the
        // conversions below, so one table serves both kinds of field.
        double value;
        const char* shown;
    };
    // NaN needs its own row because comparisons with it are false: a check written as "below zero
    // or too large" would let it pass.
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
        if (c.isFloat)
            damaged.SetFloat("Main", "Player", c.field, static_cast<float>(c.value));
        else
            damaged.SetInt("Main", "Player", c.field, static_cast<std::int32_t>(c.value));
        // Slot 1 is the one numbered file in these rounds, so it is loaded without setting a
        // preference. No round writes a save, so rewriting it is enough to start the next one.
        damaged.AddInt("Main", "SaveSlot", "Sequence", 3);
        ASSERT_TRUE(damaged.SaveFile(Slot(1)));
        LogCapture log;
        saver_.database.Clear();
        saver_.LoadData(false);
        EXPECT_EQ(saver_.GetDeliveredPackagesCount(), 42);  // the slot itself loaded
        // The day time is the one float field in the table, so this branch can use its getter; the
        // integer fields are read by name from the store.
        if (c.isFloat)
            EXPECT_EQ(saver_.GetDayTime(), *initial.GetFloat("Main", "Player", c.field));
        else
            EXPECT_EQ(*saver_.database.GetInt("Main", "Player", c.field), *initial.GetInt("Main", "Player", c.field));
        EXPECT_TRUE(log.Contains(LogType::Warning,
                                 std::string("DataSaver: the saved ") + c.field + " (" + c.shown + ") is out of range"))
            << log.Text();
    }
    // Values at the edges are kept.
    saver_.SetDayTime(86399.5f);
    saver_.SetDayNumber(0);
    Save();
    saver_.database.Clear();
    LogCapture log;
    saver_.LoadData(false);
    EXPECT_EQ(saver_.GetDayTime(), 86399.5f);
    EXPECT_FALSE(log.Contains("out of range"));
}

// Runs without any load, so the check works before the store is ready. The file name is read at
// each call, which is why changing it between two calls changes the answer.
TEST_F(SaveStoreTest, TheTemplateCheckNamesWhatStopsANewGame) {
    EXPECT_EQ(saver_.CheckInitialSave(), std::nullopt);
    saver_.initialSaveFileName = "Saves/NoSuchSave";
    // Confirms that there is a reason to read before the next line looks inside the optional.
    ASSERT_TRUE(saver_.CheckInitialSave());
    EXPECT_THAT(*saver_.CheckInitialSave(), ::testing::HasSubstr("'Saves/NoSuchSave' is missing"));
}
