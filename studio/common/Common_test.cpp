// The studio's common parts: singletons, asset loading and caching, ordered initialisation, the studio logger.
#include "platform/core/SceneObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Waits.h"
#include "platform/storage/AddressableContent.h"
#include "platform/storage/Resources.h"
#include "platform/testing/TestHost.h"
#include "studio/common/GameInitialization.h"
#include "studio/common/GetAsset.h"
#include "studio/common/Identifier.h"
#include "studio/common/InitializationHandler.h"
#include "studio/common/Logger.h"
#include "studio/common/Singleton.h"
#include "studio/common/VorlSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace VorlGames::Common;
using namespace VorlGames::VorlMisc::Initialization;
using Engine::SceneObject;
using Engine::LogType;
using Engine::Testing::LogCapture;
using Engine::Testing::TempFolder;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;

namespace {

class SceneSingleton : public Singleton<SceneSingleton> {
public:
    int value = 0;
};

class KeptSingleton : public PersistentSingleton<KeptSingleton> {
public:
    // Tells the surviving object from a fresh one, which would hold 0.
    int value = 0;
};

TEST(Singletons, SecondSceneSingletonDestroysItsObjectAndTheFirstStaysInstance) {
    TestHost host;
    auto& first = host.CreateObject("First");
    auto& firstComponent = first.AddComponent<SceneSingleton>();
    // A Ref is used and not a plain reference, because the object is tested after its destruction,
    // when the Ref reads as false.
    Engine::Ref<SceneObject> second(host.CreateObject("Second"));
    second->AddComponent<SceneSingleton>();
    // Destruction is not expected to be complete until the host has stepped.
    host.Step();

    EXPECT_FALSE(second);
    EXPECT_EQ(SceneSingleton::Instance(), &firstComponent);
    Engine::Object::Destroy(first);
    host.Step();
    EXPECT_EQ(SceneSingleton::Instance(), nullptr);  // a destroyed instance reads as none
}

TEST(Singletons, PersistentSingletonSurvivesReloadAndTheReloadedDuplicateGoes) {
    TestHost host;
    // The scene is given as a function so that the reload can run it again and create a second
    // KeptSingleton beside the kept one.
    host.LoadScene("Persistent", [](Engine::Scene&) { SceneObject::Create("Kept").AddComponent<KeptSingleton>(); });
    host.Step();
    ASSERT_NE(KeptSingleton::Instance(), nullptr);
    KeptSingleton* survivor = KeptSingleton::Instance();
    survivor->value = 7;

    Engine::SceneManager::ReloadActiveScene();
    // After these steps the duplicate has woken, found the instance taken and gone.
    host.Step(2);

    auto all = Engine::Object::FindAllComponents<KeptSingleton>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], survivor);
    EXPECT_EQ(KeptSingleton::Instance(), survivor);
    // The 7 written before the reload is still there, so this is the first object and not a new
    // one at the same address.
    EXPECT_EQ(survivor->value, 7);
}

TEST(StudioLogger, EditorLinesNeverAppearAndBuildLinesCarryTheirContext) {
    TestHost host;
    auto& context = host.CreateObject("Context");
    LogCapture log;
    Logger::Log("editor only", LogTypes::Editor, &context);
    Logger::Log("never", LogTypes::None, &context);
    Logger::Log("in builds", LogTypes::Build, &context);
    Logger::LogWarning(&context, "careful");
    Logger::LogException(std::runtime_error("broken"));

    auto lines = log.lines();
    // Five calls leave three lines: those marked Editor and None are dropped.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, LogType::Log);
    // The ending is compared and not the whole message, which leaves room for a prefix.
    EXPECT_THAT(lines[0].message, ::testing::EndsWith("in builds"));
    EXPECT_EQ(lines[0].context, &context);
    EXPECT_EQ(lines[1].type, LogType::Warning);
    EXPECT_EQ(lines[2].type, LogType::Exception);
    EXPECT_THAT(lines[2].message, ::testing::HasSubstr("runtime_error: broken"));
}

// A loadable asset for the asset-reference tests: its text is its content.
class NoteAsset : public Asset {
public:
    std::string text;
    // Follows the loading contract: null for text of another kind. The 5 is the length of "note:",
    // so "note:hello" gives the text "hello".
    static std::shared_ptr<NoteAsset> FromText(std::string_view text, std::string_view name) {
        if (!text.starts_with("note:")) return nullptr;
        auto asset = std::make_shared<NoteAsset>();
        asset->text = std::string(text.substr(5));
        asset->SetName(std::string(name));
        return asset;
    }
};

class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both stores read from the same temporary folder, so a file written once can be loaded by
        // either method.
        Engine::Storage::Resources::SetRoot(content_.path());
        Engine::Storage::AddressableContent::SetRoot(content_.path());
    }
    TestHost host_;
    TempFolder content_{"tollmere-assets"};
};

TEST_F(AssetTest, ResourcesPathsResolveLazilyAndAMissOnlyCachesNothing) {
    GetAsset<NoteAsset> reference("Notes/First");
    LogCapture log;
    EXPECT_EQ(reference.Get(), nullptr);
    EXPECT_TRUE(log.lines().empty());  // a plain miss is silent

    // The file is written after the first miss, and the same reference then finds it: a failed
    // load must not be remembered. The reference leaves out the .txt ending.
    content_.Write("Notes/First.txt", "note:hello");
    auto asset = reference.Get();
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->text, "hello");
    // The second call returns the very same object, which shows that it comes from the cache.
    EXPECT_EQ(reference.Get(), asset);

    reference.ValidateAssetPath();
    GetAsset<NoteAsset>("Notes/Missing").ValidateAssetPath();
    EXPECT_TRUE(log.Contains(LogType::Log, "exist in Notes/First path"));
    EXPECT_TRUE(log.Contains(LogType::Error, "doesn't exist in Notes/Missing path"));

    reference.ReleaseAsset();
    EXPECT_EQ(reference.CachedAsset(), nullptr);
}

TEST_F(AssetTest, AsynchronousResourcesLoadsLogAResourceOfAnotherKindAndYieldNone) {
    content_.Write("Notes/Plain.txt", "not a note");
    content_.Write("Notes/Second.txt", "note:second");
    LogCapture log;
    // One reference for each outcome: no file, a file that is not a note, and a proper note.
    GetAsset<NoteAsset> missing("Notes/Missing"), other("Notes/Plain"), good("Notes/Second");
    auto missingTask = missing.GetAsync();
    auto otherTask = other.GetAsync();
    auto goodTask = good.GetAsync();
    // All three tasks succeed, even for the wrong kind of file: that error is logged and the
    // result is null, so awaiting code sees no exception.
    ASSERT_TRUE(missingTask.IsCompletedSuccessfully() && otherTask.IsCompletedSuccessfully() &&
                goodTask.IsCompletedSuccessfully());
    EXPECT_EQ(missingTask.Result(), nullptr);
    EXPECT_EQ(otherTask.Result(), nullptr);
    ASSERT_NE(goodTask.Result(), nullptr);
    EXPECT_EQ(goodTask.Result()->text, "second");
    // The single line belongs to Notes/Plain.
    ASSERT_EQ(log.lines().size(), 1u) << log.Text();  // the plain miss stays silent
    EXPECT_EQ(log.lines()[0].type, LogType::Exception);
    EXPECT_THAT(log.lines()[0].message, ::testing::HasSubstr("The resource 'Notes/Plain' is not a "));
}

TEST_F(AssetTest, DirectReferencesKeepTheirCacheOnRelease) {
    GetAsset<NoteAsset> reference;
    reference.directAsset = std::make_shared<NoteAsset>();
    auto asset = reference.Get();
    EXPECT_EQ(asset, reference.directAsset);
    reference.ReleaseAsset();
    // A direct asset was not loaded from a store, so releasing keeps it cached. Changing the
    // method is what clears the cache.
    EXPECT_EQ(reference.CachedAsset(), asset);
    reference.OnGetAssetMethodChanged();
    EXPECT_EQ(reference.CachedAsset(), nullptr);
}

TEST_F(AssetTest, AddressableLoadsHoldTheContentUntilReleased) {
    content_.Write("Cards/Blue.txt", "note:blue");
    content_.Write("Cards/Plain.txt", "not a note");
    GetAsset<NoteAsset> reference;
    reference.getAssetMethod = GetAssetMethod::ByAddressable;
    reference.assetReference = AssetReference("Cards/Blue");

    auto task = reference.GetAsync();
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    ASSERT_NE(task.Result(), nullptr);
    EXPECT_EQ(task.Result()->text, "blue");
    // The count stays at 1 for as long as the reference holds its load handle, and ReleaseAsset
    // brings it back to 0.
    EXPECT_EQ(Engine::Storage::AddressableContent::ReferenceCount("Cards/Blue"), 1);
    reference.ReleaseAsset();
    EXPECT_EQ(Engine::Storage::AddressableContent::ReferenceCount("Cards/Blue"), 0);
    EXPECT_EQ(reference.CachedAsset(), nullptr);

    // Content of another kind resolves to nothing, without failing the task.
    GetAsset<NoteAsset> other;
    other.getAssetMethod = GetAssetMethod::ByAddressable;
    other.assetReference = AssetReference("Cards/Plain");
    auto otherTask = other.GetAsync();
    ASSERT_TRUE(otherTask.IsCompletedSuccessfully());
    EXPECT_EQ(otherTask.Result(), nullptr);
    // The load keeps its handle even when the content is not a note, so it still has to be
    // released. This goes straight to the asset reference, as there is no typed asset to release.
    other.assetReference.ReleaseAsset();
}

TEST_F(AssetTest, SettingsAssetComesFromTheResourcesAndMustExist) {
    // This has to come before the files are written, while the root holds no settings at all.
    EXPECT_THROW(VorlSettings::Instance(), std::runtime_error);  // none in this root yet

    content_.Write("A/One.vorlsettings", "PopupsFolderInResourcesPath = UI/Popups\n");
    content_.Write("B/Two.vorlsettings", "");
    LogCapture log;
    auto settings = VorlSettings::Instance();
    // The value comes from A/One, so that file was chosen over B/Two. The sounds folder is not
    // named in it and keeps its default.
    EXPECT_EQ(settings->PopupsFolderInResourcesPath, "UI/Popups");
    EXPECT_EQ(settings->SoundsFolderInResourcesPath, "VorlGames/VorlAudio/Sounds");
    EXPECT_TRUE(log.Contains(LogType::Warning, "Multiple instances of the singleton scriptable object"));
    EXPECT_EQ(VorlSettings::activeInstance(), settings);

    EXPECT_EQ(IdentifiedAsset<Identifier>().GetIdentifierPotentialName(), "");
}

// ---- Ordered initialisation -----------------------------------------------------------------

std::vector<std::string> initialized;

// Records its label when initialised, so the order of the shared list is the order of the calls.
class Manager : public Engine::SceneBehaviour, public IInitializable {
public:
    Manager(std::string label, int order, bool throws = false)
        : label(std::move(label)), order(order), throws(throws) {}
    int InitializeOrder() const override { return order; }
    void Initialize() override {
        // The label is recorded before the throw, so a manager that fails still shows up as having
        // been called.
        initialized.push_back(label);
        if (throws) throw std::runtime_error("cannot start " + label);
    }

    std::string label;
    int order;
    bool throws;
};

class AsyncManager : public Engine::SceneBehaviour, public IInitializableAsync {
public:
    AsyncManager(std::string label, int order, double seconds)
        : label(std::move(label)), order(order), seconds(seconds) {}
    int InitializeOrder() const override { return order; }
    // Run is static and takes its arguments by value, so the coroutine owns copies of the label
    // and the delay and does not touch the component after it has been suspended.
    Engine::Task<> Init() override { return Run(label, seconds); }

    static Engine::Task<> Run(std::string label, double seconds) {
        // Runs during the call to Init, up to the first wait, which is how the tests can see the
        // starting order without stepping the host.
        initialized.push_back(label + " begins");
        co_await Engine::Tasks::Delay(seconds);
        initialized.push_back(label + " ends");
    }

    std::string label;
    int order;
    double seconds;
};

// One object per manager, each with its registration component last.
template <class M, class... Args>
M& AddManager(TestHost& host, Args&&... args) {
    auto& go = host.CreateObject("Manager");
    auto& manager = go.AddComponent<M>(std::forward<Args>(args)...);
    // The handler registers the managers already on its object, so adding it earlier would miss
    // the one above.
    go.AddComponent<InitializationHandler>();
    return manager;
}

class InitializationTest : public ::testing::Test {
protected:
    // The list is global and would otherwise carry labels over from the previous test.
    void SetUp() override { initialized.clear(); }
    TestHost host_;
};

TEST_F(InitializationTest, SyncPassRunsByAscendingOrderKeepingRegistrationOrderAmongEquals) {
    AddManager<Manager>(host_, "trucks", 1000);
    AddManager<Manager>(host_, "delivery contracts", -2500);
    AddManager<Manager>(host_, "clock", -4000);
    AddManager<Manager>(host_, "upgrade contracts", -2500);
    AddManager<Manager>(host_, "base", 0);
    AddManager<Manager>(host_, "parcels", -1000);
    // Two managers on one object register in component order.
    auto& both = host_.CreateObject("Both");
    both.AddComponent<Manager>("settings", -10000);
    both.AddComponent<Manager>("npcs", 0);
    both.AddComponent<InitializationHandler>();
    // A manager without the registration component is never initialised.
    host_.CreateObject("Loose").AddComponent<Manager>("loose", -20000);

    LogCapture log;
    GameInitialization::InitializeSync();
    // The orders run -10000, -4000, -2500, -2500, -1000, 0, 0, 1000. Within the equal pairs,
    // delivery precedes upgrade and base precedes npcs, as they were registered.
    EXPECT_THAT(initialized, ElementsAre("settings", "clock", "delivery contracts", "upgrade contracts", "parcels",
                                         "base", "npcs", "trucks"));
    // Six managers on objects of their own and the two on Both make eight.
    EXPECT_EQ(log.Count("Initialized 8 initializable objects!"), 1);
}

TEST_F(InitializationTest, ManyEqualOrdersKeepTheirRegistrationOrder) {
    // Past the size where a sort switches from insertion to an unstable partition.
    std::vector<std::string> expectedZero, expectedLast;
    for (int i = 0; i < 40; ++i) {
        const std::string label = "m" + std::to_string(i);
        // Multiples of 5 get order 7, which makes 8 of the 40; the other 32 get 0. Each group is
        // long enough for a lost order to show.
        const int order = i % 5 == 0 ? 7 : 0;
        AddManager<Manager>(host_, label, order);
        (order == 0 ? expectedZero : expectedLast).push_back(label);
        // True for i = 3, 11, 19, 27 and 35. These are registered in between the others yet must
        // all run first, because their order is -1.
        if (i % 8 == 3) AddManager<Manager>(host_, "first" + std::to_string(i), -1);
    }
    GameInitialization::InitializeSync();
    std::vector<std::string> expected = {"first3", "first11", "first19", "first27", "first35"};
    expected.insert(expected.end(), expectedZero.begin(), expectedZero.end());
    expected.insert(expected.end(), expectedLast.begin(), expectedLast.end());
    EXPECT_EQ(initialized, expected);

    // The second half checks the asynchronous pass on the same list, so the labels of the first
    // are removed.
    initialized.clear();
    for (int i = 0; i < 30; ++i) AddManager<AsyncManager>(host_, "a" + std::to_string(i), i % 2, 1.0);
    auto pass = GameInitialization::InitializeAsync();
    std::vector<std::string> begins;
    // The orders are i % 2, so the even numbers come first and then the odd ones, each group
    // ascending.
    for (int parity : {0, 1})
        for (int i = parity; i < 30; i += 2) begins.push_back("a" + std::to_string(i) + " begins");
    // No step has been made yet: all 30 begin within the call, and none has ended.
    EXPECT_EQ(initialized, begins);
    // Each delay lasts 1 second and they run side by side, so 1.5 seconds are enough for all 30.
    host_.StepSeconds(1.5f);
    EXPECT_TRUE(pass.IsCompletedSuccessfully());
}

TEST_F(InitializationTest, AThrowingManagerStopsThePassAndLaterOnesStayUninitialised) {
    AddManager<Manager>(host_, "settings", -10000);
    AddManager<Manager>(host_, "environment", -3500);
    // Registered third but second by order, so it throws after settings and before environment at
    // -3500.
    AddManager<Manager>(host_, "clock", -4000, true);
    AddManager<Manager>(host_, "ui", 10000);

    LogCapture log;
    EXPECT_THROW(GameInitialization::InitializeSync(), std::runtime_error);
    EXPECT_THAT(initialized, ElementsAre("settings", "clock"));
    // The summary line is written after a complete pass, so the exception prevents it.
    EXPECT_FALSE(log.Contains("initializable objects!"));
}

TEST_F(InitializationTest, DestroyedManagersAreDroppedNotCalled) {
    AddManager<Manager>(host_, "kept", 0);
    auto& gone = AddManager<Manager>(host_, "gone", 1);
    Engine::Object::Destroy(gone.sceneObject());
    // The step completes the destruction, so the pass meets a manager that is already gone and
    // must skip it.
    host_.Step();
    LogCapture log;
    GameInitialization::InitializeSync();
    EXPECT_THAT(initialized, ElementsAre("kept"));
    // The count covers the managers actually initialised, not those once registered.
    EXPECT_EQ(log.Count("Initialized 1 initializable objects!"), 1);
}

TEST_F(InitializationTest, AsyncPassStartsEachInOrderAndEndsWhenAllHaveEnded) {
    {
        LogCapture log;
        auto empty = GameInitialization::InitializeAsync();
        EXPECT_TRUE(empty.IsCompletedSuccessfully());  // nothing registered: no frame waited
        EXPECT_EQ(log.Count("Initialized 0 async initializable objects!"), 1);
    }
    AddManager<AsyncManager>(host_, "slow", 5, 1.0);
    AddManager<AsyncManager>(host_, "quick", -5, 0.25);
    LogCapture log;
    auto pass = GameInitialization::InitializeAsync();
    // Quick comes first through its order of -5, although it was registered second. Slow begins at
    // once, without waiting for quick to end.
    EXPECT_THAT(initialized, ElementsAre("quick begins", "slow begins"));
    host_.StepSeconds(0.5f, 0.05f);
    // After 0.5 seconds quick, with its 0.25, is done, but slow needs 1, so the pass is still
    // open.
    EXPECT_FALSE(pass.IsCompleted());
    // Brings the total to 1.25 seconds, past the longest delay.
    host_.StepSeconds(0.75f, 0.05f);
    ASSERT_TRUE(pass.IsCompletedSuccessfully());
    EXPECT_THAT(initialized, ElementsAre("quick begins", "slow begins", "quick ends", "slow ends"));
    EXPECT_EQ(log.Count("Initialized 2 async initializable objects!"), 1);
}

}  // namespace
