#pragma once

#include <memory>
#include <string>

namespace Engine::Audio {

// A sound asset as state: its name and length. Shared by the sources that play it.
class AudioClip {
public:
    AudioClip(std::string name, float lengthSeconds) : name_(std::move(name)), length_(lengthSeconds < 0.0f ? 0.0f : lengthSeconds) {}
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds) {
        return std::make_shared<AudioClip>(std::move(name), lengthSeconds);
    }
    const std::string& name() const { return name_; }
    float length() const { return length_; }

private:
    std::string name_;
    float length_;
};

}  // namespace Engine::Audio
