// The log: its sink, its notifications on the main thread with their types, and the engine facts tests may set.
#include "platform/core/Debug.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// One call of the sink. The context is kept as a bare pointer and only compared.
struct Captured {
    Engine::LogType type;
    std::string message;
    const Engine::Object* context;
};

// A line to write and the standard stream it must reach when no sink is installed.
struct Line {
    Engine::LogType type;
    const char* message;
    bool toStdout;
};
const Line kLines[] = {
    {Engine::LogType::Log, "info line", true},
    {Engine::LogType::Warning, "warning line", false},
    {Engine::LogType::Error, "error line", false},
    {Engine::LogType::Exception, "exception line", false},
};

// Goes through the public function of each type, so the tests also check that every function
// passes on the right type. The exception carries the text as its what(), which is the message
// expected back.
void WriteLine(const Line& line, const Engine::Object* context) {
    switch (line.type) {
        case Engine::LogType::Log: Engine::Debug::Log(line.message, context); break;
        case Engine::LogType::Warning: Engine::Debug::LogWarning(line.message, context); break;
        case Engine::LogType::Error: Engine::Debug::LogError(line.message, context); break;
        case Engine::LogType::Exception: Engine::Debug::LogException(std::runtime_error(line.message), context); break;
    }
}

}  // namespace

// Every line is written twice, first without and then with a context, which makes eight captured
// entries for the four lines.
TEST(Debug, SinkCapturesLinesAndCanBeRestored) {
    std::vector<Captured> lines;
    auto previous = Engine::Debug::SetSink([&](Engine::LogType t, const std::string& m, const Engine::Object* context) {
        lines.push_back({t, m, context});
    });
    // Only compared, never used.
    const auto* context = reinterpret_cast<const Engine::Object*>(&lines);
    for (const auto& line : kLines) {
        WriteLine(line, nullptr);
        WriteLine(line, context);
    }
    // Put back before the assertions, since a failing ASSERT leaves the test at once and the sink
    // refers to the local vector.
    Engine::Debug::SetSink(previous);
    ASSERT_EQ(lines.size(), 2 * std::size(kLines));
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        for (std::size_t withContext = 0; withContext < 2; ++withContext) {
            // The third line (i = 2) has its entries at 4 without a context and at 5 with one.
            const auto& got = lines[2 * i + withContext];
            EXPECT_EQ(got.type, kLines[i].type) << kLines[i].message;
            EXPECT_EQ(got.message, kLines[i].message);
            EXPECT_EQ(got.context, withContext ? context : nullptr) << kLines[i].message;
        }
    }
}

TEST(Debug, WithoutASinkInfoGoesToStdoutAndTheRestToStderr) {
    auto previous = Engine::Debug::SetSink({});
    for (const auto& line : kLines) {
        // Both streams are captured afresh for each line, so a line that lands on the wrong
        // stream, or on both, fails under its own name.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        WriteLine(line, nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // The console ends each line with a newline that the message itself does not have.
        const std::string expected = std::string(line.message) + "\n";
        EXPECT_EQ(out, line.toStdout ? expected : "") << line.message;
        EXPECT_EQ(err, line.toStdout ? "" : expected) << line.message;
    }
    Engine::Debug::SetSink(previous);
}

// ---- the log notification ----

#include "platform/testing/TestHost.h"

#include <thread>

namespace {
// A notification as the handler got it, with the strings copied because they arrive by reference.
struct Notified {
    std::string message, stack;
    Engine::LogMessageType type;
};
}  // namespace

TEST(DebugNotification, DeliversEveryLineOnTheMainThreadWithItsTypeAndStackText) {
    Engine::Testing::TestHost host;
    // A sink that discards everything keeps the output quiet and shows that the notification is
    // raised whatever the sink does.
    auto previous = Engine::Debug::SetSink([](Engine::LogType, const std::string&, const Engine::Object*) {});
    std::vector<Notified> got;
    // Asking for the event is also what switches notifications on; lines written before the first
    // such call are not queued for anyone.
    const auto token =
        Engine::Debug::messageLogged().Add([&](const std::string& m, const std::string& s, Engine::LogMessageType t) {
            got.push_back({m, s, t});
        });

    Engine::Debug::Log("main line");
    // Caught through the base class, so the type name below can only come from the exception's
    // dynamic type.
    try {
        throw std::out_of_range("caught");
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
    }
    // Both lines are here without a frame having passed: on the main thread, with no handler
    // running, they are raised inside the call.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, Engine::LogMessageType::Log);
    // Checked as a number too, because stored log files depend on the values and not on the names.
    EXPECT_EQ(static_cast<int>(got[0].type), 3);
    EXPECT_EQ(got[0].stack, "");
    EXPECT_EQ(static_cast<int>(got[1].type), 4);
    EXPECT_EQ(got[1].message, "caught");
    // The stack text is the type name followed by a newline, so it is searched rather than
    // compared.
    EXPECT_NE(got[1].stack.find("std::out_of_range"), std::string::npos);

    // Joining first means the warning has been written before the count is checked. The handler
    // runs on the main thread alone, so the vector needs no lock.
    std::thread([] { Engine::Debug::LogWarning("pool line"); }).join();
    EXPECT_EQ(got.size(), 2u);  // not on the pool thread
    // The new frame hands over the queued line.
    host.Step();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].message, "pool line");
    EXPECT_EQ(got[2].type, Engine::LogMessageType::Warning);

    // The handler refers to a local vector and must be gone before the test ends. The error that
    // follows shows that removal takes effect at once.
    Engine::Debug::messageLogged().Remove(token);
    Engine::Debug::LogError("after removal");
    EXPECT_EQ(got.size(), 3u);
    Engine::Debug::SetSink(previous);
}

// Number 1, Assert, is missing here because no console type maps to it.
TEST(DebugNotification, MapsEveryConsoleTypeToItsNumber) {
    EXPECT_EQ(static_cast<int>(Engine::ToMessageType(Engine::LogType::Error)), 0);
    EXPECT_EQ(static_cast<int>(Engine::ToMessageType(Engine::LogType::Warning)), 2);
    EXPECT_EQ(static_cast<int>(Engine::ToMessageType(Engine::LogType::Log)), 3);
    EXPECT_EQ(static_cast<int>(Engine::ToMessageType(Engine::LogType::Exception)), 4);
}

// ---- engine facts and the clipboard ----

#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/SystemInfo.h"

// Values set by a test must read back, then return to their defaults after the reset, so that one
// test cannot colour the next.
TEST(EngineFacts, AreSettableForTestsAndGoBackOnReset) {
    Engine::Testing::TestHost host;
    EXPECT_FALSE(Engine::Application::isMobilePlatform());
    EXPECT_EQ(Engine::Application::installerName(), "");
    // Memory size and system name differ between machines, so only their presence is checked.
    EXPECT_GT(Engine::SystemInfo::systemMemorySizeMB(), 0);
    EXPECT_FALSE(Engine::SystemInfo::operatingSystem().empty());
    Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
    Engine::Application::SetInstallerName("com.android.vending");
    Engine::SystemInfo::SetGraphicsMemorySizeMB(2048);
    Engine::SystemInfo::SetSupportsComputeShaders(true);
    EXPECT_TRUE(Engine::Application::isMobilePlatform());
    EXPECT_EQ(Engine::SystemInfo::graphicsMemorySizeMB(), 2048);

    Engine::Clipboard::SetText("copied line");
    EXPECT_EQ(Engine::Clipboard::GetText(), "copied line");
    std::string system;
    // The backend writes to and reads from a local string, so it must not outlive this test; the
    // reset below is expected to remove it.
    Engine::Clipboard::SetBackend({[&](const std::string& t) { system = t; }, [&] { return system; }});
    Engine::Clipboard::SetText("to the system");
    EXPECT_EQ(system, "to the system");

    Engine::Application::ResetForTests();
    EXPECT_FALSE(Engine::Application::isMobilePlatform());
    EXPECT_EQ(Engine::Application::installerName(), "");
    EXPECT_EQ(Engine::SystemInfo::graphicsMemorySizeMB(), 0);
    EXPECT_FALSE(Engine::SystemInfo::supportsComputeShaders());
    // The earlier text is still there, which also shows that the text sent to the backend never
    // touched the in-process string.
    EXPECT_EQ(Engine::Clipboard::GetText(), "copied line");  // the in-process one again
}
