/*
 * Moves particle systems between playing, paused and stopped by two flags, and advances the clock
 * of those playing. ForEach applies a change to this system alone or to the children's too.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Time.h"

namespace Engine::Render {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        // Only a paused system resumes where it was; otherwise the clock restarts at 0.
        if (!p.paused_) p.time_ = 0.0f;
        p.playing_ = true;
        p.paused_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        p.playing_ = false;
        p.paused_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        if (!p.playing_) return;
        p.playing_ = false;
        p.paused_ = true;
    });
}

void ParticleSystem::Start() {
    // Play(false), because each child decides by its own playOnAwake.
    if (playOnAwake && !playing_ && !paused_) Play(false);
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    if (!loop && time_ >= duration) {
        time_ = duration;
        playing_ = false;
    }
}

}  // namespace Engine::Render
