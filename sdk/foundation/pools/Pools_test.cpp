// Object pools and pools of scene objects, the managed queue, the semaphore, stopwatches and the worker.

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Templates.h"
#include "platform/storage/Resources.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/pools/ComponentObjectPool.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/threading/ManagedQueue.h"
#include "sdk/foundation/pools/ObjectPool.h"
#include "sdk/foundation/logging/Performance.h"
#include "sdk/foundation/pools/PrefabObjectPool.h"
#include "sdk/foundation/threading/Semaphore.h"
#include "sdk/foundation/threading/Worker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using Engine::LogType;
using Engine::Testing::LogCapture;
using Engine::Testing::TempFolder;
using Engine::Testing::TestHost;

namespace {

// Misuse raises to the caller while the diagnostics switch is on.
struct ThrowingExceptions {
    // Lives for one scope: inside it misuse throws, and after it the same misuse is logged as an
    // error instead. Tests that check both forms close the scope before they capture the log.
    ThrowingExceptions() { Vantorin::Exceptions::Initialize(nullptr); }
    ~ThrowingExceptions() { Vantorin::Exceptions::Deinitialize(); }
};

template <class F>
std::string ThrownMessage(F&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    // Returned as text so that a missing exception fails the comparison with a readable message.
    // Exceptions not derived from std::exception pass through to the test.
    return "(nothing thrown)";
}

// ---- Plain pools ----

struct Crate {
    int id = 0;
    int resets = 0;
};

// Numbers its crates from 1 in the order they are made and records the ids destroyed. The
// functions capture this, so a CratePool must stay where it was built; a copy would still write to
// the first one's fields.
struct CratePool {
    int made = 0;
    std::vector<int> destroyed;
    Vantorin::ObjectPool<Crate> pool{[this] {
                                         auto crate = std::make_shared<Crate>();
                                         crate->id = ++made;
                                         return crate;
                                     },
                                     [this](std::shared_ptr<Crate> crate) { destroyed.push_back(crate->id); },
                                     [](std::shared_ptr<Crate> crate) { ++crate->resets; }};
};

struct Counts {
    int count, active, inactive;
    bool operator==(const Counts&) const = default;
};
// Works on the three getters alone, so the plain, prefab and component pools share it.
template <class P>
Counts CountsOf(const P& pool) {
    return {pool.Count(), pool.Active(), pool.Inactive()};
}
// GoogleTest finds this by argument-dependent lookup, which needs it in the same namespace as
// Counts. A failed comparison then prints the three numbers and not raw bytes.
void PrintTo(const Counts& c, std::ostream* out) {
    *out << "{" << c.count << ", " << c.active << ", " << c.inactive << "}";
}

TEST(ObjectPool, ReleaseOverTheLimitDestroysAndASecondReleaseIsIgnored) {
    CratePool crates;
    auto& pool = crates.pool;
    pool.SetMaximumInactiveElements(2);
    auto a = pool.Get(), b = pool.Get(), c = pool.Get();
    EXPECT_EQ(CountsOf(pool), (Counts{3, 3, 0}));
    pool.Release(a);
    pool.Release(b);
    // Two crates are stored by now and the limit is 2, so c is reset, destroyed and taken off the
    // count: 3 made, 2 left.
    pool.Release(c);
    EXPECT_EQ(crates.destroyed, std::vector<int>{3});
    EXPECT_EQ(CountsOf(pool), (Counts{2, 0, 2}));
    // Returned elements are reset, the destroyed one too.
    EXPECT_EQ(a->resets + b->resets + c->resets, 3);

    // Release looks the element up among those handed out. Neither a, already returned, nor the
    // fresh crate is there, so no count changes and a keeps its single reset.
    pool.Release(a);
    pool.Release(std::make_shared<Crate>());
    EXPECT_EQ(CountsOf(pool), (Counts{2, 0, 2}));
    EXPECT_EQ(a->resets, 1);
    // Last in, first out.
    EXPECT_EQ(pool.Get(), b);
}

TEST(ObjectPool, CountsStayTrueThroughDestroyingReleasesAndClear) {
    CratePool crates;
    auto& pool = crates.pool;
    auto a = pool.Get(), b = pool.Get(), c = pool.Get();
    pool.SetMaximumInactiveElements(1);
    pool.Release(a);
    // The store holds a and the limit is 1, so crate 2 is destroyed. The count falls from 3 to 2:
    // one stored, and c still out.
    pool.Release(b);  // over the limit: destroyed
    EXPECT_EQ(CountsOf(pool), (Counts{2, 1, 1}));

    pool.Clear();  // the stored one goes, c is still handed out
    // The order tells the two ways out apart: crate 2 went at its release, crate 1 with Clear().
    EXPECT_EQ(crates.destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(CountsOf(pool), (Counts{1, 1, 0}));
    // Clear() left c in the list of handed-out elements, so its release is still accepted and
    // finds room in the emptied store.
    pool.Release(c);
    EXPECT_EQ(CountsOf(pool), (Counts{1, 0, 1}));

    // Zero lifts the limit. Populate does not look at the limit itself; it compares the size of
    // the store with its argument.
    pool.SetMaximumInactiveElements(0);
    pool.Populate(3);
    EXPECT_EQ(CountsOf(pool), (Counts{3, 0, 3}));
    // Populate fills up to 3 and does not add 3: c is already stored, so two more are made, after
    // the three from Get().
    EXPECT_EQ(crates.made, 5);
}

TEST(ObjectPool, WithoutCreatorMakesDefaultElementsAndInitialSizeFillsTheStore) {
    // With no creator set, the pool falls back to std::make_shared for a type that is default
    // constructible and no engine object.
    Vantorin::ObjectPool<Crate> plain;
    auto crate = plain.Get();
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->id, 0);

    int made = 0;
    // The null destructor becomes an empty function, which the pool skips. The int selects the
    // constructor that calls Populate(4), so four elements exist before the first Get().
    Vantorin::ObjectPool<Crate> filled(
        [&made] {
            ++made;
            return std::make_shared<Crate>();
        },
        nullptr, 4);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(CountsOf(filled), (Counts{4, 0, 4}));
}

// ---- Pools of scene objects ----

class PooledThing : public Engine::SceneBehaviour {
public:
    int size = 0;
    // Shared by all instances, so it shows whether the template itself woke as well as its copies.
    // SetUp puts it back to zero for each test.
    static inline int awakes = 0;

protected:
    void Awake() override { ++awakes; }
};

class Lamp : public Engine::SceneBehaviour {};

class ScenePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.PoolsTests", [](Engine::TypeRegistry::Unit& unit) {
            // The error text expected in TemplatesThatDoNotServeAreReported shows Lamp under this
            // name.
            unit.Class<Lamp>("Vantorin.Tests.Lamp").Abstract();
        });
        Engine::ComponentRegistry::Register<PooledThing>("PooledThing",
                                                         [](auto& f) { f.Field("size", &PooledThing::size); });
        // The resource root is global state, so it is kept here and put back in TearDown for tests
        // that run later.
        previousRoot_ = Engine::Storage::Resources::Root();
        Engine::Storage::Resources::SetRoot(root_.path());
        // Cleared after the root changes, so that "Crate" comes from this test's folder and not
        // from one loaded earlier.
        Engine::Templates::ClearCache();
        // The tests tell the source of a value by these numbers: scale 2 and size 3 come from the
        // file, anything else was set in code.
        root_.Write("templates/Crate.json", R"({"objects": [
          {"name": "Crate", "transform": {"scale": [2, 2, 2]},
           "components": [{"type": "PooledThing", "fields": {"size": 3}}]}]})");
        PooledThing::awakes = 0;
    }
    void TearDown() override {
        Engine::Templates::ClearCache();
        Engine::Storage::Resources::SetRoot(previousRoot_);
    }

    TestHost host_;
    TempFolder root_{"tollmere-pools"};
    std::filesystem::path previousRoot_;
};

TEST_F(ScenePoolTest, TemplatePoolMakesInstancesAndReplacesOnesTheSceneDestroyed) {
    Vantorin::PrefabObjectPool<> pool("Crate");
    // The template has to be loaded by the constructor already, before the first Get(), for the
    // wake count below to mean anything.
    ASSERT_TRUE(pool.Prefab());
    // The loaded template is data to copy from: it never wakes.
    EXPECT_EQ(PooledThing::awakes, 0);

    Engine::Ref<Engine::SceneObject> first = pool.Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "Crate");
    EXPECT_TRUE(first->activeInHierarchy());
    ASSERT_NE(first->GetComponent<PooledThing>(), nullptr);
    EXPECT_EQ(first->GetComponent<PooledThing>()->size, 3);
    EXPECT_EQ(PooledThing::awakes, 1);

    // The instance goes back into the store first and is destroyed there, so the pool is left with
    // a handle that reads as none once the frame has run.
    pool.Release(first);
    Engine::Object::Destroy(first);
    host_.Step();
    Engine::Ref<Engine::SceneObject> second = pool.Get();
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    // The dead instance has to leave the count when the new one joins it; otherwise this would
    // read 2.
    EXPECT_EQ(CountsOf(pool), (Counts{1, 1, 0}));

    pool.Populate(3);
    // Populate counts stored elements alone: three are added beside the one handed out, which
    // makes four.
    EXPECT_EQ(CountsOf(pool), (Counts{4, 1, 3}));
}

TEST_F(ScenePoolTest, TemplateObjectPoolParentsAndTakesTheTemplatesScale) {
    Engine::SceneObject* prefab = Engine::Templates::Instantiate("Crate");
    ASSERT_NE(prefab, nullptr);
    // Changes the live object and not the file, so the two pools below can be told apart by scale:
    // 3 from the object, 2 from the file.
    prefab->transform().SetLocalScale(Engine::Vector3(3, 3, 3));
    auto& shelf = host_.CreateObject("Shelf");

    Vantorin::PrefabObjectPool<> scaled(*prefab, &shelf);
    auto instance = scaled.Get();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->transform().parent(), &shelf.transform());
    EXPECT_EQ(instance->transform().localScale(), Engine::Vector3(3, 3, 3));

    // With false as the third argument the instance keeps the scale written in the file, although
    // the same prefab object is given.
    Vantorin::PrefabObjectPool<> asMade(*prefab, nullptr, false);
    EXPECT_EQ(asMade.Get()->transform().localScale(), Engine::Vector3(2, 2, 2));
}

TEST_F(ScenePoolTest, TemplatesThatDoNotServeAreReported) {
    {
        ThrowingExceptions raising;
        EXPECT_EQ(ThrownMessage([] { Vantorin::PrefabObjectPool<> pool("Barrel"); }),
                  "Resource Load Exception. The resource under Barrel can't be found!");
        // Here the template exists but carries a PooledThing and no Lamp, so the pool's component
        // type is what fails.
        EXPECT_EQ(ThrownMessage([] { Vantorin::PrefabObjectPool<Lamp> pool("Crate"); }),
                  "PrefabObjectPool<Vantorin.Tests.Lamp> requires component of Vantorin.Tests.Lamp type attached to "
                  "prefab. Validate ");
    }
    LogCapture log;
    // With throwing off, the constructor logs and returns, so the test can go on to use a pool
    // that has no template. Get() then yields none, and the failed attempt must not be counted.
    Vantorin::PrefabObjectPool<> missing("Barrel");
    EXPECT_TRUE(log.Contains(LogType::Error,
                             "Exception has not been thrown! Resource Load Exception. The resource under "
                             "Barrel can't be found!"));
    EXPECT_FALSE(missing.Prefab());
    EXPECT_FALSE(missing.Get());
    EXPECT_EQ(missing.Count(), 0);
}

TEST_F(ScenePoolTest, ComponentFormCallbacksRunInOrder) {
    std::vector<std::string> journal;
    // Builds one callback per event. The journal is captured by reference, and what is a pointer
    // to a string literal, so both outlive the pool.
    auto note = [&journal](const char* what) {
        return [&journal, what](PooledThing& thing) {
            journal.push_back(std::string(what) + " " + std::to_string(thing.size));
        };
    };
    // Every callback is given, so the journal shows their order: an instance is created before it
    // is taken, and a released one is reported as returned before it is destroyed.
    Vantorin::PrefabObjectPool<PooledThing> pool("Crate", nullptr, true, note("created"), note("destroying"),
                                                 note("taken"), note("returned"));
    pool.SetMaximumInactiveElements(1);
    Engine::Ref<PooledThing> a = pool.Get();
    Engine::Ref<PooledThing> b = pool.Get();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    pool.Release(a);
    // With a stored and the limit at 1, b is returned and then destroyed at once; a follows with
    // Clear(). The size is 3 in both, so the journal proves the order of events and not which
    // instance they concern.
    pool.Release(b);
    pool.Clear();
    EXPECT_THAT(journal, ElementsAre("created 3", "taken 3", "created 3", "taken 3", "returned 3", "returned 3",
                                     "destroying 3", "destroying 3"));
    EXPECT_EQ(CountsOf(pool), (Counts{0, 0, 0}));
}

TEST_F(ScenePoolTest, ComponentPoolAddsToItsOwnHostObject) {
    // Declared outside the block so that it can still be asked about the host after the pool is
    // gone.
    Engine::Ref<Engine::SceneObject> hostObject;
    {
        Vantorin::ComponentObjectPool<PooledThing> pool;
        hostObject = pool.HostObject();
        ASSERT_TRUE(hostObject);
        EXPECT_EQ(hostObject->name(), "ComponentObjectPool`1Root");
        auto a = pool.Get(), b = pool.Get();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(&a->sceneObject(), hostObject.get());
        // Both components sit on the same object, so their number on the host equals the pool's
        // count.
        EXPECT_EQ(hostObject->GetComponents<PooledThing>().size(), 2u);
        pool.SetMaximumInactiveElements(1);
        pool.Release(a);
        // The store is full with a, so b is destroyed. The step that follows lets the removal take
        // effect before the components are counted again.
        pool.Release(b);
        host_.Step();
        EXPECT_EQ(hostObject->GetComponents<PooledThing>().size(), 1u);
        EXPECT_EQ(CountsOf(pool), (Counts{1, 0, 1}));
        EXPECT_EQ(pool.Get(), a);
    }
    // The pool's destructor has asked for the host to be destroyed; after this frame the handle
    // reads as none.
    host_.Step();
    EXPECT_FALSE(hostObject);
}

// ---- Managed queue ----

TEST(ManagedQueue, RemovesFromTheMiddleAndEnumeratesFrontToBack) {
    Vantorin::ManagedQueue<int> queue;
    for (int value : {1, 2, 1, 3, 4}) queue.Enqueue(value);
    // Takes out the first match alone: 1, 2, 1, 3, 4 becomes 2, 1, 3, 4, with the second 1 still
    // in place.
    EXPECT_TRUE(queue.Remove(1));
    EXPECT_THAT(queue.List(), ElementsAre(2, 1, 3, 4));
    EXPECT_FALSE(queue.Remove(7));

    std::vector<int> asked;
    // The predicate is asked once for each element, front to back, even after a match. It takes
    // out 1 and 3, returns 2 as the number removed, and keeps 2 and 4 in order.
    EXPECT_EQ(queue.RemoveAllMatching([&asked](int v) {
        asked.push_back(v);
        return v % 2 == 1;
    }),
              2);
    EXPECT_THAT(asked, ElementsAre(2, 1, 3, 4));
    std::vector<int> enumerated(queue.begin(), queue.end());
    EXPECT_THAT(enumerated, ElementsAre(2, 4));
    EXPECT_TRUE(queue.Contains(4));
    EXPECT_EQ(queue.Peek(), 2);
    EXPECT_EQ(queue.Dequeue(), 2);
    EXPECT_EQ(queue.Count(), 1);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
}

TEST(ManagedQueue, TakingFromAnEmptyQueueIsMisuse) {
    // Holds pointers so that the value returned from an empty queue can be checked as null once
    // throwing is off.
    Vantorin::ManagedQueue<std::shared_ptr<int>> queue;
    {
        ThrowingExceptions raising;
        EXPECT_THROW(queue.Dequeue(), std::logic_error);
        EXPECT_THROW(queue.Peek(), std::logic_error);
    }
    LogCapture log;
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_EQ(queue.Peek(), nullptr);
    // One line from Dequeue and one from Peek: both report the misuse before they return the empty
    // value.
    EXPECT_EQ(log.Count(LogType::Error), 2);
    EXPECT_TRUE(log.Contains("Exception has not been thrown! ManagedQueue: Dequeue of an empty queue"));
}

// ---- Semaphore ----

TEST(Semaphore, LockedAtTheFirstRaiseUnlockedAtTheLastRelease) {
    Vantorin::Semaphore semaphore;
    std::vector<std::string> events;
    semaphore.Locked.Add([&events] { events.push_back("locked"); });
    semaphore.Unlocked.Add([&events] { events.push_back("unlocked"); });
    // The value goes 0, 1, 2, 1, 0 over the two raises and two releases. Just the steps that leave
    // or reach zero raise an event, so holders may nest without repeated signals.
    semaphore.Raise();
    semaphore.Raise();
    EXPECT_THAT(events, ElementsAre("locked"));
    EXPECT_TRUE(semaphore.IsLocked());
    EXPECT_EQ(semaphore.Value(), 2);
    semaphore.Release();
    EXPECT_THAT(events, ElementsAre("locked"));
    semaphore.Release();
    EXPECT_THAT(events, ElementsAre("locked", "unlocked"));
    EXPECT_TRUE(semaphore.IsUnlocked());

    {
        ThrowingExceptions raising;
        EXPECT_EQ(ThrownMessage([&semaphore] { semaphore.Release(); }),
                  "Semaphore exception: Value is 0 when trying to release");
    }
    LogCapture log;
    semaphore.Release();
    EXPECT_TRUE(log.Contains(LogType::Error,
                             "Exception has not been thrown! Semaphore exception: Value is 0 when trying to release"));
    // A release at zero is reported and changes nothing: the value does not go below zero and
    // Unlocked is not raised again.
    EXPECT_EQ(semaphore.Value(), 0);
    EXPECT_THAT(events, ElementsAre("locked", "unlocked"));
}

// ---- Performance ----

class PerformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantorin::Diagnostics::Performance::Reset();
        // Replaces the clock by a number that the tests move by hand, which makes the times exact.
        // The function captures the fixture, so TearDown has to take it out before the fixture
        // goes.
        Vantorin::Diagnostics::Performance::SetTickSource([this] { return now_; });
    }
    void TearDown() override {
        Vantorin::Diagnostics::Performance::SetTickSource(nullptr);
        Vantorin::Diagnostics::Performance::SetLoggerCreatedCheck(nullptr);
        Vantorin::Diagnostics::Performance::Reset();
    }

    std::int64_t now_ = 5'000'000;
};

TEST_F(PerformanceTest, EndExecutionLogsMillisecondsAndTicks) {
    using Vantorin::Diagnostics::Performance;
    // The line and the measured time have to be the same with and without a logger; the same key
    // also serves twice, so the second round starts from a finished watch.
    for (bool loggerCreated : {true, false}) {
        Performance::SetLoggerCreatedCheck([loggerCreated] { return loggerCreated; });
        LogCapture log;
        Performance::StartExecution("k");
        now_ += 120'000;
        Performance::EndExecution("k");
        now_ += 990'000;  // stopped: no longer counting
        // Ten thousand ticks make a millisecond, so 120000 ticks read as 12 ms and, below, as
        // 0.012 s.
        EXPECT_EQ(log.Count("Performance: Execution of \"k\" took 12 ms (120000 ticks)"), 1) << loggerCreated;
        EXPECT_EQ(log.lines().size(), 1u) << log.Text();
        EXPECT_EQ(log.lines()[0].type, LogType::Log);
        double seconds = 0;
        EXPECT_TRUE(Performance::TryGetExecutionTimeSeconds("k", seconds));
        EXPECT_DOUBLE_EQ(seconds, 0.012);
    }
}

TEST_F(PerformanceTest, UnknownKeysAreReported) {
    using Vantorin::Diagnostics::Performance;
    LogCapture log;
    Performance::EndExecution("k");
    EXPECT_EQ(log.Count("Performance: The key \"k\" not being currently measured. ignoring"), 1);

    std::int64_t ticks = 7;
    double seconds = 7;
    EXPECT_FALSE(Performance::TryGetExecutionTimeTicks("k", ticks));
    EXPECT_FALSE(Performance::TryGetExecutionTimeSeconds("k", seconds));
    // Two lines, one for each of the two failed lookups above.
    EXPECT_EQ(log.Count("Performance: The key \"k\" has not been measured"), 2);

    // Without the logger only the time itself is worth a console line.
    Performance::SetLoggerCreatedCheck([] { return false; });
    log.Clear();
    Performance::EndExecution("other");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PerformanceTest, RestartingMeasuresAnewAndARunningWatchCounts) {
    using Vantorin::Diagnostics::Performance;
    Performance::StartExecution("k");
    now_ += 50'000;
    std::int64_t ticks = 0;
    EXPECT_TRUE(Performance::TryGetExecutionTimeTicks("k", ticks));
    // The watch is read while it still runs, so the time comes from the current clock and no
    // EndExecution is needed.
    EXPECT_EQ(ticks, 50'000);
    Performance::StartExecution("k");
    now_ += 20'000;
    Performance::EndExecution("k");
    EXPECT_TRUE(Performance::TryGetExecutionTimeTicks("k", ticks));
    // The second start drops the first 50000 ticks; a watch that went on would read 70000.
    EXPECT_EQ(ticks, 20'000);
}

// ---- Worker ----

class Job : public Vantorin::Worker::Task {
public:
    Job(std::string name, std::string work, std::vector<std::string>& journal)
        : name(std::move(name)), work(std::move(work)), journal_(journal) {}

    std::string name;
    std::string work;
    std::string cancels;  // the work this job undoes
    // When false, the job stays running after Execute() until the test calls Finish(), which lets
    // a test act while a task is under way.
    bool finishAtOnce = true;
    bool valid = true;

    void Execute() override {
        Task::Execute();
        // Written when the job starts and not when it ends, so a slow job is in the journal before
        // it is finished.
        journal_.push_back(name);
        if (finishAtOnce) Success();
    }
    bool IsValidTask() const override { return valid; }
    bool WouldCancel(const Task& task) const override {
        const auto* other = dynamic_cast<const Job*>(&task);
        // A job with no cancels text matches nothing, and a task of another type fails the cast
        // and does not match either.
        return other && !cancels.empty() && other->work == cancels;
    }
    bool IsTheSameAs(const Task& task) const override {
        const auto* other = dynamic_cast<const Job*>(&task);
        // Compares the work and not the name, so A1 and A2 with work "a" count as the same task
        // while the journal can still tell them apart.
        return other && other->work == work;
    }
    void Finish() { Success(); }

private:
    // Refers to the fixture's journal, which has to exist whenever a job is executed.
    std::vector<std::string>& journal_;
};

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostService_->Initialize();
        Vantorin::Core::SetServices({hostService_});
    }
    void TearDown() override {
        // A test may have stopped the host itself, so its state is asked first.
        if (hostService_->IsInitialized()) hostService_->Deinitialize();
        Vantorin::Core::ClearServices();
    }
    std::shared_ptr<Job> Make(std::string name, std::string work) {
        return std::make_shared<Job>(std::move(name), std::move(work), journal_);
    }
    std::shared_ptr<Job> MakeSlow(std::string name, std::string work) {
        auto job = Make(std::move(name), std::move(work));
        job->finishAtOnce = false;
        return job;
    }

    TestHost host_;
    std::shared_ptr<Vantorin::Engine::EngineBehaviourHostService> hostService_ =
        std::make_shared<Vantorin::Engine::EngineBehaviourHostService>();
    Vantorin::Worker::Worker<Job> worker_;
    std::vector<std::string> journal_;
};

TEST_F(WorkerTest, QueueIsSimplifiedBeforeEachTaskIsTaken) {
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, const char*, const char*>> jobs;  // name, work, cancels
        std::vector<std::string> runs;
    };
    // A later task can make earlier ones pointless. "close" undoes "open", so neither runs; A2
    // repeats A1, so A1 and the B between them go; C undoes B, so A and D remain. The last row
    // checks that unrelated tasks are left alone.
    const std::vector<Case> cases = {
        {"a task and the one cancelling it", {{"X", "open", ""}, {"Y", "close", "open"}}, {}},
        {"A, B, A keeps the last A", {{"A1", "a", ""}, {"B", "b", ""}, {"A2", "a", ""}}, {"A2"}},
        {"a cancel-out in the middle", {{"A", "a", ""}, {"B", "b", ""}, {"C", "c", "b"}, {"D", "d", ""}}, {"A", "D"}},
        {"nothing to simplify", {{"A", "a", ""}, {"B", "b", ""}}, {"A", "B"}},
    };
    for (const Case& c : cases) {
        journal_.clear();
        // Without the lock the first job would start as soon as it is registered, and there would
        // be no full queue to simplify.
        worker_.Lock();
        for (const auto& [name, work, cancels] : c.jobs) {
            auto job = Make(name, work);
            job->cancels = cancels;
            EXPECT_TRUE(worker_.RegisterTask(job)) << c.what;
        }
        EXPECT_TRUE(journal_.empty()) << c.what;
        worker_.Unlock();
        host_.Step();
        EXPECT_EQ(journal_, c.runs) << c.what;
        EXPECT_TRUE(worker_.Tasks().empty()) << c.what;
        EXPECT_EQ(worker_.CurrentTask(), nullptr) << c.what;
    }
}

TEST_F(WorkerTest, RefusesTheRunningWorkAgainAndATaskQueuedTwice) {
    auto running = MakeSlow("A1", "a");
    EXPECT_TRUE(worker_.RegisterTask(running));
    EXPECT_THAT(journal_, ElementsAre("A1"));
    EXPECT_EQ(worker_.CurrentTask(), running);
    // The queue is empty and the running job does the same work, so another one would add nothing
    // and is refused.
    EXPECT_FALSE(worker_.RegisterTask(Make("A2", "a")));
    EXPECT_TRUE(worker_.Tasks().empty());

    auto other = Make("B", "b");
    EXPECT_TRUE(worker_.RegisterTask(other));
    LogCapture log;
    EXPECT_FALSE(worker_.RegisterTask(other));
    EXPECT_TRUE(log.Contains(LogType::Error, "Task already registered!"));
    // With something queued the running work may come again.
    EXPECT_TRUE(worker_.RegisterTask(Make("A3", "a")));
    EXPECT_EQ(worker_.Tasks().size(), 2u);

    running->Finish();
    host_.Step();
    // A1 was already running and is no longer in the queue, so A3 is not merged with it and runs
    // after B.
    EXPECT_THAT(journal_, ElementsAre("A1", "B", "A3"));
}

TEST_F(WorkerTest, LocksHoldTheNextTaskBack) {
    worker_.Lock();
    worker_.Lock();
    EXPECT_TRUE(worker_.RegisterTask(Make("A", "a")));
    // Two locks need two unlocks: the depth is still 1, and no number of frames starts A.
    worker_.Unlock();
    host_.Step(3);
    EXPECT_TRUE(journal_.empty());
    EXPECT_EQ(worker_.LockDepth(), 1);
    // The last unlock starts A directly, before another frame is run.
    worker_.Unlock();
    EXPECT_THAT(journal_, ElementsAre("A"));
    EXPECT_FALSE(worker_.IsLocked());

    // A lock taken while a task runs holds back the next one, not the running one.
    auto slow = MakeSlow("B", "b");
    worker_.RegisterTask(slow);
    worker_.RegisterTask(Make("C", "c"));
    worker_.Lock();
    // B may finish under the lock, but C stays queued until the unlock and the next frame.
    slow->Finish();
    host_.Step(3);
    EXPECT_THAT(journal_, ElementsAre("A", "B"));
    EXPECT_EQ(worker_.Tasks().size(), 1u);
    worker_.Unlock();
    host_.Step();
    EXPECT_THAT(journal_, ElementsAre("A", "B", "C"));

    LogCapture log;
    // One unlock too many reaches the semaphore at zero. Throwing is off here, so the misuse shows
    // up as a logged error.
    worker_.Unlock();
    EXPECT_TRUE(log.Contains(LogType::Error, "Semaphore exception: Value is 0 when trying to release"));
}

TEST_F(WorkerTest, RunsFrameByFrameOnTheHostAndAbortsInvalidTasks) {
    auto slow = MakeSlow("A", "a");
    auto invalid = Make("B", "b");
    invalid->valid = false;
    worker_.RegisterTask(slow);
    worker_.RegisterTask(invalid);
    worker_.RegisterTask(Make("C", "c"));
    EXPECT_EQ(slow->CurrentState(), Vantorin::Worker::Task::State::Running);
    host_.Step(2);
    EXPECT_THAT(journal_, ElementsAre("A"));
    slow->Finish();
    // One frame is enough to pass over B and run C: the invalid task is marked Aborted without
    // being executed, so it leaves no journal entry.
    host_.Step();
    EXPECT_THAT(journal_, ElementsAre("A", "C"));
    EXPECT_EQ(invalid->CurrentState(), Vantorin::Worker::Task::State::Aborted);
    EXPECT_EQ(slow->CurrentState(), Vantorin::Worker::Task::State::Succeded);

    // The routine ended with the queue; a new registration starts a new one at once.
    worker_.RegisterTask(Make("D", "d"));
    EXPECT_THAT(journal_, ElementsAre("A", "C", "D"));

    // Once the host stops, nothing advances; the worker starts again on a running host.
    auto stuck = MakeSlow("E", "e");
    worker_.RegisterTask(stuck);
    worker_.RegisterTask(Make("F", "f"));
    // Stops the host while E runs and F waits. Finishing E then has no effect on F, however many
    // frames pass.
    hostService_->Deinitialize();
    stuck->Finish();
    host_.Step(3);
    EXPECT_THAT(journal_, ElementsAre("A", "C", "D", "E"));
    hostService_->Initialize();
    // This registration restarts the worker, which runs the waiting F before G, both without a
    // further frame.
    worker_.RegisterTask(Make("G", "g"));
    EXPECT_THAT(journal_, ElementsAre("A", "C", "D", "E", "F", "G"));
}

TEST_F(WorkerTest, ADroppedWorkerLeavesItsRoutineHarmless) {
    auto slow = MakeSlow("A", "a");
    auto next = Make("B", "b");
    {
        // Goes out of scope with A running and B queued. The test holds both jobs itself, so it
        // can still finish A and inspect B afterwards.
        Vantorin::Worker::Worker<Job> shortLived;
        shortLived.RegisterTask(slow);
        shortLived.RegisterTask(next);
    }
    slow->Finish();
    host_.Step(3);
    EXPECT_THAT(journal_, ElementsAre("A"));
    // Finishing A must not lead on to B once the worker is gone: B stays Idle, neither executed
    // nor aborted.
    EXPECT_EQ(next->CurrentState(), Vantorin::Worker::Task::State::Idle);
}

}  // namespace
