#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"

#include <string>

namespace Engine::Render {

// A line of text drawn in the world (a parcel's id, a label), as state: its text and colour. It is
// shown while its object is active.
class WorldText : public Behaviour {
public:
    std::string text;
    Color color = Color::white();
    float fontSize = 1.0f;

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }
    void SetColor(const Color& value) { color = value; }
};

}  // namespace Engine::Render
