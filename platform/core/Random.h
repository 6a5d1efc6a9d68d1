#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace Engine {

struct RandomPoint3 {
    float x = 0, y = 0, z = 0;
};

// Where random numbers come from. Random applies the engine's range rules on top, so a source
// only has to deliver plausible values.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual void InitState(int seed) = 0;
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    virtual float Range(float minInclusive, float maxInclusive) = 0;
    virtual float Value() = 0;
    virtual RandomPoint3 InsideUnitSphere() = 0;
};

// The engine's generator (xorshift128, seeded through splitmix64). Thread-safe.
class XorShiftRandom final : public IRandomSource {
public:
    explicit XorShiftRandom(int seed);
    XorShiftRandom();  // seeded from the system's entropy
    void InitState(int seed) override;
    int Range(int minInclusive, int maxExclusive) override;
    float Range(float minInclusive, float maxInclusive) override;
    float Value() override;
    RandomPoint3 InsideUnitSphere() override;

private:
    std::uint32_t Next();
    float Unit();
    std::mutex mutex_;
    std::uint32_t s_[4]{};
};

// For tests: each call takes the next scripted value of its kind; when none is left it falls
// back to a generator seeded with 0 (or the InitState seed).
class ScriptedRandom final : public IRandomSource {
public:
    ScriptedRandom& PushInt(int value);             // Range(int, int)
    ScriptedRandom& PushFloat(float value);         // Range(float, float)
    ScriptedRandom& PushValue(float value);         // Value()
    ScriptedRandom& PushPoint(RandomPoint3 point);  // InsideUnitSphere()
    std::size_t Remaining() const;

    void InitState(int seed) override;
    int Range(int minInclusive, int maxExclusive) override;
    float Range(float minInclusive, float maxInclusive) override;
    float Value() override;
    RandomPoint3 InsideUnitSphere() override;

private:
    mutable std::mutex mutex_;
    std::deque<int> ints_;
    std::deque<float> floats_, values_;
    std::deque<RandomPoint3> points_;
    XorShiftRandom fallback_{0};
};

// The process-wide random source, with the engine's ranges.
class Random {
public:
    // [min, max); min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included (either order).
    static float Range(float minInclusive, float maxInclusive);
    // [0, 1], both ends included.
    static float value();
    // A point inside (or on) the sphere of radius 1.
    static RandomPoint3 insideUnitSphere();
    static void InitState(int seed);

    // Installs a source (null restores the engine's generator); returns what was installed
    // before (possibly null), so a test can put it back.
    static std::shared_ptr<IRandomSource> SetSource(std::shared_ptr<IRandomSource> source);
    static std::shared_ptr<IRandomSource> Source();
};

}  // namespace Engine
