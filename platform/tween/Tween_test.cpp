// Tweens and their easing curves on scaled and unscaled time: kills, completion, sequences and waits.
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/Waits.h"
#include "platform/testing/TestHost.h"
#include "platform/core/Task.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Graphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Engine::Tweening {
namespace {

// Four steps make exactly 1 s, so the tests can check values on the exact frame a tween is halfway
// or done.
constexpr float kStep = 0.25f;  // exact in binary, so durations land on frame boundaries

// Member order matters: `transform` is bound to an object made by `host`, so `host` has to be
// declared, and thus built, first.
struct TweenTest : ::testing::Test {
    Testing::TestHost host;
    Transform& transform = host.CreateObject("Box").transform();
};

// Compares axis by axis, so a failure names the component that is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by its integer values, which relies on the curves lying without gaps between
    // Unset and InOutBounce. Unset is included, so it must evaluate to a usable curve too.
    for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 1.0f), 1.0f);
        // Halfway only a finite result is demanded, because the curves differ there and some leave
        // the range 0 to 1.
        float mid = Evaluate(static_cast<Ease>(e), 0.5f);
        EXPECT_TRUE(std::isfinite(mid));
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6f);
    // The closed form is half of 1 - cos(pi * t), about 0.146 at a quarter of the way.
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.25f), 0.5f * (1.0f - std::cos(3.14159265f * 0.25f)), 1e-6f);
    // 1 - (1 - 0.5)^2 = 0.75: an out curve has covered most of the way by half time.
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
    // OutBack passes beyond the end before settling; InBack dips below the start.
    float peak = 0.0f;
    // Samples 0.01 to 0.99, leaving out both ends because they are pinned to 0 and 1 and can't
    // show the overshoot.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, Evaluate(Ease::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.05f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
    // Inputs outside [0, 1] are clamped.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutBack, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, -1.0f), 0.0f);
}

TEST_F(TweenTest, KillByTargetLetsANewerTweenTakeOverFromWhereTheOldOneStopped) {
    bool firstCompleted = false, firstKilled = false;
    Tweens::LocalMove(transform, {4, 0, 0}, 1.0f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { firstCompleted = true; })
        .OnKill([&] { firstKilled = true; });
    // Two steps are 0.5 s of a 1 s linear move over 4 units, which gives x = 2.
    host.Step(2, kStep);
    ExpectNear(transform.localPosition(), {2, 0, 0});
    EXPECT_TRUE(Tweens::IsTweening(transform));

    // The return value is the number of tweens that matched. A plain kill runs OnKill but not
    // OnComplete and leaves the object where it is, at x = 2.
    EXPECT_EQ(Tweens::Kill(transform), 1);
    EXPECT_TRUE(firstKilled);
    EXPECT_FALSE(Tweens::IsTweening(transform));
    bool secondCompleted = false;
    // The end shares x = 2 with the stopping point, so any sideways movement would show that a
    // stale start value was used.
    Tween second =
        Tweens::LocalMove(transform, {2, 2, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { secondCompleted = true; });
    host.Step(2, kStep);
    ExpectNear(transform.localPosition(), {2, 1, 0});  // from (2, 0, 0), not from the first start
    host.Step(2, kStep);
    ExpectNear(transform.localPosition(), {2, 2, 0});
    EXPECT_TRUE(secondCompleted);
    EXPECT_FALSE(firstCompleted);
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // Handles of finished tweens stay safe to use.
    second.SetEase(Ease::OutBack).Kill();
}

TEST_F(TweenTest, CompletionFollowsScaledTimeAndUnscaledTweensIgnoreTheTimeScale) {
    int scaledDone = 0, unscaledDone = 0;
    Time::SetTimeScale(0.5f);
    // At half speed each 0.25 s step advances this tween by 0.125 s, so its 1 s takes eight steps
    // instead of four.
    Tweens::Scale(transform, 2.0f, 1.0f).OnComplete([&] { ++scaledDone; });
    host.Step(4, kStep);  // 1 s real, 0.5 s scaled
    EXPECT_EQ(scaledDone, 0);
    host.Step(4, kStep);
    EXPECT_EQ(scaledDone, 1);
    ExpectNear(transform.localScale(), {2, 2, 2});

    // With a scale of 0 the scaled delta is 0 on each frame, so `held` stays active without
    // progress while the next tween runs on the unscaled delta.
    Time::SetTimeScale(0.0f);
    float value = 0.0f;
    Tween held = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    // The getter and setter do nothing useful here; only the frame of completion counts, and that
    // is the fourth step.
    Tweens::To([&] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).SetIgnoreTimeScale().OnComplete([&] { ++unscaledDone; });
    host.Step(3, kStep);
    EXPECT_EQ(unscaledDone, 0);
    host.Step(1, kStep);
    EXPECT_EQ(unscaledDone, 1);
    EXPECT_FLOAT_EQ(value, 0.0f);  // the scaled one has not moved
    EXPECT_TRUE(held.IsActive());
    // The time scale is static state on Time and not part of the fixture, so the test puts it back
    // to 1 itself.
    Time::SetTimeScale(1.0f);
}

// Sixty float frames of 1/60 s add up to a little less than a second.
TEST_F(TweenTest, ATweenAndAWaitOfOneLengthStartedTogetherEndInTheSameFrame) {
    // The delayed pass checks that the delay and the duration add up like one wait: 0.5 s + 1.0 s
    // against a wait of 1.5 s.
    for (const bool withDelay : {false, true}) {
        SCOPED_TRACE(withDelay ? "after a delay" : "no delay");
        float value = 0;
        std::int64_t tweenDone = 0;
        Tween tween = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
        if (withDelay) tween.SetDelay(0.5f);
        tween.OnComplete([&] { tweenDone = Time::frameCount(); });
        Task<> wait = Tasks::WaitScaledSeconds(withDelay ? 1.5 : 1.0);
        std::int64_t waitDone = 0;
        // The limit keeps a wait that does not end from hanging the test. It spans both passes, as
        // the frame count isn't reset between them: about 60 frames for the first and 90 for the
        // second.
        while (!wait.IsCompleted() && Time::frameCount() < 200) {
            host.Step(1, 1.0f / 60.0f);
            // Notes just the first frame in which the wait is seen completed, for comparison with
            // the frame the tween's callback recorded.
            if (wait.IsCompleted() && waitDone == 0) waitDone = Time::frameCount();
        }
        // A tween that had not ended by then would leave `tweenDone` at 0 and fail here.
        EXPECT_EQ(tweenDone, waitDone);
        // Compared exactly: the final frame has to write the end value itself and not one a
        // rounding error short of it.
        EXPECT_EQ(value, 1.0f);
        tween.Kill();  // its callbacks point into this iteration
    }
}

TEST_F(TweenTest, DelayHoldsTheStartAndStartValuesAreReadWhenItEnds) {
    int starts = 0;
    Tween t =
        Tweens::LocalMove(transform, {1, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { ++starts; });
    // Half of the 0.5 s delay passes, so the tween has not yet read its start position.
    host.Step(1, kStep);
    transform.SetLocalPosition({0, 3, 0});  // moved by someone else during the delay
    host.Step(1, kStep);
    // The delay runs out exactly on the second step. OnStart fires in that frame, with no time
    // left over for movement.
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(t.IsComplete());
    host.Step(1, kStep);
    // Halfway from (0, 3, 0) to (1, 0, 0). A start value read at creation would have given y = 0
    // here.
    ExpectNear(transform.localPosition(), {0.5f, 1.5f, 0});
    // The first of these steps ends the tween and the second runs past it, which shows that
    // OnStart is not repeated and the position holds.
    host.Step(2, kStep);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(t.IsComplete());
    ExpectNear(transform.localPosition(), {1, 0, 0});
}

TEST_F(TweenTest, EndlessYoyoGoesBackAndForthAndNeverCompletes) {
    int steps = 0;
    bool completed = false;
    // A loop count of -1 means endless. With Yoyo every second pass runs backwards.
    Tween loop = Tweens::LocalMove(transform, {0, 1, 0}, 0.5f)
                     .SetEase(Ease::Linear)
                     .SetLoops(-1, LoopType::Yoyo)
                     .OnStepComplete([&] { ++steps; })
                     .OnComplete([&] { completed = true; });
    // The plain call counts all loops and so is infinite; passing false gives the length of one
    // pass.
    EXPECT_TRUE(std::isinf(loop.Duration()));
    EXPECT_FLOAT_EQ(loop.Duration(false), 0.5f);
    std::vector<float> heights;
    // One pass lasts two steps, so the height goes up over steps 1 and 2, down over 3 and 4, and
    // up again over 5 and 6. A pass ends at steps 2, 4 and 6, hence the three step callbacks.
    for (int i = 0; i < 6; ++i) {
        host.Step(1, kStep);
        heights.push_back(transform.localPosition().y);
    }
    std::vector<float> expected{0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(heights[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(loop.IsActive());
    // An endless tween has no end of its own to reach, so the test stops it by hand.
    EXPECT_EQ(Tweens::Kill(transform), 1);
    EXPECT_FALSE(loop.IsActive());
}

TEST_F(TweenTest, FiniteRestartLoopsRunFromTheStartEachTime) {
    int steps = 0, completes = 0;
    Tweens::LocalMove(transform, {2, 0, 0}, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(2)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    // 0.75 s is one full pass of 0.5 s plus half of the next, so x is back at 1 after having been
    // at 2.
    host.Step(3, kStep);
    ExpectNear(transform.localPosition(), {1, 0, 0});  // second run, halfway
    EXPECT_EQ(steps, 1);
    // The last pass reports both its own step and the completion of the whole tween, in the same
    // frame.
    host.Step(1, kStep);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
    ExpectNear(transform.localPosition(), {2, 0, 0});
}

TEST_F(TweenTest, SequenceRunsJoinedTweensTogetherThenAppendedOnesAndCallbacksInOrder) {
    std::vector<std::string> log;
    Sequence seq = Tweens::CreateSequence();
    // The timeline in seconds: move 0 to 0.5, scale 0 to 1 alongside it, callback at 1, rotation 1
    // to 1.5, empty interval 1.5 to 1.75. An append goes after the longest of the joined items,
    // not after the one named last before it.
    seq.Append(Tweens::LocalMove(transform, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
           log.push_back("move");
       }))
        .Join(Tweens::Scale(transform, 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("scale"); }))
        .AppendCallback([&] { log.push_back("callback"); })
        .Append(Tweens::LocalRotate(transform, Vector3(0, 90, 0), 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.25f);
    seq.SetTarget(transform).OnComplete([&] { log.push_back("sequence"); });
    // 1.0 for the joined pair, 0.5 for the rotation and 0.25 for the interval; the callback takes
    // no time.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.75f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);  // the nested tweens belong to the sequence

    // At 0.5 s the move is done, but the joined scale is only halfway from 1 to 3.
    host.Step(2, kStep);
    ExpectNear(transform.localPosition(), {1, 0, 0});
    ExpectNear(transform.localScale(), {2, 2, 2});
    EXPECT_EQ(log, (std::vector<std::string>{"move"}));
    host.Step(2, kStep);
    // The scale's end and the callback both fall at 1 s; they run in the order in which they lie
    // in the sequence.
    EXPECT_EQ(log, (std::vector<std::string>{"move", "scale", "callback"}));
    host.Step(1, kStep);
    EXPECT_NEAR(transform.localEulerAngles().y, 45.0f, 1e-3f);
    host.Step(1, kStep);
    EXPECT_NEAR(transform.localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_TRUE(seq.IsActive());  // the closing interval
    // The interval ends at 1.75 s, and only then does the sequence itself complete.
    host.Step(1, kStep);
    EXPECT_EQ(log.back(), "sequence");
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, RestartLoopedSequenceResetsItsItemsAndRepeatsItsCallbacks) {
    int callbacks = 0;
    std::vector<Vector3> atCallback;
    Sequence seq = Tweens::CreateSequence();
    // One loop takes 1 s: half a second along x, then half a second along y from where the first
    // move ended.
    seq.Append(Tweens::LocalMove(transform, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::LocalMove(transform, {1, 1, 0}, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] {
            ++callbacks;
            // Records the position at the moment of the call, which shows that the callback runs
            // before the items are reset for the next loop.
            atCallback.push_back(transform.localPosition());
        });
    seq.SetLoops(2);
    // Four steps land exactly on the loop boundary. The callback has run once with (1, 1, 0), yet
    // the frame ends with the object back at the start.
    host.Step(4, kStep);
    EXPECT_EQ(callbacks, 1);
    ASSERT_EQ(atCallback.size(), 1u);
    ExpectNear(atCallback[0], {1, 1, 0});
    ExpectNear(transform.localPosition(), {0, 0, 0});  // the boundary is the start of the second loop
    host.Step(1, kStep);                               // second loop: back at the first item, halfway
    ExpectNear(transform.localPosition(), {0.5f, 0, 0});
    // No third loop follows, so this time the position stays at the end and isn't reset.
    host.Step(3, kStep);
    ExpectNear(transform.localPosition(), {1, 1, 0});
    EXPECT_EQ(callbacks, 2);
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(TweenTest, RotationTakesTheShortWayOrTheLongOneWhenAsked) {
    transform.SetLocalEulerAngles({0, 350, 0});
    Tweens::LocalRotate(transform, Vector3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    // The short way from 350 to 10 is 20 degrees, so halfway lies at 0.
    host.Step(2, kStep);
    float yaw = transform.localEulerAngles().y;
    // DeltaAngle is used because the same yaw may be read back as just above 0 or just below 360.
    EXPECT_NEAR(FloatMath::DeltaAngle(yaw, 0.0f), 0.0f, 1e-2f);  // through 0, not through 180
    host.Step(2, kStep);
    EXPECT_NEAR(FloatMath::DeltaAngle(transform.localEulerAngles().y, 10.0f), 0.0f, 1e-2f);

    transform.SetLocalEulerAngles({0, 350, 0});
    // This mode mixes the Euler numbers themselves, so 350 falls to 10 and passes (350 + 10) / 2 =
    // 180.
    Tweens::LocalRotate(transform, Vector3(0, 10, 0), 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    host.Step(2, kStep);
    EXPECT_NEAR(transform.localEulerAngles().y, 180.0f, 1e-2f);

    // The previous tween still has 0.5 s to run and writes the same rotation. This one was added
    // later, so it is advanced later in each frame and its value is the one that remains.
    Tweens::Rotate(transform, Quaternion::Euler(0, 0, 90), 0.5f);
    host.Step(2, kStep);
    EXPECT_TRUE(transform.rotation() == Quaternion::Euler(0, 0, 90));
}

TEST_F(TweenTest, LocalJumpHopsAndLands) {
    transform.SetLocalPosition({0, 1, 0});
    Tweens::LocalJump(transform, {2, 1, 0}, 3.0f, 1, 1.0f).SetEase(Ease::Linear);
    host.Step(1, kStep);
    // A quarter of the way through a single hop the parabola gives 4 * 0.25 * 0.75 = 0.75 of the
    // jump power.
    ExpectNear(transform.localPosition(), {0.5f, 1.0f + 3.0f * 0.75f, 0});
    host.Step(1, kStep);
    ExpectNear(transform.localPosition(), {1, 4, 0});  // the top of the hop
    host.Step(2, kStep);
    ExpectNear(transform.localPosition(), {2, 1, 0});
}

TEST_F(TweenTest, FadeChangesOnlyAlphaAndColourTweensMixAllChannels) {
    Color tint(0.2f, 0.4f, 0.6f, 1.0f);
    Tweens::Fade([&] { return tint; }, [&](const Color& c) { tint = c; }, 0.0f, 0.5f).SetEase(Ease::Linear);
    host.Step(1, kStep);
    // Halfway from alpha 1 to 0, while green keeps its old value.
    EXPECT_FLOAT_EQ(tint.a, 0.5f);
    EXPECT_FLOAT_EQ(tint.g, 0.4f);
    Color c = Color::black();
    // Black and white both have alpha 1, so that channel is mixed as well but stays at 1.
    Tweens::To([&] { return c; }, [&](const Color& v) { c = v; }, Color::white(), 0.5f).SetEase(Ease::Linear);
    host.Step(1, kStep);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // The fade kept running beside the second tween, and this step brought it to its end.
    EXPECT_FLOAT_EQ(tint.a, 0.0f);
}

TEST_F(TweenTest, PunchScaleSwingsBothWaysAndEndsAtTheStartScale) {
    transform.SetLocalScale({1, 1, 1});
    // One swing forward and one back over 1 s; the backswing is half as wide.
    Tweens::PunchScale(transform, {0.4f, 0.4f, 0.4f}, 1.0f, 2, 0.5f);
    host.Step(1, kStep);
    // At a quarter of the time the sine is at its top, 1, and the falloff has left 0.75 of the
    // swing: 1 + 0.4 * 0.75 = 1.3.
    ExpectNear(transform.localScale(), Vector3(1, 1, 1) + Vector3(0.4f, 0.4f, 0.4f) * 0.75f);
    host.Step(2, kStep);
    // At three quarters the sine is -1, halved by the elasticity of 0.5, with 0.25 of the swing
    // left: 1 - 0.2 * 0.25 = 0.95.
    ExpectNear(transform.localScale(), Vector3(1, 1, 1) - Vector3(0.2f, 0.2f, 0.2f) * 0.25f);
    host.Step(1, kStep);
    ExpectNear(transform.localScale(), {1, 1, 1});
    EXPECT_FALSE(Tweens::IsTweening(transform));
}

TEST_F(TweenTest, GraphicColourTweenIsTargetedAtTheGraphic) {
    auto& text = host.CreateObject("Label").AddComponent<UI::Graphic>();
    text.color = Color::black();
    Tweens::GraphicColor(text, Color(1, 0, 0, 0.5f), 0.5f).SetEase(Ease::Linear);
    host.Step(1, kStep);
    EXPECT_FLOAT_EQ(text.color.r, 0.5f);
    EXPECT_FLOAT_EQ(text.color.a, 0.75f);
    // The graphic itself serves as the key, so a kill by its transform would be a different
    // lookup.
    EXPECT_EQ(Tweens::Kill(text), 1);
}

TEST_F(TweenTest, DestroyedTargetStopsItsTweensSilently) {
    SceneObject& doomed = host.CreateObject("Doomed");
    int calls = 0;
    // Both callbacks count, so the check for 0 calls covers completion as well as the kill.
    Tween single =
        Tweens::Move(doomed.transform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    Sequence seq = Tweens::CreateSequence();
    seq.Append(Tweens::Scale(doomed.transform(), 0.0f, 1.0f));
    seq.SetTarget(doomed.transform()).OnComplete([&] { ++calls; });
    host.Step(1, kStep);
    Object::Destroy(doomed);
    // Eight steps are 2 s, well beyond both durations, so a tween that was still running would
    // have completed and been counted.
    host.Step(8, kStep);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(single.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndMisuseIsRefused) {
    Testing::LogCapture log;
    bool done = false;
    Tweens::LocalMove(transform, {3, 0, 0}, 2.0f).OnComplete([&] { done = true; });
    // No frame has been stepped since the tween was made, so the end value and the callback come
    // from the kill alone.
    EXPECT_EQ(Tweens::Kill(transform, true), 1);
    EXPECT_TRUE(done);
    ExpectNear(transform.localPosition(), {3, 0, 0});

    Tween started = Tweens::LocalMove(transform, {0, 0, 0}, 1.0f);
    // One frame is enough to make `started` a running tween, which a sequence no longer accepts.
    host.Step(1, kStep);
    Sequence seq = Tweens::CreateSequence();
    seq.Append(started);  // already running on its own
    // The refused tween adds no time.
    EXPECT_FLOAT_EQ(seq.Duration(), 0.0f);
    // This one has not been advanced yet, so the sequence takes it.
    Tween nested = Tweens::Scale(transform, 2.0f, 1.0f);
    seq.Append(nested);
    nested.SetDelay(2.0f);  // its place in the sequence is fixed
    EXPECT_FLOAT_EQ(nested.Delay(), 0.0f);
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    started.SetDelay(3.0f);  // too late
    EXPECT_FLOAT_EQ(started.Delay(), 0.0f);
    // At least one warning for each of the three refused calls: the append and the two delays.
    EXPECT_GE(log.Count(LogType::Warning), 3);
    // `nested` has the same target, but it belongs to a sequence and is therefore skipped by a
    // kill by target.
    Tweens::Kill(transform);  // `started`; the sequence has no target
    EXPECT_FALSE(started.IsActive());

    // A nested tween killed on its own stops changing its value while the sequence runs on.
    host.Step(1, kStep);
    Vector3 scaleThen = transform.localScale();
    nested.Kill();
    EXPECT_FALSE(nested.IsActive());
    host.Step(1, kStep);
    ExpectNear(transform.localScale(), scaleThen);
    EXPECT_TRUE(seq.IsActive());
    // Counts the sequence alone; the nested tween is not a hit of its own.
    EXPECT_EQ(Tweens::KillAll(), 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, TweensMadeInACallbackStartOnTheNextFrame) {
    float value = 0.0f;
    Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 0.25f).OnComplete([&] {
        Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    });
    // The first tween ends in this frame and its callback makes the second, which gets no time
    // from the frame it was made in.
    host.Step(1, kStep);
    EXPECT_FLOAT_EQ(value, 0.0f);
    // Its first 0.25 s out of 0.5 s gives half the value.
    host.Step(1, kStep);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

// Awaits the tween and notes the outcome with the frame it resumed in.
Task<> AwaitEnd(Tween tween, std::vector<std::string>* log) {
    // The handle is taken by value, so the coroutine keeps its own while suspended. The log is
    // only pointed to and must outlive the wait.
    const TweenEnd end = co_await tween;
    log->push_back((end == TweenEnd::Completed ? "completed@" : "killed@") + std::to_string(Time::frameCount()));
}

TEST_F(TweenTest, AwaitedTweensResumeInTheFrameTheyEndAndTellHowTheyEnded) {
    std::vector<std::string> log;
    auto& box = host.CreateObject("Box");
    Sequence seq = Tweens::CreateSequence();
    // 0.1 s + 0.05 s = 0.15 s, or nine frames of the host's default step.
    seq.Append(Tweens::LocalMove(box.transform(), {1, 0, 0}, 0.1f)).AppendInterval(0.05f);
    seq.OnComplete([&] { log.push_back("onComplete@" + std::to_string(Time::frameCount())); });
    auto waitSequence = AwaitEnd(seq, &log);
    auto killed = Tweens::LocalMove(host.CreateObject("Other").transform(), {0, 5, 0}, 1.0f);
    auto waitKilled = AwaitEnd(killed, &log);
    auto gone = Tweens::LocalMove(host.CreateObject("Gone").transform(), {0, 5, 0}, 1.0f);
    auto waitGone = AwaitEnd(gone, &log);

    host.Step(3);
    killed.Kill();
    // The destroyed target is noticed in the next pass, so its wait ends one frame after the
    // manual kill, in frame 4.
    Object::Destroy(SceneObject::Find("Gone"));
    EXPECT_EQ(log, std::vector<std::string>{"killed@3"});  // a Kill between frames ends the wait at once
    host.Step(6);                                          // 0.15 s: the sequence ends in frame 9
    // The completion callback runs within the pass and the awaiter resumes once the pass is over,
    // so the order of the last two entries is fixed although they share a frame.
    EXPECT_EQ(log, (std::vector<std::string>{"killed@3", "killed@4", "onComplete@9", "completed@9"}));
    // A killed tween gives its awaiter a result and not an exception, so all three tasks finish
    // successfully.
    EXPECT_TRUE(waitSequence.IsCompletedSuccessfully());
    EXPECT_TRUE(waitKilled.IsCompletedSuccessfully());
    EXPECT_TRUE(waitGone.IsCompletedSuccessfully());

    // Completed by hand; already ended; an empty handle; nested tweens end with their sequence.
    log.clear();
    auto byHand = Tweens::LocalMove(box.transform(), {2, 0, 0}, 1.0f);
    auto waitByHand = AwaitEnd(byHand, &log);
    byHand.Complete();
    // Awaiting a tween that has ended does not suspend until a later frame; it reports the stored
    // outcome at once.
    auto waitAgain = AwaitEnd(byHand, &log);
    // A handle without a tween counts as killed.
    auto waitEmpty = AwaitEnd(Tween(), &log);
    auto inner = Tweens::LocalMove(box.transform(), {3, 0, 0}, 1.0f);
    Sequence outer = Tweens::CreateSequence();
    outer.Append(inner);
    auto waitInner = AwaitEnd(inner, &log);
    host.Step();
    // Killing the sequence ends the wait on its item too, here in frame 10, between two frames.
    outer.Kill();
    EXPECT_EQ(log, (std::vector<std::string>{"completed@9", "completed@9", "killed@9", "killed@10"}));
}

}  // namespace
}  // namespace Engine::Tweening
