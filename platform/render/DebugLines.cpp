/*
 * Keeps the overlay's lines in one list that is pruned whenever a line is drawn or the list is
 * read.
 */
#include "platform/render/DebugLines.h"

#include "platform/core/Time.h"

#include <algorithm>

namespace Engine::Render {
namespace {

std::vector<DebugLine>& Lines() {
    static std::vector<DebugLine> lines;
    return lines;
}

bool Expired(const DebugLine& line) {
    // A line of duration 0 has run out at once by time; the frame test keeps it to the end of its
    // frame.
    return line.frame < Time::frameCount() && Time::time() >= line.startTime + line.duration;
}

void DropExpired() { std::erase_if(Lines(), Expired); }

}  // namespace

void DebugLines::Draw(const Vector3& from, const Vector3& to, const Color& color, float duration) {
    DropExpired();
    Lines().push_back({from, to, color, std::max(duration, 0.0f), Time::time(), Time::frameCount()});
}

std::vector<DebugLine> DebugLines::Active() {
    DropExpired();
    return Lines();
}

void DebugLines::Clear() { Lines().clear(); }

}  // namespace Engine::Render
