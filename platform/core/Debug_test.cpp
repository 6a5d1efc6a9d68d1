#include "platform/core/Debug.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct Captured {
    Engine::LogType type;
    std::string message;
    const Engine::Object* context;
};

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

void WriteLine(const Line& line, const Engine::Object* context) {
    switch (line.type) {
        case Engine::LogType::Log: Engine::Debug::Log(line.message, context); break;
        case Engine::LogType::Warning: Engine::Debug::LogWarning(line.message, context); break;
        case Engine::LogType::Error: Engine::Debug::LogError(line.message, context); break;
        case Engine::LogType::Exception: Engine::Debug::LogException(std::runtime_error(line.message), context); break;
    }
}

}  // namespace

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
    Engine::Debug::SetSink(previous);
    ASSERT_EQ(lines.size(), 2 * std::size(kLines));
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        for (std::size_t withContext = 0; withContext < 2; ++withContext) {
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
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        WriteLine(line, nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string expected = std::string(line.message) + "\n";
        EXPECT_EQ(out, line.toStdout ? expected : "") << line.message;
        EXPECT_EQ(err, line.toStdout ? "" : expected) << line.message;
    }
    Engine::Debug::SetSink(previous);
}
