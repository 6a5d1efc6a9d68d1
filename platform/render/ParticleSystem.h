#pragma once

#include "platform/core/Behaviour.h"

namespace Engine::Render {

// A particle effect as state: playing or stopped, and how long it has played. A non-looping effect
// stops by itself after `duration` seconds of scaled time. With playOnAwake it starts before its
// first frame.
class ParticleSystem : public Behaviour {
public:
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;

    // withChildren: the particle systems of the child objects too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    float time() const { return time_; }

protected:
    void Start() override;
    void Update() override;

private:
    template <class F>
    void ForEach(bool withChildren, F&& f);

    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
};

}  // namespace Engine::Render
