#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

#include <memory>
#include <string>

namespace Engine::Render {

class RenderTarget;

// Where a clip comes from.
enum class VideoSource { Url };
// Where its picture goes.
enum class VideoOutput { RenderTarget, None };
// Where its sound goes.
enum class VideoAudioOutput { Direct, None };

// Plays a video clip as state: the position runs on the engine's unscaled clock while the component is
// active and enabled, and the clip's end is reported through ClipEndReached (each time round when
// looping; a clip that does not loop stops there). Setting the URL starts the clip from its beginning.
// Nothing is decoded: the target is covered with one colour chosen by the URL, so a window shows which
// clip plays. A clip's length is what SetClipLength recorded for its URL, else DefaultClipLengthSeconds.
// Main thread.
class VideoClipPlayer : public Behaviour {
public:
    static constexpr double DefaultClipLengthSeconds = 10.0;

    VideoSource source = VideoSource::Url;
    VideoOutput output = VideoOutput::RenderTarget;
    VideoAudioOutput audioOutput = VideoAudioOutput::Direct;
    bool looping = false;

    Event<VideoClipPlayer*> ClipEndReached;

    const std::string& url() const { return url_; }
    // Starts the clip at its beginning; an empty URL stops the player.
    void SetUrl(std::string url);
    const std::shared_ptr<RenderTarget>& target() const { return target_; }
    void SetTarget(std::shared_ptr<RenderTarget> target);

    // From the beginning when stopped, else nothing.
    void Play();
    // Back to the beginning, not playing.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    double position() const { return position_; }
    double length() const;

    // For tests and tools: the length of the clip at `url`; 0 or less forgets it.
    static void SetClipLength(const std::string& url, double seconds);
    static void ClearClipLengths();

protected:
    void Update() override;

private:
    void PaintTarget();

    std::string url_;
    std::shared_ptr<RenderTarget> target_;
    bool playing_ = false;
    double position_ = 0.0;
};

}  // namespace Engine::Render
