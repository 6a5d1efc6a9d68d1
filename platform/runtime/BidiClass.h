#pragma once

namespace Engine {

// The Unicode bidirectional class of code points, from GNU FriBidi's tables.
class BidiClass {
public:
    // Strong right-to-left: class R (Hebrew and other scripts) or AL (Arabic letter).
    static bool IsRightToLeft(char32_t codePoint);
};

}  // namespace Engine
