/*
 * Keeps a decibel volume for each group and turns it into a linear gain by walking from the group
 * up through its parents. Exposed parameters hold no value of their own: setting, reading and
 * clearing one goes through Find to the volume of its group, so two names for one group share it.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace Engine::Audio {
namespace {
constexpr float kSilent = -80.0f, kLoudest = 20.0f;
}

void AudioMixerGroup::SetVolumeDecibels(float db) { volumeDb_ = std::clamp(db, kSilent, kLoudest); }

// Gains multiply along the chain: -20 dB under a parent at +20 dB gives 0.1 x 10 = 1. One silent
// group makes the whole product 0.
float AudioMixerGroup::Attenuation() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g; g = g->parent_.get())
        gain *= g->volumeDb_ <= kSilent ? 0.0f : std::pow(10.0f, g->volumeDb_ / 20.0f);
    return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    // Master must stay first, since master() returns the front of the list.
    groups_.push_back(std::make_shared<AudioMixerGroup>("Master", nullptr));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent) {
    groups_.push_back(std::make_shared<AudioMixerGroup>(std::move(name), parent ? std::move(parent) : master()));
    return groups_.back();
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name() == name) return g;
    return nullptr;
}

// Refusing null here lets SetFloat and GetFloat use the group unchecked. A repeated name is bound
// to the new group.
void AudioMixer::ExposeParameter(std::string name, std::shared_ptr<AudioMixerGroup> group) {
    if (!group) return;
    for (auto& p : parameters_)
        if (p.name == name) {
            p.group = std::move(group);
            return;
        }
    parameters_.push_back({std::move(name), std::move(group)});
}

// The pointer is good only until ExposeParameter next changes the list.
const AudioMixer::Parameter* AudioMixer::Find(std::string_view name) const {
    for (const auto& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    const Parameter* p = Find(name);
    if (!p) return false;
    // The group clamps the value, so 35 reads back as 20.
    p->group->SetVolumeDecibels(value);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const Parameter* p = Find(name);
    if (!p) return false;
    value = p->group->volumeDecibels();
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) { return SetFloat(name, 0.0f); }

}  // namespace Engine::Audio
