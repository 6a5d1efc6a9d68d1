// Clips playing and looping on real time, one-shots over a loop, and the mixer's routed volumes.
#include "platform/audio/AudioMixdown.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Audio {
namespace {

// The host is declared first because the source's initialiser creates its object through it.
// Members are built in the order they are declared.
struct AudioTest : ::testing::Test {
    Testing::TestHost host;
    AudioSource& source = host.CreateObject("Speaker").AddComponent<AudioSource>();
};

TEST_F(AudioTest, ClipsPlayToTheirEndOrLoopOnRealTime) {
    source.clip = AudioClip::Create("Horn", 1.0f);
    // Within one step Start runs before Update, so the clip begins and already moves to 0.25 in
    // this frame.
    host.Step(1, 0.25f);  // play on awake
    EXPECT_TRUE(source.isPlaying());
    Time::SetTimeScale(0.0f);  // the game pauses, the sound goes on
    // Three more steps bring the position from 0.25 to 1.0. Update treats a position equal to the
    // length as the end, so the fourth quarter stops the clip.
    host.Step(3, 0.25f);
    EXPECT_FALSE(source.isPlaying());
    Time::SetTimeScale(1.0f);

    source.loop = true;
    source.Play();
    // The fourth step reaches 1.0 and wraps to 0, and the fifth leaves 0.25. Quarters are exact in
    // binary, so no rounding shifts the step at which the wrap comes.
    host.Step(5, 0.25f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.25f);
    source.Pause();
    host.Step(2, 0.25f);
    EXPECT_TRUE(source.isPaused());
    EXPECT_FLOAT_EQ(source.time(), 0.25f);
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    // Deactivating the object reaches OnDisable, which calls Stop, so the source is neither
    // playing nor paused afterwards.
    source.sceneObject().SetActive(false);
    EXPECT_FALSE(source.isPlaying());

    // A looping clip without a known length plays on; without loop it ends at once.
    auto& unknown = host.CreateObject("Unknown").AddComponent<AudioSource>();
    unknown.clip = AudioClip::Create("Theme", 0.0f);
    unknown.loop = true;
    host.Step(3, 0.25f);
    EXPECT_TRUE(unknown.isPlaying());
    unknown.loop = false;
    // With a length of 0 any position is at or past the end, so the first Update without loop
    // stops the clip.
    host.Step(1, 0.25f);
    EXPECT_FALSE(unknown.isPlaying());

    auto& silent = host.CreateObject("Silent").AddComponent<AudioSource>();
    silent.Play();  // no clip
    EXPECT_FALSE(silent.isPlaying());
}

TEST_F(AudioTest, OneShotsPlayOverTheLoopAndEndByThemselves) {
    source.playOnAwake = false;
    source.clip = AudioClip::Create("Music", 60.0f);
    source.loop = true;
    source.Play();
    // PlayOneShot ignores a source that is not active and enabled. No frame has run yet, so this
    // also shows that AddComponent enables the source at once.
    source.PlayOneShot(AudioClip::Create("Coin", 0.5f), 0.8f);
    source.PlayOneShot(nullptr);
    ASSERT_EQ(source.oneShots().size(), 1u);
    EXPECT_FLOAT_EQ(source.oneShots()[0].volumeScale, 0.8f);
    // Two steps of 0.25 reach the coin's 0.5 seconds, which removes it, while the 60-second loop
    // is still near its start.
    host.Step(2, 0.25f);
    EXPECT_TRUE(source.oneShots().empty());
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioTest, MixerParameterInDecibelsMutesRoutedSources) {
    auto mixer = AudioMixer::Create("Vehicle");
    auto engines = mixer->AddGroup("Engines");
    // The parameter drives the master group while the source is routed to Engines, so the checks
    // below cover gain passed down from a parent group.
    mixer->ExposeParameter("volume", mixer->master());
    source.outputAudioMixerGroup = engines;
    source.volume = 0.5f;
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.5f);

    EXPECT_TRUE(mixer->SetFloat("volume", -80.0f));
    // Plain decibel conversion would give 0.0001 at -80, or 0.00005 after the volume, which this
    // comparison would reject. The bottom of the range has to give a gain of exactly 0.
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.0f);
    float db = 1.0f;
    EXPECT_TRUE(mixer->GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, -80.0f);
    EXPECT_TRUE(mixer->SetFloat("volume", -6.0f));
    // The gain for -6 dB is 10^(-6/20), about 0.501.
    EXPECT_NEAR(source.EffectiveVolume(), 0.5f * 0.501f, 1e-3f);
    EXPECT_TRUE(mixer->SetFloat("volume", -200.0f));  // clamped to silence
    EXPECT_TRUE(mixer->GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, -80.0f);
    // Clearing drops the value that was set, and the group is back at its initial gain of 1.
    EXPECT_TRUE(mixer->ClearFloat("volume"));
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.5f);

    // No parameter was exposed under this name, so both setting and reading it report failure.
    EXPECT_FALSE(mixer->SetFloat("pitch", 1.0f));
    EXPECT_FALSE(mixer->GetFloat("pitch", db));
    source.mute = true;
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.0f);
    EXPECT_EQ(mixer->FindGroup("Engines"), engines);
}

// A RIFF WAVE file of 16-bit PCM samples.
std::vector<std::uint8_t> Wav(const std::vector<std::int16_t>& samples, int channels, int rate) {
    std::vector<std::uint8_t> b;
    // Writes the lowest byte first, as RIFF requires: put(8000, 4) appends 40 1F 00 00 in hex.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Copies exactly four characters. For the three-letter "abc" the fourth is the string's
    // terminating zero, which serves as the pad byte after the odd chunk.
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF"), put(36 + data, 4), tag("WAVE");
    tag("LIST"), put(3, 4), tag("abc");  // an odd chunk, padded, to be skipped
    tag("fmt "), put(16, 4), put(1, 2), put(static_cast<std::uint32_t>(channels), 2),
        put(static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame: for stereo at 8000 these are 32000 and 4.
    put(static_cast<std::uint32_t>(rate * channels * 2), 4), put(static_cast<std::uint32_t>(channels * 2), 2),
        put(16, 2);
    tag("data"), put(data, 4);
    // The cast keeps the two's complement bits, so -32768 becomes 0x8000 and is written as 00 80.
    for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
    return b;
}

TEST_F(AudioTest, WavClipsDecodeToSamplesAndBrokenOnesAreRefused) {
    // Six interleaved samples in two channels make three frames.
    auto clip = AudioClip::FromWav("Horn", Wav({0, 16384, -32768, 32767, 8192, -8192}, 2, 8000));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->frameCount(), 3u);
    EXPECT_FLOAT_EQ(clip->length(), 3.0f / 8000.0f);
    // Samples are scaled by 1/32768: 16384 becomes 0.5 and -32768 becomes -1. Index 1 is the
    // second channel of the first frame.
    EXPECT_FLOAT_EQ(clip->samples()[1], 0.5f);
    EXPECT_FLOAT_EQ(clip->samples()[2], -1.0f);

    // The capture starts after the good clip was decoded, so the count below belongs to the broken
    // ones.
    Testing::LogCapture log;
    auto bytes = Wav({1, 2}, 1, 8000);
    std::vector<std::vector<std::uint8_t>> broken = {
        {}, {'R', 'I', 'F', 'F'}, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30)};
    auto eight = bytes;
    // The fmt chunk starts at 24, after the 12-byte RIFF header and the 12 bytes of the padded
    // LIST chunk. Its own header takes 8 bytes, and the bits per sample follow 14 bytes of other
    // fields.
    eight[24 + 8 + 14] = 12;  // 12 bits per sample
    broken.push_back(eight);
    for (const auto& b : broken) EXPECT_EQ(AudioClip::FromWav("Broken", b), nullptr);
    // Each refused file logs exactly one error, four in all.
    EXPECT_EQ(log.Count(LogType::Error), static_cast<int>(broken.size()));
    EXPECT_TRUE(log.Contains("Broken"));
}

TEST_F(AudioTest, TheMixdownPlaysClipsAtTheirVolumePitchAndGroupGain) {
    // This test steps no frame, so Update never moves the source's own time. Progress from one mix
    // to the next comes from the mixdown alone.
    source.playOnAwake = false;
    // One second of a rising ramp, mono at 100 frames a second, mixed to stereo at 200.
    std::vector<float> ramp(100);
    // Clip frame i holds i/100, so a mixed value tells which clip position was read.
    for (int i = 0; i < 100; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<float>(i) / 100.0f;
    auto clip = AudioClip::Create("Ramp", 0.0f);
    clip->SetSamples(ramp, 1, 100);
    source.clip = clip;
    source.volume = 0.5f;
    AudioMixdown mixdown(200, 2);
    std::vector<float> out(2 * 20);
    // The buffer is reused and returned as a copy. A silent mix therefore has to write zeros over
    // the samples of the mix before it.
    auto mix = [&] {
        mixdown.Mix(out.data(), 20);
        return out;
    };
    auto silent = [&] {
        auto o = mix();
        return std::all_of(o.begin(), o.end(), [](float v) { return v == 0.0f; });
    };
    EXPECT_TRUE(silent());  // not playing

    source.Play();
    auto played = mix();
    EXPECT_FLOAT_EQ(played[0], 0.0f);
    EXPECT_FLOAT_EQ(played[1], 0.0f);
    EXPECT_NEAR(played[2 * 10], 0.5f * 0.05f, 1e-5f);       // frame 10 at 200 Hz is clip frame 5
    // Output frame 11 falls on clip frame 5.5, halfway between 0.05 and 0.06, so the expected
    // 0.055 needs linear interpolation. The +1 picks the second channel, which gets the same mono
    // sample.
    EXPECT_NEAR(played[2 * 11 + 1], 0.5f * 0.055f, 1e-5f);  // between frames, both channels
    // The next mix goes on where this one ended.
    EXPECT_NEAR(mix()[0], 0.5f * 0.10f, 1e-5f);

    source.pitch = 2.0f;
    // Playing again restarts the clip from 0. At pitch 2, output frame 10 is then clip frame 10
    // instead of 5.
    source.Play();
    EXPECT_NEAR(mix()[2 * 10], 0.5f * 0.10f, 1e-5f);

    auto mixer = AudioMixer::Create("Sounds");
    mixer->ExposeParameter("volume", mixer->master());
    source.outputAudioMixerGroup = mixer->master();
    mixer->SetFloat("volume", -80.0f);
    source.Play();
    EXPECT_TRUE(silent());
    // 0 dB is a gain of 1, so the group no longer affects the one-shot check below.
    mixer->SetFloat("volume", 0.0f);

    // A one-shot at a volume scale plays over the clip; a muted source plays nothing.
    source.Stop();
    auto full = AudioClip::Create("Full", 0.0f);
    full->SetSamples(std::vector<float>(100, 1.0f), 1, 100);
    source.PlayOneShot(full, 0.4f);
    // The clip is constant, so any index would do. The one-shot's scale multiplies the source's
    // volume: 0.5 times 0.4 is 0.2.
    EXPECT_NEAR(mix()[5], 0.5f * 0.4f, 1e-5f);
    source.mute = true;
    // The one-shot is still in the list, as no Update has run to remove it, so the silence comes
    // from mute.
    EXPECT_TRUE(silent());
}

}  // namespace
}  // namespace Engine::Audio
