/*
 * Turns queued key events into per-key state that can be asked about for the current frame.
 * Enqueue stores events under a normalized name, and Sample applies them once per frame, stamping
 * the frame number on each change. The queries compare that stamp with the current frame, so
 * nothing has to be reset when a frame ends. Sample must therefore run before anything that asks.
 */
#include "platform/input/Keyboard.h"

#include "platform/core/Time.h"
#include "platform/input/InputControls.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Engine::Input {
namespace {
struct KeyEvent {
    std::string key;
    bool pressed;
};
// The stamps start at -1, so a key that has not changed matches no frame.
struct KeyState {
    bool down = false;
    std::int64_t downFrame = -1, upFrame = -1;
};
struct State {
    std::deque<KeyEvent> queue;
    std::unordered_map<std::string, KeyState> keys;
};
State& S() {
    static State state;
    return state;
}
std::int64_t Frame() { return Time::frameCount(); }
// Null for a key without any applied event. A lookup does not add an entry.
const KeyState* Find(std::string_view key) {
    auto& keys = S().keys;
    auto it = keys.find(InputControls::Normalize(key));
    return it == keys.end() ? nullptr : &it->second;
}
}  // namespace

bool Keyboard::IsDown(std::string_view key) {
    const KeyState* k = Find(key);
    return k && k->down;
}

bool Keyboard::WentDownThisFrame(std::string_view key) {
    const KeyState* k = Find(key);
    return k && k->downFrame == Frame();
}

bool Keyboard::WentUpThisFrame(std::string_view key) {
    const KeyState* k = Find(key);
    return k && k->upFrame == Frame();
}

std::vector<std::string> Keyboard::KeysWentDownThisFrame() {
    std::vector<std::string> keys;
    for (const auto& [key, state] : S().keys)
        if (state.downFrame == Frame()) keys.push_back(key);
    // The map has no fixed order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

void Keyboard::Enqueue(std::string_view key, bool pressed) {
    if (key.empty()) return;
    S().queue.push_back({InputControls::Normalize(key), pressed});
}

// With down, up queued for one key, down is applied now and up moves to the next frame.
void Keyboard::Sample() {
    auto& s = S();
    const std::int64_t frame = Frame();
    // One change per key and frame: a later change of a key that already changed waits, and so does
    // everything queued after it for that key.
    std::unordered_set<std::string> changed;
    std::deque<KeyEvent> later;
    for (auto& e : s.queue) {
        if (changed.contains(e.key)) {
            later.push_back(std::move(e));
            continue;
        }
        KeyState& k = s.keys[e.key];
        // Skipped without marking the key as changed, so a real change behind it still counts this
        // frame.
        if (e.pressed == k.down) continue;  // a repeat of the state it is in
        k.down = e.pressed;
        (e.pressed ? k.downFrame : k.upFrame) = frame;
        changed.insert(e.key);
    }
    s.queue = std::move(later);
}

// Held keys are forgotten without reading as released.
void Keyboard::Clear() {
    auto& s = S();
    s.queue.clear();
    s.keys.clear();
}

}  // namespace Engine::Input
