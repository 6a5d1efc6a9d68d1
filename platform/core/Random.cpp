/*
 * Serves random numbers to the whole process from one replaceable source. The static Random calls
 * copy the current source out under a global mutex, call it after that mutex is released, then
 * clamp numeric results into the requested range, while points and seeds pass straight through. A
 * source guards its own state with its own mutex. The scripted source hands out queued values
 * first and drops its lock before it turns to its fallback generator.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Engine {
namespace {

// Advances x through the reference, so consecutive calls on the same variable give different
// outputs.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int EntropySeed() {
    std::random_device device;
    return static_cast<int>(device());
}

std::mutex& SourceMutex() {
    static std::mutex m;
    return m;
}
// Hold SourceMutex while using the returned reference. Null means that the default generator must
// be created on the next request.
std::shared_ptr<IRandomSource>& Current() {
    static std::shared_ptr<IRandomSource> source;
    return source;
}

// Leaves out untouched when the queue is empty. The caller must hold the lock that guards the
// queue.
template <class T>
bool Pop(std::deque<T>& queue, T& out) {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
}

}  // namespace

XorShiftRandom::XorShiftRandom(int seed) { InitState(seed); }
XorShiftRandom::XorShiftRandom() : XorShiftRandom(EntropySeed()) {}

void XorShiftRandom::InitState(int seed) {
    std::lock_guard lock(mutex_);
    // Going through 32 bits prevents sign extension: seed -1 starts from 4294967295, not from 64
    // set bits.
    std::uint64_t x = static_cast<std::uint32_t>(seed);
    for (int i = 0; i < 4; i += 2) {
        const auto v = SplitMix(x);
        s_[i] = static_cast<std::uint32_t>(v);
        s_[i + 1] = static_cast<std::uint32_t>(v >> 32);
    }
    // Next only shifts and xors the state, so an all-zero state would yield 0 forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

// The caller must hold mutex_; locking it here would deadlock, since std::mutex is not recursive.
std::uint32_t XorShiftRandom::Next() {
    std::uint32_t t = s_[0] ^ (s_[0] << 11);
    s_[0] = s_[1];
    s_[1] = s_[2];
    s_[2] = s_[3];
    s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
    return s_[3];
}

// 24 bits, so both 0 and 1 are reachable exactly.
float XorShiftRandom::Unit() { return static_cast<float>(Next() >> 8) / static_cast<float>(0xFFFFFF); }

int XorShiftRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::lock_guard lock(mutex_);
    // Widened first because the difference may not fit an int: the full int range spans
    // 4294967295.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Scales a 32-bit draw to [0, span) without division. With span 5, a draw of 2147483648 gives
    // 2.5, cut to 2. Both factors are below 2^32, so the product fits 64 bits.
    const auto offset = (static_cast<std::uint64_t>(Next()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(offset));
}

float XorShiftRandom::Range(float minInclusive, float maxInclusive) {
    std::lock_guard lock(mutex_);
    return minInclusive + (maxInclusive - minInclusive) * Unit();
}

float XorShiftRandom::Value() {
    std::lock_guard lock(mutex_);
    return Unit();
}

RandomPoint3 XorShiftRandom::InsideUnitSphere() {
    std::lock_guard lock(mutex_);
    // Draws points in the enclosing cube until one lies in the sphere, which keeps the
    // distribution even. About 52% are accepted, so the number of draws used varies from call to
    // call.
    while (true) {
        RandomPoint3 p{Unit() * 2 - 1, Unit() * 2 - 1, Unit() * 2 - 1};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

ScriptedRandom& ScriptedRandom::PushInt(int value) {
    std::lock_guard lock(mutex_);
    ints_.push_back(value);
    return *this;
}
ScriptedRandom& ScriptedRandom::PushFloat(float value) {
    std::lock_guard lock(mutex_);
    floats_.push_back(value);
    return *this;
}
ScriptedRandom& ScriptedRandom::PushValue(float value) {
    std::lock_guard lock(mutex_);
    values_.push_back(value);
    return *this;
}
ScriptedRandom& ScriptedRandom::PushPoint(RandomPoint3 point) {
    std::lock_guard lock(mutex_);
    points_.push_back(point);
    return *this;
}
std::size_t ScriptedRandom::Remaining() const {
    std::lock_guard lock(mutex_);
    return ints_.size() + floats_.size() + values_.size() + points_.size();
}

// Reseeds the fallback only; values still queued are served first.
void ScriptedRandom::InitState(int seed) { fallback_.InitState(seed); }

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
    std::unique_lock lock(mutex_);
    int v;
    // A scripted value is returned as it is, even outside the bounds; Random::Range does the
    // clamping.
    if (Pop(ints_, v)) return v;
    lock.unlock();
    return fallback_.Range(minInclusive, maxExclusive);
}

float ScriptedRandom::Range(float minInclusive, float maxInclusive) {
    std::unique_lock lock(mutex_);
    float v;
    if (Pop(floats_, v)) return v;
    lock.unlock();
    return fallback_.Range(minInclusive, maxInclusive);
}

float ScriptedRandom::Value() {
    std::unique_lock lock(mutex_);
    float v;
    if (Pop(values_, v)) return v;
    lock.unlock();
    return fallback_.Value();
}

RandomPoint3 ScriptedRandom::InsideUnitSphere() {
    std::unique_lock lock(mutex_);
    RandomPoint3 p;
    if (Pop(points_, p)) return p;
    lock.unlock();
    return fallback_.InsideUnitSphere();
}

std::shared_ptr<IRandomSource> Random::Source() {
    std::lock_guard lock(SourceMutex());
    auto& source = Current();
    if (!source) source = std::make_shared<XorShiftRandom>();
    // The returned copy keeps the source alive for the caller even if SetSource replaces it
    // meanwhile.
    return source;
}

std::shared_ptr<IRandomSource> Random::SetSource(std::shared_ptr<IRandomSource> source) {
    std::lock_guard lock(SourceMutex());
    auto previous = std::move(Current());
    // After a null is stored, the next Source call builds a generator with a fresh entropy seed,
    // so an earlier InitState no longer applies.
    Current() = std::move(source);
    return previous;
}

// The range rules live here, so a scripted value outside the range is pulled into it.
int Random::Range(int minInclusive, int maxExclusive) {
    // Also protects the clamp below, which needs its low bound not above its high bound; here
    // maxExclusive - 1 could fall below minInclusive.
    if (maxExclusive <= minInclusive) return minInclusive;
    const int v = Source()->Range(minInclusive, maxExclusive);
    return std::clamp(v, minInclusive, maxExclusive - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float v = Source()->Range(minInclusive, maxInclusive);
    const float lo = std::min(minInclusive, maxInclusive), hi = std::max(minInclusive, maxInclusive);
    // NaN compares false with both bounds and would pass through the clamp unchanged.
    if (std::isnan(v)) return lo;
    return std::clamp(v, lo, hi);
}

float Random::value() {
    const float v = Source()->Value();
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

RandomPoint3 Random::insideUnitSphere() { return Source()->InsideUnitSphere(); }

void Random::InitState(int seed) { Source()->InitState(seed); }

}  // namespace Engine
