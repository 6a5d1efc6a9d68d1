#pragma once

#include <string_view>

namespace Engine {

// Named marks in the frame's timeline. Nothing records them yet; callers mark what a profile would show.
class Profiler {
public:
    static void Mark(std::string_view name) { (void)name; }
};

}  // namespace Engine
