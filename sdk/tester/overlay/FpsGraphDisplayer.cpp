/*
 * Turns the shared frame-time history into a bar-graph texture and two text lines, and draws them
 * in the immediate-mode pass. PrepareTexture paints the static background into a pixel array;
 * RedrawTexture copies that array, paints the bars over it and uploads the result; OnGUI draws
 * whatever the last repaint left. Opacity is baked into the pixels, so a new opacity needs
 * PrepareTexture before it can show. Placement is kept as normalized edges, which become a pixel
 * rectangle whenever an edge is set.
 */
#include "sdk/tester/overlay/FpsGraphDisplayer.h"

#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Number.h"

#include <algorithm>
#include <cmath>

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;
using ::Engine::Color;
using ::Engine::Color32;

namespace {

// Truncates rather than rounds: opacity 0.5 on alpha 255 gives 127.5 and so 127. The clamp comes
// before the cast because an opacity above 1 could leave the range of a byte.
Color32 WithAlphaTimes(const Color32& color, float opacity) {
    const float alpha = std::clamp(std::trunc(opacity * static_cast<float>(color.a)), 0.0f, 255.0f);
    return {color.r, color.g, color.b, static_cast<std::uint8_t>(alpha)};
}

std::string Shortest(float value) {
    return ::Engine::Number::ToString(value, {}, ::Engine::CultureInfo::CurrentCulture());
}

}  // namespace

FpsGraphDisplayer::FpsGraphDisplayer(std::shared_ptr<FPSCounterSettings> settingsIn,
                                     std::shared_ptr<FrameTimeBuffer> bufferIn)
    : settings(std::move(settingsIn)), buffer(std::move(bufferIn)) {
    const auto& initial = settings->initialRectNormalized;
    xStart = initial.x;
    xEnd = initial.x + initial.width;
    yStart = initial.y;
    yEnd = initial.y + initial.height;
    RecomputeRect();
    // Has to run here: it creates the texture, which Texture() and OnGUI dereference without a
    // check.
    PrepareTexture();
}

// ---- placement ----

void FpsGraphDisplayer::SetOpacity(float opacity) {
    settings->opacity = opacity;
    // Rebuilds background and cached colours only; the new opacity reaches the screen with the
    // next repaint that RedrawTexture lets through.
    PrepareTexture();
}

void FpsGraphDisplayer::SetXStart(float value) {
    xStart = value;
    RecomputeRect();
}
void FpsGraphDisplayer::SetXEnd(float value) {
    xEnd = value;
    RecomputeRect();
}
void FpsGraphDisplayer::SetYStart(float value) {
    yStart = value;
    RecomputeRect();
}
void FpsGraphDisplayer::SetYEnd(float value) {
    yEnd = value;
    RecomputeRect();
}

void FpsGraphDisplayer::SetRect(const ::Engine::Rect& rect, bool normalized) {
    // Dividing by 1 leaves a normalized rectangle as it is. In pixels on a screen 1000 wide, x 100
    // and width 200 become the edges 0.1 and 0.3.
    const float width = normalized ? 1.0f : static_cast<float>(::Engine::Render::Screen::width());
    const float height = normalized ? 1.0f : static_cast<float>(::Engine::Render::Screen::height());
    xStart = rect.x / width;
    xEnd = (rect.x + rect.width) / width;
    yStart = rect.y / height;
    yEnd = (rect.y + rect.height) / height;
    RecomputeRect();
}

void FpsGraphDisplayer::RecomputeRect() {
    const float width = static_cast<float>(::Engine::Render::Screen::width());
    const float height = static_cast<float>(::Engine::Render::Screen::height());
    // The edges may come in either order, as each setter moves one alone: xStart 0.8 and xEnd 0.2
    // on a width of 1000 give x 200 and width 600, never a negative size.
    currentRect = ::Engine::Rect(std::min(xStart, xEnd) * width, std::min(yStart, yEnd) * height,
                                 std::abs(xEnd - xStart) * width, std::abs(yEnd - yStart) * height);
}

// ---- painting ----

Color FpsGraphDisplayer::Faded(const Color32& color) const { return Color(WithAlphaTimes(color, settings->opacity)); }

// May be called again at any time: the texture object stays, while both pixel arrays and the
// cached colours are rebuilt from the settings. Nothing is uploaded here. Later paint wins, so
// guides cross the stripes and the grey column.
void FpsGraphDisplayer::PrepareTexture() {
    // The service keeps both sizes at 1 or more; the texture is made once, at the size of that moment.
    if (!texture) {
        texture = std::make_unique<UI::PixelTexture>(std::max(settings->sampleCount, 1),
                                                     std::max(settings->textureHeight, 1));
        texture->filter = UI::PixelTexture::Filter::Point;
    }
    const int width = texture->width(), height = texture->height();
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    mPixelsBg.assign(size, Faded(settings->bgColor));
    mPixels.assign(size, Color::clear());
    // Rows per second of frame time: a height of 100 over 0.1 s gives 1000.
    timeToPixelRatio = static_cast<float>(height) / maxFrameTime;
    plotColor = Faded(settings->plotColor);
    markerColor = Faded(settings->markerColor);

    const auto paint = [&](int x, int y, const Color& color) {
        mPixelsBg[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = color;
    };
    // A history narrower than 16 columns would give stripes 0 apart.
    const int stripeSpacing = std::max(width / 16, 1);
    const Color stripe = Faded(settings->bgColorAlt);
    for (int x = 0; x < width; x += stripeSpacing)
        for (int y = 0; y < height; ++y) paint(x, y, stripe);
    // The column index would be negative at width 1. This grey is not faded with the opacity.
    if (width >= 2)
        for (int y = 0; y < height; ++y) paint(width - 2, y, Color(Color32{128, 128, 128, 128}));
    const Color guide = Faded(settings->guidesColor);
    // Both factors are below 1, so the floored rows stay inside the texture; at height 1 both are
    // row 0.
    for (const int row : {static_cast<int>(std::floor(0.3 * height)), static_cast<int>(std::floor(0.6 * height))})
        for (int x = 0; x < width; ++x) paint(x, row, guide);
}

void FpsGraphDisplayer::RedrawTexture() {
    const double now = ::Engine::Time::unscaledTime();
    // An early return leaves texture, labels and smoothed average as they were.
    if (now - lastRefresh < settings->textureRefreshInterval) return;
    if (mPixelsBg.empty()) PrepareTexture();
    UpdateLabels();
    // Starting from the background wipes the previous bars; without it a shorter bar would leave
    // the old one showing above it.
    mPixels = mPixelsBg;
    const int width = texture->width(), height = texture->height();
    for (int x = 0; x < width; ++x) {
        const float entry = (*buffer)[x];
        int rows = 0;
        const Color* color = &plotColor;
        // Exact comparison works because -1 is stored without rounding. A marker fills its column
        // except for the top row.
        if (entry == specialMarkerValue) {
            rows = height - 1;
            color = &markerColor;
        } else {
            // At height 100 a 1/60 s frame gives (0.01667 - 0.01111) * 1000 = 5.56, rounded up to
            // 6, plus 3 makes 9 rows. A frame at minFrameTime still shows 3 rows, while an empty
            // slot of 0 comes to -8 and is clamped to none. Long frames stop at the full height.
            const float bar = std::ceil((entry - minFrameTime) * timeToPixelRatio) + 3;
            rows = static_cast<int>(std::clamp(bar, 0.0f, static_cast<float>(height)));
        }
        for (int y = 0; y < rows; ++y)
            mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                *color;
    }
    texture->SetPixels(mPixels);
    lastRefresh = now;
}

// ---- labels ----

std::string FpsGraphDisplayer::Milliseconds(float seconds) {
    if (seconds == 0) return "NaN";
    // Rounds up, so 0.0161 s reads "17ms".
    return Shortest(std::ceil(seconds * 1000)) + "ms";
}

std::string FpsGraphDisplayer::FramesPerSecond(float seconds) {
    if (seconds == 0) return "NaN";
    // Scaling by 10 around the rounding keeps one decimal: 0.0166 s gives 602.4, then 602, then
    // 60.2.
    return Shortest(std::nearbyint(10 / seconds) / 10) + " FPS";
}

void FpsGraphDisplayer::UpdateLabels() {
    const float latest = buffer->GetLastValue();
    // An average of 0 means not seeded yet; starting from the latest time spares the label a slow
    // climb from 0.
    if (averageTime == 0) averageTime = latest;
    // Moves a tenth of the way per repaint, not per frame: an average of 0.020 and a latest time
    // of 0.030 give 0.021.
    averageTime = latest * averageWeight + averageTime * (1 - averageWeight);
    stats = buffer->GetMinMaxFromRange();
    const auto [low, high] = stats;
    // Times and rates run opposite ways: the longest frame time is the lowest rate, so "Low" is
    // built from high and "High" from low.
    lowHighText_ = "Low: " + Milliseconds(high) + "/" + FramesPerSecond(high) + " High: " + Milliseconds(low) + "/" +
                   FramesPerSecond(low);
    currentText_ = "Current average  " + FramesPerSecond(averageTime) + " last time " + Milliseconds(latest) + " ";
}

// ---- drawing ----

void FpsGraphDisplayer::OnGUI() {
    // The texture goes first so that the text lands on top of it.
    UI::ImmediateGui::DrawTexture(currentRect, *texture);
    // The style is taken from the skin on the first draw and kept, with the font size and opacity
    // of that moment.
    if (!labelStyle_) {
        labelStyle_ = UI::ImmediateGui::skin().label;
        labelStyle_->fontSize = settings->fontSize;
        labelStyle_->textColor = Color(1, 1, 1, settings->opacity * 1.5f);
        labelStyle_->hoverTextColor = labelStyle_->textColor;
    }
    // With font size 12 each line is 17 high and the second starts 15 below the first.
    const float lineHeight = static_cast<float>(settings->fontSize + 5);
    const float x = currentRect.x + 5, y = currentRect.y + 5;
    UI::ImmediateGui::Label(::Engine::Rect(x, y, currentRect.width, lineHeight), lowHighText_, *labelStyle_);
    UI::ImmediateGui::Label(
        ::Engine::Rect(x, y + static_cast<float>(settings->fontSize + 3), currentRect.width, lineHeight), currentText_,
        *labelStyle_);
}

}  // namespace Vantorin::TesterGUI
