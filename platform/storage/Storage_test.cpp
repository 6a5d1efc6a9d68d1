// Files, preferences, resources and addressable content.
#include <gtest/gtest.h>

#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <stdexcept>
#include <cstdlib>

#include "platform/core/Debug.h"
#include "platform/core/Application.h"
#include "platform/storage/AddressableContent.h"
#include "platform/storage/ApplicationSetup.h"
#include "platform/storage/BackgroundWriter.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/Resources.h"

namespace {

using namespace Engine::Storage;

using Engine::Testing::LogCapture;

// Gives each test its own temporary folder with the persistent data folder inside it, so files
// written by one test are not seen by the next.
class StorageTest : public ::testing::Test {
protected:
    // Setting a new path also makes the static Preferences drop the values of the previous test on
    // their next use.
    void SetUp() override { ASSERT_TRUE(PersistentData::SetPath(folder_ / "persistent")); }
    // The folder may have been made read-only by a test.
    void TearDown() override {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    }
    // Sorted because a directory iterator gives no fixed order; the entries of subfolders are not
    // included.
    std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
        std::vector<std::string> names;
        for (auto& item : std::filesystem::directory_iterator(dir)) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Creates the parent folders first, since WriteText fails when they are missing. The ASSERT
    // leaves only this helper, so the calling test goes on after a failure.
    void Put(const std::string& relative, const std::string& content) {
        auto path = folder_ / relative;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(FileSystem::WriteText(path, content));
    }

    // Must stay above folder_, which is initialised from it; members are built in the order of
    // their declaration.
    Engine::Testing::TempFolder temp_{"tollmere-storage"};
    std::filesystem::path folder_ = temp_.path();
};

TEST_F(StorageTest, FilesReadWriteListAndReportFailures) {
    auto dir = folder_ / "files";
    ASSERT_TRUE(FileSystem::CreateDirectories(dir / "sub"));
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(FileSystem::CreateDirectories(dir));
    EXPECT_TRUE(FileSystem::DirectoryExists(dir));
    // Starts with a UTF-8 byte-order mark, which ReadText is expected to drop.
    ASSERT_TRUE(FileSystem::WriteText(dir / "b.txt", "\xEF\xBB\xBFhello\n"));
    // Contains a zero byte and must come back byte for byte, since ReadBytes changes nothing.
    const std::vector<std::uint8_t> bytes = {0, 0xEF, 0xBB, 0xBF, 255, 10};
    ASSERT_TRUE(FileSystem::WriteBytes(dir / "sub" / "a.bin", bytes));

    EXPECT_EQ(FileSystem::ReadText(dir / "b.txt").Value(), "hello\n");
    EXPECT_EQ(FileSystem::ReadBytes(dir / "sub" / "a.bin").Value(), bytes);
    EXPECT_TRUE(FileSystem::FileExists(dir / "b.txt"));
    // FileExists is true only for files, while Exists accepts a folder as well.
    EXPECT_FALSE(FileSystem::FileExists(dir / "sub"));
    EXPECT_TRUE(FileSystem::Exists(dir / "sub"));

    // Without the second argument the listing stays in dir itself and leaves out sub/a.bin.
    EXPECT_EQ(FileSystem::ListFiles(dir).Value(), std::vector<std::filesystem::path>{dir / "b.txt"});
    EXPECT_EQ(FileSystem::ListFiles(dir, true).Value(),
              (std::vector<std::filesystem::path>{dir / "b.txt", dir / "sub" / "a.bin"}));
    auto modified = FileSystem::ModificationTime(dir / "b.txt");
    ASSERT_TRUE(modified);
    // The margin is wide enough for a slow machine and still catches a time read in the wrong unit
    // or from the wrong epoch.
    EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - modified.Value()), std::chrono::minutes(5));

    auto missing = FileSystem::ReadText(dir / "none");
    EXPECT_FALSE(missing);
    // The system's error number has to come through, so that callers can tell a missing file from
    // other failures.
    EXPECT_EQ(missing.ErrorCode(), ENOENT);
    EXPECT_FALSE(FileSystem::ListFiles(dir / "none"));
    EXPECT_FALSE(FileSystem::ModificationTime(dir / "none"));
    // WriteText does not create missing parent folders.
    EXPECT_FALSE(FileSystem::WriteText(dir / "no-folder" / "x", "x"));
    EXPECT_FALSE(FileSystem::CreateDirectories(dir / "b.txt" / "below-a-file"));
    auto persistent = PersistentData::Path();
    EXPECT_FALSE(PersistentData::SetPath(dir / "b.txt"));  // a file, not a folder
    // A refused SetPath keeps the earlier folder in use.
    EXPECT_EQ(PersistentData::Path(), persistent);
    EXPECT_EQ(PersistentData::PathFor("save"), persistent / "save");
    // The folder still holds a.bin, and Delete does not empty folders.
    EXPECT_FALSE(FileSystem::Delete(dir / "sub"));
    EXPECT_TRUE(FileSystem::Delete(dir / "b.txt"));
    // Deleting a file that is already gone is a success, so callers need no check beforehand.
    EXPECT_TRUE(FileSystem::Delete(dir / "b.txt"));
    EXPECT_FALSE(FileSystem::Exists(dir / "b.txt"));
}

TEST_F(StorageTest, AFailedWriteLeavesTheOldFileIntact) {
    auto target = folder_ / "save";
    ASSERT_TRUE(FileSystem::WriteText(target, "old content"));
    // 65536 bytes, well over the limit of 4096 set below, so the write starts and then breaks off.
    const std::string big(64 * 1024, 'n');

    // A real write error: the file size limit makes write() fail part-way.
    {
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // By default this signal ends the process. When it is ignored, write returns the error
        // EFBIG instead.
        auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Only the soft limit is lowered; the hard limit stays, so an ordinary user can raise the
        // soft one again.
        limited.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        auto status = FileSystem::WriteText(target, big);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, previousHandler);
        // Checked after the limit is lifted, so the output of a failing expectation is not cut off
        // by it.
        EXPECT_FALSE(status);
        EXPECT_EQ(status.ErrorCode(), EFBIG) << status.Error();
    }
    EXPECT_EQ(FileSystem::ReadText(target).Value(), "old content");

    // The replace step fails: the target is a folder.
    std::filesystem::create_directory(folder_ / "taken");
    std::filesystem::create_directory(folder_ / "taken" / "inner");
    EXPECT_FALSE(FileSystem::WriteText(folder_ / "taken", big));

    // A folder that may not be written (root may write anyway, so only checked for other users).
    if (::geteuid() != 0) {
        // A file that exists can be overwritten in place even in a read-only folder. The expected
        // failure therefore shows that the new content goes through a new file in that folder.
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(FileSystem::WriteText(target, big));
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        EXPECT_EQ(FileSystem::ReadText(target).Value(), "old content");
    }
    // No temporary file is left behind.
    EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"persistent", "save", "taken"}));
    // The same content is accepted now, so the failures above came from the obstacles and not from
    // the data.
    ASSERT_TRUE(FileSystem::WriteText(target, big));
    EXPECT_EQ(FileSystem::ReadText(target).Value(), big);
}

TEST_F(StorageTest, TheBackgroundWriterWritesInOrderAndAWaitingWriteIsReplacedByANewerOne) {
    BackgroundWriter writer;
    EXPECT_TRUE(writer.IsIdle());
    // Setting this lets the first write's follow-up step return and frees the writer's thread.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> firstWritten;
    // Filled on the writer's thread; the test reads it only after WaitUntilIdle has reported that
    // the work is done.
    std::vector<std::string> order;
    // The first write holds the thread until released, so the next ones queue behind it.
    EXPECT_FALSE(writer.Submit({folder_ / "a", "first", std::nullopt, [&, released] {
                                    // The follow-up step first tells the test that it is running
                                    // and then blocks, which keeps the writer busy for as long as
                                    // the test needs.
                                    order.push_back("a");
                                    firstWritten.set_value();
                                    released.wait();
                                    return Status::Success();
                                }}));
    // Without this wait "a" might still be queued, and "b" would then replace it.
    firstWritten.get_future().wait();
    EXPECT_FALSE(writer.IsIdle());
    // False means that no waiting write was replaced: "a" is already being handled and the queue
    // is empty.
    EXPECT_FALSE(writer.Submit({folder_ / "b", "second", std::nullopt, [&] {
                                    order.push_back("b");
                                    return Status::Success();
                                }}));
    // True because "b" was still waiting; its content and its follow-up step are both dropped.
    EXPECT_TRUE(writer.Submit({folder_ / "c", "third", std::nullopt, [&] {
                                   order.push_back("c");
                                   return Status::Success();
                               }}));
    // Has to time out, since the first write is still held.
    EXPECT_FALSE(writer.WaitUntilIdle(std::chrono::milliseconds(20)));
    release.set_value();
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    // "b" was replaced before its turn, so its step did not run and its file does not exist.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(FileSystem::ReadText(folder_ / "c").Value(), "third");
    EXPECT_FALSE(FileSystem::FileExists(folder_ / "b"));
    auto outcomes = writer.TakeOutcomes();
    // One outcome for each write carried out, in order; the replaced one leaves none.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].path, folder_ / "a");
    EXPECT_TRUE(outcomes[1].status);
    // Taking the outcomes also clears them.
    EXPECT_TRUE(writer.TakeOutcomes().empty());

    // The old file moves aside first; a name that is taken is never replaced, and the write fails.
    ASSERT_TRUE(writer.Submit({folder_ / "c", "fourth", folder_ / "c.old", nullptr}) == false);
    // Waits so that "fourth" is on the disk before the next Submit, which could otherwise replace
    // it in the queue.
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    // "c" held "third" and was moved to c.old before "fourth" was written.
    EXPECT_EQ(FileSystem::ReadText(folder_ / "c.old").Value(), "third");
    EXPECT_EQ(FileSystem::ReadText(folder_ / "c").Value(), "fourth");
    (void)writer.Submit({folder_ / "c", "fifth", folder_ / "c.old", nullptr});
    // A follow-up step runs only once its file is on the disk.
    bool followed = false;
    // A folder of this name makes the write fail, so its follow-up step must not run.
    std::filesystem::create_directory(folder_ / "taken");
    (void)writer.Submit({folder_ / "taken", "x", std::nullopt, [&] {
                             followed = true;
                             return Status::Success();
                         }});
    ASSERT_TRUE(writer.WaitUntilIdle(std::chrono::seconds(10)));
    outcomes = writer.TakeOutcomes();
    // "fifth" may have been carried out or replaced while it waited, so the number of outcomes is
    // not fixed. Only the last one, for "taken", is certain.
    ASSERT_FALSE(outcomes.empty());
    EXPECT_FALSE(outcomes.back().status);
    EXPECT_FALSE(followed);
    // Holds in both cases: either "fifth" failed because c.old was taken, or it did not run at
    // all.
    EXPECT_EQ(FileSystem::ReadText(folder_ / "c.old").Value(), "third");
}

TEST_F(StorageTest, AFolderLockRefusesEveryOtherHolderUntilItGoes) {
    {
        // The lock lives in this Result and is given up at the end of the block.
        auto first = DataFolderLock::Acquire(folder_);
        ASSERT_TRUE(first) << first.Error();
        // A second holder is refused even within the same process.
        auto second = DataFolderLock::Acquire(folder_);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.ErrorCode(), DataFolderLock::InUse);
        // The message names the process that holds the folder, which here is the test itself.
        EXPECT_NE(second.Error().find("is in use by another run (process " + std::to_string(::getpid()) + ")"),
                  std::string::npos)
            << second.Error();
        // Another process is refused as well.
        const pid_t child = ::fork();
        // The exit code carries the child's answer: 0 if it got the lock, 3 if it was refused.
        // _exit skips destructors, so the child does not clean up the folder that the parent still
        // uses.
        if (child == 0) _exit(DataFolderLock::Acquire(folder_) ? 0 : 3);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 3);
    }
    // The first holder is gone, so the folder can be locked again.
    EXPECT_TRUE(DataFolderLock::Acquire(folder_));
    if (::geteuid() != 0) {
        std::filesystem::create_directory(folder_ / "readonly");
        std::filesystem::permissions(folder_ / "readonly",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // A folder that cannot be written gets its own message, so it is not reported as being in
        // use.
        auto refused = DataFolderLock::Acquire(folder_ / "readonly");
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.Error().find("cannot be written"), std::string::npos) << refused.Error();
        std::filesystem::permissions(folder_ / "readonly", std::filesystem::perms::owner_all);
    }
}

TEST_F(StorageTest, PreferencesSurviveARestart) {
    Preferences::SetInt("DataSaver.LastSaveIndexKey", 3);
    // 0.1 has no exact binary form, so the exact comparison below fails if the stored text loses
    // digits.
    Preferences::SetFloat("SettingsManager_RotationSensitivity", 0.1f);
    // Quotes, a line break and a non-ASCII letter must survive the text file.
    Preferences::SetString("firebaseConfigDiffHandlerCache", "{\"a\":\n\"ü\"}");
    Preferences::SetInt("Deleted", 1);
    Preferences::DeleteKey("Deleted");
    ASSERT_TRUE(Preferences::Save());
    // Set after Save, so it must be gone once Reload has dropped the values in memory.
    Preferences::SetInt("Unsaved", 1);

    // Stands in for a restart: the expectations below see only what reached the disk.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("DataSaver.LastSaveIndexKey"), 3);
    EXPECT_EQ(Preferences::GetFloat("SettingsManager_RotationSensitivity"), 0.1f);
    EXPECT_EQ(Preferences::GetString("firebaseConfigDiffHandlerCache"), "{\"a\":\n\"ü\"}");
    EXPECT_FALSE(Preferences::HasKey("Deleted"));
    EXPECT_FALSE(Preferences::HasKey("Unsaved"));  // kept in memory only until Save

    // Another store on the same folder sees the same values.
    PreferenceStore other(PersistentData::PathFor(Preferences::FileName));
    EXPECT_EQ(other.GetInt("DataSaver.LastSaveIndexKey"), 3);
    // Loading a file does not count as a change.
    EXPECT_FALSE(other.HasUnsavedChanges());

    // A new persistent folder is a new set of preferences.
    ASSERT_TRUE(PersistentData::SetPath(folder_ / "elsewhere"));
    // The folder's generation has changed, so CurrentStore builds a store on a file that does not
    // exist yet.
    EXPECT_FALSE(Preferences::HasKey("DataSaver.LastSaveIndexKey"));
    ASSERT_TRUE(PersistentData::SetPath(folder_ / "persistent"));
    // Back in the first folder the saved values are loaded again, so there is something to delete
    // here.
    Preferences::DeleteAll();
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("DataSaver.LastSaveIndexKey"));

    // Written by another process that then ends, as the previous run of the game does; this process
    // never held these values.
    ASSERT_TRUE(PersistentData::SetPath(folder_ / "restart"));
    // The block runs in a child process, and its exit code reports whether Save succeeded. No
    // Preferences call may come between SetPath and this point, or the parent would keep an empty
    // store and miss the child's file.
    EXPECT_EXIT(
        {
            Preferences::SetInt("Game_Runs", 4);
            Preferences::SetFloat("Volume", 0.7f);
            Preferences::SetString("Language", "Türkçe");
            std::_Exit(Preferences::Save() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The parent's first use of this folder, so the values can only have come from the file.
    EXPECT_EQ(Preferences::GetInt("Game_Runs"), 4);
    EXPECT_EQ(Preferences::GetFloat("Volume"), 0.7f);
    EXPECT_EQ(Preferences::GetString("Language"), "Türkçe");
}

TEST_F(StorageTest, PreferencesOfAnotherKindReadAsTheDefault) {
    PreferenceStore prefs(folder_ / "prefs");
    prefs.SetString("s", "text");
    prefs.SetInt("i", 5);
    prefs.SetFloat("f", 2.5f);
    EXPECT_EQ(prefs.GetInt("s", 7), 7);
    EXPECT_EQ(prefs.GetFloat("s", 1.5f), 1.5f);
    // Numbers are not converted between kinds: the stored int 5 read as a float gives the default
    // 1.5.
    EXPECT_EQ(prefs.GetFloat("i", 1.5f), 1.5f);
    EXPECT_EQ(prefs.GetString("i", "d"), "d");
    // No default is passed, so the parameter's own 0 comes back and not 2.
    EXPECT_EQ(prefs.GetInt("f"), 0);
    EXPECT_EQ(prefs.GetInt("missing", -1), -1);
    EXPECT_TRUE(prefs.HasKey("s"));
    prefs.SetInt("s", 9);  // a set may change the kind
    EXPECT_EQ(prefs.GetInt("s"), 9);
}

TEST_F(StorageTest, PreferencesOfAnEarlierFileNameAreTakenOverOnce) {
    const auto older = folder_ / "older";
    std::filesystem::create_directories(older);
    {
        // Uses the store itself to write a valid file under the earlier name; the block ends
        // before Preferences opens the folder.
        PreferenceStore earlier(older / "PlayerPrefs.txt");
        earlier.SetInt("DataSaver.LastSaveIndexKey", 2);
        ASSERT_TRUE(earlier.Save());
    }
    ASSERT_TRUE(PersistentData::SetPath(older));
    // The first call after the folder change renames the file and then loads it. The default -1
    // would show that the value was not found.
    EXPECT_EQ(Preferences::GetInt("DataSaver.LastSaveIndexKey", -1), 2);
    EXPECT_TRUE(std::filesystem::exists(older / std::string(Preferences::FileName)));
    // The file was moved and not copied, so the earlier name is free and later starts have nothing
    // to take over.
    EXPECT_FALSE(std::filesystem::exists(older / "PlayerPrefs.txt"));
    ASSERT_TRUE(PersistentData::SetPath(folder_ / "persistent"));
}

TEST_F(StorageTest, DamagedPreferencesStartEmptyWithOneErrorLine) {
    // Two of these contain an entry for "a". It must not survive either, so a file that is damaged
    // anywhere contributes no values.
    const std::string garbage[] = {"\x01\x02garbage\xff", "TollmerePrefs 1\nint \"a\" 1\n",
                                   "TollmerePrefs 1\nint \"a\" x\nend 1 0\n", ""};
    for (const auto& content : garbage) {
        Put("persistent/Preferences.txt", content);
        // Created before the first Get, because Reload reads nothing itself and the error is
        // logged when the file is opened.
        LogCapture log;
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetInt("a", 5), 5);
        EXPECT_FALSE(Preferences::HasKey("a"));
        // One line for two calls: the store made after the failed load is kept, so the file is not
        // read again.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
    }
    // The next save replaces the damaged file.
    Preferences::SetInt("a", 2);
    ASSERT_TRUE(Preferences::Save());
    LogCapture log;
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("a"), 2);
    // A clean load logs nothing, which shows that the damaged file was really replaced.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(StorageTest, ResourcesByNameWithAndWithoutExtension) {
    Put("data/Saves/InitialSave.txt", "\xEF\xBB\xBFTollmereDB 1\nend\n");
    Put("data/Core/config.json", "{}");
    // The name has a dot of its own, so "Popups/v1.2" seems to have an extension and must still
    // find the .json file.
    Put("data/Popups/v1.2.json", "[1]");
    // Two files that differ only in extension make the short name "Twice/x" ambiguous.
    Put("data/Twice/x.txt", "a");
    Put("data/Twice/x.json", "b");
    Put("secret.txt", "outside the root");
    Resources::SetRoot(folder_ / "data");

    EXPECT_EQ(Resources::LoadText("Saves/InitialSave"), "TollmereDB 1\nend\n");
    EXPECT_EQ(Resources::LoadText("Saves/InitialSave.txt"), "TollmereDB 1\nend\n");
    EXPECT_EQ(Resources::LoadText("Core/config.json"), "{}");
    EXPECT_EQ(Resources::LoadText("Core/config"), "{}");
    EXPECT_EQ(Resources::LoadText("Popups/v1.2"), "[1]");
    EXPECT_EQ(Resources::LoadBytes("Core/config"), (std::vector<std::uint8_t>{'{', '}'}));
    EXPECT_TRUE(Resources::Exists("Saves/InitialSave"));

    {
        LogCapture log;
        // A resource that is simply missing is an ordinary answer and leaves no line in the log.
        EXPECT_EQ(Resources::LoadText("Saves/Missing"), std::nullopt);
        EXPECT_EQ(Resources::LoadBytes("Nowhere/Missing"), std::nullopt);
        EXPECT_FALSE(Resources::Exists("Saves"));  // a folder is not a resource
        EXPECT_TRUE(log.lines().empty());
    }
    {
        LogCapture log;
        EXPECT_EQ(Resources::LoadText("Twice/x"), std::nullopt);
        EXPECT_EQ(Resources::LoadText("../secret"), std::nullopt);
        EXPECT_EQ(Resources::LoadText("/etc/passwd"), std::nullopt);
        EXPECT_EQ(Resources::LoadText("Saves/../../secret.txt"), std::nullopt);
        // One line for the ambiguous name and one for each of the three names that lead outside
        // the root.
        EXPECT_EQ(log.Count(Engine::LogType::Error), 4);
    }
    // Giving the extension settles which of the two files is meant.
    EXPECT_EQ(Resources::LoadText("Twice/x.json"), "b");

    EXPECT_EQ(Resources::LoadAll("Saves"), std::vector<std::string>{"Saves/InitialSave.txt"});
    // The five files under data; secret.txt lies beside the root and is not listed.
    EXPECT_EQ(Resources::LoadAll("").size(), 5u);
    EXPECT_TRUE(Resources::LoadAll("Nowhere").empty());

    // The root is shared by the whole process, so it is cleared for the tests that follow. With no
    // root, nothing is found.
    Resources::SetRoot({});
    EXPECT_EQ(Resources::LoadText("Core/config"), std::nullopt);
}

TEST_F(StorageTest, ResourceNamesFollowFilesAddedAndRemovedInASettledFolder) {
    Put("data/Tables/a.json", "1");
    Resources::SetRoot(folder_ / "data");
    // A folder untouched for an hour: its listing is kept, and each change moves its time again.
    const auto settle = [&] {
        std::filesystem::last_write_time(folder_ / "data/Tables",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    settle();
    EXPECT_EQ(Resources::LoadText("Tables/a"), "1");
    // This miss may be remembered from the kept listing, which makes the next lookup of the same
    // name the real check.
    EXPECT_EQ(Resources::LoadText("Tables/b"), std::nullopt);
    Put("data/Tables/b.json", "2");
    // Adding the file changed the folder's time, so the old listing must not be used.
    EXPECT_EQ(Resources::LoadText("Tables/b"), "2");
    settle();
    EXPECT_EQ(Resources::LoadText("Tables/b"), "2");
    std::filesystem::remove(folder_ / "data/Tables/a.json");
    // Removing a file changes the folder's time too, so the name must disappear although it was
    // found earlier.
    EXPECT_EQ(Resources::LoadText("Tables/a"), std::nullopt);
    EXPECT_EQ(Resources::LoadText("Tables/b"), "2");
    Resources::SetRoot({});
}

TEST_F(StorageTest, AddressableContentIsSharedAndCountedUntilReleased) {
    // The length is given because the text contains a zero byte that would end it early: 3 + 1 + 4
    // = 8 bytes.
    Put("content/Fonts/Fallback.ttf", std::string("\xEF\xBB\xBF\0font", 8));
    AddressableContent::SetRoot(folder_ / "content");

    auto first = AddressableContent::Load("Fonts/Fallback");
    ASSERT_EQ(first.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(first.Result()->data, std::string("\xEF\xBB\xBF\0font", 8));  // bytes untouched
    auto second = AddressableContent::Load("Fonts/Fallback");
    // Both handles lead to the same loaded object, yet they are separate handles that must each be
    // released.
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_NE(first, second);
    EXPECT_EQ(AddressableContent::ReferenceCount("Fonts/Fallback"), 2);

    AddressableContent::Release(first);
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(first.Result(), nullptr);
    // Releasing one handle leaves the other usable and lowers the count from 2 to 1.
    EXPECT_TRUE(second.IsValid());
    EXPECT_EQ(AddressableContent::ReferenceCount("Fonts/Fallback"), 1);
    auto kept = second.Result();
    AddressableContent::Release(second);
    EXPECT_EQ(AddressableContent::ReferenceCount("Fonts/Fallback"), 0);
    EXPECT_EQ(kept->Bytes().size(), 8u);  // a result still held stays readable

    LogCapture log;
    // A handle released twice and one that was never loaded each cost a warning and change nothing
    // else.
    AddressableContent::Release(second);
    AddressableContent::Release(AddressableHandle());
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 2);

    auto missing = AddressableContent::Load("Fonts/None");
    // A failed load still gives a valid handle that carries the error and has to be released like
    // any other.
    EXPECT_TRUE(missing.IsValid());
    EXPECT_EQ(missing.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(missing.Result(), nullptr);
    EXPECT_NE(missing.Error().find("Fonts/None"), std::string::npos);
    AddressableContent::Release(missing);
    EXPECT_FALSE(missing.IsValid());
    // Still the two warnings from before, so releasing a failed handle is not treated as a
    // mistake.
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 2);
}

TEST(ApplicationValuesTest, FoldersAndNamesComeFromTheContentAndThePersistentFolder) {
    using Engine::Application;
    using Engine::DevicePlatform;
    Engine::Testing::TestHost host;
    const std::filesystem::path data = Resources::Root();
    EXPECT_EQ(Application::dataPath(), data.lexically_normal().string());
    EXPECT_EQ(Application::streamingAssetsPath(), (data / "StreamingAssets").lexically_normal().string());
    EXPECT_EQ(Application::temporaryCachePath(), (host.dataPath() / "Cache").string());
    EXPECT_TRUE(std::filesystem::is_directory(host.dataPath() / "Cache"));
    EXPECT_FALSE(Application::isBatchMode());

    // The shipped file names the game.
    Application::SetProductName("x");
    // Must overwrite the "x" set just above, which shows that the name comes from the file.
    ASSERT_TRUE(ApplicationSetup::LoadSettings());
    EXPECT_EQ(Application::productName(), "Tollmere");
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::identifier(), "com.vorlgames.tollmere");

    // Another content folder: its values; bad ones keep what was there, each with a line.
    Engine::Testing::TempFolder content{"tollmere-content"};
    Resources::SetRoot(content.path());
    // One good value, one of the wrong type and one empty text.
    content.Write("Application.json", R"({"productName": "Probe", "version": 2, "identifier": ""})");
    LogCapture log;
    // Bad single values do not fail the load; they are logged and the earlier ones stay.
    EXPECT_TRUE(ApplicationSetup::LoadSettings());
    EXPECT_EQ(Application::productName(), "Probe");
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::identifier(), "com.vorlgames.tollmere");
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Application.json: 'version' must be a non-empty text"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Application.json: 'identifier' must be a non-empty text"));
    // Cut off in the middle, so the file as a whole cannot be parsed and the load fails.
    content.Write("Application.json", "{\"productName\": ");
    EXPECT_FALSE(ApplicationSetup::LoadSettings());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Application.json: not a JSON object"));
    std::filesystem::remove(content / "Application.json");
    EXPECT_FALSE(ApplicationSetup::LoadSettings());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Application.json: missing"));
    // Neither failed load touched the name set by the last good one.
    EXPECT_EQ(Application::productName(), "Probe");

    // The platform is the test's to choose; a reset brings the desktop back.
    EXPECT_EQ(Application::platform(), DevicePlatform::Desktop);
    Application::SetPlatform(DevicePlatform::Android);
    EXPECT_EQ(Application::platform(), DevicePlatform::Android);
    Application::SetPlatform(DevicePlatform::iOS);
    EXPECT_EQ(Application::platform(), DevicePlatform::iOS);
    Application::SetPlatform(DevicePlatform::Desktop);
    EXPECT_EQ(Application::platform(), DevicePlatform::Desktop);
    // Changes the platform and the batch mode first, so that the reset has something to undo.
    Application::SetPlatform(DevicePlatform::Android);
    Application::SetBatchMode(true);
    Application::ResetForTests();
    EXPECT_EQ(Application::platform(), DevicePlatform::Desktop);
    EXPECT_FALSE(Application::isBatchMode());
    EXPECT_EQ(Application::productName(), "Tollmere");
    EXPECT_TRUE(Application::dataPath().empty());
}

TEST(ResultTest, ValueOfAFailedResultThrowsWithItsFailureAndASuccessfulOneGivesItsValue) {
    // A Status converts to a failed Result without a cast, which lets functions return a failure
    // directly.
    Result<std::string> failed = Status::Failure("disk full", 28);
    EXPECT_FALSE(failed.Ok());
    try {
        (void)failed.Value();
        // Reached only when Value() returned, which would mean that a failed result can be read.
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("disk full"), std::string::npos) << error.what();
    }
    // Value() has overloads for plain, const and moved results; this reference and the move below
    // reach the other two.
    const Result<std::string>& constFailed = failed;
    EXPECT_THROW((void)constFailed.Value(), std::logic_error);
    EXPECT_THROW((void)std::move(failed).Value(), std::logic_error);

    Result<std::string> read = std::string("text");
    EXPECT_EQ(read.Value(), "text");
    EXPECT_EQ(static_cast<const Result<std::string>&>(read).Value(), "text");
    EXPECT_EQ(std::move(read).Value(), "text");
}

}  // namespace
