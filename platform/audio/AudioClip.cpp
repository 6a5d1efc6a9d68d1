/*
 * Turns the bytes of a WAV file into a clip with float samples. LoadWav fetches a resource and
 * passes it to FromWav, which first walks the chunks to find format and data, then checks the
 * format, and only then converts sample by sample. SetSamples stores the result and derives the
 * length from it. A failure on the way logs a line and gives null, so callers must test the
 * result.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"

#include <cstring>
#include <optional>

namespace Engine::Audio {
namespace {

// Builds the little-endian value byte by byte, so neither the host's byte order nor alignment
// matters: 44 AC 00 00 gives 44100. The caller must make sure that four bytes exist at this place.
std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// Compares exactly four bytes, which is why the format tag is written with its trailing space.
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) { return std::memcmp(&b[at], tag, 4) == 0; }

}  // namespace

// Channels and frequency are set before the length because it is computed from both; the fallback
// to 1 keeps the divisions valid. For example, 88200 samples in 2 channels at 44100 are 44100
// frames, or 1 second.
void AudioClip::SetSamples(std::vector<float> interleaved, int channels, int frequency) {
    samples_ = std::move(interleaved);
    channels_ = channels > 0 ? channels : 1;
    frequency_ = frequency > 0 ? frequency : 1;
    length_ = static_cast<float>(static_cast<double>(frameCount()) / frequency_);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, std::span<const std::uint8_t> bytes) {
    auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        Debug::LogError("AudioClip: " + name + " is no WAV clip we read: " + why);
        return nullptr;
    };
    if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) return fail("no RIFF WAVE header");
    std::optional<std::span<const std::uint8_t>> format, data;
    // Chunks are padded to even sizes; a size running past the end is cut to what is there.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = Read32(bytes, at + 4);
        // The loop condition guarantees eight header bytes, so this subtraction cannot wrap below
        // zero.
        const std::size_t available = std::min(size, bytes.size() - at - 8);
        const auto body = bytes.subspan(at + 8, available);
        // A later chunk with the same tag replaces an earlier one.
        if (Tag(bytes, at, "fmt ")) format = body;
        if (Tag(bytes, at, "data")) data = body;
        // Nothing can follow a chunk larger than the whole file, and stopping here keeps a huge
        // size out of the step below.
        if (size > bytes.size()) break;
        // A size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    // The fields read below end at byte 16.
    if (!format || format->size() < 16) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    std::uint16_t encoding = Read16(*format, 0);
    const int channels = Read16(*format, 2);
    // A rate too large for int turns negative here and is refused by the range check below.
    const auto rate = static_cast<int>(Read32(*format, 4));
    const int bits = Read16(*format, 14);
    // The extensible format names its encoding in its sub-format's first two bytes.
    if (encoding == 0xFFFE && format->size() >= 26) encoding = Read16(*format, 24);
    if (channels <= 0 || channels > 8 || rate <= 0 || rate > 384000) return fail("bad channel count or rate");
    const bool pcm = encoding == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool real = encoding == 3 && bits == 32;
    if (!pcm && !real) return fail("an encoding other than PCM or 32-bit float");
    const std::size_t width = static_cast<std::size_t>(bits) / 8;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo are 5 samples, of which 4 are kept.
    const std::size_t count =
        data->size() / width / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &(*data)[i * width];
        float v = 0.0f;
        if (real) {
            std::uint32_t raw = Read32(*data, i * width);
            std::memcpy(&v, &raw, sizeof v);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.992.
            v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<float>(static_cast<std::int16_t>(Read16(*data, i * width))) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word so that their sign bit becomes its sign
            // bit; shifting down by 8 then keeps the sign. FF FF FF becomes -256, then -1.
            const std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                             static_cast<std::uint32_t>(p[1]) << 16 |
                                                             static_cast<std::uint32_t>(p[2]) << 24);
            v = static_cast<float>(s >> 8) / 8388608.0f;
        } else {
            // Divides in double because a float cannot hold every 32-bit integer exactly.
            v = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(Read32(*data, i * width))) /
                                   2147483648.0);
        }
        // Float data may exceed full scale, so it is limited here.
        samples[i] = v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
    }
    auto clip = std::make_shared<AudioClip>(std::move(name), 0.0f);
    clip->SetSamples(std::move(samples), channels, rate);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(std::string_view resourceName) {
    auto bytes = Storage::Resources::LoadBytes(resourceName);
    if (!bytes) {
        Debug::LogError("AudioClip: no sound " + std::string(resourceName));
        return nullptr;
    }
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole name is kept;
    // "Audio/Horn" becomes "Horn".
    std::string name(resourceName.substr(resourceName.rfind('/') + 1));
    return FromWav(std::move(name), *bytes);
}

}  // namespace Engine::Audio
