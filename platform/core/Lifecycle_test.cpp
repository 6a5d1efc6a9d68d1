// The object lifecycle: scenes, frame phases, component lookups, destruction, routines, the application's state.
#include "platform/core/Application.h"
#include "platform/core/ComponentSearch.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/ObjectRuntime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;

namespace {

using Journal = std::vector<std::string>;

// Writes every callback it receives as "<id>.<Callback>".
class Recorder : public SceneBehaviour {
public:
    // Holds the journal by reference, so one journal can be shared by several recorders and shows
    // the order between them.
    Recorder(Journal& journal, std::string id) : journal_(journal), id_(std::move(id)) {}
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;
    // Optional actions a test plugs into a callback. Each runs after the journal entry is written,
    // so whatever the action logs comes after the callback's own line.
    std::function<void()> onAwake, onStart, onUpdate, onDestroy;

protected:
    void Awake() override {
        Note("Awake");
        if (onAwake) onAwake();
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart();
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        Note("FixedUpdate");
    }
    void Update() override {
        // Counted before the hook runs, so the hook sees 1 in the first update.
        ++updates;
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        ++lateUpdates;
        Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy();
    }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    // The id prefix lets tests pick out one recorder and the callback suffix one kind of call.
    void Note(const char* what) { journal_.push_back(id_ + "." + what); }
    Journal& journal_;
    std::string id_;
};

// Has no tie to the engine's object types, so the tests can look up and hold components through an
// unrelated interface.
class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};

// With two bases, the interface part may sit at another address than the component itself, which
// the lookups and handles have to account for.
class Greeter : public SceneBehaviour, public IGreeter {
public:
    std::string Greet() const override { return "hello from " + name(); }
};

// A quiet updater for tests that need a count or an action per frame but no journal. The count
// goes up before the hook, so an update whose hook throws is still counted.
class Counter : public SceneBehaviour {
public:
    int updates = 0;
    std::function<void()> onUpdate;

protected:
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate();
    }
};

// Keeps only entries of the given callbacks, to compare orders without the per-frame noise.
Journal Only(const Journal& j, std::initializer_list<std::string> keep) {
    // Matches by suffix and keeps the journal's order: "Start" selects every recorder's Start,
    // "B.Start" only B's. An entry matching two suffixes would be listed twice, so callers pass
    // suffixes that do not overlap.
    Journal out;
    for (const auto& e : j)
        for (const auto& k : keep)
            if (e.size() >= k.size() && e.compare(e.size() - k.size(), k.size(), k) == 0) out.push_back(e);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle order

TEST(Lifecycle, FullOrderOfOneBehaviour) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    auto& go = host.CreateObject("A");
    go.AddComponent<Recorder>(j, "A");
    EXPECT_THAT(j, ElementsAre("A.Awake", "A.OnEnable"));  // at once on an active object

    j.clear();
    // Start comes before the first FixedUpdate, not merely before the first Update.
    host.Step(1, 0.02f);  // exactly one fixed step
    EXPECT_THAT(j, ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));

    j.clear();
    host.Step(1, 0.01f);  // too short for a fixed step
    EXPECT_THAT(j, ElementsAre("A.Update", "A.LateUpdate"));

    j.clear();
    go.SetActive(false);
    // A frame passes while the object is inactive; had it been updated, its entries would stand
    // between OnDisable and OnEnable below.
    host.Step();
    go.SetActive(true);
    EXPECT_THAT(j, ElementsAre("A.OnDisable", "A.OnEnable"));  // no Start again, no updates while inactive

    // Asked for between frames, it goes before anything of the next frame runs.
    j.clear();
    // Destroy only schedules the object, so the journal stays empty until the next step.
    Object::Destroy(go);
    EXPECT_TRUE(j.empty());
    host.Step(1, 0.01f);
    EXPECT_THAT(j, ElementsAre("A.OnDisable", "A.OnDestroy"));
}

TEST(Lifecycle, DeactivatingParentDisablesChildrenBehaviours) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    auto& parent = host.CreateObject("P");
    auto& child = SceneObject::Create("C", parent.transform());
    auto& grandchild = SceneObject::Create("G", child.transform());
    parent.AddComponent<Recorder>(j, "P");
    auto& c = child.AddComponent<Recorder>(j, "C");
    grandchild.AddComponent<Recorder>(j, "G");
    // Gets every Start out of the way, so that the journal below holds nothing but the effects of
    // the activation changes.
    host.Step();
    j.clear();

    parent.SetActive(false);
    // All three are told within the SetActive call itself, parent before child.
    EXPECT_THAT(j, ElementsAre("P.OnDisable", "C.OnDisable", "G.OnDisable"));
    // The child's own flag is untouched; just its state in the hierarchy follows the parent. This
    // is what lets it come back with the parent later.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(c.isActiveAndEnabled());
    int before = c.updates;
    host.Step(3);
    EXPECT_EQ(c.updates, before);

    // A child switched off on its own stays off when the parent comes back.
    j.clear();
    grandchild.SetActive(false);
    // Switching off an object that is already inactive through its parent changes its own flag but
    // calls nothing.
    EXPECT_TRUE(j.empty());  // already inactive in the hierarchy
    parent.SetActive(true);
    // G is missing because its own flag is now off, although its ancestors are active again.
    EXPECT_THAT(j, ElementsAre("P.OnEnable", "C.OnEnable"));
    host.Step();
    EXPECT_EQ(c.updates, before + 1);

    // Moving an active object under an inactive parent disables it too.
    j.clear();
    auto& off = host.CreateObject("Off");
    off.SetActive(false);
    child.transform().SetParent(&off.transform());
    // G moves along with C but was already inactive, so it reports nothing.
    EXPECT_THAT(j, ElementsAre("C.OnDisable"));
}

TEST(Lifecycle, AwakeWaitsForActivationAndEnableWaitsForEnabled) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    auto& go = host.CreateObject("A");
    go.SetActive(false);
    auto& a = go.AddComponent<Recorder>(j, "A");
    EXPECT_TRUE(j.empty());
    // Adding a component to an inactive object constructs it but puts off Awake, and frames
    // passing do not change that.
    EXPECT_FALSE(a.didAwake());
    host.Step();
    EXPECT_TRUE(j.empty());

    go.SetActive(true);
    EXPECT_THAT(j, ElementsAre("A.Awake", "A.OnEnable"));

    // Disabled before Start: Awake runs, Start waits until it is enabled.
    j.clear();
    auto& b = go.AddComponent<Recorder>(j, "B");
    b.SetEnabled(false);
    // The object is active, so Awake and OnEnable run inside AddComponent, before SetEnabled can
    // be called.
    EXPECT_THAT(j, ElementsAre("B.Awake", "B.OnEnable", "B.OnDisable"));
    j.clear();
    host.Step();
    EXPECT_THAT(Only(j, {"B.Start", "B.Update"}), ElementsAre());
    b.SetEnabled(true);
    host.Step();
    // The pending Start is made up for in the first frame after enabling, ahead of that frame's
    // Update.
    EXPECT_THAT(Only(j, {".OnEnable", "B.Start", "B.Update"}), ElementsAre("B.OnEnable", "B.Start", "B.Update"));
    EXPECT_TRUE(b.didStart());
}

TEST(Lifecycle, ComponentsAddedDuringUpdateStartNextFrame) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    auto& spawner = host.CreateObject("Spawner").AddComponent<Counter>();
    // Handles rather than pointers, since the list is read again after further frames.
    std::vector<Ref<Counter>> spawned;
    spawner.onUpdate = [&] {
        // Objects created while the update list is walked must not disturb the walk.
        for (int i = 0; i < 200; ++i) spawned.emplace_back(SceneObject::Create("S").AddComponent<Counter>());
        // The count is already raised when the hook runs, so 1 means the first frame and the
        // recorder is made once.
        if (spawner.updates == 1) SceneObject::Create("R").AddComponent<Recorder>(j, "R");
    };
    host.Step();
    EXPECT_THAT(j, ElementsAre("R.Awake", "R.OnEnable"));
    // The new components are awake at once, but none is updated in the frame that created it.
    for (auto& s : spawned) EXPECT_EQ(s->updates, 0);
    j.clear();
    // Stops further spawning. Otherwise the next frame would add 200 more counters with no
    // updates, and the check that each has exactly one would fail.
    spawner.SetEnabled(false);
    host.Step();
    EXPECT_THAT(Only(j, {".Start", ".Update"}), ElementsAre("R.Start", "R.Update"));
    for (auto& s : spawned) EXPECT_EQ(s->updates, 1);
}

TEST(Lifecycle, CallbackExceptionsAreLoggedAndTheFrameGoesOn) {
    TestHost host;
    LogCapture log;
    auto& bad = host.CreateObject("Bad").AddComponent<Counter>();
    auto& good = host.CreateObject("Good").AddComponent<Counter>();
    bad.onUpdate = [] { throw std::runtime_error("boom"); };
    host.Step(3);
    EXPECT_EQ(good.updates, 3);
    // A component that throws is not switched off: it is called again each frame and logs one
    // exception each time.
    EXPECT_EQ(bad.updates, 3);
    ASSERT_EQ(log.Count(LogType::Exception), 3);
    EXPECT_EQ(log.lines()[0].message, "boom");
    // The log entry points at the component that threw, not at its object.
    EXPECT_EQ(log.lines()[0].context, &bad);
}

// ---------------------------------------------------------------------------------------------
// Destruction and handles

TEST(Destroy, HandleReadsAsNoneFromTheEndOfTheFrame) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    auto& target = host.CreateObject("Target");
    auto& child = SceneObject::Create("Child", target.transform());
    auto& rec = target.AddComponent<Recorder>(j, "T");
    child.AddComponent<Recorder>(j, "C");
    // Handles to the object, its child, a component and a Transform are all taken beforehand, to
    // show that destroying the parent empties every one of them.
    Ref<SceneObject> targetRef = target;
    Ref<SceneObject> childRef = child;
    Ref<Recorder> recRef = rec;
    Ref<Transform> childTransform = child.transform();

    bool seenDuringFrame = false;
    auto& killer = host.CreateObject("Killer").AddComponent<Counter>();
    killer.onUpdate = [&] {
        // The second update is used so that the first step can take care of Start and its entries
        // can be cleared.
        if (killer.updates == 2) {
            Object::Destroy(targetRef);
            // A scheduled object still reads as present; IsDestroyScheduled is how to tell that it
            // is about to go.
            seenDuringFrame = targetRef && targetRef->IsDestroyScheduled();
        }
    };
    host.Step();
    j.clear();
    // Teardown goes in two passes over the hierarchy: both recorders get OnDisable before either
    // gets OnDestroy, so an OnDestroy can count on its whole tree being disabled.
    host.Step();
    EXPECT_TRUE(seenDuringFrame);  // still there in the frame that destroys it
    // Its LateUpdate still ran that frame; then children went with their parent.
    EXPECT_THAT(
        Only(j, {"LateUpdate", "OnDisable", "OnDestroy"}),
        ElementsAre("T.LateUpdate", "C.LateUpdate", "T.OnDisable", "C.OnDisable", "T.OnDestroy", "C.OnDestroy"));
    EXPECT_FALSE(targetRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    EXPECT_FALSE(childTransform);
    // Tells a handle whose target is gone from one that was never set, though both compare equal
    // to null.
    EXPECT_TRUE(targetRef.IsDestroyed());
    EXPECT_EQ(targetRef, nullptr);
    EXPECT_EQ(recRef.get(), nullptr);
    // Access through a dead handle throws instead of reading freed memory.
    EXPECT_THROW((void)recRef->updates, DestroyedObjectError);
    EXPECT_EQ(host.scene().objectCount(), 1u);  // the killer
}

TEST(Destroy, ComponentsAndImmediateAndDelayed) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    LogCapture log;
    auto& go = host.CreateObject("A");
    auto& a = go.AddComponent<Recorder>(j, "A");
    go.AddComponent<Greeter>();
    Ref<Recorder> aRef = a;

    Object::Destroy(a);
    // Until the end of the frame a scheduled component is still found by lookups.
    EXPECT_EQ(go.GetComponent<Recorder>(), &a);
    host.Step();
    EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
    EXPECT_FALSE(aRef);
    // Destroying one component leaves its siblings on the object alone.
    EXPECT_NE(go.GetComponent<Greeter>(), nullptr);
    EXPECT_THAT(Only(j, {"OnDisable", "OnDestroy"}), ElementsAre("A.OnDisable", "A.OnDestroy"));

    // An object cannot lose its Transform. The request is logged as an error and dropped, so the
    // count below is 2: the Transform and the Greeter.
    Object::Destroy(go.transform());
    EXPECT_TRUE(log.Contains(LogType::Error, "Cannot destroy the Transform"));
    host.Step();
    EXPECT_EQ(go.componentCount(), 2);

    Ref<SceneObject> goRef = go;
    Object::DestroyAtOnce(go);
    // No step is needed: the handle is empty as soon as DestroyAtOnce returns.
    EXPECT_FALSE(goRef);

    // Never awoken (inactive since creation): no OnDestroy either.
    j.clear();
    auto& sleeper = host.CreateObject("Sleeper");
    sleeper.SetActive(false);
    sleeper.AddComponent<Recorder>(j, "S");
    Object::Destroy(sleeper);
    host.Step();
    // Awake and OnDestroy come in pairs, so a component that was never awake is removed silently.
    EXPECT_TRUE(j.empty());

    auto& later = host.CreateObject("Later");
    Ref<SceneObject> laterRef = later;
    Object::Destroy(later, 0.5f);  // scaled seconds
    Time::SetTimeScale(0.5f);
    // At half speed 0.9 real seconds are 0.45 scaled ones, short of the 0.5 delay. The next 0.2
    // bring it to 0.55, and the object goes.
    host.StepSeconds(0.9f, 0.1f);
    EXPECT_TRUE(laterRef);
    host.StepSeconds(0.2f, 0.1f);
    EXPECT_FALSE(laterRef);
}

TEST(Destroy, PeersDestroyedInsideCallbacksAreSafe) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    // Each frame, the first updater destroys the next one right away and adds and removes components.
    std::vector<Ref<Counter>> counters;
    for (int i = 0; i < 6; ++i)
        counters.emplace_back(host.CreateObject("N" + std::to_string(i)).AddComponent<Counter>());
    // Runs while the update list is being walked, so it removes entries the walk has not reached
    // yet.
    counters[0]->onUpdate = [&] {
        for (auto& c : counters)
            if (c && c.get() != counters[0].get()) {
                Object::DestroyAtOnce(c->sceneObject());
                // One victim per frame: the five others are gone after five frames, and the other
                // five frames find nothing to destroy.
                break;
            }
        // Also changes the component list of the very object whose callback is running.
        auto& extra = counters[0]->sceneObject().AddComponent<Greeter>();
        Object::DestroyAtOnce(extra);
    };
    host.Step(10);
    int alive = 0;
    for (auto& c : counters) alive += c ? 1 : 0;
    EXPECT_EQ(alive, 1);
    // The survivor missed no update, even though entries next to it vanished in half of the
    // frames.
    EXPECT_EQ(counters[0]->updates, 10);

    // A parent destroyed from a child's OnDestroy while the child goes.
    auto& parent = host.CreateObject("Parent");
    auto& child = SceneObject::Create("Child", parent.transform());
    auto& rec = child.AddComponent<Recorder>(j, "C");
    Ref<SceneObject> parentRef = parent;
    // Destroys the ancestor while the child's own destruction is still in progress, so the child
    // is reached a second time from above.
    rec.onDestroy = [&] { Object::DestroyAtOnce(parentRef.get()); };
    Object::DestroyAtOnce(child);
    EXPECT_FALSE(parentRef);
    // A frame after the nested destruction must run without touching either object.
    host.Step();
}

TEST(Handles, InterfacesCastsAndEquality) {
    TestHost host;
    auto& go = host.CreateObject("G");
    auto& greeter = go.AddComponent<Greeter>();
    IGreeter* asInterface = go.GetComponent<IGreeter>();
    ASSERT_NE(asInterface, nullptr);
    // A handle can be made from a bare interface pointer and still follows the life of the
    // component behind it, as the checks after the destruction show.
    Ref<IGreeter> byInterface = asInterface;
    EXPECT_EQ(byInterface->Greet(), "hello from G");

    Ref<Greeter> typed = greeter;
    Ref<SceneBehaviour> base = typed;  // to a base class
    // Casts sideways from one base to an unrelated interface, by the real type of the target.
    Ref<IGreeter> cast = base.As<IGreeter>();
    EXPECT_TRUE(cast);
    // A cast to a type the target does not have gives an empty handle rather than an error.
    EXPECT_FALSE(base.As<Counter>());
    // Handles are equal when they lead to the same object, however they were made.
    EXPECT_EQ(base, Ref<SceneBehaviour>(greeter));
    EXPECT_EQ(typed, &greeter);
    Ref<Greeter> empty;
    EXPECT_FALSE(empty);
    // A handle that was never set is empty but not destroyed.
    EXPECT_FALSE(empty.IsDestroyed());
    EXPECT_THROW(*empty, DestroyedObjectError);

    Object::Destroy(go);
    host.Step();
    EXPECT_FALSE(byInterface);
    EXPECT_FALSE(cast);
    EXPECT_EQ(byInterface, Ref<IGreeter>());  // a destroyed target equals none
}

// ---------------------------------------------------------------------------------------------
// Lookups

TEST(Components, LookupsByTypeInterfaceChildrenAndParents) {
    TestHost host;
    auto& root = host.CreateObject("Root");
    auto& mid = SceneObject::Create("Mid", root.transform());
    auto& leaf = SceneObject::Create("Leaf", mid.transform());
    // Root has a Counter, Mid a Greeter, and Leaf both, so each search below has a nearer and a
    // farther candidate to choose from.
    auto& rootCounter = root.AddComponent<Counter>();
    auto& g1 = mid.AddComponent<Greeter>();
    auto& g2 = leaf.AddComponent<Greeter>();
    auto& c2 = leaf.AddComponent<Counter>();

    EXPECT_EQ(root.GetComponent<Greeter>(), nullptr);
    // The cast is needed to compare the right address, since the interface is a second base of
    // Greeter.
    EXPECT_EQ(mid.GetComponent<IGreeter>(), static_cast<IGreeter*>(&g1));
    Greeter* found = nullptr;
    EXPECT_TRUE(leaf.TryGetComponent(found));
    EXPECT_EQ(found, &g2);
    EXPECT_EQ(leaf.GetComponents<SceneBehaviour>().size(), 2u);
    EXPECT_EQ(leaf.GetComponents<Component>().size(), 3u);  // with the Transform
    // The Transform is created with the object, which puts it ahead of every component added
    // later.
    EXPECT_EQ(leaf.GetComponentAt(0), &leaf.transform());
    EXPECT_EQ(root.GetComponentInChildren<Greeter>(), &g1);
    EXPECT_THAT(root.GetComponentsInChildren<IGreeter>(), ElementsAre(&g1, &g2));
    EXPECT_EQ(leaf.GetComponentInParent<Counter>(), &c2);  // itself first
    // Started from a component, the search begins at that component's object. Mid has no Counter,
    // so it goes up to Root.
    EXPECT_EQ(g1.GetComponentInParent<Counter>(), &rootCounter);
    EXPECT_THAT(leaf.GetComponentsInParent<Counter>(), ElementsAre(&c2, &rootCounter));

    // Makes Leaf inactive as well, which hides both greeters from searches that do not ask for
    // inactive ones.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Greeter>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Greeter>(true), &g1);
    EXPECT_EQ(root.GetComponentsInChildren<Greeter>(true).size(), 2u);
    // The object asked is itself inactive, so even its own Counter is passed over in favour of
    // Root's.
    EXPECT_EQ(leaf.GetComponentInParent<Counter>(), &rootCounter);  // inactive ones skipped
    EXPECT_EQ(leaf.GetComponentInParent<Counter>(true), &c2);

    EXPECT_EQ(Object::FindFirstComponent<Greeter>(), nullptr);
    // The flag includes inactive objects; without it both greeters are invisible, as the line
    // before shows.
    EXPECT_EQ(Object::FindAllComponents<Greeter>(true).size(), 2u);
    EXPECT_EQ(Object::FindFirstComponent<Counter>(), &rootCounter);
    EXPECT_EQ(Object::FindAllComponents<IGreeter>(true).front(), &g1);
}

// A search asked every frame answers as FindAllComponents does while objects gain and lose
// components, go inactive and come back, and are destroyed and made anew.
TEST(Components, ACachedSearchFollowsEveryChangeOfTheObjects) {
    TestHost host;
    ComponentSearch<IGreeter> search;
    // Compares the cached answer with a fresh walk, in content and order. The trace names the step
    // that failed.
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(search.FindAll(), Object::FindAllComponents<IGreeter>());
    };
    auto& root = host.CreateObject("Root");
    auto& mid = SceneObject::Create("Mid", root.transform());
    auto& leaf = SceneObject::Create("Leaf", mid.transform());
    auto& g1 = mid.AddComponent<Greeter>();
    same("built");
    EXPECT_THAT(search.FindAll(), ElementsAre(&g1));
    auto& g2 = leaf.AddComponent<Greeter>();
    auto& g0 = root.AddComponent<Greeter>();
    same("added");
    // The root's greeter was added last but is listed first, so the order does not depend on when
    // components were added.
    EXPECT_THAT(search.FindAll(), ElementsAre(&g0, &g1, &g2));  // hierarchy order
    mid.SetActive(false);
    same("a parent inactive");
    EXPECT_THAT(search.FindAll(), ElementsAre(&g0));
    mid.SetActive(true);
    // Reactivates Mid first, so the greeter destroyed here is one the search could have returned
    // from its earlier answer.
    Object::DestroyAtOnce(&g1);
    same("a component destroyed");
    EXPECT_THAT(search.FindAll(), ElementsAre(&g0, &g2));
    Object::DestroyAtOnce(&leaf);
    auto& fresh = SceneObject::Create("Fresh", mid.transform());  // may take the old object's memory
    auto& g3 = fresh.AddComponent<Greeter>();
    same("an object destroyed and another made");
    // A search that recognised objects by address alone could take the new object for the old one
    // and miss g3.
    EXPECT_THAT(search.FindAll(), ElementsAre(&g0, &g3));
    // A change of parent alone, with no component added or removed, still has to give the right
    // order.
    fresh.transform().SetParent(nullptr, false);
    same("moved to the roots");
}

// A search asked again with nothing changed answers from its last walk; every kind of change to
// what it could find must make it walk again, or it would hand out pointers to components gone.
TEST(Components, ACachedSearchWalksAgainAfterEveryKindOfChange) {
    // Other(g3), a root made first; Root(g0) > Mid(g1, checker) > Leaf(g2).
    struct World {
        // Borrowed pointers to one case's objects. A change may destroy some of them, so they are
        // not to be used after it has been applied.
        TestHost* host = nullptr;
        ComponentSearch<IGreeter>* search = nullptr;
        SceneObject *other = nullptr, *root = nullptr, *mid = nullptr, *leaf = nullptr;
        Greeter *g0 = nullptr, *g1 = nullptr, *g2 = nullptr, *g3 = nullptr;
    };
    struct Case {
        const char* change;
        std::function<void(World&)> apply;
    };
    // Makes a scene builder that adds one object with a greeter. It captures the name as a plain
    // pointer, which is fine for the literals passed here, even when the builder runs later.
    auto greeterScene = [](const char* name) {
        return [name](Scene& scene) { scene.CreateSceneObject(name).AddComponent<Greeter>(); };
    };
    // Each entry makes one kind of change to the same starting world. A new operation that can
    // alter what a search finds needs an entry here.
    const std::vector<Case> cases = {
        {"a component added", [](World& w) { w.leaf->AddComponent<Greeter>(); }},
        {"a component destroyed at once", [](World& w) { Object::DestroyAtOnce(w.g1); }},
        {"a component destroyed at the end of a frame",
         [](World& w) {
             Object::Destroy(w.g2);
             // The removal happens inside the frame rather than in the Destroy call, so the search
             // must notice it at that point.
             w.host->Step();
         }},
        {"an object deactivated", [](World& w) { w.mid->SetActive(false); }},
        {"an object activated again",
         [](World& w) {
             w.leaf->SetActive(false);
             // Asking between the two changes stores the answer with three greeters. Without it,
             // reactivation would go untested, because the deactivation alone would already force
             // a new walk.
             EXPECT_EQ(w.search->FindAll().size(), 3u);
             w.leaf->SetActive(true);
         }},
        {"a parent changed", [](World& w) { w.leaf->transform().SetParent(&w.other->transform(), false); }},
        {"made a root", [](World& w) { w.mid->transform().SetParent(nullptr, true); }},
        {"a sibling order changed", [](World& w) { w.root->transform().SetSiblingIndex(0); }},
        {"an object destroyed at once", [](World& w) { Object::DestroyAtOnce(w.mid); }},
        {"an object destroyed at the end of a frame",
         [](World& w) {
             // Takes Root, Mid and Leaf together, leaving the greeter on Other.
             Object::Destroy(w.root);
             w.host->Step();
         }},
        {"an object made", [](World& w) { w.host->CreateObject("New").AddComponent<Greeter>(); }},
        {"an object kept across scene loads", [](World& w) { Object::KeepAcrossSceneLoads(w.other); }},
        {"a scene loaded in place of the old one", [&](World&) { SceneManager::LoadScene("Next", greeterScene("N")); }},
        {"a scene loaded beside and one unloaded",
         [&](World& w) {
             // An additive load keeps the current scene and is complete after one step.
             auto extra = SceneManager::LoadSceneAsync("Extra", greeterScene("E"), SceneLoadMode::Additive);
             w.host->Step();
             ASSERT_TRUE(extra.succeeded());
             // The four greeters of the starting world and the one from the extra scene. It also
             // stores an answer that the unload must then make invalid.
             EXPECT_EQ(w.search->FindAll().size(), 5u);
             SceneManager::UnloadSceneAsync("Extra");
             w.host->Step();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ComponentSearch<IGreeter> search;  // outlives the host, whose end destroys the checker
        Journal journal;
        // A new host for each case, so no change carries over into the next one. The previous host
        // has gone by then, as two cannot exist at once.
        TestHost host;
        World w;
        w.host = &host;
        w.search = &search;
        w.other = &host.CreateObject("Other");
        w.root = &host.CreateObject("Root");
        w.mid = &SceneObject::Create("Mid", w.root->transform());
        w.leaf = &SceneObject::Create("Leaf", w.mid->transform());
        w.g3 = &w.other->AddComponent<Greeter>();
        w.g0 = &w.root->AddComponent<Greeter>();
        w.g1 = &w.mid->AddComponent<Greeter>();
        w.g2 = &w.leaf->AddComponent<Greeter>();
        // Objects being destroyed are left out while their callbacks run, as a fresh search leaves them.
        w.mid->AddComponent<Recorder>(journal, "checker").onDestroy = [&search] {
            // Runs when Mid is destroyed, by the case itself or at the host's end. At that moment
            // the hierarchy is half taken down, and both searches must still agree.
            EXPECT_EQ(search.FindAll(), Object::FindAllComponents<IGreeter>());
        };
        // Lets Start and other first-frame work finish before the version is read.
        host.Step();
        EXPECT_THAT(search.FindAll(), ElementsAre(w.g3, w.g0, w.g1, w.g2));
        // Frames that change nothing leave the answer standing without a walk.
        const auto version = detail::Runtime::Get().HierarchyVersion();
        host.Step(3);
        // If plain frames changed the version, the search would still be right but would walk the
        // hierarchy every frame.
        EXPECT_EQ(detail::Runtime::Get().HierarchyVersion(), version);
        EXPECT_THAT(search.FindAll(), ElementsAre(w.g3, w.g0, w.g1, w.g2));

        // The search has just answered, so its stored result is current. If the change went
        // unnoticed, that stale result would differ from the fresh search below.
        c.apply(w);
        EXPECT_EQ(search.FindAll(), Object::FindAllComponents<IGreeter>());
    }
}

TEST(Components, TagsLayersAndNames) {
    TestHost host;
    LogCapture log;
    auto& a = host.CreateObject("A");
    auto& b = host.CreateObject("B");
    EXPECT_EQ(a.tag(), "Untagged");
    a.SetTag("Player");
    b.SetTag("Player");
    // A component answers for the tag of its object.
    EXPECT_TRUE(a.transform().CompareTag("Player"));
    EXPECT_EQ(SceneObject::FindWithTag("Player"), &a);
    EXPECT_EQ(SceneObject::FindSceneObjectsWithTag("Player").size(), 2u);
    a.SetLayer(12);
    EXPECT_EQ(a.layer(), 12);
    // Layers run from 0 to 31, so 32 is the first refused value. The layer stays at 12.
    a.SetLayer(32);
    EXPECT_EQ(a.layer(), 12);
    EXPECT_TRUE(log.Contains(LogType::Error, "outside 0..31"));
    auto& g = a.AddComponent<Greeter>();
    // Components have no name of their own: setting it renames the object they sit on.
    g.SetName("Renamed");
    EXPECT_EQ(a.name(), "Renamed");
    EXPECT_NE(a.GetInstanceID(), g.GetInstanceID());
}

// ---------------------------------------------------------------------------------------------
// Scenes

namespace {
// Finds a peer created after it in the same scene, in Awake and in Start.
class Seeker : public SceneBehaviour {
public:
    bool sawPeerInAwake = false, sawPeerInStart = false;

protected:
    // Searches while its own Awake runs, so the result depends on whether the objects built after
    // it already exist.
    void Awake() override { sawPeerInAwake = FindFirstComponent<Greeter>() != nullptr; }
    void Start() override { sawPeerInStart = FindFirstComponent<Greeter>() != nullptr; }
};
}  // namespace

TEST(Scenes, AwakeAndStartSeeTheWholeLoadedScene) {
    TestHost host;
    Ref<Seeker> seeker;
    bool awokeDuringBuild = false;
    SceneManager::RegisterScene("Level", [&](Scene& scene) {
        // Created before its peer on purpose. If Awake ran during AddComponent, it would search a
        // scene without the Greeter.
        seeker = scene.CreateSceneObject("Seeker").AddComponent<Seeker>();
        // Taken inside the builder, because by the time LoadScene returns Awake has run and the
        // difference can no longer be seen.
        awokeDuringBuild = seeker->didAwake();
        scene.CreateSceneObject("Peer").AddComponent<Greeter>();
    });
    EXPECT_TRUE(SceneManager::LoadScene("Level"));
    EXPECT_FALSE(awokeDuringBuild);
    ASSERT_TRUE(seeker);
    EXPECT_TRUE(seeker->sawPeerInAwake);
    // Outside a frame the load is finished on return, Awake included, but Start still waits for
    // the next frame.
    EXPECT_FALSE(seeker->didStart());
    host.Step();
    EXPECT_TRUE(seeker->sawPeerInStart);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");

    LogCapture log;
    // An unknown name is logged and refused before anything is unloaded, so the current scene
    // stays active.
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(log.Contains(LogType::Error, "'Nowhere' is not registered"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
}

TEST(Scenes, KeepAcrossSceneLoadsSurvivesReload) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    int builds = 0;
    Ref<SceneObject> manager, level;
    // The builder is kept for reloads and runs a second time below, so the locals it captures by
    // reference must stay alive until then.
    SceneManager::LoadScene("Game", [&](Scene& scene) {
        ++builds;
        level = scene.CreateSceneObject("Level");
        level->AddComponent<Recorder>(j, "L");
        // On the reload the handle still leads to the surviving manager, so no second one is made.
        if (!manager) {
            manager = scene.CreateSceneObject("Manager");
            manager->AddComponent<Recorder>(j, "M");
            SceneObject::Create("ManagerChild", manager->transform());
            Object::KeepAcrossSceneLoads(manager->transform().Find("ManagerChild"));  // keeps the whole hierarchy
        }
    });
    host.Step();
    // A second handle to the first build's object, since the builder overwrites level on the
    // reload.
    Ref<SceneObject> firstLevel = level;
    EXPECT_EQ(&manager->scene(), &SceneManager::keptAcrossLoadsScene());
    // The manager has moved to the scene for kept objects, which leaves Level as the one root
    // here.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1);

    j.clear();
    // Asked for during a frame: it happens at the end of that frame.
    auto& trigger = host.CreateObject("Trigger").AddComponent<Counter>();
    trigger.onUpdate = [&] {
        // The trigger belongs to the scene being reloaded and is destroyed with it, so it must not
        // be used after this step.
        if (trigger.updates == 1) SceneManager::ReloadActiveScene();
    };
    host.Step();
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(firstLevel);
    EXPECT_TRUE(level);
    EXPECT_TRUE(manager);
    EXPECT_NE(manager->transform().Find("ManagerChild"), nullptr);
    // The old level is destroyed before the new one wakes. The manager appears in neither role, as
    // it was left alone.
    EXPECT_THAT(Only(j, {"OnDestroy", "Awake"}), ElementsAre("L.OnDestroy", "L.Awake"));
    EXPECT_EQ(Object::FindAllComponents<Recorder>().size(), 2u);  // surviving objects are searched too
    host.Step();
    // The manager had its Start before the reload and does not get another.
    EXPECT_THAT(Only(j, {"Start"}), ElementsAre("L.Start"));
}

TEST(Scenes, BuildScopeDefersAwakeUntilTheObjectIsComplete) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    Ref<Recorder> first;
    {
        // While the scope is open, components on active objects are built but not woken. Closing
        // it releases them in the order they were added.
        ObjectBuildScope scope;
        auto& go = host.CreateObject("Built");
        first = go.AddComponent<Recorder>(j, "1");
        go.AddComponent<Recorder>(j, "2");
        EXPECT_TRUE(j.empty());
    }
    // Each component gets Awake and OnEnable before the next one is woken, rather than all Awakes
    // first.
    EXPECT_THAT(j, ElementsAre("1.Awake", "1.OnEnable", "2.Awake", "2.OnEnable"));

    // A singleton-like component that removes its own object in Awake never starts.
    j.clear();
    SceneManager::LoadScene("Dup", [&](Scene& scene) {
        auto& rec = scene.CreateSceneObject("Dup").AddComponent<Recorder>(j, "D");
        // Set after AddComponent, which works because Awake waits until the scene is built.
        rec.onAwake = [&rec] { Object::Destroy(rec.sceneObject()); };
    });
    host.Step();
    // The scene load also tears down the earlier object, which writes to the same journal, so D's
    // entries are filtered out by prefix.
    Journal dup;
    for (const auto& e : j)
        if (e.starts_with("D.")) dup.push_back(e);
    // Destroy in Awake only schedules, so OnEnable still follows and is matched by OnDisable. The
    // object is gone before Start or Update is due.
    EXPECT_THAT(dup, ElementsAre("D.Awake", "D.OnEnable", "D.OnDisable", "D.OnDestroy"));
}

// ---------------------------------------------------------------------------------------------
// Frame loop

TEST(Frame, PhasesRunInOrder) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    // The hooks are not tied to any object, so their ids are kept to remove them by hand.
    std::vector<FrameHooks::Id> hooks;
    for (auto [phase, name] :
         {std::pair{FramePhase::BeginFrame, "BeginFrame"}, std::pair{FramePhase::FixedUpdate, "FixedHook"},
          std::pair{FramePhase::Update, "UpdateHook"}, std::pair{FramePhase::LateUpdate, "LateHook"},
          std::pair{FramePhase::EndOfFrame, "EndOfFrame"}})
        hooks.push_back(FrameHooks::Add(phase, [&j, n = std::string(name)] { j.push_back(n); }));
    auto& go = host.CreateObject("A");
    go.AddComponent<Recorder>(j, "A");
    // The delay runs out within the 0.02 s step, yet the object still gets all its updates and
    // goes at the end of the frame.
    Object::Destroy(go, 0.01f);
    // Drops the Awake and OnEnable entries written when the recorder was added.
    j.clear();
    host.Step(1, 0.02f);
    // The hook list is shared by the whole process and these hooks refer to the local journal.
    // Left in place, they would write to a dead vector in later tests.
    for (auto id : hooks) FrameHooks::Remove(id);
    EXPECT_THAT(j, ElementsAre("BeginFrame", "A.Start", "A.FixedUpdate", "FixedHook", "A.Update", "UpdateHook",
                               "A.LateUpdate", "LateHook", "A.OnDisable", "A.OnDestroy", "EndOfFrame"));
}

namespace {
class FixedCounter : public SceneBehaviour {
public:
    int steps = 0;
    float lastDelta = 0;

protected:
    void FixedUpdate() override {
        ++steps;
        // During a fixed step deltaTime reads as the fixed step length, not as the length of the
        // frame.
        lastDelta = Time::deltaTime();
    }
};
}  // namespace

TEST(Frame, FixedStepsFollowTheAccumulatedScaledTime) {
    TestHost host;
    // Steps are the scaled time divided by 0.02, rounded down: 0.1 s gives 5. A stall of 2 s
    // counts as 1/3 s, which gives 16.7 and so 16. One second at half speed gives 25.
    struct Case {
        const char* what;
        int frames;
        float delta;
        float timeScale;
        int steps;
    } cases[] = {
        {"one long frame of 0.1 s", 1, 0.1f, 1.0f, 5},
        {"60 frames of 1/60 s", 60, 1.0f / 60.0f, 1.0f, 50},
        {"a 2 s stall catches up 1/3 s only", 1, 2.0f, 1.0f, 16},
        {"half time scale", 60, 1.0f / 60.0f, 0.5f, 25},
        {"time stopped", 30, 1.0f / 60.0f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        // Clears the objects and clocks of the case before, including any time left over from its
        // last fixed step.
        Application::ResetForTests();
        auto& fc = SceneObject::Create("F").AddComponent<FixedCounter>();
        // A frame of zero length gets Start done without adding to the time that is being
        // measured.
        Application::Step(0);  // Start, no time
        Time::SetTimeScale(c.timeScale);
        host.Step(c.frames, c.delta);
        EXPECT_EQ(fc.steps, c.steps) << c.what;
        // Without a fixed step lastDelta keeps its initial 0 and says nothing.
        if (c.steps > 0) {
            EXPECT_FLOAT_EQ(fc.lastDelta, Time::fixedDeltaTime()) << c.what;
        }
    }
    // The fixed clock keeps up with the scaled one.
    Application::ResetForTests();
    host.Step(100, 1.0f / 60.0f);
    // The clocks may differ by the remainder that is too short for another step.
    EXPECT_NEAR(Time::fixedTime(), Time::time(), Time::fixedDeltaTime());
}

namespace {
class Waiter : public SceneBehaviour {
public:
    // The frame number at which each wait ended; 0 means it is still waiting.
    std::int64_t scaledDoneAt = 0, realDoneAt = 0;
    // A static function given the component as a pointer, which is copied into the coroutine and
    // used after it resumes. That is sound while the component lives.
    static Routine WaitScaled(Waiter* self) {
        co_await Tasks::WaitScaledSeconds(1);
        self->scaledDoneAt = Time::frameCount();
    }
    static Routine WaitReal(Waiter* self) {
        co_await Tasks::WaitRealSeconds(1);
        self->realDoneAt = Time::frameCount();
    }
};
}  // namespace

TEST(Frame, TimeScaleZeroStopsScaledClockAndWaitsButNotRealOnes) {
    TestHost host;
    auto& waiter = host.CreateObject("W").AddComponent<Waiter>();
    Time::SetTimeScale(0);
    // Both waits start with the clock already stopped, so any progress comes from real time alone.
    auto scaled = waiter.StartRoutine(Waiter::WaitScaled(&waiter));
    auto real = waiter.StartRoutine(Waiter::WaitReal(&waiter));
    host.Step(30, 0.1f);
    // Ten frames of 0.1 s make up the real second. The scaled wait has not moved after thirty.
    EXPECT_EQ(waiter.realDoneAt, 10);
    EXPECT_EQ(waiter.scaledDoneAt, 0);
    EXPECT_TRUE(scaled.IsRunning());
    EXPECT_FALSE(real.IsRunning());
    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::unscaledTime(), 3.0f, 1e-4f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 3.0f, 1e-4f);

    // Half speed: the scaled second takes two real ones.
    Time::SetTimeScale(0.5f);
    // 19 frames of 0.05 scaled seconds make 0.95, just short of the wait. The twentieth reaches
    // 1.0, at frame 30 + 20 = 50.
    host.Step(19, 0.1f);
    EXPECT_EQ(waiter.scaledDoneAt, 0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    host.Step(1, 0.1f);
    EXPECT_EQ(waiter.scaledDoneAt, 50);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-4f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.0f, 1e-4f);
    // Slowing time changes how often fixed steps happen, not how long each one is.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);

    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Time::targetFrameRate(), 30);
}

TEST(Frame, AStalledFrameMovesScaledTimeByTheMaximumFrameTimeAndRealTimeByAll) {
    TestHost host;
    // The frame is cut to the maximum first and scaled afterwards: at scale 2 a 1 s stall becomes
    // 1/3 and then 2/3 s, which holds 33 fixed steps of 0.02.
    struct Case {
        float timeScale, maximum;
        float scaledDelta;
        int fixedSteps;
    } cases[] = {{1.0f, 1.0f / 3.0f, 1.0f / 3.0f, 16}, {2.0f, 1.0f / 3.0f, 2.0f / 3.0f, 33}, {1.0f, 0.1f, 0.1f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << ", maximum " << c.maximum);
        Application::ResetForTests();
        auto& fc = SceneObject::Create("F").AddComponent<FixedCounter>();
        Application::Step(0);
        Application::SetMaximumDeltaTime(c.maximum);
        Time::SetTimeScale(c.timeScale);
        // The checks below compare differences, so they hold whatever the clocks read before the
        // long frame.
        const float timeBefore = Time::time(), realBefore = Time::realtimeSinceStartup(),
                    unscaledBefore = Time::unscaledTime();
        host.Step(1, 1.0f);
        EXPECT_FLOAT_EQ(Time::deltaTime(), c.scaledDelta);
        EXPECT_FLOAT_EQ(Time::time() - timeBefore, c.scaledDelta);
        // The unscaled and real clocks take the whole second; neither the maximum nor the scale
        // applies to them.
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
        EXPECT_FLOAT_EQ(Time::unscaledTime() - unscaledBefore, 1.0f);
        EXPECT_FLOAT_EQ(Time::realtimeSinceStartup() - realBefore, 1.0f);
        EXPECT_EQ(fc.steps, c.fixedSteps);
    }
    // Ordinary frames are not touched.
    Time::SetTimeScale(0.5f);
    // A frame of 0.1 s does not exceed the last case's maximum of 0.1, so scaling alone turns it
    // into 0.05.
    host.Step(1, 0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
}

namespace {
// Overrides that call their base, directly and through a game-side base class in between.
class CallsItsBase : public SceneBehaviour {
public:
    int updates = 0, fixed = 0, late = 0;

protected:
    void Update() override {
        // Goes through the base callback on every update, the first one included, and must still
        // be called in later frames.
        SceneBehaviour::Update();
        ++updates;
    }
    void FixedUpdate() override {
        SceneBehaviour::FixedUpdate();
        ++fixed;
    }
    void LateUpdate() override {
        SceneBehaviour::LateUpdate();
        ++late;
    }
};
// Adds no callbacks, so GameBase::Update below resolves to the engine's own base version.
class GameBase : public SceneBehaviour {};
class ThroughAGameBase final : public GameBase {
public:
    int updates = 0;

protected:
    void Update() override {
        GameBase::Update();
        ++updates;
    }
};
// Overrides no frame callback, while its sibling from the same base does.
class UsesNothing final : public GameBase {};
}  // namespace

TEST(Frame, AnOverrideThatCallsItsBaseCallbackKeepsBeingCalledAfterDisableAndEnable) {
    TestHost host;
    auto& direct = host.CreateObject("Direct").AddComponent<CallsItsBase>();
    auto& through = host.CreateObject("Through").AddComponent<ThroughAGameBase>();
    host.CreateObject("Idle").AddComponent<UsesNothing>();
    // Frames of 0.02 s hold one fixed step each, so all three counts can be compared with the
    // number of frames.
    host.Step(3, 0.02f);
    EXPECT_EQ(direct.updates, 3);
    EXPECT_EQ(direct.fixed, 3);
    EXPECT_EQ(direct.late, 3);
    EXPECT_EQ(through.updates, 3);
    direct.SetEnabled(false);
    through.SetEnabled(false);
    // Two frames while disabled. If they were counted, the totals below would be 8 instead of 3 +
    // 3 = 6.
    host.Step(2, 0.02f);
    direct.SetEnabled(true);
    through.SetEnabled(true);
    host.Step(3, 0.02f);
    EXPECT_EQ(direct.updates, 6);
    EXPECT_EQ(direct.fixed, 6);
    EXPECT_EQ(direct.late, 6);
    EXPECT_EQ(through.updates, 6);
}

TEST(Frame, TheTimeScaleHoldsAtAnyFrameRateBecauseTheCapAppliesBeforeIt) {
    TestHost host;
    // Every case adds up to one real second, so the scaled clock must end at the time scale
    // itself. At scale 60 a frame of 1/60 s is a full scaled second; a cap of 1/3 s applied after
    // scaling would leave 20 instead of 60.
    struct Case {
        float timeScale, frameDelta;
        int frames;
    } cases[] = {{1, 1.0f / 60, 60}, {10, 1.0f / 60, 60}, {60, 1.0f / 60, 60}, {60, 1.0f / 30, 30}, {10, 0.25f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << ", frame " << c.frameDelta);
        Application::ResetForTests();
        Time::SetTimeScale(c.timeScale);
        host.Step(c.frames, c.frameDelta);
        // The tolerance grows with the scale, because rounding error grows with the sum.
        EXPECT_NEAR(Time::time(), c.timeScale, 1e-4 * c.timeScale);
        EXPECT_NEAR(Time::fixedTime(), Time::time(), Time::fixedDeltaTime());
    }
}

TEST(Frame, ClocksKeepFrameResolutionAfterWeeksOfUptime) {
    TestHost host;
    // Straight on the clocks: three weeks of fixed steps through the frame loop would take minutes.
    Time::BeginFrame(21 * 24 * 3600.0);
    // Read as double because a float near 1.8 million seconds moves in steps of 0.125 s and could
    // not show a frame of 1/60 s.
    const double scaledBefore = Time::time(), realBefore = Time::realtimeSinceStartup();
    const double unscaledBefore = Time::unscaledTime();
    Time::BeginFrame(1.0 / 60);
    EXPECT_NEAR(Time::time() - scaledBefore, 1.0 / 60, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup() - realBefore, 1.0 / 60, 1e-9);
    EXPECT_NEAR(Time::unscaledTime() - unscaledBefore, 1.0 / 60, 1e-9);
}

TEST(Frame, StepDuringAFrameIsRefused) {
    TestHost host;
    LogCapture log;
    auto& c = host.CreateObject("A").AddComponent<Counter>();
    // Asks for a frame from inside a frame. The inner call is refused with an error and the outer
    // frame carries on.
    c.onUpdate = [] { Application::Step(1); };
    host.Step(2);
    EXPECT_EQ(c.updates, 2);
    // Refused steps are not counted: two frames were run, although each of them asked for one
    // more.
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_TRUE(log.Contains(LogType::Error, "a frame is already running"));
}

// ---------------------------------------------------------------------------------------------
// Application

TEST(ApplicationState, FocusPauseAndQuit) {
    Journal j;  // before the host: teardown still writes to it
    TestHost host;
    host.CreateObject("A").AddComponent<Recorder>(j, "A");
    auto& off = host.CreateObject("Off");
    off.AddComponent<Recorder>(j, "Off");
    // This recorder has been awake but is inactive now, so it must miss the focus, pause and quit
    // callbacks while still getting OnDestroy at shutdown.
    off.SetActive(false);
    j.clear();

    EXPECT_TRUE(Application::isFocused());
    // The application already has the focus, so reporting it again is not passed on.
    host.SetFocus(true);  // no change, no callback
    host.SetFocus(false);
    host.SetPaused(true);
    host.SetPaused(false);
    host.SetFocus(true);
    EXPECT_THAT(j, ElementsAre("A.Focus(false)", "A.Pause(true)", "A.Pause(false)", "A.Focus(true)"));

    j.clear();
    int handled = 0;
    Application::AddQuittingHandler([&] {
        j.push_back("handler");
        ++handled;
    });
    auto removed = Application::AddQuittingHandler([&] { j.push_back("removed"); });
    // A removed handler must stay silent at the quit below, where "removed" would otherwise be
    // logged.
    Application::RemoveQuittingHandler(removed);
    auto& quitter = host.CreateObject("Q").AddComponent<Counter>();
    quitter.onUpdate = [&] {
        Application::Quit();
        // Logged after the Quit call returns, so its place ahead of the quit callbacks shows that
        // Quit only makes a request.
        j.push_back("asked");
    };
    host.Step();
    // Raised at the end of the frame that asked, once.
    EXPECT_THAT(Only(j, {"asked", "Quit", "handler"}), ElementsAre("asked", "A.Quit", "handler"));
    EXPECT_TRUE(Application::isQuitting());
    // Once quitting, a further request is ignored and the handler's count stays at 1.
    Application::Quit();
    EXPECT_EQ(handled, 1);

    j.clear();
    // Quitting tells objects but does not destroy them; Shutdown does that, for inactive ones too.
    Application::Shutdown();
    EXPECT_THAT(Only(j, {"OnDestroy"}), ElementsAre("A.OnDestroy", "Off.OnDestroy"));
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
}

TEST(TestHostSupport, ResetsBetweenHostsAndProvidesAFolder) {
    Journal j;
    std::filesystem::path folder;
    {
        // The inner scope ends the first host, so its cleanup can be checked from outside.
        TestHost host;
        folder = host.dataPath();
        EXPECT_EQ(Application::persistentDataPath(), folder.string());
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        // The path names a subfolder that nobody created beforehand.
        host.dataFolder().Write("sub/file.txt", "content");
        EXPECT_EQ(host.dataFolder().Read("sub/file.txt"), "content");
        auto& go = host.CreateObject("Kept");
        go.AddComponent<Recorder>(j, "K");
        // A kept object is the hardest one to clean up, as it outlives ordinary scene changes.
        Object::KeepAcrossSceneLoads(go);
        host.Step(5);
        EXPECT_EQ(Time::frameCount(), 5);
        // The engine state is shared by the whole process, so a second host alongside the first is
        // refused.
        EXPECT_THROW(TestHost second, std::logic_error);
    }
    // The data folder is removed together with the host and its contents.
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(j.back(), "K.OnDestroy");  // even surviving objects go, with their callbacks
    TestHost host;
    // A later host starts from frame 0 and finds no objects from the one before.
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Object::FindFirstComponent<Recorder>(true), nullptr);
    int frames = 0;
    auto& c = host.CreateObject("C").AddComponent<Counter>();
    c.onUpdate = [&] { ++frames; };
    // Stops at the first frame that meets the condition, so three frames have run.
    EXPECT_TRUE(host.StepUntil([&] { return frames == 3; }));
    // The condition is never met, so it gives up after its limit of 5 frames, which brings the
    // total to 3 + 5 = 8.
    EXPECT_FALSE(host.StepUntil([] { return false; }, 5));
    EXPECT_EQ(frames, 8);
}

namespace {
class Ticker : public SceneBehaviour {
public:
    int ticks = 0;
    static Routine Tick(Ticker* self) {
        // Has no end of its own, so whenever the handle stops running, something outside ended the
        // routine.
        while (true) {
            co_await Tasks::NextFrame();
            self->ticks++;
        }
    }
};
}  // namespace

TEST(SceneBehaviourRoutines, StopWhenObjectDeactivatesOrIsDestroyedButNotWhenOnlyDisabled) {
    TestHost host;
    LogCapture log;
    auto& go = host.CreateObject("ticker");
    auto& ticker = go.AddComponent<Ticker>();
    auto handle = ticker.StartRoutine(Ticker::Tick(&ticker));
    host.Step(3, 0.1f);
    // The first tick comes in the first frame after the start, so three frames give three ticks.
    EXPECT_EQ(ticker.ticks, 3);

    ticker.SetEnabled(false);
    host.Step(2, 0.1f);
    // Disabling the component stops its Update but not its routines, and the count goes on from 3
    // to 5.
    EXPECT_EQ(ticker.ticks, 5);
    EXPECT_TRUE(handle.IsRunning());

    go.SetActive(false);
    host.Step(2, 0.1f);
    // Deactivating the object ends the routine for good: the count stays at 5 and the handle
    // reports it.
    EXPECT_EQ(ticker.ticks, 5);
    EXPECT_FALSE(handle.IsRunning());

    // On an inactive object the start is refused with a log entry. The caller still gets a handle,
    // one that is not running.
    EXPECT_FALSE(ticker.StartRoutine(Ticker::Tick(&ticker)).IsRunning());
    EXPECT_TRUE(log.Contains("inactive"));

    go.SetActive(true);
    ticker.SetEnabled(true);
    // Reactivation does not bring the old routine back, so a new one is started and continues the
    // same count.
    handle = ticker.StartRoutine(Ticker::Tick(&ticker));
    host.Step(1, 0.1f);
    EXPECT_EQ(ticker.ticks, 6);
    Object::Destroy(&go);
    host.Step(3, 0.1f);
    // Only the handle is checked here, since the component and its count are gone. The handle
    // itself stays usable after its owner is destroyed.
    EXPECT_FALSE(handle.IsRunning());
}
