// The engine's random ranges, repeated sequences from a seed, and a scripted source.
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

using namespace Engine;

namespace {

// Tests share the process-wide source, so each one must leave the default behind, or a seed or
// script would carry over into the next.
class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { Random::SetSource(nullptr); }
};

TEST_F(RandomTest, RangesFollowTheEngineRules) {
    // A fixed seed makes the sampled checks below give the same result on every run.
    Random::InitState(1234);
    std::set<int> seen;
    bool sawMax = false;
    for (int i = 0; i < 20000; ++i) {
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
        const float f = Random::Range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        const float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        // About one draw in 10000 is this high, so 20000 draws are expected to hold two; this
        // checks that the top of the range is approached.
        sawMax |= u >= 0.9999f;
        const auto p = Random::insideUnitSphere();
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f + 1e-6f);
    }
    // Every allowed integer must turn up, including the lower bound, while 3 stays excluded.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_TRUE(sawMax);

    for (auto [min, max] : {std::pair{5, 5}, std::pair{5, 1}, std::pair{-1, -7}})
        EXPECT_EQ(Random::Range(min, max), min);
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
    const float reversed = Random::Range(2.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 2.0f);
    // Extreme int ranges neither overflow nor leave the range.
    const int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST_F(RandomTest, InitStateRepeatsTheSequence) {
    // Each element combines a float draw and an int draw, so both overloads have to follow the
    // seed for the sequences to match.
    auto draw = [] {
        std::vector<float> values;
        for (int i = 0; i < 8; ++i)
            values.push_back(Random::Range(0.0f, 100.0f) + static_cast<float>(Random::Range(0, 1000)));
        return values;
    };
    Random::InitState(42);
    const auto first = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), first);
    Random::InitState(43);
    EXPECT_NE(draw(), first);
}

TEST_F(RandomTest, AScriptedSourceDrivesTheProcessWideCallsWithinTheirRanges) {
    auto scripted = std::make_shared<ScriptedRandom>();
    // Each kind has its own queue, so order matters only within a kind: 2 is served before 99, and
    // 0.25 before -4.
    scripted->PushInt(2).PushInt(99).PushFloat(0.25f).PushFloat(-4.0f).PushValue(0.5f).PushPoint({0.1f, 0.2f, 0.3f});
    Random::SetSource(scripted);
    EXPECT_EQ(Random::Source(), scripted);

    EXPECT_EQ(Random::Range(0, 5), 2);
    EXPECT_EQ(Random::Range(0, 5), 4);  // out of range: pulled to the last allowed value
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 0.25f);
    // The scripted -4 is raised to the lower bound.
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Random::value(), 0.5f);
    const auto p = Random::insideUnitSphere();
    EXPECT_EQ(p.y, 0.2f);
    // Zero left over shows that each call above consumed exactly one entry of its own kind.
    EXPECT_EQ(scripted->Remaining(), 0u);

    // Run dry, it falls back to a seeded generator and keeps the ranges.
    const int v = Random::Range(10, 20);
    EXPECT_GE(v, 10);
    EXPECT_LT(v, 20);

    Random::SetSource(nullptr);
    // The local pointer still owns the scripted source, so the new generator cannot reuse its
    // address and make this comparison misleading.
    EXPECT_NE(Random::Source(), scripted);
}

}  // namespace
