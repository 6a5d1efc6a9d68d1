/*
 * Keeps the current quality as an index into a constant table built on first use. SetQualityLevel
 * refuses indices outside the table, and current() relies on that, as it does not check again.
 */
#include "platform/render/QualitySettings.h"

#include "platform/core/Debug.h"

namespace Engine::Render {
namespace {
// Must be a valid index of levels(), since Reset stores it without a check.
constexpr int kStartLevel = 1;
int level = kStartLevel;
}  // namespace

const std::vector<QualityLevel>& QualitySettings::levels() {
    static const std::vector<QualityLevel> all{
        {"Low", 20.0f, 0, 0.7f, 1},
        {"Normal", 60.0f, 2, 1.0f, 2},
    };
    return all;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const auto& l : levels()) out.push_back(l.name);
    return out;
}

int QualitySettings::GetQualityLevel() { return level; }

void QualitySettings::SetQualityLevel(int index, bool) {
    if (index < 0 || index >= static_cast<int>(levels().size())) {
        Debug::LogError("QualitySettings.SetQualityLevel: no quality level " + std::to_string(index));
        return;
    }
    level = index;
}

const QualityLevel& QualitySettings::current() { return levels()[static_cast<std::size_t>(level)]; }

void QualitySettings::Reset() { level = kStartLevel; }

}  // namespace Engine::Render
