#pragma once

#include <string>
#include <string_view>

namespace Engine::Render {

class Shader {
public:
    // A stable id per property name for this run ("_Exposure", "_Color"); the same name always gives
    // the same id, different names different ones.
    static int PropertyToID(std::string_view name);
    // The name behind an id, "" for one never handed out.
    static std::string NameOf(int id);
};

}  // namespace Engine::Render
