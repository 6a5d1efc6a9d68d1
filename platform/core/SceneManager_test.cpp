// Execution order, start-up load hooks, and scenes loaded and unloaded side by side.
#include "platform/core/Application.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Waits.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;

namespace {

using Journal = std::vector<std::string>;

// Notes "<id>.<Callback>" for the callbacks whose order matters here.
class Noter : public SceneBehaviour {
public:
    // The journal is held by reference and must outlive the object, which is why the tests declare
    // it before the TestHost.
    Noter(Journal& journal, std::string id) : journal_(journal), id_(std::move(id)) {}

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }

private:
    void Note(const char* what) { journal_.push_back(id_ + "." + what); }
    Journal& journal_;
    std::string id_;
};

// Differs from Noter only in its order, so any change of place between the two comes from
// executionOrder.
class EarlyNoter : public Noter {
public:
    using Noter::Noter;
    int executionOrder() const override { return -200; }
};

// Keeps the journal's order. The dot is part of the match: without it, asking for "Update" would
// also return the FixedUpdate and LateUpdate entries.
Journal Only(const Journal& j, const std::string& callback) {
    Journal out;
    for (const auto& e : j)
        if (e.ends_with("." + callback)) out.push_back(e);
    return out;
}

TEST(ExecutionOrder, LowerOrderRunsFirstAndEqualOrdersKeepRegistrationOrder) {
    Journal j;
    TestHost host;
    // No frame is running, so this load happens within the call and the journal is already filled
    // when it returns.
    SceneManager::LoadScene("Menu", [&](Scene& scene) {
        scene.CreateSceneObject("Panel").AddComponent<Noter>(j, "panel");
        auto& canvas = scene.CreateSceneObject("Canvas");
        canvas.AddComponent<Noter>(j, "canvasPeer");
        // The early component is added third, after an ordinary one on the same object, so its
        // first place cannot come from the order of creation.
        canvas.AddComponent<EarlyNoter>(j, "canvas");
        scene.CreateSceneObject("Other").AddComponent<Noter>(j, "other");
    });
    // Awake and OnEnable of one behaviour run together, the early type's first.
    EXPECT_THAT(j, ElementsAre("canvas.Awake", "canvas.OnEnable", "panel.Awake", "panel.OnEnable", "canvasPeer.Awake",
                               "canvasPeer.OnEnable", "other.Awake", "other.OnEnable"));
    j.clear();
    // A step of 0.02 s brings one FixedUpdate for each behaviour; the 0.001 s steps of the load
    // hook test bring none.
    host.Step(1, 0.02f);
    EXPECT_THAT(Only(j, "Start"), ElementsAre("canvas.Start", "panel.Start", "canvasPeer.Start", "other.Start"));
    for (const char* callback : {"FixedUpdate", "Update", "LateUpdate"})
        EXPECT_THAT(Only(j, callback),
                    ElementsAre(std::string("canvas.") + callback, std::string("panel.") + callback,
                                std::string("canvasPeer.") + callback, std::string("other.") + callback))
            << callback;

    // Added later, outside a build: still ahead of the ordinary ones from its first frame.
    j.clear();
    // Among the two of order -200 it was registered second, so it follows canvas but still runs
    // before panel.
    host.CreateObject("Late").AddComponent<EarlyNoter>(j, "late");
    host.Step(1, 0.02f);
    EXPECT_THAT(Only(j, "Update"),
                ElementsAre("canvas.Update", "late.Update", "panel.Update", "canvasPeer.Update", "other.Update"));
    // Disabled and enabled again: it goes behind its equals, still ahead of the others.
    SceneObject::Find("Canvas")->GetComponent<EarlyNoter>()->SetEnabled(false);
    SceneObject::Find("Canvas")->GetComponent<EarlyNoter>()->SetEnabled(true);
    j.clear();
    host.Step(1, 0.02f);
    EXPECT_THAT(Only(j, "Update"),
                ElementsAre("late.Update", "canvas.Update", "panel.Update", "canvasPeer.Update", "other.Update"));
}

TEST(LoadHooks, RunAroundTheFirstSceneOnlyAndTheLoadedEventFollowsEveryLoad) {
    Journal j;
    TestHost host;
    // The later hook is added first, so the expected order can only come from the hook points.
    SceneManager::AddLoadHook(LoadHookPoint::AfterFirstScene, [&] { j.push_back("after"); });
    SceneManager::AddLoadHook(LoadHookPoint::BeforeFirstScene, [&] { j.push_back("before"); });
    const auto removed = SceneManager::AddLoadHook(LoadHookPoint::BeforeFirstScene, [&] { j.push_back("removed"); });
    SceneManager::RemoveLoadHook(removed);
    SceneManager::SceneLoaded().Add([&](Scene& scene, SceneLoadMode mode) {
        j.push_back("loaded " + scene.name() + (mode == SceneLoadMode::Additive ? " additive" : " single"));
    });
    // Objects made before any load are not a scene load.
    host.CreateObject("Early").AddComponent<Noter>(j, "early");
    // Awake and OnEnable run within AddComponent when no build scope is open, and neither hook has
    // run yet.
    EXPECT_THAT(j, ElementsAre("early.Awake", "early.OnEnable"));
    j.clear();

    SceneManager::RegisterScene(
        "Game", [&](Scene& scene) { scene.CreateSceneObject("Manager").AddComponent<Noter>(j, "game"); });
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    host.Step(1, 0.001f);
    // Everything up to "after" comes from the load itself; the three game callbacks behind it come
    // from the stepped frame.
    EXPECT_THAT(j, ElementsAre("before", "game.Awake", "game.OnEnable", "loaded Game single", "after", "game.Start",
                               "game.Update", "game.LateUpdate"));

    j.clear();
    // This load takes effect at once, as no frame is running. The additive one waits for the end
    // of the stepped frame, so its event comes after LateUpdate. Its object has no Noter and
    // leaves only the event in the journal.
    SceneManager::LoadScene("Game");
    auto additive = SceneManager::LoadSceneAsync(
        "Extra", [&](Scene& scene) { scene.CreateSceneObject("X"); }, SceneLoadMode::Additive);
    host.Step(1, 0.001f);
    EXPECT_TRUE(additive.succeeded());
    EXPECT_THAT(j, ElementsAre("game.Awake", "game.OnEnable", "loaded Game single", "game.Start", "game.Update",
                               "game.LateUpdate", "loaded Extra additive"));

    // A hook added once its point has passed never runs.
    j.clear();
    SceneManager::AddLoadHook(LoadHookPoint::BeforeFirstScene, [&] { j.push_back("too late"); });
    SceneManager::LoadScene("Game");
    // No frame has been stepped since the load, so Start and Update are absent.
    EXPECT_THAT(j, ElementsAre("game.Awake", "game.OnEnable", "loaded Game single"));
}

// The operations are taken by value; copies share one state, so the coroutine does not depend on
// the caller's variables. Awaiting the unload after the load is fine even if it finished earlier,
// since a finished operation still gives its result.
Task<> AwaitBoth(SceneOperation load, SceneOperation unload, Journal* j) {
    const bool loaded = co_await load;
    j->push_back(std::string("load ") + (loaded ? "ok" : "failed"));
    const bool unloaded = co_await unload;
    j->push_back(std::string("unload ") + (unloaded ? "ok" : "failed"));
}

// Loads a scene beside the current one from a routine and notes the progress it sees on the way.
class Loader : public SceneBehaviour {
public:
    std::vector<float> seen;
    // The name is a by-value parameter so that it lives in the coroutine's frame across the
    // suspensions. The routine also uses this object's members, which is sound because the
    // behaviour's own host runs it and stops it when the behaviour is destroyed.
    Routine LoadBeside(std::string name) {
        auto op = SceneManager::LoadSceneAsync(name, SceneLoadMode::Additive);
        while (!op.isDone()) {
            seen.push_back(op.progress());
            // Gives the frame back between polls; without it the loop would never let the frame
            // end, and the load runs only there.
            co_await Tasks::NextFrame();
        }
        seen.push_back(op.progress());
        // The 2 is a marker outside the progress range of 0 to 1; it appears only if awaiting the
        // finished operation gives true.
        if (co_await op) seen.push_back(2.0f);
    }
};

TEST(Scenes, ARoutinePollsOrAwaitsALoad) {
    TestHost host;
    SceneManager::RegisterScene("Shop", [](Scene& scene) { scene.CreateSceneObject("Counter"); });
    auto& loader = host.CreateObject("Loader").AddComponent<Loader>();
    loader.StartRoutine(loader.LoadBeside("Shop"));
    host.Step(3);
    // At the call, in frame 1 (the load runs at its end), in frame 2 done; awaiting it then answers at once.
    EXPECT_THAT(loader.seen, ElementsAre(0.0f, 0.0f, 1.0f, 2.0f));
    EXPECT_NE(SceneManager::GetSceneByName("Shop"), nullptr);
}

TEST(Scenes, AsynchronousLoadsAndUnloadsKeepTheActiveSceneAndTheSurvivors) {
    Journal j;
    TestHost host;
    auto& survivor = host.CreateObject("Survivor").AddComponent<Noter>(j, "survivor");
    Object::KeepAcrossSceneLoads(survivor.sceneObject());
    SceneManager::RegisterScene(
        "Town", [&](Scene& scene) { scene.CreateSceneObject("Square").AddComponent<Noter>(j, "town"); });
    SceneManager::RegisterScene(
        "Shop", [&](Scene& scene) { scene.CreateSceneObject("Counter").AddComponent<Noter>(j, "shop"); });

    auto town = SceneManager::LoadSceneAsync("Town");
    EXPECT_FALSE(town.isDone());
    EXPECT_EQ(town.progress(), 0.0f);
    EXPECT_EQ(SceneManager::GetSceneByName("Town"), nullptr);  // never within the call
    host.Step();
    ASSERT_TRUE(town.isDone());
    EXPECT_TRUE(town.succeeded());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Town");
    EXPECT_EQ(SceneManager::sceneCount(), 1);  // the stand-in went with the single load

    Journal awaited;
    // The order of these two requests matters. The load runs first, so two scenes are there when
    // Town is unloaded; the other way round Town would be the only loaded scene and its unload
    // refused.
    auto shop = SceneManager::LoadSceneAsync("Shop", SceneLoadMode::Additive);
    auto unloadTown = SceneManager::UnloadSceneAsync("Town");
    auto waiting = AwaitBoth(shop, unloadTown, &awaited);
    host.Step();
    EXPECT_TRUE(shop.succeeded());
    EXPECT_TRUE(unloadTown.succeeded());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Shop");  // the active one went: the first left takes over
    EXPECT_EQ(SceneObject::Find("Square"), nullptr);
    EXPECT_TRUE(awaited.empty());  // awaiters resume in the next frame's Update phase
    host.Step();
    EXPECT_TRUE(waiting.IsCompletedSuccessfully());
    // Both operations finished at the end of the previous frame, so the task gets through both
    // awaits in this one.
    EXPECT_THAT(awaited, ElementsAre("load ok", "unload ok"));

    // The survivor runs on through every load.
    j.clear();
    host.Step();
    // The survivor registered before shop and their orders are equal, so it is updated first.
    EXPECT_THAT(Only(j, "Update"), ElementsAre("survivor.Update", "shop.Update"));

    // Failures are results: an unknown scene, unloading a scene that is not loaded, the only scene.
    LogCapture log;
    auto unknown = SceneManager::LoadSceneAsync("Nowhere");
    // An unknown name is settled within the call, so no frame has to be stepped.
    EXPECT_TRUE(unknown.isDone());
    EXPECT_FALSE(unknown.succeeded());
    EXPECT_FALSE(SceneManager::UnloadSceneAsync("Town").succeeded());
    auto only = SceneManager::UnloadSceneAsync("Shop");
    // The unload of the only scene is a request like the others and is answered at the end of the
    // frame.
    host.Step();
    EXPECT_TRUE(only.isDone());
    EXPECT_FALSE(only.succeeded());
    EXPECT_NE(SceneObject::Find("Counter"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "'Nowhere' is not registered"));
    EXPECT_TRUE(log.Contains(LogType::Error, "no loaded scene 'Town'"));
    EXPECT_TRUE(log.Contains(LogType::Error, "'Shop' is the only loaded scene"));

    // SetActiveScene picks where new objects go; a scene that is not loaded is refused.
    auto second = SceneManager::LoadSceneAsync("Town", SceneLoadMode::Additive);
    host.Step();
    ASSERT_TRUE(second.succeeded());
    // The pointer is good only while Town stays loaded; its last use comes before the step that
    // carries out the unload by index.
    Scene* townScene = SceneManager::GetSceneByName("Town");
    ASSERT_NE(townScene, nullptr);
    EXPECT_TRUE(SceneManager::SetActiveScene(*townScene));
    EXPECT_EQ(&host.CreateObject("New").scene(), townScene);
    // The scene of the surviving objects does not count among the loaded ones, so it cannot become
    // active.
    EXPECT_FALSE(SceneManager::SetActiveScene(SceneManager::keptAcrossLoadsScene()));

    // Build indices follow registration order.
    EXPECT_EQ(SceneManager::sceneCountInBuild(), 2);
    EXPECT_EQ(townScene->buildIndex(), 0);
    EXPECT_EQ(SceneManager::GetSceneByBuildIndex(1), SceneManager::GetSceneByName("Shop"));
    // Index 0 is Town, which was made active above, so its removal also has to hand the active
    // place to Shop.
    auto byIndex = SceneManager::UnloadSceneAsync(0);
    auto missingIndex = SceneManager::LoadSceneAsync(7, SceneLoadMode::Additive);
    // Index 7 lies beyond the last one, 1, and fails within the call while the unload is still
    // pending.
    EXPECT_FALSE(missingIndex.succeeded());
    EXPECT_TRUE(log.Contains(LogType::Error, "No scene has the build index 7"));
    host.Step();
    EXPECT_TRUE(byIndex.succeeded());
    EXPECT_EQ(SceneManager::GetSceneByName("Town"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Shop");
}

}  // namespace

namespace {

TEST(Scenes, AMadeSceneStandsBesideTheOthersWithoutCountingAsALoad) {
    TestHost host;
    int loadedEvents = 0;
    const auto token = SceneManager::SceneLoaded().Add([&](Scene&, SceneLoadMode) { ++loadedEvents; });
    bool hookRan = false;
    SceneManager::AddLoadHook(LoadHookPoint::AfterFirstScene, [&] { hookRan = true; });
    Scene& active = SceneManager::GetActiveScene();
    Scene& made = SceneManager::CreateScene("Side");
    EXPECT_EQ(&SceneManager::GetActiveScene(), &active);
    EXPECT_TRUE(made.isLoaded());
    EXPECT_EQ(made.rootCount(), 0);
    EXPECT_EQ(SceneManager::GetSceneByName("Side"), &made);
    EXPECT_EQ(loadedEvents, 0);
    EXPECT_FALSE(hookRan);
    EXPECT_FALSE(SceneManager::isFirstSceneLoaded());
    // The object goes into the made scene although another is active, and Find looks there too.
    made.CreateSceneObject("In Side");
    EXPECT_NE(SceneObject::Find("In Side"), nullptr);

    // A single load removes every loaded scene, so active and made must not be used from here on.
    host.LoadScene("First", [](Scene&) {});
    EXPECT_TRUE(SceneManager::isFirstSceneLoaded());
    EXPECT_TRUE(hookRan);
    // The handler refers to loadedEvents, which is declared after host and so destroyed before it;
    // it is taken off while that local still exists.
    SceneManager::SceneLoaded().Remove(token);
}

}  // namespace
