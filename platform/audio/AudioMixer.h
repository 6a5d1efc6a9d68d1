#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Audio {

// A bus of the mixer; its volume (decibels) applies to every source routed to it and to its subgroups.
class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
        : name_(std::move(name)), parent_(std::move(parent)) {}
    const std::string& name() const { return name_; }
    const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }
    float volumeDecibels() const { return volumeDb_; }
    void SetVolumeDecibels(float db);
    // Linear gain of this group and its parents: 10^(dB/20) each, and 0 at -80 dB or below.
    float Attenuation() const;

private:
    std::string name_;
    std::shared_ptr<AudioMixerGroup> parent_;
    float volumeDb_ = 0.0f;
};

// A mixer asset: a "Master" group, subgroups, and exposed parameters by name that stand for a
// group's volume in decibels (-80 to 20), as the vehicle sounds' "volume" does.
class AudioMixer {
public:
    explicit AudioMixer(std::string name);
    static std::shared_ptr<AudioMixer> Create(std::string name) {
        return std::make_shared<AudioMixer>(std::move(name));
    }

    const std::string& name() const { return name_; }
    const std::shared_ptr<AudioMixerGroup>& master() const { return groups_.front(); }
    // Under `parent`, or under Master when none.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent = nullptr);
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;

    void ExposeParameter(std::string name, std::shared_ptr<AudioMixerGroup> group);
    // False (and nothing changes) for a name that is not exposed.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    // Back to 0 dB.
    bool ClearFloat(std::string_view name);

private:
    struct Parameter {
        std::string name;
        std::shared_ptr<AudioMixerGroup> group;
    };
    const Parameter* Find(std::string_view name) const;

    std::string name_;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::vector<Parameter> parameters_;
};

}  // namespace Engine::Audio
