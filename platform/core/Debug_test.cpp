#include "platform/core/Debug.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Debug, SinkCapturesLinesAndCanBeRestored) {
    std::vector<std::pair<Engine::LogType, std::string>> lines;
    auto previous = Engine::Debug::SetSink([&](Engine::LogType t, const std::string& m, const Engine::Object*) {
        lines.emplace_back(t, m);
    });
    Engine::Debug::Log("a");
    Engine::Debug::LogWarning("b");
    Engine::Debug::LogException(std::runtime_error("c"));
    Engine::Debug::SetSink(previous);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].first, Engine::LogType::Warning);
    EXPECT_EQ(lines[2].second, "c");
}
