// The GIF decoder: frames and their composition, its errors on malformed input, frame records and
// textures, and decoding on a worker.
#include "sdk/crosspromo/codecs/GifDecoder.h"
#include "sdk/crosspromo/codecs/GifImage.h"
#include "sdk/crosspromo/codecs/GifLoading.h"
#include "sdk/crosspromo/codecs/testing/GifFixtures.h"

#include "platform/render/Texture2D.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace Vantorin::CrossPromo::Codecs {
namespace {

using Engine::Color32;
using namespace Testing;

// Clear differs from Black in alpha alone. Colour tables are read with alpha 255 and a new canvas
// is filled with alpha 0, so a Clear pixel is one that no image has drawn.
const Color32 Clear(0, 0, 0, 0);
const Color32 Black(0, 0, 0, 255);
const Color32 Red(255, 0, 0, 255);
const Color32 Green(0, 255, 0, 255);
const Color32 Blue(0, 0, 255, 255);

// Frames returned before a failure are kept beside its message, so a test can check both what was
// decoded and why it stopped.
struct Decoded {
    std::vector<GifImage> frames;
    std::string error;  // empty: the trailer was reached
};

// Each frame is cloned at once because NextImage hands out the same record every time, over a
// canvas that later images may draw on. Only GifDecodeException is turned into text; any other
// exception escapes and fails the test.
Decoded DecodeAll(std::vector<std::uint8_t> bytes) {
    Decoded decoded;
    try {
        GifDecoder decoder(std::move(bytes));
        while (const GifImage* frame = decoder.NextImage()) decoded.frames.push_back(frame->Clone());
    } catch (const GifDecodeException& error) {
        decoded.error = error.what();
    }
    return decoded;
}

// The pixel at (x, y) counted from the top left, as the picture is seen.
Color32 At(const GifImage& frame, int x, int y) {
    // The array starts with the bottom row, so the row is turned round: in a 4 x 4 frame, (3, 0)
    // reads index (4 - 1 - 0) * 4 + 3 = 15.
    return (*frame.rawImage)[static_cast<std::size_t>(frame.height - 1 - y) * frame.width + x];
}

// Every pixel of a frame, as rows seen from the top.
std::vector<std::vector<Color32>> Rows(const GifImage& frame) {
    std::vector<std::vector<Color32>> rows(frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) rows[y].push_back(At(frame, x, y));
    return rows;
}

// A 4 x 4 picture of four 2 x 2 quarters, top row first, in the shape Rows returns. Halves(Red,
// Green, Blue, Blue) is red and green above a blue lower half.
std::vector<std::vector<Color32>> Halves(Color32 left, Color32 right, Color32 bottomLeft, Color32 bottomRight) {
    std::vector<Color32> top{left, left, right, right}, bottom{bottomLeft, bottomLeft, bottomRight, bottomRight};
    return {top, top, bottom, bottom};
}

// ---- frames and composition ----

TEST(GifDecoderTest, AHandWrittenStillGif87aIsOneRedFrameWithoutDelay) {
    const std::vector<std::uint8_t> handWritten = {
        'G',  'I',  'F',  '8',  '7',  'a',  // signature and version
        0x01, 0x00, 0x01, 0x00,             // canvas 1 x 1
        0xF0,                               // global table of 2 entries, 8-bit colour resolution
        0x00, 0x00,                         // background index, no aspect ratio
        0xFF, 0x00, 0x00,                   // colour 0: red
        0x00, 0x00, 0x00,                   // colour 1: black
        0x2C,                               // image at (0, 0), 1 x 1, no local table, not interlaced
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
        0x02,              // minimum code size 2: codes of 3 bits
        0x02, 0x44, 0x01,  // codes clear (4), 0, end (5), low bits first
        0x00,              // end of the image data
        0x3B,              // trailer
    };
    // Ties the fixtures to bytes spelled out by hand, so that a mistake shared by the fixture code
    // and the decoder cannot pass unnoticed here.
    EXPECT_EQ(handWritten, GifFixtureBytes("still-87a")) << "the builder writes what the format says";
    const Decoded decoded = DecodeAll(handWritten);
    EXPECT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.frames.size(), 1u);
    EXPECT_EQ(decoded.frames[0].width, 1);
    // No graphic control block comes before the image, so the delay keeps the 0 that Load gave it.
    EXPECT_EQ(decoded.frames[0].delayInMilliseconds, 0);
    EXPECT_EQ(At(decoded.frames[0], 0, 0), Red);
}

// One table drives the whole walk: each case is decoded to its end, then its error text and its
// delays are compared, and last its pixels where a check is given.
TEST(GifDecoderTest, EachFixtureDecodesToItsFramesOrItsError) {
    using Check = std::function<void(const std::vector<GifImage>&)>;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // The length matters as much as the values: an empty list says that the file fails before
        // its first frame is complete.
        std::vector<int> delays;  // one per frame expected
        std::string error;
        // Left empty where the delays and the error already say everything.
        Check check;
    };
    auto fixture = [](const char* name) { return GifFixtureBytes(name); };
    const auto sixteen = SixteenColors();
    // Holds a reference to the local table above, and the interlace check holds one to this
    // lambda, so both must outlive the loop that runs the cases.
    auto colour = [&sixteen](int i) { return Color32(sixteen[i].r, sixteen[i].g, sixteen[i].b, 255); };
    std::vector<std::uint8_t> upsideDown =
        GifBuilder(1, 2).GlobalColors(BasicColors).Image(Picture(0, 0, 1, 2, {1, 3})).Trailer().Bytes();

    const Case cases[] = {
        {"12 bytes", fixture("header-12-bytes"), {}, "Invalid data", {}},
        {"GIF88a", fixture("version-88a"), {}, "Unsupported GIF version", {}},
        {"a stray block byte after the first frame", fixture("stray-block"), {0}, "Unexpected block type", {}},
        {"delays are hundredths of a second",
         fixture("animation-100-500"),
         {100, 500},
         "",
         [](const auto& frames) {
             // The file stores delays in units of 10 ms and the decoder multiplies by 10, so 10
             // and 50 in the file are the 100 and 500 expected here.
             EXPECT_EQ(At(frames[0], 1, 1), Red);
             EXPECT_EQ(At(frames[1], 0, 0), Green);
         }},
        {"a delay of 0 stays 0", fixture("delay-0"), {0, 0}, "", {}},
        {"rows come out bottom-up",
         upsideDown,
         {0},
         "",
         [](const auto& frames) {
             // Row y of an image is written to canvas row height - 1 - y. Here the upper pixel,
             // index 1 of the table, goes to element 1 and the lower one to element 0.
             EXPECT_EQ((*frames[0].rawImage)[0], Blue) << "the first row of the array is the bottom one";
             EXPECT_EQ((*frames[0].rawImage)[1], Red);
         }},
        {"transparency under DoNotDispose shows the previous frame",
         fixture("dispose-keep"),
         {100, 100, 100},
         "",
         [](const auto& frames) {
             // DoNotDispose leaves the canvas in place and pixels of the transparent index are not
             // written, so the red of the first frame still shows on the left. The third frame
             // then changes the lower half only.
             EXPECT_EQ(Rows(frames[1]), Halves(Red, Green, Red, Green));
             EXPECT_EQ(Rows(frames[2]), Halves(Red, Green, Blue, Blue));
         }},
        {"None keeps the canvas as DoNotDispose does",
         fixture("dispose-none"),
         {100, 100, 100},
         "",
         [](const auto& frames) { EXPECT_EQ(Rows(frames[2]), Halves(Red, Green, Blue, Blue)); }},
        {"RestoreBackground everywhere draws every frame on a clear canvas",
         fixture("dispose-background"),
         {100, 100, 100},
         "",
         [](const auto& frames) {
             // The disposal in a graphic control block is applied before the image that follows
             // it. Each frame therefore starts on a fresh canvas and shows its own pixels alone,
             // with Clear wherever it draws nothing.
             EXPECT_EQ(Rows(frames[0]), Halves(Red, Red, Red, Red));
             EXPECT_EQ(Rows(frames[1]), Halves(Clear, Green, Clear, Green));
             EXPECT_EQ(Rows(frames[2]), Halves(Clear, Clear, Blue, Blue));
         }},
        {"ReturnToPrevious starts from the canvas last drawn under None",
         fixture("dispose-previous"),
         {100, 100, 100},
         "",
         [](const auto& frames) {
             EXPECT_EQ(Rows(frames[1]), Halves(Red, Green, Red, Green));
             // Both later frames start from a copy of the first frame's canvas. The green was
             // drawn on one such copy, which the next ReturnToPrevious replaces with a new copy
             // that is still all red.
             EXPECT_EQ(Rows(frames[2]), Halves(Red, Red, Blue, Blue)) << "the second frame's green is gone";
         }},
        {"an interlaced image of height 10",
         fixture("interlaced-10"),
         {0},
         "",
         [&colour](const auto& frames) {
             // Ten rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, so every pass has
             // at least one row. Each row has its own colour, which shows up any row put in the
             // wrong place.
             for (int row = 0; row < 10; ++row) {
                 SCOPED_TRACE("row " + std::to_string(row));
                 EXPECT_EQ(At(frames[0], 0, row), colour(row));
                 EXPECT_EQ(At(frames[0], 1, row), colour(row));
             }
         }},
        {"images beyond the right and bottom edges are cut",
         fixture("beyond-edges"),
         {0, 0},
         "",
         [](const auto& frames) {
             // Pixels past the right edge are not written, but they still move the cursor on.
             // Without that, the next row of the image would begin with the leftovers of this one.
             const std::vector<std::vector<Color32>> corner = {{Clear, Clear, Clear, Clear},
                                                               {Clear, Clear, Clear, Clear},
                                                               {Clear, Clear, Red, Green},
                                                               {Clear, Clear, Green, Blue}};
             EXPECT_EQ(Rows(frames[0]), corner);
             // Interlaced, 12 rows from row 1: rows 0 to 2 of it land, though passes bring rows below first.
             const std::vector<std::vector<Color32>> tall = {{Clear, Clear, Clear, Clear},
                                                             {Red, Red, Red, Red},
                                                             {Green, Green, Green, Green},
                                                             {Blue, Blue, Blue, Blue}};
             // Row 8 of the image comes second and would land on canvas row 9, below the edge. The
             // decoder must go on regardless, since rows 2 and 1 belong to later passes; a
             // progressive image may stop at its first row below the canvas.
             EXPECT_EQ(Rows(frames[1]), tall);
         }},
        {"a code not yet in the table is the previous string plus its first value",
         fixture("kwkwk"),
         {0},
         "",
         [](const auto& frames) {
             // When such a code follows a single red pixel, the decoder draws that string and then
             // its first value again, which gives two reds. The new string is added to the table
             // only after it has been drawn.
             EXPECT_EQ(Rows(frames[0]), (std::vector<std::vector<Color32>>{{Red, Red, Red, Red, Red}}));
         }},
        {"comment, plain-text and loop-count extensions are skipped",
         fixture("extensions"),
         {100, 200},
         "",
         [](const auto& frames) {
             // These extensions are passed over one sub-block at a time up to the empty one. Right
             // delays and colours show that the walk resumed on a block boundary and that nothing
             // in the skipped data reached the frame state.
             EXPECT_EQ(At(frames[0], 0, 0), Red);
             EXPECT_EQ(At(frames[1], 1, 1), Green);
         }},
        {"an image of width 0 gives no frame and the walk goes on",
         fixture("zero-width"),
         {0, 0},
         "",
         [](const auto& frames) {
             // The empty image adds no entry to the list, yet its data still has to be passed
             // over, or its bytes would be taken for block types.
             EXPECT_EQ(At(frames[0], 0, 0), Red);
             EXPECT_EQ(At(frames[1], 0, 0), Green);
         }},
        {"cut before the trailer: the frames, then the error",
         fixture("cut-before-trailer"),
         {100, 500},
         "Unexpected end of GIF data",
         [](const auto& frames) { EXPECT_EQ(At(frames[1], 0, 1), Green); }},
        {"cut inside the third frame", fixture("cut-in-frame"), {50, 50}, "Unexpected end of GIF data", {}},
        {"minimum code size 9 with an index beyond the table",
         fixture("code-size-9"),
         {},
         "GIF colour index out of range",
         {}},
        {"a 65535 x 65535 canvas", fixture("huge-canvas"), {}, "GIF canvas too large", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = DecodeAll(c.bytes);
        // The text is compared in full, so rewording a message in the decoder means changing it
        // here too.
        EXPECT_EQ(decoded.error, c.error);
        std::vector<int> delays;
        for (const GifImage& frame : decoded.frames) {
            delays.push_back(frame.delayInMilliseconds);
            // A frame always spans the whole canvas, even when its image covers a small part of
            // it.
            EXPECT_EQ(frame.rawImage->size(), static_cast<std::size_t>(frame.width) * frame.height);
        }
        EXPECT_EQ(delays, c.delays);
        // The checks index the frames directly, so they run only when the count is right; a wrong
        // count has already been reported by the comparison above.
        if (c.check && delays.size() == c.delays.size()) c.check(decoded.frames);
    }
}

TEST(GifDecoderTest, TheFirstErrorIsFinalAndTheTrailerEndsTheWalk) {
    GifDecoder broken(GifFixtureBytes("stray-block"));
    ASSERT_NE(broken.NextImage(), nullptr);
    // The decoder stores the message and raises it again before reading anything. Without that,
    // the next call would go on from the byte after the bad one.
    EXPECT_THROW(broken.NextImage(), GifDecodeException);
    // The stray byte is behind it now, but a failed file stays failed.
    EXPECT_THROW(broken.NextImage(), GifDecodeException);

    GifDecoder whole(GifFixtureBytes("still-87a"));
    ASSERT_NE(whole.NextImage(), nullptr);
    // The trailer is the last byte of this file, so a call that tried to read on would raise an
    // error; the decoder remembers the end and returns null each time.
    EXPECT_EQ(whole.NextImage(), nullptr);
    EXPECT_EQ(whole.NextImage(), nullptr);
}

// ---- malformed input ----

// Every fixture cut at every length and with one bit flipped in every byte: the decoder returns frames
// and then either reaches the trailer or raises one of its own errors. Cut files give the first frames
// of the whole file, pixel for pixel. Run under the address and undefined-behaviour sanitizers, this is
// also the check that no byte drives a read or write out of range.
TEST(GifDecoderTest, CutAndBitFlippedFilesGiveFramesAndThenOneOfTheDecodersErrors) {
    for (const GifFixture& fixture : GifFixtures()) {
        SCOPED_TRACE(fixture.name);
        const Decoded whole = DecodeAll(fixture.bytes);
        // Stops one short of the full size, so each cut loses at least the last byte. Length 0 is
        // included and fails the header's size check.
        for (std::size_t length = 0; length < fixture.bytes.size(); ++length) {
            const Decoded cut =
                DecodeAll({fixture.bytes.begin(), fixture.bytes.begin() + static_cast<std::ptrdiff_t>(length)});
            // This asks that no fixture carries bytes after its trailer: a cut made just behind
            // the trailer would decode without an error.
            ASSERT_NE(cut.error, "") << "cut at " << length;
            // An assertion rather than an expectation, because the loop below uses the same index
            // on the whole file's frames.
            ASSERT_LE(cut.frames.size(), whole.frames.size()) << "cut at " << length;
            // An image whose data breaks off raises an error instead of being returned, so even
            // the last frame of a cut file is complete and can be compared in full.
            for (std::size_t i = 0; i < cut.frames.size(); ++i)
                ASSERT_EQ(*cut.frames[i].rawImage, *whole.frames[i].rawImage) << "cut at " << length << ", frame " << i;
        }
        for (std::size_t at = 0; at < fixture.bytes.size(); ++at) {
            std::vector<std::uint8_t> flipped = fixture.bytes;
            // The flipped bit moves with the offset, so neighbouring bytes are hit in different
            // places. Offset 9 is the high byte of the canvas height and gets bit 1 flipped, which
            // turns a height of 4 into 516.
            flipped[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
            const Decoded decoded = DecodeAll(flipped);  // any GifDecodeException is fine; anything else fails
            for (const GifImage& frame : decoded.frames)
                ASSERT_EQ(frame.rawImage->size(), static_cast<std::size_t>(frame.width) * frame.height)
                    << "bit flipped at " << at;
        }
    }
}

// The fuzz target's seed corpus is these fixtures as files. TOLLMERE_WRITE_GIF_CORPUS=1 rewrites them
// after a fixture changed.
TEST(GifDecoderTest, TheFuzzCorpusHoldsEveryFixture) {
    // The environment variable wins over the path compiled in under the same name.
    const char* source = std::getenv("TOLLMERE_SOURCE_DIR");
    const std::filesystem::path folder =
        std::filesystem::path(source ? source : TOLLMERE_SOURCE_DIR) / "fuzz" / "corpus" / "gif";
    // Only its presence counts, so an empty value or "0" rewrites the files as well.
    const bool rewrite = std::getenv("TOLLMERE_WRITE_GIF_CORPUS") != nullptr;
    for (const GifFixture& fixture : GifFixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::filesystem::path file = folder / (fixture.name + ".gif");
        if (rewrite) {
            std::filesystem::create_directories(folder);
            // The stream is a temporary that closes at the end of this statement, so the bytes are
            // written out before the file is opened again below.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(fixture.bytes.data()),
                       static_cast<std::streamsize>(fixture.bytes.size()));
        }
        // A missing file reads as empty and is reported as a difference. After a rewrite, the same
        // comparison confirms what was written.
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, fixture.bytes) << file.filename() << " differs: run with TOLLMERE_WRITE_GIF_CORPUS=1";
    }
}

// A high-water mark for the whole process, which never falls when memory is freed. Linux gives it
// in kilobytes.
long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The case that decodes has to stay last: its canvas of 8192 x 2048 pixels takes 64 MB and raises
// the peak for good, which would hide an allocation made by a refused case after it. 4097 x 4096
// is 4096 pixels over the total allowed.
TEST(GifDecoderTest, CanvasesBeyondTheLimitsAreRefusedFromTheHeaderBeforeAnyPixelIsTaken) {
    struct Case {
        int width, height;
        bool decodes;
    } cases[] = {
        {65535, 65535, false},  // 17 GB from 13 bytes
        {8193, 1, false},       // one column beyond the side limit
        {4097, 4096, false},    // each side fits, not the total
        {8192, 2048, true},     // exactly the pixels allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const long peakBefore = PeakResidentKilobytes();
        // A one-pixel image is enough, since the canvas is allocated at full size whatever the
        // image covers.
        const Decoded decoded = DecodeAll(
            GifBuilder(c.width, c.height).GlobalColors(BasicColors).Image(Picture(0, 0, 1, 1, {1})).Trailer().Bytes());
        if (c.decodes) {
            EXPECT_EQ(decoded.error, "");
            ASSERT_EQ(decoded.frames.size(), 1u);
            EXPECT_EQ(decoded.frames[0].rawImage->size(), 16'777'216u);
            continue;
        }
        EXPECT_EQ(decoded.error, "GIF canvas too large");
        // The allowance is 16 MB, while a canvas of 4097 x 4096 would add about 64 MB once filled.
        EXPECT_LT(PeakResidentKilobytes() - peakBefore, 16 * 1024) << "the canvas would take 4 bytes a pixel";
    }
}

// ---- frame records and textures ----

TEST(GifImageTest, AClonesPixelsStayAsTheyWereWhenLaterFramesDrawOnTheCanvas) {
    GifDecoder decoder(GifFixtureBytes("dispose-keep"));
    const GifImage* live = decoder.NextImage();
    ASSERT_NE(live, nullptr);
    // Must be taken before the next call to NextImage, which draws the second frame into the same
    // buffer. The pointer itself stays usable because the decoder returns the address of one
    // member each time.
    const GifImage clone = live->Clone();
    ASSERT_NE(decoder.NextImage(), nullptr);
    EXPECT_EQ(At(*live, 3, 0), Green) << "the decoder's own record is the live canvas";
    EXPECT_EQ(At(clone, 3, 0), Red);
    EXPECT_EQ(clone.width, 4);
    EXPECT_EQ(clone.delayInMilliseconds, 100);
    // Compares the buffers' addresses, not their pixels: the clone must own a separate one.
    EXPECT_NE(clone.rawImage, live->rawImage);
}

TEST(GifImageTest, CreateTextureMakesAPointSampledClampedCompressedTextureOnTheMainThreadOnly) {
    Engine::Testing::TestHost host;
    GifDecoder decoder(GifFixtureBytes("dispose-keep"));
    decoder.NextImage();
    // The second frame is used because it holds two colours.
    const GifImage frame = decoder.NextImage()->Clone();

    const auto texture = frame.CreateTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 4);
    EXPECT_EQ(texture->format(), Engine::Render::TextureFormat::RGBA32);
    EXPECT_EQ(texture->mipCount(), 1);
    EXPECT_EQ(texture->filter(), Engine::Render::TextureFilter::Point);
    EXPECT_EQ(texture->addressing(), Engine::Render::TextureAddressing::Clamp);
    EXPECT_EQ(texture->compression(), Engine::Render::TextureCompression::NormalQuality);
    // The texture takes the array in the frame's own order, with no rows turned round.
    EXPECT_EQ(texture->pixels(), *frame.rawImage);
    EXPECT_EQ(texture->GetPixel(3, 3), Green) << "texture rows count from the bottom as well";
    EXPECT_EQ(texture->GetPixel(0, 0), Red);

    Engine::Testing::LogCapture log;
    // Starts out non-null, so finding null afterwards proves that the call on the other thread ran
    // and gave no texture.
    std::shared_ptr<Engine::Render::Texture2D> offMain = texture;
    bool raised = false;  // with the SDK's "throwExceptions" on; reported and logged otherwise
    // The exception is caught inside the thread because one that left it would end the process.
    // Joining before the checks lets the captured variables be read without a lock.
    std::thread([&frame, &offMain, &raised] {
        try {
            offMain = frame.CreateTexture();
        } catch (const std::logic_error&) {
            offMain = nullptr;
            raised = true;
        }
    }).join();
    EXPECT_EQ(offMain, nullptr);
    EXPECT_TRUE(raised || log.Contains("GifImage.CreateTexture must be called on the main thread.")) << log.Text();
}

// ---- decoding on a worker ----

// Frames until the worker's outcome has reached the main thread; the wait is for a thread, not the clock.
bool StepUntilCompleted(Engine::Testing::TestHost& host, const Engine::Task<>& task) {
    // The bound turns a worker that never finishes into a failed test after some seconds instead
    // of a hang. A faulted task counts as completed too.
    for (int i = 0; i < 5000 && !task.IsCompleted(); ++i) {
        host.Step();
        if (!task.IsCompleted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return task.IsCompleted();
}

TEST(GifLoadingTest, FramesAreDecodedOnAWorkerAndALoadedGifIsLogged) {
    Engine::Testing::TestHost host;
    Engine::Testing::LogCapture log;
    auto images = std::make_shared<std::vector<GifImage>>();
    const Engine::Task<> loading = LoadGifFramesAsync(GifFixtureBytes("dispose-previous"), images);
    // The list is filled while the task runs, so it must not be read until the task has completed.
    ASSERT_TRUE(StepUntilCompleted(host, loading));
    EXPECT_TRUE(loading.IsCompletedSuccessfully());
    ASSERT_EQ(images->size(), 3u);
    EXPECT_EQ(Rows((*images)[1]), Halves(Red, Green, Red, Green)) << "each frame is a clone, not the live canvas";
    EXPECT_EQ(Rows((*images)[2]), Halves(Red, Red, Blue, Blue));
    const auto lines = log.messages();
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                // The two fixed parts take 14 and 3 characters, so more than 17
                                // means that something stands between them where the time belongs.
                                return line.starts_with("Gif loaded in ") && line.ends_with("ms.") && line.size() > 17;
                            }),
              1)
        << log.Text();
}

TEST(GifLoadingTest, AFileFailingMidwayKeepsTheFramesBeforeTheErrorAndLogsNoLoad) {
    Engine::Testing::TestHost host;
    Engine::Testing::LogCapture log;
    auto images = std::make_shared<std::vector<GifImage>>();
    const Engine::Task<> loading = LoadGifFramesAsync(GifFixtureBytes("cut-in-frame"), images);
    ASSERT_TRUE(StepUntilCompleted(host, loading));
    EXPECT_TRUE(loading.IsFaulted());
    // The worker's exception is kept in the task and raised again on this thread with its type
    // intact.
    EXPECT_THROW(loading.GetResult(), GifDecodeException);
    EXPECT_EQ(images->size(), 2u);
    EXPECT_FALSE(log.Contains("Gif loaded in"));

    // Not a GIF at all: no frame, the decoder's error.
    auto none = std::make_shared<std::vector<GifImage>>();
    // These 16 bytes pass the size check, which refuses 12 or fewer, and fail on the signature,
    // before any canvas exists.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    const Engine::Task<> notAGif = LoadGifFramesAsync(png, none);
    ASSERT_TRUE(StepUntilCompleted(host, notAGif));
    EXPECT_TRUE(notAGif.IsFaulted());
    EXPECT_TRUE(none->empty());
    (void)notAGif.Exception();
}

}  // namespace
}  // namespace Vantorin::CrossPromo::Codecs
