// The assets' cache entries and status codes, and the assets service's downloads, copies and bundles.

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/core/Application.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/assets/AssetRequest.h"
#include "sdk/foundation/assets/AssetsConfigNode.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/assets/AssetsRequestStatusCode.h"
#include "sdk/foundation/assets/AssetsResourcesLoader.h"
#include "sdk/foundation/assets/AssetsService.h"
#include "sdk/foundation/assets/AssetsUtility.h"
#include "sdk/foundation/assets/Cache.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/Json.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

// Last: Engine inside Vantorin is Vantorin::Engine from here on; this file names the engine ::Engine.
#include "sdk/foundation/core/EngineApplication.h"

namespace {

namespace fs = std::filesystem;
using namespace Vantorin::Assets;
using namespace Vantorin::Assets::Config;
using Vantorin::Utility::TargetDirectory;

// A fresh persistent data folder holding the cache.
class AssetsCacheTest : public ::testing::Test {
protected:
    // The host is a member and therefore exists before this runs. The runtime values are cached
    // afterwards, since Persistent() asks Application for the data folder.
    void SetUp() override {
        Vantorin::RegisterFoundationTypes();
        Vantorin::Engine::Application::CacheRuntimeValues();
    }
    // The argument has to be relative: joining an absolute path would replace the data folder
    // instead of extending it.
    fs::path Persistent(std::string_view relative) const {
        return fs::path(Vantorin::Engine::Application::PersistentDataPath()) / relative;
    }
    void Write(std::string_view relative, std::string_view text) const {
        const auto path = Persistent(relative);
        // An output stream does not create folders, so the parents come first. The temporary
        // stream closes at the end of its statement, which leaves the whole text on disk when the
        // helper returns.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    bool Exists(std::string_view relative) const { return fs::exists(Persistent(relative)); }
    // A cache entry: its data file (base + extension) and its meta file.
    void Entry(const std::string& base, std::uint32_t version, const std::string& mime = "") const {
        // With "image/png" the entry "Temp/a" ends up as "Temp/a.png" and "Temp/a.meta"; without a
        // type it is "Temp/a" and "Temp/a.meta".
        const auto extension = AssetsUtility::GetExtensionForMimeType(mime);
        Write(base + extension, "data");
        if (!extension.empty()) {
            // The meta file is written for the base path, as a download does before it renames.
            Write(base, "data");
            Cache::CreateFileMeta(base, version, mime, extension);
            // Removes the helper copy, which was needed only because CreateFileMeta throws when no
            // file lies at the base path.
            fs::remove(Persistent(base));
        } else {
            Cache::CreateFileMeta(base, version, mime, extension);
        }
    }
    // Sets only the access time, which decides how long a temporary file has been unused;
    // UTIME_OMIT leaves the modification time alone. The failed assertion would leave just this
    // helper, not the calling test.
    void SetAccessTime(const std::string& relative, ::Engine::TimeSpan age) const {
        const auto when = (::Engine::DateTime::UtcNow() - age).ToUnixTimeMilliseconds();
        const timespec times[2] = {{static_cast<time_t>(when / 1000), 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Persistent(relative).c_str(), times, 0), 0);
    }
    static std::shared_ptr<AssetsResourceVariant> Variant(std::string identifier, std::uint32_t required = 1) {
        auto variant = std::make_shared<AssetsResourceVariant>();
        variant->identifier = std::move(identifier);
        variant->requiredVersion = required;
        return variant;
    }
    static std::shared_ptr<AssetsResource> Resource(std::string identifier,
                                                    std::vector<std::shared_ptr<AssetsResourceVariant>> variants = {}) {
        auto resource = std::make_shared<AssetsResource>();
        resource->identifier = std::move(identifier);
        // The default variant has an empty identifier, so its cache path is the resource's own:
        // "logo" gives "AssetBundles/logo".
        resource->defaultVariant = Variant("");
        resource->variants = std::move(variants);
        return resource;
    }

    ::Engine::Testing::TestHost host_;
};

TEST_F(AssetsCacheTest, TemporaryPathsAreNamedByTheUrlsFileAndHash) {
    // With no units both halves stay at 5381, so the result is 5381 + 5381 * 1566083941 modulo
    // 2^32, which is 371857150.
    EXPECT_EQ(AssetsUtility::GetUrlHash(""), 371857150);
    EXPECT_EQ(AssetsUtility::GetUrlHash("https://cdn.example.com/banner.png"), 367864941);
    // A negative hash on purpose: the path two lines on carries its magnitude, 1420048098, without
    // a sign.
    EXPECT_EQ(AssetsUtility::GetUrlHash("https://cdn.example.com/page.html"), -1420048098);
    EXPECT_EQ(AssetsUtility::GetTemporaryBasePathForUrl("https://cdn.example.com/banner.png"), "Temp/banner_367864941");
    EXPECT_EQ(AssetsUtility::GetTemporaryBasePathForUrl("https://cdn.example.com/page.html"), "Temp/page_1420048098");
    const auto versioned = AssetsUtility::GetTemporaryBasePathForUrl("https://cdn.example.com/img.png?v=2");
    // Only the prefix is checked: the part after the last slash is "img.png?v=2", and cutting at
    // its last dot leaves "img".
    EXPECT_EQ(versioned.rfind("Temp/img_", 0), 0u) << versioned;

    // The last three rows pin the exact comparison: other letter case, a parameter after the type
    // and an empty type add no extension.
    for (auto [mime, extension] : {std::pair{"video/mp4", ".mp4"},
                                   {"text/html", ".html"},
                                   {"image/png", ".png"},
                                   {"image/gif", ".gif"},
                                   {"image/jpg", ".jpg"},
                                   {"image/jpeg", ".jpg"},
                                   {"Image/PNG", ""},
                                   {"image/png; charset=x", ""},
                                   {"", ""}})
        EXPECT_EQ(AssetsUtility::GetExtensionForMimeType(mime), extension) << mime;

    // After a download answered "image/png": the data file and meta file beside each other.
    const std::string url = "https://cdn.example.com/banner.png";
    const auto base = AssetsUtility::GetTemporaryBasePathForUrl(url);
    Entry(base, 1, "image/png");
    EXPECT_TRUE(Exists(base + ".png"));
    // The meta file sits beside the base path, so it is "<base>.meta" and not "<base>.png.meta".
    const auto meta = Cache::LoadFileMeta(base + ".meta");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->fileVersion, 1u);
    EXPECT_EQ(meta->mimeType, "image/png");
    EXPECT_EQ(meta->fileExtension, ".png");
    // Parses the file a second time with the general JSON reader, which shows the meta file is
    // ordinary JSON and not just something LoadFileMeta can read back.
    const auto text = Vantorin::Json::GetPropertyTreeFromJson(*Vantorin::Utility::FileUtility::ReadTextFile(
        base + ".meta", Vantorin::Utility::TargetDirectory::PersistentDataPath));
    EXPECT_TRUE(text);

    bool upToDate = false;
    EXPECT_EQ(Cache::GetCachedFilePathForUrl(url, 1, upToDate), base + ".png");
    EXPECT_TRUE(upToDate);
    // An outdated entry still gives its path, and only the flag turns false; a caller that looks
    // at the path alone would use the old file. An unknown URL gives no path.
    EXPECT_EQ(Cache::GetCachedFilePathForUrl(url, 2, upToDate), base + ".png");
    EXPECT_FALSE(upToDate);
    EXPECT_FALSE(Cache::GetCachedFilePathForUrl("https://cdn.example.com/other.png", 1, upToDate));
}

TEST_F(AssetsCacheTest, UpToDateNeedsBothFilesAndTheVersion) {
    ::Engine::Testing::LogCapture log;
    // Stored version 3 against three requirements: 2 is met with a warning, 3 is met, 4 is not.
    Entry("AssetBundles/ui", 3);
    EXPECT_TRUE(Cache::IsCachedVersionUpToDate("AssetBundles/ui", 2));
    EXPECT_TRUE(
        log.Contains("Cached resource 'AssetBundles/ui' version is higher than required. It can cause unexpected error "
                     "in future updates."));
    EXPECT_TRUE(Cache::IsCachedVersionUpToDate("AssetBundles/ui", 3));
    EXPECT_FALSE(Cache::IsCachedVersionUpToDate("AssetBundles/ui", 4));

    // An entry whose download added an extension is found through its meta file.
    Entry("AssetBundles/logo", 1, "image/png");
    EXPECT_TRUE(Cache::IsCachedVersionUpToDate("AssetBundles/logo", 1));
    EXPECT_EQ(Cache::GetDataFilePath("AssetBundles/logo"), "AssetBundles/logo.png");

    // A data file alone is no entry, since nothing records its version.
    Write("AssetBundles/bare", "data");
    EXPECT_FALSE(Cache::IsCachedVersionUpToDate("AssetBundles/bare", 1));
    EXPECT_FALSE(Cache::ContainsFile("AssetBundles/bare"));
    // The reverse case: version 5 would satisfy 1, but there is no data file to go with it.
    Write("AssetBundles/orphan.meta", R"({"fileVersion":5,"mimeType":"","fileExtension":""})");
    EXPECT_FALSE(Cache::IsCachedVersionUpToDate("AssetBundles/orphan", 1));

    // A meta file that cannot be parsed counts as absent, and the log message names the data file
    // although that one exists.
    Write("AssetBundles/broken", "data");
    Write("AssetBundles/broken.meta", "{not json");
    EXPECT_FALSE(Cache::IsCachedVersionUpToDate("AssetBundles/broken", 1));
    EXPECT_TRUE(log.Contains("Checking version of file AssetBundles/broken, but it does not exist!"));

    // The first call checks the exception's type and the second its text. Both throw, so a failed
    // attempt leaves nothing behind that would let the next one succeed.
    EXPECT_THROW(Cache::CreateFileMeta("AssetBundles/none", 1, "", ""), InvalidOperationException);
    try {
        Cache::CreateFileMeta("AssetBundles/none", 1, "", "");
    } catch (const InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Meta file cannot be created for non existing file: \"AssetBundles/none\".");
    }
}

TEST_F(AssetsCacheTest, DeleteTakesEitherNameAndRemovesEmptyFoldersUpToTheTop) {
    // The caller passes the base name, yet the stored file is "hd.png"; the extension recorded in
    // the meta file leads to it.
    Entry("AssetBundles/ui/hd", 1, "image/png");
    Cache::DeleteFile("AssetBundles/ui/hd", true);
    EXPECT_FALSE(Exists("AssetBundles/ui/hd.png"));
    EXPECT_FALSE(Exists("AssetBundles/ui/hd.meta"));
    EXPECT_FALSE(Exists("AssetBundles")) << "emptied up to and including the top folder";

    Entry("Temp/page_1", 1, "text/html");
    Entry("Temp/keep_2", 1);
    // The data file's full name works as well, and "page_1.meta" goes with it. The folder stays
    // because "keep_2" is still inside.
    Cache::DeleteFile("Temp/page_1.html", true);
    EXPECT_FALSE(Exists("Temp/page_1.html"));
    EXPECT_FALSE(Exists("Temp/page_1.meta"));
    EXPECT_TRUE(Exists("Temp/keep_2")) << "a folder with entries stays";

    Entry("AssetBundles/a/b", 1);
    // With false as the second argument the entry goes but its emptied folder "a" is left
    // standing.
    Cache::DeleteFile("AssetBundles/a/b", false);
    EXPECT_TRUE(Exists("AssetBundles/a"));
}

TEST_F(AssetsCacheTest, MovingAnEntryTakesItsMetaFileAndRecordedExtension) {
    // The base already ends in ".png", so the data file is "ui.png.png" and the meta file
    // "ui.png.meta". The move puts the recorded extension after the new base, giving "hd.png" and
    // "hd.meta".
    Entry("AssetBundles/server/ui.png", 2, "image/png");
    Cache::MoveFile("AssetBundles/server/ui.png", "AssetBundles/ui/hd");
    EXPECT_TRUE(Exists("AssetBundles/ui/hd.png"));
    EXPECT_TRUE(Exists("AssetBundles/ui/hd.meta"));
    EXPECT_FALSE(Exists("AssetBundles/server/ui.png.meta"));
    EXPECT_TRUE(Cache::IsCachedVersionUpToDate("AssetBundles/ui/hd", 2));

    // Without a meta file the move does nothing and raises nothing, so a caller that needs to know
    // must check for the target.
    Write("AssetBundles/lonely", "data");
    Cache::MoveFile("AssetBundles/lonely", "AssetBundles/moved");
    EXPECT_TRUE(Exists("AssetBundles/lonely")) << "nothing moves without a meta file";
}

TEST_F(AssetsCacheTest, CachePathsStayInsideTheResourcesFolder) {
    // All leading slashes are trimmed, so a server path written as rooted still lands below the
    // resources folder.
    EXPECT_EQ(AssetsUtility::GetFilePathInCache("//banners/ui.png"), "AssetBundles/banners/ui.png");
    EXPECT_EQ(AssetsUtility::GetVariantCachePath("ui", ""), "AssetBundles/ui");
    EXPECT_EQ(AssetsUtility::GetVariantCachePath("ui", "hd"), "AssetBundles/ui/hd");
    // Slashes inside either part are fine and become nested folders.
    EXPECT_EQ(AssetsUtility::GetVariantCachePath("menus/ui", "hd/x"), "AssetBundles/menus/ui/hd/x");
    // Lies directly beside the resources folder, where the climbing paths below would lead. It
    // must survive, because the refusal comes before any file is touched.
    Write("outside", "keep");
    // One pair for each way out: a climbing resource, a climbing variant, a variant the join would
    // take as absolute, and a resource that climbs from the middle.
    for (auto [resource, variant] :
         {std::pair{"../outside", ""}, {"ui", "../../outside"}, {"ui", "/outside"}, {"a/../../outside", "hd"}})
        EXPECT_THROW(AssetsUtility::GetVariantCachePath(resource, variant), ::Engine::ArgumentException)
            << resource << variant;
    EXPECT_THROW(AssetsUtility::GetFilePathInCache("x/../../outside"), ::Engine::ArgumentException);
    EXPECT_TRUE(Exists("outside"));
}

TEST_F(AssetsCacheTest, StartUpCleanUpDropsUnconfiguredAndUnusedEntries) {
    ::Engine::Testing::LogCapture log;
    AssetsConfigNode node;
    // "logo" is served by its default variant and "ui" by two named ones, so the configured paths
    // are "logo", "ui/sd" and "ui/hd". Nothing is cached for "sd", which the clean-up has to
    // accept.
    node.resources = {Resource("logo"), Resource("ui", {Variant("sd"), Variant("hd")})};
    // Stored as "logo.png" while the configuration only leads to "logo". Comparing file names
    // alone would delete it as unconfigured.
    Entry("AssetBundles/logo", 1, "image/png");
    Entry("AssetBundles/ui/hd", 1);
    Entry("AssetBundles/gone", 1);
    // The resource is configured but this variant is not, so the entry has to go while its
    // neighbour "hd" stays.
    Entry("AssetBundles/ui/old", 1, "text/html");
    Write("AssetBundles/zz/unreadable.meta", "{broken");
    Write("AssetBundles/zz/unreadable", "data");
    Entry("Temp/old_1", 1, "image/png");
    Entry("Temp/recent_2", 1);
    // The default retention is seven days, so eight days is over it and six is under. The time is
    // set on the data file, not on the meta file.
    SetAccessTime("Temp/old_1.png", ::Engine::TimeSpan::FromDays(8));
    SetAccessTime("Temp/recent_2", ::Engine::TimeSpan::FromDays(6));

    // Static, and handed its own node, so no service or server is needed here.
    AssetsService::ClearCache(node);
    EXPECT_TRUE(Exists("AssetBundles/logo.png")) << "configured, stored with its extension";
    EXPECT_TRUE(Exists("AssetBundles/ui/hd"));
    EXPECT_FALSE(Exists("AssetBundles/gone"));
    EXPECT_FALSE(Exists("AssetBundles/gone.meta"));
    EXPECT_FALSE(Exists("AssetBundles/ui/old.html"));
    // The log names the data file with its extension, hence "gone" here and "old.html" in the next
    // check. A count of one shows each entry is handled once.
    EXPECT_EQ(log.Count("Removed undefined assets resource from the cache: AssetBundles/gone"), 1);
    EXPECT_EQ(log.Count("Removed undefined assets resource from the cache: AssetBundles/ui/old.html"), 1);
    EXPECT_TRUE(Exists("AssetBundles/zz/unreadable")) << "an unreadable meta file is skipped, not acted on";
    EXPECT_FALSE(Exists("Temp/old_1.png"));
    EXPECT_FALSE(Exists("Temp/old_1.meta"));
    EXPECT_EQ(log.Count("Removed unused assets temporary file from the cache: Temp/old_1.png"), 1);
    EXPECT_TRUE(Exists("Temp/recent_2"));

    node.temporaryResourcesRetention = 0;
    AssetsConfigNode keepNothing;
    keepNothing.temporaryResourcesRetention = 0;
    keepNothing.resources = node.resources;
    // With a retention of zero the six-day-old file goes too. Configured resources do not age, so
    // "logo.png" stays.
    AssetsService::ClearCache(keepNothing);
    EXPECT_FALSE(Exists("Temp/recent_2"));
    EXPECT_TRUE(Exists("AssetBundles/logo.png"));
}

TEST_F(AssetsCacheTest, StatusCodesAndTheirMessages) {
    const std::vector<std::pair<int, std::string>> table = {
        {0, "Loading the resource has loaded successfully."},
        {1, "Unknown assets request error."},
        {100, "Unknown error while saving the resource on disk."},
        {101, "Not enough space on disk to save the resource."},
        {200, "Unknown error while loading the resource to memory."},
        {400, "Invalid web request. Check settings of the resource variant in the config."},
        {401, "Web request has been cancelled."},
        {402, "Already downloading the assets resource by another request."},
        {499, "Client closed the request."},
        {500, "Unknown server error."}};
    for (const auto& [code, message] : table) EXPECT_EQ(AssetsRequestStatusCode::GetMessage(code), message) << code;
    // A code outside the table gives no message instead of a general one, so callers have to
    // handle the empty result.
    EXPECT_FALSE(AssetsRequestStatusCode::GetMessage(3));
    // Codes the table knows pass through unchanged. Of the others, 102 falls back to the disk
    // error 100, and 2 and 7 to the unknown error 1.
    for (auto [from, to] : {std::pair{102, 100},
                            {2, 1},
                            {7, 1},
                            {0, 0},
                            {1, 1},
                            {100, 100},
                            {101, 101},
                            {400, 400},
                            {401, 401},
                            {500, 500}})
        EXPECT_EQ(AssetsRequestStatusCode::AnalyzeFileDownloaderStatusCode(from), to) << from;
}

TEST_F(AssetsCacheTest, ResourcesAndVariantsAreResolvedByName) {
    AssetsConfigNode node;
    auto first = Resource("ui", {Variant("sd"), Variant("hd")});
    // Two resources share the name "ui"; the lookup returns the first and raises no error about
    // the second.
    node.resources = {first, Resource("ui"), Resource("logo")};
    EXPECT_EQ(node.FindResource("ui"), first);
    // Returns the text of an argument error, or "no error" when the call succeeds. An exception of
    // another type passes through and fails the test.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const ::Engine::ArgumentException& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { node.FindResource("x"); }), "Could not find resource named \"x\" in Assets config.");
    EXPECT_EQ(message([&] { first->GetVariant(std::string_view("xl")); }),
              "Variant with identifier \"xl\" does not exist in \"ui\" resource.");
    // A resource with variants never falls back on its default variant or on the first in the list
    // when no default name matches; it raises an error.
    EXPECT_EQ(
        message([&] { first->GetVariant(std::vector<std::string>{}); }),
        "Resource with identifier \"ui\" contains at least one variant. None from default variants were found. Use "
        "GetVariant with variantName instead.");
    // The names are given as "hd", "sd", but the resource lists "sd" first, so "sd" is found.
    EXPECT_EQ(first->GetVariant(std::vector<std::string>{"hd", "sd"}), first->variants[0])
        << "the resource's order decides";
    // Without named variants the default one is used, and it also appears in GetVariants, so loops
    // over the variants do not pass over such a resource.
    EXPECT_EQ(node.FindResource("logo")->GetVariant(), node.FindResource("logo")->defaultVariant);
    EXPECT_EQ(node.FindResource("logo")->GetVariants().size(), 1u);

    // Slashes on either side of the join are reduced to one, however the server and the path are
    // written.
    EXPECT_EQ(AssetsUtility::CombineUri("https://cdn.example.com//", "/path"), "https://cdn.example.com/path");
    EXPECT_EQ(AssetsUtility::CombineUri("https://cdn.example.com", "a/b.png"), "https://cdn.example.com/a/b.png");
    EXPECT_EQ(message([] { AssetsUtility::CombineUri("", "a"); }), "Server url cannot be empty.");

    EXPECT_EQ(node.TemporaryResourcesRetentionTimeSpan(), ::Engine::TimeSpan::FromDays(7));
    EXPECT_EQ(node.timeout, 60000);
    // The text sets the timeout but leaves out the retention, so the checks below cover both a
    // value that was read and a default that survives.
    const auto read = Vantorin::Json::DeserializeFromString<AssetsConfigNode>(
        R"({"timeout": 5, "serverConfig": {"url": "https://a"}, "resources": [{"identifier": "ui", "variants": [)"
        R"({"identifier": "hd", "requiredVersion": 2, "serverRelativePath": "p/ui.png", "customServerConfig": {"url": ""}}]}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->timeout, 5);
    EXPECT_EQ(read->temporaryResourcesRetention, 7);
    ASSERT_EQ(read->resources.size(), 1u);
    ASSERT_EQ(read->resources[0]->variants.size(), 1u);
    EXPECT_EQ(read->resources[0]->variants[0]->requiredVersion, 2u);
    EXPECT_EQ(read->resources[0]->variants[0]->customServerConfig->url, "");
    // A server of the variant's own counts only with a URL.
    auto& variant = *read->resources[0]->variants[0];
    EXPECT_EQ(AssetsService::GetServerConfig(variant, *read).url, "https://a");
    variant.customServerConfig->url = "https://b";
    EXPECT_EQ(AssetsService::GetServerConfig(variant, *read).url, "https://b");
}

// A real encoded picture, two pixels wide and three high. Later tests recognise a properly decoded
// texture by its width of 2.
std::string PngBytes() {
    ::Engine::Render::Texture2D picture(2, 3, ::Engine::Render::TextureFormat::RGBA32);
    const auto bytes = picture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

// The service on a configuration of its own, against a local content server.
class AssetsServiceTest : public AssetsCacheTest {
protected:
    // The base class sets up the data folder first. All routes are registered before the server
    // starts, and one frame is stepped before the test body begins.
    void SetUp() override {
        AssetsCacheTest::SetUp();
        Vantorin::Engine::Application::SetStreamingAssetsPath((resources_ / "StreamingAssets").string());
        auto& s = server_.server();
        s.Get(R"(/files/.*\.png)", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content(PngBytes(), "image/png");
        });
        // Answers with success but with bytes that are no picture, which separates a failed decode
        // from a failed download.
        s.Get(R"(/files/.*\.bin)", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content("no image at all", "application/octet-stream");
        });
        // Counts the hit before waiting, then holds the answer until the gate opens, so a test can
        // act while the transfer is certainly unfinished.
        s.Get(R"(/slow/.*)", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            gate_.Wait();
            res.set_content(PngBytes(), "image/png");
        });
        // A 404 from the server reaches the request as status 400.
        s.Get(R"(/missing/.*)", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.status = 404;
        });
        ::Engine::Testing::AddTrickle(server_, "/trickle", trickle_);
        server_.Start();
        host_.Step();
    }
    void TearDown() override {
        // The gates open first, because a handler still waiting would keep the server from
        // stopping. The service goes next, while Core and the server are still up.
        gate_.Open();
        trickle_.Open();
        if (service_) Deinitialize();
        server_.Stop();
        // The host of Core's routines lives in this test's scene.
        if (Vantorin::Core::IsInitialized()) Vantorin::Core::Deinitialize();
        // The configuration is global to Core, so it is cleared to keep it from reaching the next
        // test.
        Vantorin::Core::SetConfig(nullptr);
    }
    // The extra text is pasted in front of "serverConfig", so when it is not empty it has to be a
    // member ending in a comma.
    void Start(std::string_view resourcesJson, std::string_view extra = "") {
        const std::string json = R"({"CoreAssets": {"timeout": 5000, )" + std::string(extra) +
                                 R"("serverConfig": {"url": ")" + server_.Url("/") + R"("}, "resources": )" +
                                 std::string(resourcesJson) + "}}";
        // The first use of Core starts it on the shipped configuration, with the per-frame host the
        // bundle loads run on; this test's service reads a configuration of its own.
        Vantorin::Core::Config();
        // Asking for the configuration may already have started Core, hence the check before
        // starting it.
        if (!Vantorin::Core::IsInitialized()) Vantorin::Core::Initialize();
        // The order matters: Core starts on its own configuration, this one then replaces it, and
        // only after that does the service initialise and read it. The parsed tree is dereferenced
        // unchecked, so the resources text must be valid JSON.
        Vantorin::Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::Json::GetPropertyTreeFromJson(json)));
        service_ = std::make_shared<AssetsService>();
        service_->Initialize();
    }
    // Drops the service as well, so that TearDown does not deinitialise it a second time after a
    // test has done so itself.
    void Deinitialize() {
        service_->Deinitialize();
        service_.reset();
    }
    // Drives the frames from the test's own thread while the server works on others. Gives up
    // after 5000 rounds, at least five seconds of sleeping, and returns the condition's final
    // value. The condition can run twice a round, so it should have no side effects.
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            host_.Step();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Finished events of a request.
    struct Ends {
        // Each entry holds success and status, so comparing the whole list also proves that the
        // event came only once.
        std::vector<std::pair<bool, int>> calls;
        std::vector<float> progress;
        // The callbacks capture this object by address, so it has to outlive the requests they are
        // given to.
        IAssetsService::TextureRequestEvent Ended() {
            return [this](ITextureRequest& r) { calls.emplace_back(r.IsSuccessful(), r.StatusCode()); };
        }
        IAssetsService::TextureRequestEvent Progress() {
            return [this](ITextureRequest& r) { progress.push_back(r.Progress()); };
        }
    };

    ::Engine::Testing::TempFolder resources_{"sdk-resources"};
    ::Engine::Testing::HandlerGate gate_;
    ::Engine::Testing::HandlerGate trickle_;
    ::Engine::Testing::LocalHttpServer server_;
    // Atomic because the handlers raise it on server threads while the test reads it.
    std::atomic<int> hits_{0};
    std::shared_ptr<AssetsService> service_;
};

TEST_F(AssetsServiceTest, NamedTexturesDownloadOnceThenLoadFromTheCache) {
    ::Engine::Testing::LogCapture log;
    // The server paths are written with and without a leading slash, and both reach the server.
    Start(R"([{"identifier": "logo", "defaultVariant": {"requiredVersion": 2, "serverRelativePath": "/files/logo.png"}},
              {"identifier": "junk", "defaultVariant": {"requiredVersion": 1, "serverRelativePath": "files/junk.bin"}},
              {"identifier": "gone", "defaultVariant": {"requiredVersion": 1, "serverRelativePath": "missing/x.png"}}])");
    Ends ends;
    auto request = service_->LoadTexture("logo", ends.Ended(), ends.Progress());
    // No frame has been stepped yet, so the state is certain here however quickly the server
    // answers.
    EXPECT_EQ(request->State(), AssetRequestState::Downloading);
    EXPECT_TRUE(service_->IsDownloadingResource("logo"));
    ASSERT_TRUE(WaitFor([&] { return request->IsDone(); }));
    // One ended event with success and status 0, where 0 means loaded.
    EXPECT_EQ(ends.calls, (std::vector<std::pair<bool, int>>{{true, 0}}));
    ASSERT_FALSE(ends.progress.empty());
    EXPECT_FLOAT_EQ(ends.progress.back(), 1.0f);
    ASSERT_TRUE(request->LoadedTexture());
    EXPECT_EQ(request->LoadedTexture()->width(), 2);
    EXPECT_FALSE(service_->IsDownloadingResource("logo"));
    // The configuration names no extension; ".png" comes from the type the server answered with.
    EXPECT_TRUE(Exists("AssetBundles/logo.png"));
    EXPECT_TRUE(service_->IsResourceUpToDate("logo"));
    EXPECT_EQ(service_->GetCachedResourcePath("logo"), Persistent("AssetBundles/logo.png").string());
    EXPECT_TRUE(log.Contains("Downloading resource \"logo\" from remote server..."));

    // Found as cached with its extension, so no second transfer.
    auto again = service_->LoadTexture("logo");
    // Done without a frame being stepped: a cached texture is read within the call. The hit count
    // of 1 confirms that the server was not asked again.
    EXPECT_TRUE(again->IsDone());
    EXPECT_TRUE(again->IsSuccessful());
    EXPECT_EQ(hits_, 1);
    EXPECT_TRUE(log.Contains("Loading resource \"logo\" from local cache..."));

    // Bytes that are no image fail the load instead of becoming a blank texture.
    auto junk = service_->LoadTexture("junk");
    ASSERT_TRUE(WaitFor([&] { return junk->IsDone(); }));
    EXPECT_FALSE(junk->IsSuccessful());
    // The download worked, so this is the loading status 200 and not one of the web request codes
    // from 400 up.
    EXPECT_EQ(junk->StatusCode(), 200);
    EXPECT_EQ(junk->Error(), "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
    EXPECT_FALSE(junk->LoadedTexture());

    auto gone = service_->LoadTexture("gone");
    ASSERT_TRUE(WaitFor([&] { return gone->IsDone(); }));
    EXPECT_EQ(gone->StatusCode(), 400);
    // A refused download leaves neither a data file nor a meta file, so a later attempt starts
    // afresh.
    EXPECT_FALSE(Exists("AssetBundles/gone"));
    EXPECT_FALSE(Exists("AssetBundles/gone.meta"));
    EXPECT_FALSE(service_->IsDownloadingResource("gone"));

    // A missing file is "read as null" and fails the same way.
    fs::remove(Persistent("AssetBundles/logo.png"));
    Write("AssetBundles/logo", "");
    auto temp = std::make_shared<TextureRequest>();
    // Goes to the loader directly with a request made by hand, so no configuration lookup or
    // download comes between.
    AssetsResourcesLoader::LoadTexture(temp, "AssetBundles/nothing.png", TargetDirectory::PersistentDataPath);
    EXPECT_EQ(temp->StatusCode(), 200);
    EXPECT_TRUE(log.Contains("Resource \"" + Persistent("AssetBundles/nothing.png").string() +
                             "\" is read as null, please check if file exist."));
    Vantorin::Core::SetConfig(nullptr);
}

TEST_F(AssetsServiceTest, StreamingCopiesAndTheOlderLayoutAreUsedWithoutTheNetwork) {
    ::Engine::Testing::LogCapture log;
    const auto png = PngBytes();
    // Written before the service starts; it is the packaged copy the "sd" variant refers to.
    resources_.Write("StreamingAssets/packed/ui.png", png);
    // "sd" needs version 2 and has 3 packaged, which is enough but draws a warning. "hd" has no
    // packaged copy and an empty server URL of its own, so the shared server applies to it.
    Start(R"([{"identifier": "ui", "variants": [
                {"identifier": "sd", "requiredVersion": 2, "serverRelativePath": "files/ui.png",
                 "streamingAssetsPath": "packed/ui.png", "versionInStreamingAssets": 3},
                {"identifier": "hd", "requiredVersion": 1, "serverRelativePath": "old/ui-hd.png",
                 "customServerConfig": {"url": ""}}]}])");
    // Two variants and no default names yet, so the service cannot choose and raises an error.
    EXPECT_THROW(service_->LoadTexture("ui"), ::Engine::ArgumentException);
    // Added with "hd" first, yet the load below takes "sd", the first in the resource's own order.
    service_->AddDefaultVariant("hd");
    service_->AddDefaultVariant("sd");
    auto packed = service_->LoadTexture("ui");
    // The result is there within the call, with no frame stepped: on this platform the packaged
    // texture is read as a file.
    EXPECT_TRUE(packed->IsSuccessful()) << packed->Error();
    EXPECT_TRUE(
        log.Contains("Resource \"ui\" variant \"sd\" version in streaming assets is higher than required. It can cause "
                     "unexpected error in future updates."));
    EXPECT_TRUE(log.Contains("Loading resource \"ui\" variant \"sd\" from streaming assets..."));

    // The older layout stored a file under its server path, so this entry stands for what such a
    // cache would hold, at the version now required.
    Write("AssetBundles/old/ui-hd.png", png);
    Cache::CreateFileMeta("AssetBundles/old/ui-hd.png", 1, "", "");
    // An outdated entry at the variant's path gives way to the moved one.
    Write("AssetBundles/ui/hd", "stale");
    // Version 0 is below the required 1. If the old entry stayed in place, the move would be
    // blocked or the stale bytes would be loaded.
    Cache::CreateFileMeta("AssetBundles/ui/hd", 0, "", "");
    auto moved = service_->LoadTexture("ui", "hd");
    EXPECT_TRUE(moved->IsSuccessful()) << moved->Error();
    EXPECT_TRUE(log.Contains("Moving resource \"ui\" variant \"hd\" to the new path..."));
    EXPECT_TRUE(Exists("AssetBundles/ui/hd"));
    EXPECT_TRUE(Exists("AssetBundles/ui/hd.meta"));
    EXPECT_FALSE(Exists("AssetBundles/old/ui-hd.png"));
    log.Clear();
    // The second load finds the entry at its new path, so the move happens once. No hit has
    // reached the server in the whole test so far.
    EXPECT_TRUE(service_->LoadTexture("ui", "hd")->IsSuccessful());
    EXPECT_FALSE(log.Contains("Moving resource"));
    EXPECT_EQ(hits_, 0);

    std::vector<std::string> calls;
    // "hd" is up to date by now, so no transfer starts and both callbacks run before the call
    // returns, progress first.
    service_->DownloadResource(
        "ui", "hd", [&](float p) { calls.push_back("progress " + std::to_string(p)); },
        [&](std::shared_ptr<IAssetFileDownloadRequest> r) {
            calls.push_back("succeeded " + std::to_string(r->StatusCode()));
        },
        [&](std::shared_ptr<IAssetFileDownloadRequest>) { calls.push_back("failed"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"progress 1.000000", "succeeded 0"}));
    EXPECT_EQ(hits_, 0);
    // Names the configuration does not know raise an error from the call itself; they do not give
    // a request that fails later.
    EXPECT_THROW(service_->LoadTexture("ui", "xl"), ::Engine::ArgumentException);
    EXPECT_THROW(service_->LoadTexture("nope"), ::Engine::ArgumentException);
}

TEST_F(AssetsServiceTest, ACancelledDownloadFinishesOnceAndFreesTheVariant) {
    ::Engine::Testing::LogCapture log;
    // The trickle route keeps its body unfinished until the gate opens, which leaves time to
    // cancel in the middle of it.
    Start(R"([{"identifier": "ui", "defaultVariant": {"requiredVersion": 1, "serverRelativePath": "trickle"}}])");
    Ends ends;
    auto request = service_->LoadTexture("ui", ends.Ended());
    // The second request ends at once with 402 and does not attach to the running one, which
    // carries on undisturbed.
    auto second = service_->LoadTexture("ui");
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(second->StatusCode(), 402);
    EXPECT_EQ(second->Error(),
              "Another request is already downloading the resource variant. Check if any request is downloading "
              "the variant before starting the download. ");
    std::vector<int> fileOutcomes;
    // The callback form refuses the same way. The four arguments are the name, progress, success
    // and failure, and the failure comes before the call returns.
    service_->DownloadResource(
        "ui", {}, {}, [&](std::shared_ptr<IAssetFileDownloadRequest> r) { fileOutcomes.push_back(r->StatusCode()); });
    EXPECT_EQ(fileOutcomes, std::vector<int>{402});

    // Cancelled while the body arrives.
    ASSERT_TRUE(WaitFor([&] { return request->Progress() > 0.0f; }));
    // Cancelling finishes the request on the spot with 499 and one event, while the variant stays
    // taken by the transfer. A new load started at this point would still meet the running
    // download.
    service_->CancelDownload("ui");
    EXPECT_EQ(ends.calls, (std::vector<std::pair<bool, int>>{{false, 499}}));
    EXPECT_TRUE(service_->IsDownloadingResource("ui")) << "until the transfer reports";
    EXPECT_EQ(request->Error(), "Client closed the request.");
    // Cancelling a finished request only logs, and the event count further down shows that nothing
    // is raised again.
    request->CancelDownload();
    EXPECT_TRUE(log.Contains("Cannot cancel request which is currently not downloading file."));
    trickle_.Open();
    // The transfer's own report frees the variant and removes what it wrote, raising nothing more.
    ASSERT_TRUE(WaitFor([&] { return !service_->IsDownloadingResource("ui"); }));
    // The file transfer is a member of the concrete request and not of the interface, hence the
    // cast.
    const auto file = std::dynamic_pointer_cast<TextureRequest>(request)->FileDownloadRequest;
    ASSERT_TRUE(file && file->IsDone());
    // A cancel reaches the transfer asynchronously; one that ended whole first keeps a whole entry.
    if (!file->IsSuccessful()) {
        // The two layers report different codes: 401 for the cancelled transfer, 499 for the
        // request the caller holds.
        EXPECT_EQ(file->StatusCode(), 401);
        EXPECT_FALSE(Exists("AssetBundles/ui"));
        EXPECT_FALSE(Exists("AssetBundles/ui.meta"));
    }
    // Extra frames give a late second event the chance to show up before the count is checked.
    host_.Step(5);
    EXPECT_EQ(ends.calls.size(), 1u);
    EXPECT_EQ(request->StatusCode(), 499);

    // The variant is free again, so this load is accepted. It ends in the decode error 200, since
    // the trickled body is no picture.
    auto retry = service_->LoadTexture("ui");
    ASSERT_TRUE(WaitFor([&] { return retry->IsDone(); }));
    EXPECT_EQ(retry->StatusCode(), 200) << "downloaded again, then found to be no image";
    service_->CancelDownload("ui");
    EXPECT_TRUE(log.Contains("There is no asset download request being active for the resource: ui."));
}

TEST_F(AssetsServiceTest, DeinitialisingCancelsEveryRunningDownload) {
    // Both transfers hang on the closed gate, so they are certain to be running when the service
    // stops. One uses a default variant and the other a named one.
    Start(R"([{"identifier": "a", "defaultVariant": {"requiredVersion": 1, "serverRelativePath": "slow/a.png"}},
              {"identifier": "b", "variants": [{"identifier": "x", "requiredVersion": 1, "serverRelativePath": "slow/b.png"}]}])");
    auto a = service_->LoadTexture("a");
    auto b = service_->LoadTexture("b", "x");
    // Copies the pointer, because the service is destroyed below while the variants still have to
    // be inspected.
    const auto node = service_->ConfigNode();
    // Keeps the transfers reachable once their requests have been cancelled and the service is
    // gone.
    std::vector<std::shared_ptr<IAssetFileDownloadRequest>> transfers;
    for (const auto& request : {a, b})
        if (const auto asset = std::dynamic_pointer_cast<AssetRequest>(request); asset && asset->FileDownloadRequest)
            transfers.push_back(asset->FileDownloadRequest);
    Deinitialize();
    EXPECT_EQ(a->StatusCode(), 499);
    EXPECT_EQ(b->StatusCode(), 499);
    // Stricter than a single cancel, where the variant stays taken until the transfer reports:
    // after deinitialising, no variant may still be marked.
    for (const auto& resource : node->resources)
        for (const auto& variant : resource->GetVariants()) EXPECT_FALSE(variant->IsDownloading());
    // The aborted transfers still report, and only then let their requests go.
    EXPECT_TRUE(WaitFor(
        [&] { return std::all_of(transfers.begin(), transfers.end(), [](const auto& t) { return t->IsDone(); }); }));
}

TEST_F(AssetsServiceTest, TemporaryResourcesAreDownloadedIntoTheirUrlPath) {
    ::Engine::Testing::LogCapture log;
    // No resources are configured; temporary ones need only the URL and a version.
    Start("[]");
    std::vector<std::string> calls;
    std::shared_ptr<IAssetFileDownloadRequest> last;
    const auto progress = [&](float p) { calls.push_back("progress " + std::to_string(p)); };
    const auto succeeded = [&](std::shared_ptr<IAssetFileDownloadRequest> r) {
        calls.push_back("succeeded");
        last = r;
    };
    const auto failed = [&](std::shared_ptr<IAssetFileDownloadRequest> r) {
        calls.push_back("failed");
        last = r;
    };
    // An empty URL still follows the usual course of progress 1 and then one outcome, so callers
    // need no special path. The failed request is a real object and may be questioned.
    service_->DownloadTemporaryResource("", 1, progress, succeeded, failed);
    EXPECT_TRUE(log.Contains("Invalid url ``."));
    EXPECT_EQ(calls, (std::vector<std::string>{"progress 1.000000", "failed"}));
    EXPECT_TRUE(last->IsDone());
    EXPECT_FALSE(last->IsSuccessful());
    EXPECT_EQ(last->Error(), "Request failed during processing.");
    EXPECT_EQ(last->FileUrl(), "");

    const std::string url = server_.Url("/files/banner.png");
    const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
    int done = 0;
    // A success adds 1 and a failure 100, so a total of 2 can only mean two successes, and a
    // failure ends the wait at once.
    const auto count = [&](std::shared_ptr<IAssetFileDownloadRequest> r) { done += r->IsSuccessful() ? 1 : 100; };
    service_->DownloadTemporaryResource(url, 1, {}, count, count);
    // Starts while the first is still running. For a named variant this would fail with 402; here
    // both transfers run and end at the same data file.
    service_->DownloadTemporaryResource(url, 1, {}, count, count);
    ASSERT_TRUE(WaitFor([&] { return done >= 2; })) << log.Text();
    EXPECT_EQ(done, 2) << "both succeed";
    // Compares every byte, since two transfers for one URL must not leave a mixed file.
    std::ifstream in(Persistent(base + ".png"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), PngBytes());
    // The file was renamed to carry the extension, so nothing remains at the bare base path.
    EXPECT_FALSE(Exists(base));
    EXPECT_EQ(service_->GetCachedTemporaryResourcePath(url), Persistent(base + ".png").string());

    calls.clear();
    service_->DownloadTemporaryResource(url, 1, progress, succeeded, failed);
    // The cached version meets the requirement, so the outcome arrives within the call. The hit
    // count stays at 2, one for each of the earlier transfers.
    EXPECT_EQ(calls, (std::vector<std::string>{"progress 1.000000", "succeeded"}));
    EXPECT_EQ(last->StatusCode(), 0);
    EXPECT_EQ(last->DestinationPath(), Persistent(base + ".png").string());
    EXPECT_EQ(hits_, 2);

    auto texture = service_->LoadTemporaryTexture(url, 1);
    EXPECT_TRUE(texture->IsSuccessful());
    // Asks for linear data explicitly and checks that the setting reaches the finished texture.
    auto linear = service_->LoadTemporaryTexture(url, 1, ::Engine::Render::TextureFormat::RGBA32, 1, true);
    ASSERT_TRUE(linear->LoadedTexture());
    EXPECT_TRUE(linear->LoadedTexture()->linear());
    service_->DeleteTemporaryResource(url);
    // After the deletion the lookup gives an empty result, not the path the file used to have.
    EXPECT_FALSE(service_->GetCachedTemporaryResourcePath(url));
    EXPECT_FALSE(Exists(base + ".png"));
}

TEST_F(AssetsServiceTest, FileDownloadsStartOnceAndReportAFailedMetaWrite) {
    ::Engine::Testing::LogCapture log;
    Start(R"([{"identifier": "ui", "defaultVariant": {"requiredVersion": 1, "serverRelativePath": "files/ui.png"}}])");
    // A folder where the meta file belongs makes writing it fail.
    fs::create_directories(Persistent("AssetBundles/ui.meta"));
    auto request = service_->LoadTexture("ui");
    // The transfer itself goes well and the failure comes afterwards, when the meta file is
    // written. Without it the version could not be recorded, so the request fails with 100.
    ASSERT_TRUE(WaitFor([&] { return request->IsDone(); }));
    EXPECT_FALSE(request->IsSuccessful());
    EXPECT_EQ(request->StatusCode(), 100) << log.Text();
    EXPECT_EQ(request->Error(), "Unknown error while saving the resource on disk.");
    EXPECT_TRUE(log.Contains(
        "Could not create meta file for asset 'AssetBundles/ui' in version '1'. The file might be corrupted."));

    // A bare download fails the same way, and so does the request the variant is tracked by.
    std::vector<int> failures;
    // The variant is released before the callback runs, so a caller may start a new download of it
    // from inside the callback.
    service_->DownloadResource("ui", {}, {}, [&](std::shared_ptr<IAssetFileDownloadRequest> file) {
        EXPECT_FALSE(service_->IsDownloadingResource("ui")) << "released before the caller hears";
        failures.push_back(file->StatusCode());
    });
    // Fetched while the download runs, because the variant lets go of it at the end. Held here, it
    // shows that the tracking request receives the same outcome as the caller.
    const auto tracking = service_->GetCurrentDownloadRequest("ui");
    ASSERT_TRUE(tracking);
    ASSERT_TRUE(WaitFor([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<int>{100});
    EXPECT_TRUE(tracking->IsDone());
    EXPECT_FALSE(tracking->IsSuccessful());
    EXPECT_EQ(tracking->StatusCode(), 100);

    // Uses the transfer without the service, so the URL, destination, version and timeout are
    // given by hand.
    auto download = std::make_shared<AssetFileDownloadRequest>(server_.Url("/files/b.png"), "Temp/b", 1, 5000);
    download->StartDownload();
    // A second start while running, like the one after the end further down, only logs. The two
    // messages tell the cases apart.
    download->StartDownload();
    EXPECT_TRUE(log.Contains("The download process has already been started"));
    ASSERT_TRUE(WaitFor([&] { return download->IsDone(); }));
    // The destination was "Temp/b"; the answer's type added ".png", so the place to read from
    // differs from the place that was asked for.
    EXPECT_EQ(download->DownloadedFileLocation(), "Temp/b.png");
    download->StartDownload();
    EXPECT_TRUE(log.Contains("The download process has already been finalized."));
}

TEST_F(AssetsServiceTest, BundlesLoadOverFramesOnceAndFailWhenCoreStops) {
    ::Engine::Testing::LogCapture log;
    Start(R"([{"identifier": "pack", "defaultVariant": {"requiredVersion": 1, "serverRelativePath": "slow/pack.png"}},
              {"identifier": "alias", "defaultVariant": {"resourceName": "pack", "requiredVersion": 1, "serverRelativePath": "x"}},
              {"identifier": "late", "defaultVariant": {"requiredVersion": 1, "serverRelativePath": "slow/late.png"}}])");
    ASSERT_TRUE(Vantorin::Core::IsInitialized());
    std::vector<int> firstEnds;
    auto first = service_->LoadBundle("pack", [&](IBundleRequest& r) { firstEnds.push_back(r.StatusCode()); });
    // Bundles follow the same rule as textures: while the first download waits at the gate, a
    // second load of the variant is refused with 402.
    auto second = service_->LoadBundle("pack");
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(second->StatusCode(), 402);
    gate_.Open();
    ASSERT_TRUE(WaitFor([&] { return first->IsDone(); }))
        << static_cast<int>(first->State()) << first->Progress() << log.Text();
    EXPECT_EQ(firstEnds, std::vector<int>{0}) << first->Error();
    ASSERT_TRUE(first->Bundle());
    // The bundle takes the name of its file, extension included, so it is "pack.png" and not the
    // identifier "pack".
    EXPECT_EQ(first->Bundle()->name(), "pack.png");

    // The first bundle is still in memory, and the engine will not load the same file twice, so
    // this fails with 200 although the cached file is fine.
    auto again = service_->LoadBundle("pack");
    ASSERT_TRUE(WaitFor([&] { return again->IsDone(); }));
    EXPECT_EQ(again->StatusCode(), 200);
    EXPECT_EQ(again->Error(), "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");

    // Unloaded so that the check at the end, which expects no bundle in memory, speaks only about
    // the interrupted load.
    first->Bundle()->Unload();
    // Places an up-to-date entry by hand, which takes the load straight to the Loading state
    // without a transfer.
    Write("AssetBundles/late", "bundle bytes");
    Cache::CreateFileMeta("AssetBundles/late", 1, "", "");
    std::vector<float> progress;
    // The empty event is spelled out because a plain {} could also be taken as the variant name of
    // the other overload.
    auto late = service_->LoadBundle("late", IAssetsService::BundleRequestEvent{},
                                     [&](IBundleRequest& r) { progress.push_back(r.Progress()); });
    EXPECT_EQ(late->State(), AssetRequestState::Loading);
    // One frame starts the load without finishing it, so Core stops in the middle.
    host_.Step();
    Vantorin::Core::Deinitialize();
    EXPECT_TRUE(late->IsDone());
    EXPECT_FALSE(late->IsSuccessful());
    EXPECT_FLOAT_EQ(late->Progress(), 1.0f) << "finishing writes the final progress";
    ASSERT_GE(progress.size(), 2u);
    // The last progress is the 1 written on finishing; the one before it is still 0, so the load
    // had not got further when it was stopped.
    EXPECT_FLOAT_EQ(progress[progress.size() - 2], 0.0f);
    EXPECT_FALSE(late->Bundle());
    // The interrupted load must not leave a bundle behind, as nobody would hold it to unload it.
    EXPECT_TRUE(::Engine::Storage::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetsServiceTest, PackagedCopiesAreFilesHereAndWebRequestsOnAndroid) {
    ::Engine::Testing::LogCapture log;
    // The space and the '#' are deliberate: in a URL a '#' begins the fragment, so the name has to
    // be escaped for the web request to find the file.
    resources_.Write("StreamingAssets/packed/ui #1.png", PngBytes());
    resources_.Write("StreamingAssets/packed/junk.png", "no image at all");
    resources_.Write("StreamingAssets/packed/pack.bin", "bundle bytes");
    resources_.Write("StreamingAssets/packed/late.bin", "late bytes");
    // The packaged version equals the required one, so the copy is used and no warning arises. The
    // server path "x" matches no route. Both arguments are pasted into the JSON unescaped, so they
    // may not contain quotes.
    const auto packed = [](const char* id, const char* path) {
        return std::string(R"({"identifier": ")") + id +
               R"(", "defaultVariant": {"requiredVersion": 1, "serverRelativePath": "x", )" +
               R"("streamingAssetsPath": ")" + path + R"(", "versionInStreamingAssets": 1}})";
    };
    Start("[" + packed("ui", "packed/ui #1.png") + "," + packed("junk", "packed/junk.png") + "," +
          packed("none", "packed/none.png") + "," + packed("pack", "packed/pack.bin") + "," +
          packed("late", "packed/late.bin") + "]");

    // Elsewhere than on Android the packaged bundle is a file the engine loads over frames.
    auto fromFile = service_->LoadBundle("pack");
    ASSERT_TRUE(WaitFor([&] { return fromFile->IsDone(); }));
    ASSERT_TRUE(fromFile->IsSuccessful()) << fromFile->Error();
    EXPECT_EQ(fromFile->Bundle()->name(), "pack.bin");
    // Has to be unloaded, because "pack" is loaded again below and a bundle still in memory would
    // make that fail.
    fromFile->Bundle()->Unload();

    ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Android);
    Ends ends;
    auto texture = service_->LoadTexture("ui", ends.Ended(), ends.Progress());
    EXPECT_EQ(texture->State(), AssetRequestState::Loading);
    // The same call completed at once when the copy was an ordinary file; here a caller has to
    // wait for the ended event.
    EXPECT_FALSE(texture->IsDone()) << "the web request answers in a later frame";
    ASSERT_TRUE(WaitFor([&] { return texture->IsDone(); }));
    EXPECT_EQ(ends.calls, (std::vector<std::pair<bool, int>>{{true, 0}})) << texture->Error();
    ASSERT_TRUE(texture->LoadedTexture());
    EXPECT_EQ(texture->LoadedTexture()->width(), 2);
    EXPECT_FLOAT_EQ(ends.progress.back(), 1.0f);

    auto junk = service_->LoadTexture("junk");
    // "none" is configured but no such file was written. Both failures give 200, the status for
    // loading, although a web request carries them.
    auto none = service_->LoadTexture("none");
    ASSERT_TRUE(WaitFor([&] { return junk->IsDone() && none->IsDone(); }));
    EXPECT_EQ(junk->StatusCode(), 200);
    EXPECT_EQ(junk->Error(), "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
    EXPECT_FALSE(junk->LoadedTexture());
    EXPECT_EQ(none->StatusCode(), 200);
    EXPECT_FALSE(none->IsSuccessful());
    EXPECT_FALSE(none->Error().empty()) << "the web request's error";

    auto bundle = service_->LoadBundle("pack");
    ASSERT_TRUE(WaitFor([&] { return bundle->IsDone(); }));
    ASSERT_TRUE(bundle->IsSuccessful()) << bundle->Error();
    EXPECT_EQ(bundle->Bundle()->name(), "pack.bin");
    // Checks that the bytes arrive unchanged, since here the bundle is built from a downloaded
    // body.
    EXPECT_EQ(std::string(bundle->Bundle()->bytes().begin(), bundle->Bundle()->bytes().end()), "bundle bytes");
    // Loading a second time fails on this route just as it does from a file, with the same
    // message.
    auto twice = service_->LoadBundle("pack");
    ASSERT_TRUE(WaitFor([&] { return twice->IsDone(); }));
    EXPECT_EQ(twice->StatusCode(), 200);
    EXPECT_EQ(twice->Error(), "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
    bundle->Bundle()->Unload();

    std::vector<float> progress;
    auto late = service_->LoadBundle("late", IAssetsService::BundleRequestEvent{},
                                     [&](IBundleRequest& r) { progress.push_back(r.Progress()); });
    // Stops Core right after the load has started, with no frame in between, so the web request
    // has had no chance to answer.
    Vantorin::Core::Deinitialize();
    EXPECT_TRUE(late->IsDone());
    EXPECT_FALSE(late->IsSuccessful());
    ASSERT_GE(progress.size(), 2u);
    EXPECT_FLOAT_EQ(progress[progress.size() - 2], 0.0f);
    EXPECT_FALSE(late->Bundle());
    // A late answer could still arrive in these frames. It must not bring a bundle into memory for
    // a request that has already failed.
    host_.Step(3);
    EXPECT_TRUE(::Engine::Storage::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetsServiceTest, ABundleAlreadyInMemoryIsTakenFromThere) {
    ::Engine::Testing::LogCapture log;
    // The variant's resource name is the name of a bundle file, not of another resource; it is
    // what the lookup in memory goes by.
    Start(
        R"([{"identifier": "alias", "defaultVariant": {"resourceName": "mem.bin", "requiredVersion": 1, "serverRelativePath": "x"}}])");
    // Lies at the top of the data folder, outside the resources folder, so the service could not
    // find it as a cached entry of "alias".
    Write("mem.bin", "bytes");
    const auto load = ::Engine::Storage::AssetBundleLoad::LoadFromFileAsync(Persistent("mem.bin"));
    // Steps exactly as many frames as the engine takes for a load, so the bundle is in memory
    // before the service is asked.
    host_.Step(::Engine::Storage::AssetBundleLoad::FramesToLoad);
    ASSERT_TRUE(load->assetBundle());
    auto request = service_->LoadBundle("alias");
    EXPECT_TRUE(request->IsSuccessful());
    // The very same bundle object, delivered within the call. Unloading it affects both holders.
    EXPECT_EQ(request->Bundle(), load->assetBundle());
    EXPECT_TRUE(log.Contains("Loading asset bundle \"mem.bin\" from memory..."));
    // Shows why the lookup in memory is needed: loading the file again while its bundle is in
    // memory gives none.
    EXPECT_FALSE(::Engine::Storage::AssetBundleLoad::LoadFromFileAsync(Persistent("mem.bin"))->assetBundle());
    load->assetBundle()->Unload();
}

}  // namespace
