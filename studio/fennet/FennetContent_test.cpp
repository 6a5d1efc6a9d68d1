// The Fennet SDK's content: the cross-promotion candidates and their shows, and the cached downloads.
#include "platform/render/Texture2D.h"
#include "platform/runtime/DateTime.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/Scopes.h"
#include "studio/fennet/ContentAssetListFile.h"
#include "studio/fennet/ContentManager.h"
#include "studio/fennet/CrossPromoManager.h"
#include "studio/fennet/FennetTestSupport.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace Fennet {
namespace {

using Engine::LogType;
using Engine::Storage::FileSystem;
using Engine::Storage::Preferences;
using Testing::FennetTest;
using Testing::Line;
using Testing::StepUntil;
using ::testing::ElementsAre;

using Bytes = std::vector<std::uint8_t>;

// A small PNG of the given size, made by the engine's encoder.
Bytes Png(int width, int height) {
    // Sets just one pixel: the tests that use these images check their width and height, not their
    // colours.
    Engine::Render::Texture2D texture(width, height);
    texture.SetPixel(0, 0, Engine::Color32(200, 10, 10, 255));
    return texture.EncodeToPNG();
}

// Builds a configuration item whose fields all follow from its name. FilePath is what gets
// downloaded, so its "files/" start has to match the test server's route. Url is the click target
// that ends up as the record's TargetUrl, and nothing is fetched from it. Timestamps default to 1,
// so passing the same entry twice means nothing is newer.
ContentEntry Entry(std::string name, ContentType type, std::int64_t filets = 1, std::int64_t metats = 1) {
    ContentEntry e;
    e.Name = name;
    e.Type = type;
    e.FilePath = "files/" + name;
    e.Url = "https://promo.example/" + name;
    e.Limit = 3;
    e.FileTimestamp = filets;
    e.MetaTimestamp = metats;
    return e;
}

std::string Text(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

// Content served from a local server; every request is counted, and listed files fail.
class ContentTest : public FennetTest {
protected:
    void SetUp() override {
        FennetTest::SetUp();
        // The handler runs on the server's own threads while the test thread changes the same
        // maps, hence the lock. A request is counted before the failure check, so failed attempts
        // show up in Requests too. A name that was never served gets the same 500 as one listed in
        // failing_.
        server_.server().Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const std::string name = req.matches[1];
            ++requests_[name];
            if (failing_.contains(name) || !files_.contains(name)) {
                res.status = 500;
                return;
            }
            const Bytes& body = files_[name];
            res.set_content(std::string(body.begin(), body.end()), "application/octet-stream");
        });
        server_.Start();
        // The {0} takes the entry's FilePath, so "files/a" is requested as /files/a and the
        // handler sees the name "a".
        SetEndpointsForTests(std::nullopt, server_.Url("/{0}"));
    }

    void Serve(const std::string& name, const std::string& body) {
        std::lock_guard lock(mutex_);
        files_[name] = Bytes(body.begin(), body.end());
    }
    void Serve(const std::string& name, Bytes body) {
        std::lock_guard lock(mutex_);
        files_[name] = std::move(body);
    }
    // Looking up a name that was never requested inserts a zero, so tests can ask about items that
    // must not be downloaded. That insertion is also why the method isn't const.
    int Requests(const std::string& name) {
        std::lock_guard lock(mutex_);
        return requests_[name];
    }

    // One start-up of the content part: a new manager reads the cache file and processes.
    std::unique_ptr<ContentManager> Run(std::optional<std::vector<ContentEntry>> content) {
        // Passing nullopt stands for a configuration without a content list, which is different
        // from an empty list. A caller that ignores the returned manager destroys it at once, so
        // the next Run can only know what reached the disk.
        auto manager = std::make_unique<ContentManager>(std::move(content));
        manager->Process();
        // The ASSERT macros need a function that returns void, so a timeout here is recorded as a
        // failure and the manager is still returned.
        EXPECT_TRUE(StepUntil(host_, [&] { return manager->IsReady(); }));
        return manager;
    }

    std::string CacheFile() const { return Engine::Storage::PersistentData::Path().string() + "/FennetData.dat"; }
    // Parses the cache file directly instead of asking a manager, so the tests can tell what was
    // persisted from what is merely held in memory.
    std::vector<ContentAsset> FileRecords() const {
        const auto bytes = FileSystem::ReadBytes(CacheFile());
        EXPECT_TRUE(bytes.Ok());
        const auto result = ContentAssetListFile::Read(bytes.Value());
        EXPECT_EQ(result.outcome, ContentAssetListFile::Outcome::Read) << result.error;
        return result.assets;
    }

    Engine::Testing::LocalHttpServer server_;
    std::mutex mutex_;
    std::map<std::string, Bytes> files_;
    std::map<std::string, int> requests_;
    std::set<std::string> failing_;
};

// --- Downloads ----------------------------------------------------------------------------------

TEST_F(ContentTest, CachedEntriesWithEqualOrOlderTimestampsDownloadNothing) {
    Serve("a", "first");
    Serve("b", "second");
    // Neither item is cached yet, so both are fetched, including the one of type Unknown. The
    // "Downloaded 5 bytes" line checked below comes from the length of "first".
    Run(std::vector{Entry("a", ContentType::Image, 5, 5), Entry("b", ContentType::Unknown, 5, 5)});
    EXPECT_EQ(Requests("a"), 1);
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Downloading 2")));
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Downloaded 5 bytes")));

    logs_.Clear();
    // The stored timestamps are 5 and 5. Item a repeats them and b goes back to 4 and 3, so
    // neither is newer and both records stay as they are.
    ContentManager manager(std::vector{Entry("a", ContentType::Image, 5, 5), Entry("b", ContentType::Unknown, 4, 3)});
    int raised = 0;
    // The listener has to be added between construction and Process, because with nothing to
    // download the event is raised inside Process itself.
    manager.OnContentDownloaded.Add([&raised] { ++raised; });
    manager.Process();
    EXPECT_EQ(raised, 1) << "raised during Process";
    EXPECT_TRUE(manager.IsReady());
    EXPECT_FALSE(logs_.Contains("Downloading"));
    // A few more frames give a wrongly started download time to reach the server. The expected
    // total of 2 is the one request per item from the first run.
    host_.Step(3);
    EXPECT_EQ(Requests("a") + Requests("b"), 2);
    ContentAsset a;
    ASSERT_TRUE(manager.GetAsset("a", a));
    EXPECT_EQ(Text(a.Bytes), "first");
}

TEST_F(ContentTest, VideosAreRecordedAtOnceWithoutBytes) {
    ContentManager manager(std::vector{Entry("v1", ContentType::Video), Entry("v2", ContentType::Video)});
    manager.Process();
    // No frame has been stepped yet: videos need no download, so Process has nothing to wait for.
    EXPECT_TRUE(manager.IsReady()) << "ready before Process returns";
    const auto assets = manager.GetAllAssets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].Id, "v1");
    EXPECT_FALSE(assets[0].Bytes.has_value());
    EXPECT_EQ(assets[1].TargetUrl, "https://promo.example/v2");
    EXPECT_EQ(Requests("v1"), 0);
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Saving: v2")));
    EXPECT_EQ(FileRecords().size(), 2u);
}

TEST_F(ContentTest, ANewerFileIsDownloadedAgainAndNewerMetadataOnlyUpdatesTheRecord) {
    Serve("img", "old bytes");
    Run(std::vector{Entry("img", ContentType::Image, 10, 10)});

    Serve("img", "new bytes");
    // Only the file timestamp rises, from 10 to 11, and that alone is enough to fetch the bytes
    // again.
    auto manager = Run(std::vector{Entry("img", ContentType::Image, 11, 10)});
    ContentAsset record;
    ASSERT_TRUE(manager->GetAsset("img", record));
    EXPECT_EQ(Text(record.Bytes), "new bytes");
    EXPECT_EQ(record.FileTimestamp, 11);
    // Without this the old manager would stay alive while the next Run builds its successor, since
    // the assignment replaces it only after Run returns.
    manager.reset();

    // These bytes would turn up in the record if a metadata change caused a download, so the
    // content check below backs up the request count.
    Serve("img", "never fetched");
    // The file timestamp equals the stored 11 while the metadata timestamp goes from 10 to 12.
    // Even a different FilePath must not cause a download then; it is just copied into the record.
    ContentEntry changed = Entry("img", ContentType::Gif, 11, 12);
    changed.FilePath = "files/other";
    changed.Url = "https://elsewhere.example";
    changed.Limit = 9;
    changed.ValidTo = 2000000000;
    manager = Run(std::vector{changed});
    // One request for timestamp 10 and one for 11, with none added by the metadata change.
    EXPECT_EQ(Requests("img"), 2);
    ASSERT_TRUE(manager->GetAsset("img", record));
    EXPECT_EQ(Text(record.Bytes), "new bytes");
    EXPECT_EQ(record.Type, ContentType::Gif);
    EXPECT_EQ(record.FilePath, "files/other");
    EXPECT_EQ(record.FileTimestamp, 11);
    EXPECT_EQ(record.MetaTimestamp, 12);
    EXPECT_EQ(record.TargetUrl, "https://elsewhere.example");
    EXPECT_EQ(record.ShowLimit, 9);
    EXPECT_EQ(record.ValidTo, 2000000000);
    EXPECT_EQ(Text(FileRecords().at(0).Bytes), "new bytes") << "the file holds the update";
}

TEST_F(ContentTest, ItemsTheConfigurationDropsLeaveTheCacheAndItsFile) {
    Run(std::vector{Entry("v1", ContentType::Video), Entry("v2", ContentType::Video), Entry("v3", ContentType::Video)});
    auto manager = Run(std::vector{Entry("v3", ContentType::Video), Entry("v1", ContentType::Video)});
    ASSERT_EQ(manager->GetAllAssets().size(), 2u);
    const auto records = FileRecords();
    ASSERT_EQ(records.size(), 2u);
    // The configuration lists v3 before v1, yet the records keep the order in which they were
    // first stored. Dropping v2 removes it without rearranging the rest.
    EXPECT_EQ(records[0].Id, "v1");
    EXPECT_EQ(records[1].Id, "v3");
    ContentAsset missing;
    EXPECT_FALSE(manager->GetAsset("v2", missing));
    EXPECT_TRUE(logs_.Contains(LogType::Error, Line("Couldn't find an asset: v2")));

    manager = Run(std::nullopt);
    EXPECT_TRUE(manager->GetAllAssets().empty()) << "no content list drops every record";
    EXPECT_TRUE(FileRecords().empty());
}

TEST_F(ContentTest, AFailedDownloadIsNotStoredAndStillCountsAsAnswered) {
    Serve("a", "A");
    Serve("c", "C");
    // Item b isn't served either, so it succeeds later only once this set is cleared and its bytes
    // are provided.
    failing_.insert("b");
    ContentManager manager(
        std::vector{Entry("a", ContentType::Image), Entry("b", ContentType::Image), Entry("c", ContentType::Gif)});
    int raised = 0;
    manager.OnContentDownloaded.Add([&raised] { ++raised; });
    manager.Process();
    ASSERT_TRUE(
        StepUntil(host_, [&] { return Requests("a") + Requests("b") + Requests("c") == 3 && manager.IsReady(); }));
    // The extra frames would reveal a second raise of the event after the manager became ready.
    host_.Step(3);
    EXPECT_EQ(raised, 1) << "once, after the third answer";
    const auto assets = manager.GetAllAssets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_TRUE(logs_.Contains(LogType::Error, Line("Failed while downloading file")));

    // The failed item left no record, so the next start sees b as new, while a and c have equal
    // timestamps and come from the cache.
    failing_.clear();
    Serve("b", "B");
    auto next =
        Run(std::vector{Entry("a", ContentType::Image), Entry("b", ContentType::Image), Entry("c", ContentType::Gif)});
    EXPECT_EQ(Requests("b"), 2) << "tried again at the next start-up";
    EXPECT_EQ(Requests("a"), 1);
    EXPECT_EQ(next->GetAllAssets().size(), 3u);
}

// --- The cache file across a restart ------------------------------------------------------------

TEST_F(ContentTest, TheCacheReadsBackUnchangedAndLogsEveryRecord) {
    // The values strain the file format: bytes at both ends of their range, a timestamp and an end
    // date too large for 32 signed bits, a negative timestamp and a link with a non-ASCII letter.
    ContentAsset image{"crosspromostatic_x",
                       ContentType::Image,
                       "p/x.png",
                       Bytes{0, 1, 2, 255},
                       1700000000123,
                       -5,
                       "https://x.example/ü",
                       7,
                       4102444800};
    // This record has no byte array at all, while the next has one of length zero; reading the
    // file back must not merge the two.
    ContentAsset video{"crosspromo_x", ContentType::Video, "p/x.mp4", std::nullopt, 1, 2, "", 0, 0};
    // Covers empty strings, negative numbers and a 300-character link, whose length no longer fits
    // in a single byte.
    ContentAsset empty{"", ContentType::Unknown, "", Bytes{}, 0, 0, std::string(300, 'l'), -1, -1};
    {
        // This cache goes out of scope before the second one is built, so everything compared
        // below has travelled through the file.
        LocalContent cache;
        cache.SaveAsset(image);
        cache.SaveAsset(video);
        cache.SaveAsset(empty);
    }
    logs_.Clear();
    LocalContent cache;
    EXPECT_TRUE(logs_.Contains(LogType::Log, Line("Loaded 3 assets from " + CacheFile())));
    const auto& assets = cache.Assets();
    ASSERT_EQ(assets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const ContentAsset& want = i == 0 ? image : i == 1 ? video : empty;
        const ContentAsset& got = assets[i];
        EXPECT_EQ(got.Id, want.Id);
        EXPECT_EQ(got.Type, want.Type);
        EXPECT_EQ(got.FilePath, want.FilePath);
        // Comparing the optionals themselves makes a missing array differ from an empty one.
        EXPECT_EQ(got.Bytes, want.Bytes) << i;
        EXPECT_EQ(got.FileTimestamp, want.FileTimestamp);
        EXPECT_EQ(got.MetaTimestamp, want.MetaTimestamp);
        EXPECT_EQ(got.TargetUrl, want.TargetUrl);
        EXPECT_EQ(got.ShowLimit, want.ShowLimit);
        EXPECT_EQ(got.ValidTo, want.ValidTo);
    }
    const auto lines = logs_.messages(LogType::Log);
    // One summary line and then seven lines for each of the three records, 22 in all. The metadata
    // timestamp and end date are not logged, so only the field comparison above covers them.
    ASSERT_EQ(lines.size(), 1u + 3 * 7);
    EXPECT_THAT(
        std::vector<std::string>(lines.begin() + 1, lines.begin() + 8),
        ElementsAre(Line("Asset id: crosspromostatic_x"), Line("Asset type: Image"), Line("Asset file path: p/x.png"),
                    Line("Asset bytes count: 4"), Line("Asset timestamp: 1700000000123"),
                    Line("Asset target url: https://x.example/ü"), Line("Asset show limit: 7")));
    // The second record's lines start at index 8, after the summary and the first record's seven.
    // The byte count is the fourth line of a record, so it is at index 11.
    EXPECT_EQ(lines[8 + 3], Line("Asset bytes count: 0")) << "a video has no bytes";
}

// Damages a good file in one way; the cache must start empty and download everything again.
struct Damage {
    const char* name;
    // Takes the file by value, so each kind of damage starts from the same good bytes.
    std::function<Bytes(Bytes)> apply;
    // How the one expected error begins, without the log prefix that Line adds. What follows can
    // vary with the kind of damage.
    const char* errorStart;
};

// Changes the first match only. The two texts may differ in length, in which case everything after
// them moves. A text that isn't found fails the test, so a case can't pass with an undamaged file.
Bytes Replace(Bytes file, const std::string& from, const std::string& to) {
    auto it = std::search(file.begin(), file.end(), from.begin(), from.end());
    EXPECT_NE(it, file.end()) << from;
    if (it == file.end()) return file;
    // The position is kept as an offset because erase invalidates the iterator.
    const auto at = it - file.begin();
    file.erase(it, it + static_cast<std::ptrdiff_t>(from.size()));
    file.insert(file.begin() + at, to.begin(), to.end());
    return file;
}

TEST_F(ContentTest, ADamagedOrForeignCacheFileIsUnreadableAndEverythingIsDownloadedAgain) {
    Serve("a", "AAAA");
    const std::vector<ContentEntry> content{Entry("a", ContentType::Image), Entry("v", ContentType::Video)};
    Run(content);
    const auto good = FileSystem::ReadBytes(CacheFile()).Value();

    const std::vector<Damage> damages{
        {"cut in the middle",
         [](Bytes b) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2)); },
         "Couldn't deserialize local content: "},
        {"cut before the end record", [](Bytes b) { return Bytes(b.begin(), b.end() - 1); },
         "Couldn't deserialize local content: "},
        {"garbage", [](Bytes) { return Bytes{'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 'c', 'h', 'e'}; },
         "Couldn't deserialize local content: "},
        {"another root type",
         [](Bytes b) { return Replace(b, "System.Collections.Generic.List`1", "System.Collections.Generic.Set`1"); },
         "Couldn't load assets from "},
        {"another record type name",
         [](Bytes b) {
             // 0x13 is 19, the length of "Fennet.ContentAsset". Together with the byte after the
             // name it picks out this one occurrence, not a longer type name that contains the
             // same text. The literals are split because the F of "Fennet" is a hexadecimal digit
             // and would otherwise be read as part of the escape.
             return Replace(b,
                            "\x13"
                            "Fennet.ContentAsset\x09",
                            "\x13"
                            "Fennet.ContentAssxt\x09");
         },
         "Couldn't deserialize local content: "},
        {"another member layout",
         [](Bytes b) {
             // The 9 in front is the length of "ShowLimit". Changing the case of the last letter
             // keeps that length right, so the reader can only object to the name itself.
             return Replace(b,
                            "\x09"
                            "ShowLimit",
                            "\x09"
                            "ShowLimiT");
         },
         "Couldn't deserialize local content: "},
        {"a byte count beyond the end",
         [](Bytes b) {
             // The byte array's length field: the four bytes after its record kind and id, before the type code.
             auto it = std::search(b.begin(), b.end(), std::begin("AAAA"), std::end("AAAA") - 1);
             // The search stops on the first A. One byte back is the type code and the four before
             // it are the length, so the length starts five bytes earlier. The -1 in the search
             // leaves out the literal's closing zero.
             const auto at = (it - b.begin()) - 5;
             b[static_cast<std::size_t>(at)] = 0xFF;
             b[static_cast<std::size_t>(at) + 1] = 0xFF;
             b[static_cast<std::size_t>(at) + 2] = 0xFF;
             // Low byte first, the length becomes 0x7FFFFFFF, or 2147483647. A top byte of 0x7F
             // keeps it positive when signed, so it has to be rejected for exceeding the file and
             // not for being negative.
             b[static_cast<std::size_t>(at) + 3] = 0x7F;
             return b;
         },
         "Couldn't deserialize local content: "},
        {"a list size that disagrees with its array",
         [](Bytes b) {
             const std::string items = "_version";
             auto it = std::search(b.begin(), b.end(), items.begin(), items.end());
             // After the member types and the item array's type name and library, the reference and then the size.
             const std::string arrayType = "Fennet.ContentAsset[]";
             // Searching onward from "_version" skips any earlier mention of the array type.
             it = std::search(it, b.end(), arrayType.begin(), arrayType.end());
             const auto sizeAt = static_cast<std::size_t>(it - b.begin()) + arrayType.size() + 4 + 2 + 5;
             // This is the highest of the size's four bytes, so a list of 2 claims 0x70000002
             // items, or 1879048194, while its array still holds 2.
             b[sizeAt + 3] = 0x70;
             return b;
         },
         "Couldn't deserialize local content: "},
    };
    // Starts at 1 from the run that made the good file, and each kind of damage must add exactly
    // one more request.
    int downloads = Requests("a");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // The first pass opens the cache on its own, so the errors counted are those of loading
        // alone, without messages from a manager's downloads.
        ASSERT_TRUE(FileSystem::WriteBytes(CacheFile(), damage.apply(good)).Ok());
        logs_.Clear();
        {
            LocalContent cache;
            EXPECT_TRUE(cache.Assets().empty());
        }
        const auto errors = logs_.messages(LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], ::testing::StartsWith(Line(damage.errorStart)));
        // For this message the rest is known to be the path, so the whole line is compared.
        if (std::string(damage.errorStart) == "Couldn't load assets from ") {
            EXPECT_EQ(errors[0], Line(damage.errorStart + CacheFile()));
        }

        // Damages the file anew, so the manager's run doesn't depend on what the first reader left
        // behind.
        ASSERT_TRUE(FileSystem::WriteBytes(CacheFile(), damage.apply(good)).Ok());
        auto manager = Run(content);
        EXPECT_EQ(Requests("a"), ++downloads);
        EXPECT_EQ(manager->GetAllAssets().size(), 2u);
        // A byte-for-byte match holds because the same items, stored in the same order, are
        // written identically.
        EXPECT_EQ(FileSystem::ReadBytes(CacheFile()).Value(), good) << "written whole again";
    }
}

TEST_F(ContentTest, ACacheThatCannotBeWrittenStillServesTheItemsForTheRun) {
    ASSERT_TRUE(FileSystem::CreateDirectories(CacheFile()).Ok());  // a folder where the file belongs
    Serve("a", "AAAA");
    auto manager = Run(std::vector{Entry("a", ContentType::Image), Entry("v", ContentType::Video)});
    EXPECT_TRUE(logs_.Contains(LogType::Error, Line("Couldn't save local content to " + CacheFile())));
    ContentAsset a;
    // The failed save is only logged. The downloaded bytes stay in memory and the manager still
    // became ready, so a full or read-only disk costs a repeated download and not the content.
    ASSERT_TRUE(manager->GetAsset("a", a));
    EXPECT_EQ(Text(a.Bytes), "AAAA");
    EXPECT_EQ(manager->GetAllAssets().size(), 2u);
}

// --- Cross-promotion ----------------------------------------------------------------------------

ContentAsset Video(std::string id, std::int32_t limit = 3, std::int64_t validTo = 0, std::string url = {}) {
    // An end date of 0 means no end. Without a link each video gets one of its own, which matters
    // because a click affects every promotion sharing a link. Both timestamps are 10, the value
    // the stored counters are checked against.
    return ContentAsset{id,
                        ContentType::Video,
                        id + ".mp4",
                        std::nullopt,
                        10,
                        10,
                        url.empty() ? "https://promo.example/" + id : url,
                        limit,
                        validTo};
}
// The show limit is 0 because a still is never chosen by itself; it only accompanies a video, and
// the limit doesn't prevent that.
ContentAsset Still(std::string id, ContentType type, Bytes bytes) {
    return ContentAsset{id, type, id + ".png", std::move(bytes), 1, 1, "", 0, 0};
}

using CrossPromoTest = FennetTest;

TEST_F(CrossPromoTest, OnlyPromotionalVideosWithShowsLeftAndWithinTheirDatesAreCandidates) {
    Engine::Testing::PinnedClock clock(Engine::DateTime(2030, 1, 1, Engine::DateTimeKind::Utc));
    const std::int64_t now = 1893456000;
    // The first five each fail on one point: no shows left, ended a second ago, not a video, wrong
    // id prefix, and ending exactly now, which already counts as over. That leaves crosspromo_good
    // and crosspromo_later as candidates 0 and 1.
    const std::vector<ContentAsset> fed{
        Video("crosspromo_used", 0),
        Video("crosspromo_expired", 3, now - 1),
        ContentAsset{"crosspromo_image", ContentType::Image, "i.png", Png(1, 1), 1, 1, "", 3, 0},
        Video("other_video"),
        Video("crosspromo_ends_at_now", 3, now),
        Video("crosspromo_good", 3, 0),
        Video("crosspromo_later", 3, now + 10),
    };
    for (int draw = 0; draw < 2; ++draw) {
        CrossPromoManager manager;
        int initialized = 0;
        manager.OnInitialized.Add([&initialized] { ++initialized; });
        // The draw has to be queued before feeding. It is an index into the remaining candidates
        // in feed order, so trying 0 and 1 reaches both and shows that nothing else is ahead of
        // them.
        random_->PushInt(draw);
        manager.FeedWithAssets(fed);
        EXPECT_EQ(initialized, 1);
        ASSERT_TRUE(manager.Ready());
        EXPECT_EQ(manager.GetPromoData()->VideoAsset.Id, draw == 0 ? "crosspromo_good" : "crosspromo_later");
    }
    // Records with another prefix or type are passed over before any counter is written for them.
    EXPECT_FALSE(Preferences::HasKey("ShowCounter_other_video"));
    EXPECT_FALSE(Preferences::HasKey("ShowCounter_crosspromo_image"));

    CrossPromoManager none;
    int initialized = 0;
    none.OnInitialized.Add([&initialized] { ++initialized; });
    none.FeedWithAssets({Video("crosspromo_used", 0), Video("crosspromo_expired", 3, now - 1)});
    EXPECT_FALSE(none.Ready());
    EXPECT_EQ(initialized, 1) << "raised without a candidate too";
    EXPECT_EQ(none.GetPromoData(), nullptr);
}

TEST_F(CrossPromoTest, EndDatesPast2038Compare) {
    Engine::Testing::PinnedClock clock(Engine::DateTime(2040, 6, 1, Engine::DateTimeKind::Utc));
    // Both values exceed 2147483647 and would turn negative in 32 signed bits. The first lies
    // after the pinned clock and the second before it, so just one video remains.
    const std::int64_t in2041 = 2240524800, in2039 = 2177452800;
    CrossPromoManager manager;
    random_->PushInt(0);
    manager.FeedWithAssets({Video("crosspromo_old", 3, in2039), Video("crosspromo_new", 3, in2041)});
    ASSERT_TRUE(manager.Ready());
    EXPECT_EQ(manager.GetPromoData()->VideoAsset.Id, "crosspromo_new");
}

TEST_F(CrossPromoTest, ShowsCountDownAcrossStartUpsAndANewFileOrMetadataRestoresThem) {
    const std::vector<ContentAsset> fed{Video("crosspromo_a", 2)};
    {
        CrossPromoManager manager;
        manager.FeedWithAssets(fed);
        // Feeding a video seen for the first time creates its counter from the show limit and
        // stores both timestamps as text.
        EXPECT_EQ(Preferences::GetInt("ShowCounter_crosspromo_a"), 2);
        EXPECT_EQ(Preferences::GetString("FileTimestamp_crosspromo_a"), "10");
        EXPECT_EQ(Preferences::GetString("MetaTimestamp_crosspromo_a"), "10");
        const auto first = manager.GetPromoData();
        EXPECT_EQ(manager.GetPromoData(), first);
        EXPECT_EQ(manager.GetPromoData(), first) << "the same promotion within the run";
        // Every call uses up a show, even when it returns the same promotion: three calls take the
        // counter from 2 to -1. It isn't held at zero, and a running manager keeps its promotion
        // after the shows run out.
        EXPECT_EQ(Preferences::GetInt("ShowCounter_crosspromo_a"), -1);
    }
    {
        CrossPromoManager manager;
        manager.FeedWithAssets(fed);
        EXPECT_FALSE(manager.Ready()) << "used up at the next start-up";
    }
    // The first pair has a newer file than the stored 10. The second repeats file 11 and raises
    // only the metadata, so each reason for a restored counter is tried separately.
    for (const auto& [file, meta] : {std::pair{11, 10}, std::pair{11, 12}}) {
        ContentAsset changed = fed[0];
        changed.FileTimestamp = file;
        changed.MetaTimestamp = meta;
        CrossPromoManager manager;
        manager.FeedWithAssets({changed});
        ASSERT_TRUE(manager.Ready());
        EXPECT_EQ(Preferences::GetInt("ShowCounter_crosspromo_a"), 2);
        // Empties the counter so that the next feed can be ready only if the counter was restored.
        Preferences::SetInt("ShowCounter_crosspromo_a", 0);
    }
    // The counter is 0 here and the fed metadata timestamp, 10, is no newer than the last one.
    // Only the file timestamp can restore the shows, since 10 is above the 0 read from this text.
    Preferences::SetString("FileTimestamp_crosspromo_a", "not a number");
    CrossPromoManager manager;
    manager.FeedWithAssets({fed[0]});
    EXPECT_TRUE(manager.Ready()) << "an unreadable timestamp counts as 0, so the counter starts afresh";
}

TEST_F(CrossPromoTest, AClickSilencesEveryPromotionWithTheSameLink) {
    const std::vector<ContentAsset> fed{Video("crosspromo_a", 3, 0, "https://same.example"),
                                        Video("crosspromo_b", 3, 0, "https://same.example"), Video("crosspromo_c", 3)};
    CrossPromoManager manager;
    random_->PushInt(0);
    manager.FeedWithAssets(fed);
    // Getting the promotion already takes a from 3 to 2; the click then sets it to 0, along with
    // b, which was never shown. Only c has a different link and keeps its 3.
    manager.CrossPromoAdClicked(manager.GetPromoData());
    EXPECT_EQ(Preferences::GetInt("ShowCounter_crosspromo_a"), 0);
    EXPECT_EQ(Preferences::GetInt("ShowCounter_crosspromo_b"), 0);
    EXPECT_EQ(Preferences::GetInt("ShowCounter_crosspromo_c"), 3);
    manager.CrossPromoAdClicked(nullptr);
    EXPECT_TRUE(logs_.Contains(LogType::Error, Line("Cross Promo Data in CrossPromoAdClicked function is null")));

    CrossPromoManager next;
    // A draw of 0 takes the first candidate, which would be a if the click hadn't persisted. With
    // a and b used up, it is c.
    for (int draw = 0; draw < 3; ++draw) random_->PushInt(0);
    next.FeedWithAssets(fed);
    EXPECT_EQ(next.GetPromoData()->VideoAsset.Id, "crosspromo_c");
}

TEST_F(CrossPromoTest, TheStillImageIsDecodedOnlyFromAnImageRecord) {
    struct Case {
        const char* name;
        std::vector<ContentAsset> extra;
        bool hasFrame;
    };
    // The still is matched by the part of its id after the prefix, here x. In the last case the
    // GIF comes first and ends the lookup, so the usable image behind it is not tried.
    const std::vector<Case> cases{
        {"image", {Still("crosspromostatic_x", ContentType::Image, Png(3, 2))}, true},
        {"none", {}, false},
        {"gif", {Still("crosspromostatic_x", ContentType::Gif, Png(3, 2))}, false},
        {"not decodable", {Still("crosspromostatic_x", ContentType::Image, Bytes{1, 2, 3})}, false},
        {"first of two",
         {Still("crosspromostatic_x", ContentType::Gif, Png(3, 2)),
          Still("crosspromostatic_x", ContentType::Image, Png(3, 2))},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ContentAsset> fed = c.extra;
        // The counter persists between cases and each one uses a show. The usual limit of 3 would
        // run out before the fourth case.
        fed.push_back(Video("crosspromo_x", 100));
        CrossPromoManager manager;
        logs_.Clear();
        manager.FeedWithAssets(fed);
        const auto promo = manager.GetPromoData();
        ASSERT_NE(promo, nullptr);
        ASSERT_EQ(static_cast<bool>(promo->StaticFrame), c.hasFrame);
        if (c.hasFrame) {
            EXPECT_EQ(promo->StaticFrame->width(), 3);
            EXPECT_EQ(promo->StaticFrame->height(), 2);
        }
        // Even the undecodable image leaves no error here: the promotion simply goes without a
        // still. The parser used directly in the next test does log one.
        EXPECT_TRUE(logs_.messages(LogType::Error).empty());
    }
}

TEST_F(CrossPromoTest, TheParserMakesPromotionDataFromVideosAndDecodableImages) {
    CrossPromoDataParser parser;
    std::vector<std::shared_ptr<CrossPromoData>> results;
    // The results are checked right after the calls with no frames stepped, so the parser has to
    // raise its event within Parse.
    parser.OnFinishedParsing.Add([&results](const std::shared_ptr<CrossPromoData>& data) { results.push_back(data); });
    parser.Parse(Video("crosspromo_v"));
    parser.Parse(Still("crosspromostatic_v", ContentType::Image, Png(2, 2)));
    parser.Parse(Still("bad", ContentType::Image, Bytes{0}));
    parser.Parse(Still("gif", ContentType::Gif, Png(2, 2)));
    ASSERT_EQ(results.size(), 3u) << "nothing for a GIF";
    EXPECT_EQ(results[0]->VideoAsset.Id, "crosspromo_v");
    EXPECT_FALSE(results[0]->StaticFrame);
    ASSERT_TRUE(results[1]->StaticFrame);
    EXPECT_EQ(results[1]->StaticFrame->width(), 2);
    // A failed decode still raises the event, with a null pointer, so listeners must check for
    // null. A GIF raises nothing, so a caller can't count on one answer for each call.
    EXPECT_EQ(results[2], nullptr);
    EXPECT_THAT(logs_.messages(LogType::Error), ElementsAre(Line("Couldn't extract a texture from asset")));
}

}  // namespace
}  // namespace Fennet
