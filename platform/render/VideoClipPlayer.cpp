/*
 * Simulates clip playback as a clock: each Update adds the unscaled frame time to the position and
 * raises ClipEndReached once the clip's length is reached. Lengths come from a table shared by all
 * players and guarded by a mutex. Starting a clip or setting a target paints the target in the
 * clip's colour.
 */
#include "platform/render/VideoClipPlayer.h"

#include "platform/core/Time.h"
#include "platform/render/RenderTarget.h"

#include <functional>
#include <map>
#include <mutex>

namespace Engine::Render {
namespace {

struct ClipLengths {
    std::mutex mutex;
    std::map<std::string, double> byUrl;
};

ClipLengths& Lengths() {
    static ClipLengths lengths;
    return lengths;
}

}  // namespace

void VideoClipPlayer::SetClipLength(const std::string& url, double seconds) {
    auto& lengths = Lengths();
    std::lock_guard lock(lengths.mutex);
    if (seconds > 0.0)
        lengths.byUrl[url] = seconds;
    else
        lengths.byUrl.erase(url);
}

void VideoClipPlayer::ClearClipLengths() {
    auto& lengths = Lengths();
    std::lock_guard lock(lengths.mutex);
    lengths.byUrl.clear();
}

double VideoClipPlayer::length() const {
    auto& lengths = Lengths();
    std::lock_guard lock(lengths.mutex);
    const auto found = lengths.byUrl.find(url_);
    return found == lengths.byUrl.end() ? DefaultClipLengthSeconds : found->second;
}

void VideoClipPlayer::SetUrl(std::string url) {
    url_ = std::move(url);
    position_ = 0.0;
    playing_ = !url_.empty();
    PaintTarget();
}

void VideoClipPlayer::SetTarget(std::shared_ptr<RenderTarget> target) {
    target_ = std::move(target);
    PaintTarget();
}

void VideoClipPlayer::Play() {
    if (playing_ || url_.empty()) return;
    position_ = 0.0;
    playing_ = true;
    PaintTarget();
}

void VideoClipPlayer::Stop() {
    playing_ = false;
    position_ = 0.0;
}

void VideoClipPlayer::Update() {
    if (!playing_) return;
    position_ += Time::unscaledDeltaTime();
    const double clip = length();
    // The slack lets a position a hair short of the end count as reached.
    if (position_ + kTimeSlack < clip) return;
    // When looping, an overshoot larger than the slack is carried over: 10.5 in a clip of 10
    // seconds goes on at 0.5.
    if (looping)
        position_ = position_ - clip > kTimeSlack ? position_ - clip : 0.0;
    else {
        playing_ = false;
        position_ = clip;
    }
    // Raised last, when the state is settled, so a SetUrl or Play called by a handler is not
    // overwritten.
    ClipEndReached.Raise(this);
}

void VideoClipPlayer::PaintTarget() {
    if (!target_ || output != VideoOutput::RenderTarget || url_.empty()) return;
    // One colour per clip stands in for its frames.
    const std::size_t hash = std::hash<std::string>{}(url_);
    // Each channel takes seven bits of the hash, 0 to 127, and adds 64, so it stays between 64 and
    // 191, away from black and white.
    target_->Fill(Color32(static_cast<std::uint8_t>(64 + (hash & 0x7f)),
                          static_cast<std::uint8_t>(64 + ((hash >> 8) & 0x7f)),
                          static_cast<std::uint8_t>(64 + ((hash >> 16) & 0x7f)), 255));
}

}  // namespace Engine::Render
