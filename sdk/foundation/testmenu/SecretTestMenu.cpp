/*
 * Toggles an on-screen menu when the pointer is drawn through a configured sequence of screen
 * corners. Start turns the sequence text into two-letter codes and computes the corner squares.
 * Update then passes the pointer to Track, which records a code for each corner entered and lets
 * CheckSequence compare the latest ones with the wanted ones. A match flips hidden, and
 * OnImmediateGui draws the buttons only while that is false.
 */
#include "sdk/foundation/testmenu/SecretTestMenu.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Waits.h"
#include "platform/runtime/TextInfo.h"
#include "platform/ui/ImmediateGui.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/webconfigurator/UploadConfigDiffService.h"

#include <array>
#include <string_view>

namespace Vantorin::WebConfigurator::Testing {

using ::Engine::Vector2;
using ::Engine::Render::Screen;

namespace {

// The search resumes behind the inserted text, so a replacement is not itself replaced. The
// searched text must not be empty: it would match at every position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Whether one of the four codes with its ";" starts at the index.
bool IsCodeAt(const std::string& text, std::size_t at) {
    // The length test also ends the scan for the run of codes at the end of the text.
    if (at + 3 > text.size() || text[at + 2] != ';') return false;
    const std::string_view code(text.data() + at, 2);
    return code == SecretTestMenu::TopLeft || code == SecretTestMenu::TopRight || code == SecretTestMenu::BottomLeft ||
           code == SecretTestMenu::BottomRight;
}

}  // namespace

void SecretTestMenu::Awake() {
    // Those already on their way out do not count, so two placed together still leave one.
    int alive = 0;
    for (const SecretTestMenu* menu : ::Engine::Object::FindAllComponents<SecretTestMenu>(true))
        if (!menu->duplicate_ && !menu->sceneObject().IsDestroyScheduled()) ++alive;
    if (alive > 1) {
        // Destruction is only scheduled, so the other methods test this flag to stay idle until
        // then. It also takes this menu out of the count when the next one wakes.
        duplicate_ = true;
        ::Engine::Object::Destroy(sceneObject());
        return;
    }
    orientation = Screen::orientation();
    ::Engine::Object::KeepAcrossSceneLoads(sceneObject());
}

void SecretTestMenu::Start() {
    if (duplicate_) return;
    ReadSequence();
    ComputeCorners();
}

// For example, "ul;DR" becomes "UL;DR;", then "TL;BR;", and is stored as TL and BR. After an error
// sequenceArray is left as it was; while it is empty, CheckSequence matches nothing.
void SecretTestMenu::ReadSequence() {
    std::string text = sequence;
    if (!text.ends_with(';')) text += ';';
    text = ::Engine::TextInfo::ToUpperInvariant(text);
    ReplaceAll(text, "UL", TopLeft);
    ReplaceAll(text, "DL", BottomLeft);
    ReplaceAll(text, "DR", BottomRight);
    ReplaceAll(text, "UR", TopRight);

    // The first run of codes, as a search for "(TL;|TR;|BL;|BR;)+" finds it.
    std::size_t start = 0;
    while (start < text.size() && !IsCodeAt(text, start)) ++start;
    if (start >= text.size()) {
        ::Engine::Debug::LogError("Sequence is empty! You must enter a sequence!");
        return;
    }
    std::size_t end = start;
    while (IsCodeAt(text, end)) end += 3;
    // The run must cover the whole text: in "TL;XX;BR;" it ends at 3 of 9, so the text is
    // rejected.
    if (start != 0 || end != text.size()) {
        ::Engine::Debug::LogError("Sequence is invalid. Not possible to unlock screen with this sequence.");
        return;
    }
    sequenceArray.clear();
    for (std::size_t at = 0; at < text.size(); at += 3) sequenceArray.push_back(text.substr(at, 2));
}

void SecretTestMenu::ComputeCorners() {
    squares_.Compute(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), CornerSize);
}

::Engine::Routine SecretTestMenu::RecomputeCornersAfterOrientationChange() {
    // The screen reports its new size only once the rotation has been drawn.
    co_await ::Engine::Tasks::EndOfFrame();
    co_await ::Engine::Tasks::EndOfFrame();
    orientation = Screen::orientation();
    ComputeCorners();
}

SecretTestMenu::ScreenCorner SecretTestMenu::GetCorner(const Vector2& position) const {
    // The cast needs ScreenCorner to have the same values as Corner, None included.
    return static_cast<ScreenCorner>(squares_.CornerOf(position));
}

void SecretTestMenu::Update() {
    if (duplicate_) return;
    if (Screen::orientation() != orientation) {
        // Stored before the routine starts, so the frames it spends waiting do not start another
        // one.
        orientation = Screen::orientation();
        StartRoutine(RecomputeCornersAfterOrientationChange());
    }
    ReadInput();
}

void SecretTestMenu::ReadInput() {
    Utility::FollowCornerPointer([this] { ResetTracking(); }, [this](const ::Engine::Vector2& at) { Track(at); });
}

void SecretTestMenu::ResetTracking() {
    inputSequence.clear();
    lastCorner = ScreenCorner::None;
}

// Only a change of corner counts. Staying in one adds nothing, but leaving it for None and coming
// back records the same code again.
void SecretTestMenu::Track(const Vector2& position) {
    const ScreenCorner corner = GetCorner(position);
    if (corner == lastCorner) return;
    // Indexed by the corner's value, so the order must follow the enum; None lies past the end and
    // is kept out by the test below.
    static constexpr std::array<const char*, 4> codes{TopLeft, BottomLeft, TopRight, BottomRight};
    if (corner != ScreenCorner::None) inputSequence.emplace_back(codes[static_cast<std::size_t>(corner)]);
    lastCorner = corner;
    CheckSequence();
}

// With TL, BR wanted, the input TR, TL, BR is cut to TL, BR and matches, so wrong corners drawn
// earlier do not spoil the gesture.
void SecretTestMenu::CheckSequence() {
    if (sequenceArray.empty() || inputSequence.size() < sequenceArray.size()) return;
    // Only the latest codes count.
    inputSequence.erase(inputSequence.begin(), inputSequence.end() - static_cast<std::ptrdiff_t>(sequenceArray.size()));
    if (inputSequence != sequenceArray) return;
    ResetTracking();
    hidden = !hidden;
}

void SecretTestMenu::OnImmediateGui() {
    if (duplicate_ || hidden) return;
    using ::Engine::UI::ImmediateGui;
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // On a screen 1000 wide the two buttons span 300 to 500 and 500 to 700, side by side without
    // overlapping.
    if (ImmediateGui::Button(::Engine::Rect(0.3f * w, 0.9f * h, 0.2f * w, 0.1f * h), UploadButtonText)) {
        const auto uploadService = Core::GetService<UploadConfigDiffService>();
        // Without an initialized service the press does nothing.
        if (uploadService && uploadService->IsInitialized()) uploadService->SendRequestUploadConfigDiff();
    }
    if (ImmediateGui::Button(::Engine::Rect(0.5f * w, 0.9f * h, 0.2f * w, 0.1f * h), ExitButtonText)) hidden = true;
}

// A menu that is enabled again stays hidden until the sequence is drawn.
void SecretTestMenu::OnDisable() { hidden = true; }

}  // namespace Vantorin::WebConfigurator::Testing
