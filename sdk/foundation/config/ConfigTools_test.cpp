// File and text utilities, and the configuration tools: the shipped text, its digest and stored patches.

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/GZip.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/utility/CryptographyUtility.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/utility/FileUtility.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/utility/SimpleGuid.h"
#include "sdk/foundation/utility/TextUtility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

// Last: Engine inside Vantorin is Vantorin::Engine from here on; this file names the engine ::Engine.
#include "sdk/foundation/core/EngineApplication.h"

namespace {

using Vantorin::ConfigTools;
using Vantorin::Utility::FileUtility;
using Vantorin::Utility::TargetDirectory;
namespace fs = std::filesystem;

// A fresh install on the fake clock, with the SDK's cached folders pointing at it.
class SdkFiles : public ::testing::Test {
protected:
    // The streaming folder is set after the runtime values are cached, so the test's own folder is
    // the one left in force.
    void SetUp() override {
        Vantorin::Exceptions::Deinitialize();
        Vantorin::Engine::Application::CacheRuntimeValues();
        Vantorin::Engine::Application::SetStreamingAssetsPath((resources_ / "StreamingAssets").string());
    }
    // The core's configuration and the cache inside ConfigTools are static and outlive the
    // fixture. Both are cleared here, or the next test could start from this test's configuration.
    void TearDown() override {
        Vantorin::Exceptions::Deinitialize();
        Vantorin::Core::SetConfig(nullptr);
        ConfigTools::ResetConfigCache();
    }
    // Goes past FileUtility, so a test can place files that FileUtility itself refuses to write,
    // such as streaming assets. An output stream creates no folders, hence the first step, and
    // binary mode keeps "\r\n" and compressed bytes exactly as given.
    static void Write(const fs::path& path, std::string_view text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path Persistent(std::string_view relative) const {
        return fs::path(Vantorin::Engine::Application::PersistentDataPath()) / relative;
    }

    ::Engine::Testing::TestHost host_;
    ::Engine::Testing::TempFolder resources_{"sdk-resources"};
};

using FileUtilityTest = SdkFiles;

TEST_F(FileUtilityTest, PathsJoinsAndProtocols) {
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("a/b.json", TargetDirectory::PersistentDataPath),
              (fs::path(::Engine::Application::persistentDataPath()) / "a/b.json").string());
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("a/b.json", TargetDirectory::Global), "a/b.json");
    // A packaged asset has no path of its own on disk: the answer is a URL that names the package,
    // then "!", then the entry inside it.
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("x", TargetDirectory::StreamingAssets),
              "jar:file://" + ::Engine::Application::dataPath() + "!/assets/x");
    // The cast makes a value that the lookup has no folder for. It must be refused, not resolved
    // to some default place.
    EXPECT_THROW(FileUtility::GetGlobalPathToFile("x", static_cast<TargetDirectory>(5)),
                 ::Engine::ArgumentOutOfRangeException);
    // A part that already ends in "/" gets no second one, and the leading "/" of the next part is
    // kept, which gives the three slashes.
    EXPECT_EQ(FileUtility::CombinePath("file://", "/x"), "file:///x");
    // An empty part in the middle adds neither text nor a separator of its own.
    EXPECT_EQ(FileUtility::CombinePath("a", "", "b"), "a/b");
    // A part gets its "/" when it is not the last one, even if only empty parts follow.
    EXPECT_EQ(FileUtility::CombinePath("a/", "/b", ""), "a//b/");
    // Only a bare path gets the protocol. One that already has a scheme, as in the loop below,
    // must come back unchanged, or it would carry two.
    EXPECT_EQ(FileUtility::FixPathFileProtocol("/data/x"), "file:///data/x");
    for (const char* kept : {"https://example.invalid/a", "jar:file:///p.apk!/assets/x"})
        EXPECT_EQ(FileUtility::FixPathFileProtocol(kept), kept);
    // Only the package's file name changes, from split_config.arm64.apk to base.apk; the folder
    // before it and the entry after "!" stay.
    EXPECT_EQ(
        FileUtility::GetFilePathInBaseApk("jar:file:///data/app/com.game-1/split_config.arm64.apk!/assets/a.json"),
        "jar:file:///data/app/com.game-1/base.apk!/assets/a.json");
    EXPECT_EQ(FileUtility::GetFilePathInBaseApk("/x/base.apk"), "/x/base.apk");
    EXPECT_EQ(FileUtility::GetFilePathInBaseApk("/x/a-b.apk"), "/x/a-b.apk");
    // The code sits in the low 16 bits under 0x8007: 112 is 0x70, so the result is 0x80070070.
    // That is above the largest int32, so the expected value needs the cast and is negative.
    EXPECT_EQ(FileUtility::GetHResultFromErrorCode(112), static_cast<std::int32_t>(0x80070070u));
    EXPECT_EQ(FileUtility::GetErrorCodeFromHresult(static_cast<std::int32_t>(0x80070070u)), 112);
}

TEST_F(FileUtilityTest, FilesFoldersMovesAndRefusals) {
    ::Engine::Testing::LogCapture log;
    // Neither folder exists yet, so the write has to create both. The text starts with the three
    // bytes of a UTF-8 byte order mark, which must be gone when it is read back as "hi".
    FileUtility::WriteTextFile("deep/er/f.txt", "\xEF\xBB\xBFhi", TargetDirectory::PersistentDataPath);
    EXPECT_TRUE(FileUtility::FileExists("deep/er/f.txt", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(FileUtility::ReadTextFile("deep/er/f.txt", TargetDirectory::PersistentDataPath), "hi");
    // A missing file is an ordinary answer, an empty optional, and not an exception.
    EXPECT_FALSE(FileUtility::ReadTextFile("none.txt", TargetDirectory::PersistentDataPath).has_value());
    EXPECT_FALSE(FileUtility::ReadBinaryFile("none.txt", TargetDirectory::Cache).has_value());

    FileUtility::WriteTextFile("other.txt", "other", TargetDirectory::PersistentDataPath);
    // A move never overwrites: with the target taken it logs one message and leaves both files
    // where they were, which the next checks confirm.
    FileUtility::MoveFile("deep/er/f.txt", "other.txt", TargetDirectory::PersistentDataPath);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Cannot move file to the occupied path."});
    EXPECT_EQ(FileUtility::ReadTextFile("other.txt", TargetDirectory::PersistentDataPath), "other");
    EXPECT_TRUE(FileUtility::FileExists("deep/er/f.txt", TargetDirectory::PersistentDataPath));
    log.Clear();
    // A missing source, unlike an occupied target, is passed over without a message. The log was
    // cleared just before so that this can be seen.
    FileUtility::MoveFile("missing.txt", "new.txt", TargetDirectory::PersistentDataPath);
    EXPECT_TRUE(log.messages().empty());
    // The folder "moved" is new, so the move has to create the target's parent as well.
    FileUtility::MoveFile("deep/er/f.txt", "moved/f.txt", TargetDirectory::PersistentDataPath);
    EXPECT_TRUE(FileUtility::FileExists("moved/f.txt", TargetDirectory::PersistentDataPath));

    // The file has left, but the subfolder er was created under deep, so the delete has to cope
    // with a nested folder.
    FileUtility::DeleteDirectory("deep", TargetDirectory::PersistentDataPath);
    EXPECT_FALSE(FileUtility::DirectoryExists("deep", TargetDirectory::PersistentDataPath));
    FileUtility::DeleteFile("other.txt", TargetDirectory::PersistentDataPath);
    EXPECT_FALSE(FileUtility::FileExists("other.txt", TargetDirectory::PersistentDataPath));

    // Streaming assets are read-only at run time. Each of the four calls is refused with one
    // message, in call order, and none throws. The exact comparison also proves that the
    // successful moves and deletes above logged nothing.
    FileUtility::WriteTextFile("x.txt", "x", TargetDirectory::StreamingAssets);
    FileUtility::DeleteFile("x.txt", TargetDirectory::StreamingAssets);
    FileUtility::CreateDirectory("x", TargetDirectory::StreamingAssets);
    FileUtility::MoveFile("x", "y", TargetDirectory::StreamingAssets);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "You can't write to Streaming assets in runtime!", "You can't modify Streaming Assets in runtime!",
                  "You can't modify Streaming Assets in runtime!", "You can't modify Streaming Assets in runtime!"}));

    // The callback fulfils the promise, so the file is read only after the write has reported its
    // end. The wait is bounded, so a callback that never comes fails the test and does not hang
    // it.
    std::promise<void> written;
    FileUtility::WriteTextFileAsync("async/a.txt", "later", TargetDirectory::PersistentDataPath,
                                    [&] { written.set_value(); });
    ASSERT_EQ(written.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(FileUtility::ReadTextFile("async/a.txt", TargetDirectory::PersistentDataPath), "later");
    // The callback means that the text was written, so a refused target must not call it.
    bool called = false;
    FileUtility::WriteTextFileAsync("x.txt", "x", TargetDirectory::StreamingAssets, [&] { called = true; });
    EXPECT_FALSE(called);

    // Writing into a path held by a file is denied access: absorbed.
    EXPECT_NO_THROW(FileUtility::WriteTextFile("moved/f.txt/inner.txt", "x", TargetDirectory::PersistentDataPath));
}

TEST_F(FileUtilityTest, PackagedAssetsAreReadWholeAndByLines) {
    Write(resources_ / "StreamingAssets/two.txt", "first\r\nsecond");
    Write(resources_ / "StreamingAssets/empty.txt", "");
    std::string big(200000, 'b');
    Write(resources_ / "StreamingAssets/big.bin", big);
    // Text from the package is put together line by line, each line closed by "\n". So "\r\n"
    // becomes "\n", and the last line gains an ending that the file does not have. Comparisons
    // with the original text must allow for this.
    EXPECT_EQ(FileUtility::ReadTextFile("two.txt", TargetDirectory::StreamingAssets), "first\nsecond\n");
    EXPECT_TRUE(FileUtility::FileExists("two.txt", TargetDirectory::StreamingAssets));
    // An asset of zero bytes counts as absent here, although the file was written above.
    EXPECT_FALSE(FileUtility::FileExists("empty.txt", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::ReadBinaryFile("missing.bin", TargetDirectory::StreamingAssets).has_value());
    // The size shows that reading goes on to the end of a large asset; a reader that stopped after
    // a partial chunk would come up short.
    EXPECT_EQ(FileUtility::ReadBinaryFile("big.bin", TargetDirectory::StreamingAssets)->size(), big.size());
}

TEST_F(FileUtilityTest, FailurePolicy) {
    using Vantorin::Utility::IOException;
    // HandleIoException either returns, which means the failure is absorbed, or throws to the
    // caller. The lambda turns these two outcomes into true and false.
    auto absorbed = [](std::exception_ptr failure) {
        try {
            FileUtility::HandleIoException(failure);
            return true;
        } catch (...) {
            return false;
        }
    };
    // Both loops pass the same exception type and differ only in the code, so the code alone
    // decides between absorbing and throwing. The streamed code names the failing case.
    for (int code : {0, 5, 14, 32, 39, 112})
        EXPECT_TRUE(absorbed(std::make_exception_ptr(IOException("x", FileUtility::GetHResultFromErrorCode(code)))))
            << code;
    for (int code : {206, 1117, 87})
        EXPECT_FALSE(absorbed(std::make_exception_ptr(IOException("x", FileUtility::GetHResultFromErrorCode(code)))))
            << code;
    // Failures that are not an IOException with a listed code can be absorbed too, even one that
    // has nothing to do with files.
    EXPECT_TRUE(absorbed(std::make_exception_ptr(std::runtime_error("not I/O"))));
    EXPECT_TRUE(absorbed(std::make_exception_ptr(Vantorin::Utility::UnauthorizedAccessException("denied"))));
    EXPECT_TRUE(absorbed(std::make_exception_ptr(
        Vantorin::Utility::FileNotFoundException("gone", FileUtility::GetHResultFromErrorCode(2)))));
    // A path too long for the system reaches the caller.
    EXPECT_THROW(FileUtility::WriteTextFile(std::string(5000, 'n'), "x", TargetDirectory::PersistentDataPath),
                 IOException);
}

TEST(TextUtilities, HashesGuidsCaseAndDirection) {
    using Vantorin::Utility::CryptographyUtility;
    using Vantorin::Utility::SimpleGuid;
    using Vantorin::Utility::TextUtility;
    // The empty message exercises the padding alone. The last message has 80 bytes, more than one
    // 64-byte block, so it also exercises the state carried from block to block.
    EXPECT_EQ(CryptographyUtility::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CryptographyUtility::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CryptographyUtility::MD5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(
        CryptographyUtility::MD5("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
        "57edf4a22be3c955ac49da2e2107b67a");

    // NextGuid counts upwards in its own alphabet, where "A" follows "9" and "z" is the last
    // digit. "0z" carries into "10". When every digit is "z" the text grows by one, so "zz" gives
    // "000" and not "100".
    EXPECT_EQ(SimpleGuid::NextGuid("09"), "0A");
    EXPECT_EQ(SimpleGuid::NextGuid("0z"), "10");
    EXPECT_EQ(SimpleGuid::NextGuid("zz"), "000");
    EXPECT_EQ(SimpleGuid::NextGuid(""), "0");
    // With a fixed length there is no room to grow, so the successor of "zz" at length 2 is an
    // error. An input shorter than the length gives the first value of that length: "a" at 3
    // yields "000", not a padded successor.
    EXPECT_THROW(SimpleGuid::NextGuidOfLength("zz", 2), std::invalid_argument);
    EXPECT_EQ(SimpleGuid::NextGuidOfLength("zz", 3), "000");
    EXPECT_EQ(SimpleGuid::NextGuidOfLength("a", 3), "000");
    // The value differs from run to run, so only its length and its alphabet can be checked.
    EXPECT_EQ(SimpleGuid::NewGuid(8).size(), 8u);
    EXPECT_EQ(SimpleGuid::NewGuid(8).find_first_not_of(SimpleGuid::Chars), std::string::npos);

    const auto& invariant = ::Engine::CultureInfo::InvariantCulture();
    // Sentence case also lowers the letters that do not start a sentence: "IS" becomes "is".
    EXPECT_EQ(TextUtility::ToSentenceCase("hello world. this IS a test.", ".", &invariant),
              "Hello world. This is a test.");
    // The outer spaces are trimmed, and the space after the full stop does not use up the capital
    // meant for "b".
    EXPECT_EQ(TextUtility::ToCase(" a. b ", Vantorin::Utility::TextCaseFormat::SentenceCase, &invariant), "A. B");
    EXPECT_EQ(TextUtility::ToCase("abc", Vantorin::Utility::TextCaseFormat::UpperCase, &invariant), "ABC");
    const auto& turkish = ::Engine::CultureInfo::GetCultureInfo("tr-TR");
    // The culture matters here: in Turkish the capital of "i" is the dotted U+0130, while the
    // capital "I" of the second word is already right and stays.
    EXPECT_EQ(TextUtility::ToCase("istanbul. IRMAK", Vantorin::Utility::TextCaseFormat::SentenceCase, &turkish),
              "\u0130stanbul. Irmak");
    EXPECT_THROW(TextUtility::ToCase("a", static_cast<Vantorin::Utility::TextCaseFormat>(9)),
                 ::Engine::ArgumentOutOfRangeException);
    EXPECT_EQ(TextUtility::Truncate("abc", 5), "abc");
    // The emoji is one character but four UTF-8 bytes or two UTF-16 units. A limit that falls
    // inside it drops it whole and leaves no broken half. The literal is split because "b" is a
    // hexadecimal digit and would otherwise be read as part of the \x80 escape.
    EXPECT_EQ(TextUtility::Truncate("a\xF0\x9F\x98\x80"
                                    "b",
                                    2),
              "a");
    EXPECT_EQ(TextUtility::RemoveWhitespaces(" a\tb\n c"), "abc");

    // Digits, spaces and punctuation have no right-to-left direction of their own, so they must
    // not tip the answer. The next two checks each add one letter, Hebrew then Arabic, and that is
    // enough.
    EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft("Route 66, exit 4!"));
    EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("abc \u05D0"));
    EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("abc \u0627"));
    EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft(""));
    EXPECT_TRUE(TextUtility::IsCharacterRAndAlCat("a\u05D0", 1));
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat("a\u05D0", 0));

    // This test has no fixture, so it resets the exception handling itself before relying on
    // failures being logged and not thrown.
    Vantorin::Exceptions::Deinitialize();
    ::Engine::Testing::LogCapture log;
    // These three bytes encode a lone surrogate, which is not valid UTF-8. The check answers false
    // and logs the failure.
    EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft("a\xED\xA0\x80"));
    ASSERT_EQ(log.messages().size(), 1u);
    // A search from the end limited to position 0 can match only at the very start, so this is a
    // starts-with test; the rest of the message is left open.
    EXPECT_EQ(log.messages()[0].rfind(
                  "Exception has not been thrown! Exception in Right-To-Left text validation.\nOriginal string:\n", 0),
              0u);
}

using ConfigToolsTest = SdkFiles;

TEST_F(ConfigToolsTest, ShippedTextCompressedFormAndDigest) {
    // The shipped configuration of data/ matches the digest made by the build.
    EXPECT_EQ(ConfigTools::GetConfigHash().size(), 32u);
    const auto shipped = ConfigTools::LoadConfigText(false);
    ASSERT_TRUE(shipped.has_value());
    EXPECT_TRUE(ConfigTools::IsConfigFileUnchanged());
    const auto config = ConfigTools::LoadConfig();
    // Comparing the shared pointers shows that the second call returns the same cached object.
    // This is why the later loads that expect new content pass true.
    EXPECT_EQ(config, ConfigTools::LoadConfig());
    EXPECT_EQ(Vantorin::ValueOf(config->GetProperty("diagnostics/throwExceptions")), "true");
    EXPECT_EQ(Vantorin::ValueOf(config->GetProperty("PluginsRemoteHandlerConfig/coreDiffKey")), "CORE_CONFIG_DIFF");

    ::Engine::Storage::Resources::SetRoot(resources_.path());
    // The added space leaves the JSON's meaning alone but changes the text. The digest is taken
    // over the text, so this already counts as a changed file.
    Write(resources_ / "Core/config.json", *shipped + " ");
    ConfigTools::LoadConfigText(false);
    EXPECT_FALSE(ConfigTools::IsConfigFileUnchanged());

    // The compressed form is only a fallback, so the plain file has to go first. The log below
    // shows the order: the plain file fails, then the compressed one is loaded.
    fs::remove(resources_ / "Core/config.json");
    const auto packed = ::Engine::GZip::Compress(*shipped);
    Write(resources_ / "Core/compressed_config.bytes", std::string(packed.begin(), packed.end()));
    ::Engine::Testing::LogCapture log;
    EXPECT_EQ(ConfigTools::LoadConfigText(false), shipped);
    // The digest is checked against the unpacked text, not the packed bytes, so one digest serves
    // both forms.
    EXPECT_TRUE(ConfigTools::IsConfigFileUnchanged());
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Could not load local Config", "Loaded local config from compressed file."}));

    log.Clear();
    fs::remove(resources_ / "Core/compressed_config.bytes");
    // With neither form present the result is an empty configuration and not a null pointer, so
    // callers can query it as usual.
    const auto empty = ConfigTools::LoadConfig(true);
    EXPECT_TRUE(empty->Properties()->empty() && empty->PropertyTrees()->empty());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Could not load local Config", "Local config not found"}));

    log.Clear();
    // The inner object has a ":" with no key before it. Such text gives an empty configuration and
    // one message, with no exception to the caller.
    Write(resources_ / "Core/config.json", "{\"a\":{:}}");
    const auto corrupted = ConfigTools::LoadConfig(true);
    EXPECT_TRUE(corrupted->PropertyTrees()->empty());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Corrupted config file. Check config.json."});

    Write(resources_ / "StreamingAssets/Core/config.json", "{\"s\":1}");
    // The damaged resource file is still in place, so this result can only come from the streaming
    // assets, which win when they are checked. The final "\n" is added by the line-wise reading of
    // packaged text.
    EXPECT_EQ(ConfigTools::LoadConfigText(true), "{\"s\":1}\n");
}

TEST_F(ConfigToolsTest, PatchesReplaceEachOtherThroughCounterPatches) {
    using Prefs = ::Engine::Storage::Preferences;
    ::Engine::Storage::Resources::SetRoot(resources_.path());
    Write(resources_ / "Core/config.json", R"({"s":{"a":"1","b":"2"},"t":{"x":"0"}})");
    auto config = ConfigTools::LoadConfig(true);
    // The core now holds the same object as the local pointer, and patches change that object in
    // place. That is why the checks below can read their results through config.
    Vantorin::Core::SetConfig(config);
    const std::string p1 = R"({"s":{"a":"10","b":"20"},"n":{"k":"v"}})";
    const std::string p2 = R"({"s":{"a":"11"}})";
    ConfigTools::ApplyPatch(p1, true);
    EXPECT_EQ(Vantorin::ValueOf(config->GetProperty("s/b")), "20");
    // The counter-patch holds the values from before the patch: "1" and "2" for s. The section n
    // did not exist, so it is recorded as null.
    EXPECT_EQ(FileUtility::ReadTextFile("lastCounterPatch.json", TargetDirectory::PersistentDataPath),
              R"({"n":null,"s":{"a":"1","b":"2"}})");
    // The first patch is undone before the second is merged: s/a goes 10, 1, 11, while s/b goes
    // from 20 back to 2 because p2 does not name it. The section n, new in p1, stays behind as a
    // null value.
    ConfigTools::ApplyPatch(p2, true);
    EXPECT_EQ(Vantorin::ValueOf(config->GetProperty("s/a")), "11");
    EXPECT_EQ(Vantorin::ValueOf(config->GetProperty("s/b")), "2");
    EXPECT_EQ(Vantorin::ValueOf(config->GetProperty("n")), "null");
    // The recorded value is the shipped "1", not the "10" of the first patch. Otherwise undoing p2
    // would bring back part of p1.
    EXPECT_EQ(FileUtility::ReadTextFile("lastCounterPatch.json", TargetDirectory::PersistentDataPath),
              R"({"s":{"a":"1"}})");
    EXPECT_EQ(FileUtility::ReadTextFile("lastPatch.json", TargetDirectory::PersistentDataPath), p2);
    // The id is the checksum of the patch text, so the same text can be recognised later. The
    // second key ties the patch to the configuration it was made for.
    EXPECT_EQ(Prefs::GetString("Core_LastPatchId"), ConfigTools::GetChecksum(p2));
    EXPECT_EQ(Prefs::GetString("Core_PatchedConfigHash"), ConfigTools::GetConfigHash());

    // A restart: shipped plus the stored patch.
    const auto restarted = ConfigTools::LoadConfig(true);
    // There is no n here, not even as null: the configuration is rebuilt from the shipped text and
    // p2, not from a saved copy of the running one.
    EXPECT_EQ(Vantorin::Json::GetJsonFromPropertyTree(*restarted), R"({"s":{"a":"11","b":"2"},"t":{"x":"0"}})");
    Vantorin::Core::SetConfig(restarted);

    ::Engine::Testing::LogCapture log;
    // The stored id matches this text, so the call stops with a message and merges nothing.
    ConfigTools::ApplyPatch(p2, true);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"New patch is identical to currently applied one"});
    // Deleting clears the stored id as well as the file. If the id stayed, the next call with the
    // same text would be taken for a repeat and would store nothing.
    ConfigTools::DeleteLastConfigPatch();
    EXPECT_FALSE(FileUtility::FileExists("lastPatch.json", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(Prefs::GetString("Core_LastPatchId"), "");
    ConfigTools::ApplyPatch(p2, true);
    EXPECT_TRUE(FileUtility::FileExists("lastPatch.json", TargetDirectory::PersistentDataPath));

    // Without its counter-patch a stored patch is never merged over.
    log.Clear();
    FileUtility::DeleteFile("lastCounterPatch.json", TargetDirectory::PersistentDataPath);
    ConfigTools::ApplyPatch(R"({"s":{"a":"12"}})", true);
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{
                  "Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!"});
    EXPECT_EQ(Vantorin::ValueOf(restarted->GetProperty("s/a")), "11");
    // A counter-patch that exists but cannot be parsed is treated like a missing one: the same
    // message comes a second time and s/a stays 11.
    FileUtility::WriteTextFile("lastCounterPatch.json", "{\"s\":{:}}", TargetDirectory::PersistentDataPath);
    ConfigTools::ApplyPatch(R"({"s":{"a":"12"}})", true);
    EXPECT_EQ(log.Count("Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!"), 2);
    EXPECT_EQ(Vantorin::ValueOf(restarted->GetProperty("s/a")), "11");

    // A malformed patch changes nothing.
    const std::string before = Vantorin::Json::GetJsonFromPropertyTree(*restarted);
    // The damaged counter-patch is still on disk, yet this call throws where the valid patch above
    // was only refused with a message. So the new text is checked before the stored files matter.
    EXPECT_THROW(ConfigTools::ApplyPatch("{\"s\":{:}}", true), Vantorin::InvalidJsonFormatException);
    EXPECT_EQ(Vantorin::Json::GetJsonFromPropertyTree(*restarted), before);
    EXPECT_EQ(FileUtility::ReadTextFile("lastPatch.json", TargetDirectory::PersistentDataPath), p2);

    // So does one the reader would take leniently: cut, closed by the wrong bracket, or not an object.
    const auto counterPatch = FileUtility::ReadTextFile("lastCounterPatch.json", TargetDirectory::PersistentDataPath);
    for (const char* incomplete :
         {R"({"s":)", R"({"s":{"a":"13","b":"tr)", R"({"s":{"a":"13"}])", R"(["s"])", "", "s"}) {
        SCOPED_TRACE(incomplete);
        EXPECT_THROW(ConfigTools::ApplyPatch(incomplete, true), Vantorin::InvalidJsonFormatException);
        // The whole configuration is compared, not one key, so a patch merged halfway before the
        // refusal would show.
        EXPECT_EQ(Vantorin::Json::GetJsonFromPropertyTree(*restarted), before);
        EXPECT_EQ(FileUtility::ReadTextFile("lastPatch.json", TargetDirectory::PersistentDataPath), p2);
        EXPECT_EQ(FileUtility::ReadTextFile("lastCounterPatch.json", TargetDirectory::PersistentDataPath),
                  counterPatch);
    }
}

TEST_F(ConfigToolsTest, StaleAndDamagedStoredPatchesAreDropped) {
    using Prefs = ::Engine::Storage::Preferences;
    ::Engine::Storage::Resources::SetRoot(resources_.path());
    Write(resources_ / "Core/config.json", R"({"s":{"a":"1"}})");
    Vantorin::Core::SetConfig(ConfigTools::LoadConfig(true));
    ConfigTools::ApplyPatch(R"({"s":{"a":"2"}})", true);

    // Another shipped configuration (an app update) made the patch stale.
    Prefs::SetString("Core_PatchedConfigHash", "0123456789abcdef0123456789abcdef");
    auto config = ConfigTools::LoadConfig(true);
    EXPECT_EQ(Vantorin::ValueOf(config->GetProperty("s/a")), "1");
    // Both files and both keys go together. A leftover id, for example, would make the same patch
    // look already applied when it arrives again.
    EXPECT_FALSE(FileUtility::FileExists("lastPatch.json", TargetDirectory::PersistentDataPath));
    EXPECT_FALSE(FileUtility::FileExists("lastCounterPatch.json", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(Prefs::GetString("Core_PatchedConfigHash"), "");
    EXPECT_EQ(Prefs::GetString("Core_LastPatchId"), "");

    // The reloaded object becomes the core's, and applying a patch records the right digest again.
    // The failure provoked next therefore comes from the damaged file and not from a stale digest.
    Vantorin::Core::SetConfig(config);
    ConfigTools::ApplyPatch(R"({"s":{"a":"3"}})", true);
    FileUtility::WriteTextFile("lastPatch.json", "{\"s\":{:}}", TargetDirectory::PersistentDataPath);
    ::Engine::Testing::LogCapture log;
    // A stored patch that cannot be parsed costs one error and its own removal. The load still
    // succeeds, with the shipped value "1".
    config = ConfigTools::LoadConfig(true);
    EXPECT_EQ(Vantorin::ValueOf(config->GetProperty("s/a")), "1");
    EXPECT_EQ(log.Count(::Engine::LogType::Error), 1);
    EXPECT_FALSE(FileUtility::FileExists("lastPatch.json", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(Prefs::GetString("Core_LastPatchId"), "");
}

}  // namespace
