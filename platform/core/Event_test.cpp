// Events: member handlers keyed by object and method, tokens for callables, handlers changing the list mid-raise.
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Writes to a log it does not own, so several listeners can share one vector and a test reads the
// call order across all of them. The vector must outlive each raise.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void OnValue(int v) { log->push_back(name + " " + std::to_string(v)); }
    void OnValueConst(int v) const { log->push_back(name + " const " + std::to_string(v)); }
    void Other(int) { log->push_back(name + " other"); }
};
struct DerivedListener : Listener {};

TEST(Event, MemberHandlersAreKeyedByObjectAndMethodSoRemoveThenAddAttachesOnce) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> event;
    event.Raise(1);                                      // no handlers: nothing happens
    EXPECT_FALSE(event.Remove(&a, &Listener::OnValue));  // never added

    // The first Remove finds nothing and the next two each take out the entry of the round before,
    // so three rounds leave one attachment. Without the Remove, "a 2" would be logged three times.
    for (int i = 0; i < 3; ++i) {
        event.Remove(&a, &Listener::OnValue);
        event.Add(&a, &Listener::OnValue);
    }
    event.Add(&b, &Listener::OnValue);
    event.Add(&a, &Listener::Other);
    event.Add(&a, &Listener::OnValueConst);
    EXPECT_EQ(event.Count(), 4u);
    event.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a 2", "b 2", "a other", "a const 2"}));

    // Only the exact pair goes: b's handler and a's other method stay.
    EXPECT_TRUE(event.Remove(&a, &Listener::OnValue));
    // The const method goes through its own overload, and its pointer type is part of the key, so
    // it needs its own Remove.
    EXPECT_TRUE(event.Remove(&a, &Listener::OnValueConst));
    log.clear();
    event.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b 3", "a other"}));

    // A derived object with a base-class method is the same key as through the base.
    DerivedListener d;
    d.log = &log;
    d.name = "d";
    Event<int> derived;
    derived.Add(&d, &Listener::OnValue);
    // Add turned the derived pointer into a Listener pointer before making the key, so both calls
    // compare the same address and method type.
    EXPECT_TRUE(derived.Remove(static_cast<Listener*>(&d), &Listener::OnValue));
    EXPECT_TRUE(derived.Empty());
}

TEST(Event, CallablesAreRemovedByToken) {
    Event<> event;
    int a = 0, b = 0;
    auto ta = event.Add([&] { ++a; });
    auto tb = event.Add([&] { ++b; });
    EXPECT_NE(ta, tb);
    // A null callable becomes an empty handler, which gets token 0 and is not stored. That is why
    // Remove(0) can simply answer false.
    EXPECT_EQ(event.Add(nullptr), 0u);
    event.Raise();
    EXPECT_TRUE(event.Remove(ta));
    EXPECT_FALSE(event.Remove(ta));
    EXPECT_FALSE(event.Remove(0));
    // Only b's handler is left by now, so a stays at 1 and b reaches 2.
    event();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    // Tokens are unique across events, so one event's token never removes another's handler.
    Event<> other;
    other.Add([] {});
    EXPECT_FALSE(other.Remove(tb));
    EXPECT_EQ(other.Count(), 1u);
}

TEST(Event, HandlersChangingTheListDuringARaise) {
    Event<const std::string&> event;
    std::vector<std::string> log;
    EventToken self = 0, victim = 0;
    self = event.Add([&](const std::string& s) {
        log.push_back("self " + s);
        // The raise works on a snapshot that shares the entry, so the callable stays alive while
        // it removes itself.
        event.Remove(self);
    });
    event.Add([&](const std::string& s) {
        log.push_back("remover " + s);
        // The victim is later in the same snapshot. Its removed flag is checked just before the
        // call, so it is skipped even in the raise that removes it.
        event.Remove(victim);
        event.Add([&](const std::string& later) { log.push_back("added " + later); });
    });
    victim = event.Add([&](const std::string& s) { log.push_back("victim " + s); });
    event.Add([&](const std::string& s) { log.push_back("last " + s); });

    event.Raise("one");
    EXPECT_EQ(log, (std::vector<std::string>{"self one", "remover one", "last one"}));
    log.clear();
    event.Raise("two");
    // The second raise adds another handler too, but that one waits, so "added two" appears once,
    // from the handler added during "one".
    EXPECT_EQ(log, (std::vector<std::string>{"remover two", "last two", "added two"}));
}

TEST(Event, AHandlerExceptionReachesTheRaiserAndSkipsTheRest) {
    Event<int> event;
    int after = 0;
    event.Add([](int) { throw std::runtime_error("handler failed"); });
    event.Add([&](int) { ++after; });
    EXPECT_THROW(event.Raise(1), std::runtime_error);
    EXPECT_EQ(after, 0);
    // The exception leaves the list as it was: the handler that threw stays attached.
    EXPECT_EQ(event.Count(), 2u);
}

}  // namespace
