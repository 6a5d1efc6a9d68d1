/*
 * Runs a hand-operated screen from two sides: SDK events and a start routine set up the service,
 * the queue list and the first player, while a timed refresh and the GUI pass show the state and
 * take button presses. The selected queue index links them, since a new player takes its placement
 * from it. Changing the queue destroys the current player and clones the template again, so that a
 * player keeps one placement for its life. Buttons act during the GUI pass and leave their result
 * in lastAction.
 */
#include "sdk/crosspromo/EmbeddedSquareTestScene.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/input/EventSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/VideoClipPlayer.h"
#include "platform/scene/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PixelTexture.h"
#include "platform/ui/RawImage.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/EmbeddedSquareAdPlayer.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>
#include <functional>

namespace Vantorin::CrossPromo {

namespace {

using ::Engine::Rect;
using ::Engine::UI::ImmediateGui;

// Update rebuilds the status text at most about four times a second; setting nextStatusRefresh to
// 0 makes the next frame rebuild it.
constexpr double StatusRefreshSeconds = 0.25;
constexpr const char* PlayerObjectName = "Embedded Square Player";
constexpr const char* EventSystemObjectName = "Embedded Square Test EventSystem";

std::string YesNo(bool value) { return value ? "True" : "False"; }

// The controls' row: two buttons of the area's width.
constexpr float RowHeight = 44, Gap = 4;

}  // namespace

std::optional<std::string> EmbeddedSquareTestScene::SelectedQueue() const {
    // The range is checked before the cast, which would turn a negative index into a huge one.
    if (selectedQueueIndex < 0 || selectedQueueIndex >= static_cast<int>(queueNames.size())) return std::nullopt;
    return queueNames[static_cast<std::size_t>(selectedQueueIndex)];
}

void EmbeddedSquareTestScene::Start() { StartRoutine(Run()); }

::Engine::Routine EmbeddedSquareTestScene::Run() {
    // Subscribed before the start is requested, so that an outcome reported during that call is
    // not missed.
    Core::InitializationSucceeded().Add(this, &EmbeddedSquareTestScene::OnSdkInitialized);
    Core::InitializationFailed().Add(this, &EmbeddedSquareTestScene::OnSdkInitializationFailed);
    Core::Deinitialized().Add(this, &EmbeddedSquareTestScene::OnSdkDeinitialized);
    // The preview lies over every other canvas of the scene.
    if (auto* canvas = playerTemplate ? ::Engine::UI::Canvas::Of(playerTemplate->transform()) : nullptr)
        canvas->sortingOrder = 32767;
    // With the SDK already up its success event may be long past, so the handler is called
    // directly.
    if (Core::IsInitialized())
        OnSdkInitialized();
    else
        RequestSdkStart();
    const std::function<bool()> initialized = [] { return Core::IsInitialized(); };
    // A failed start leaves the routine waiting here, so a later retry that succeeds still fills
    // the list and creates the player.
    co_await ::Engine::Tasks::WaitUntilTrue(initialized);
    FillQueueChoices();
    CreatePlayer();
}

// Removing what was never added (destroyed before it started) does nothing.
void EmbeddedSquareTestScene::OnDestroy() {
    Core::InitializationSucceeded().Remove(this, &EmbeddedSquareTestScene::OnSdkInitialized);
    Core::InitializationFailed().Remove(this, &EmbeddedSquareTestScene::OnSdkInitializationFailed);
    Core::Deinitialized().Remove(this, &EmbeddedSquareTestScene::OnSdkDeinitialized);
}

void EmbeddedSquareTestScene::RequestSdkStart() {
    if (Core::IsInitialized() || Core::IsInitializing()) return;
    // Both fields are set before Initialize, so that a failure reported during the call overwrites
    // them and not the other way round.
    lastAction = "Core initialization requested. Check the Console if it does not finish.";
    initializationFailed = false;
    Core::Initialize();
}

void EmbeddedSquareTestScene::OnSdkInitialized() {
    service = Core::GetService<CrossPromoService>();
    // Makes the next refresh prepare the queues again, as the service may be another instance
    // after a restart.
    queuesPrepared = false;
    initializationFailed = false;
    nextStatusRefresh = 0;
}

void EmbeddedSquareTestScene::OnSdkInitializationFailed() {
    lastAction = "Core initialization failed. Check the Console, then retry.";
    initializationFailed = true;
}

void EmbeddedSquareTestScene::OnSdkDeinitialized() {
    // Lets go of the service, so that this screen does not keep a shut-down one alive;
    // RefreshStatus copes with none.
    service.reset();
    queuesPrepared = false;
    nextStatusRefresh = 0;
}

void EmbeddedSquareTestScene::FillQueueChoices() {
    // The list is filled once and then kept, so selectedQueueIndex goes on meaning the same queue
    // after an SDK restart. The configured default comes first, which makes it the choice at index
    // 0. With default "main" and additional queues "menu" and "main", the list is "main", the
    // offline name, "menu".
    if (!queueNames.empty()) return;
    auto add = [this](const std::string& name) {
        // Empty names and names of nothing but whitespace are dropped, since neither holds a
        // character outside this set.
        if (name.find_first_not_of(" \t\r\n") == std::string::npos) return;
        if (std::find(queueNames.begin(), queueNames.end(), name) == queueNames.end()) queueNames.push_back(name);
    };
    const auto config = Core::Config();
    const auto node =
        config ? config->GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigNodeKey)
               : nullptr;
    if (!node) {
        add(CrossPromoConfigNode::OfflineQueueName);
        return;
    }
    if (node->embeddedSquareConfiguration) add(node->embeddedSquareConfiguration->defaultPlacementIdentifier);
    add(CrossPromoConfigNode::OfflineQueueName);
    for (const auto& queue : node->additionalQueues) add(queue);
}

void EmbeddedSquareTestScene::Update() {
    const double now = ::Engine::Time::unscaledTime();
    if (now < nextStatusRefresh) return;
    // Counted from now and not from the time that was due, so a long frame is followed by one
    // refresh and not by several to catch up.
    nextStatusRefresh = now + StatusRefreshSeconds;
    RefreshStatus();
}

void EmbeddedSquareTestScene::RefreshStatus() {
    // The states are tested from the outside in, SDK, then service, then queues, and the first
    // that is not ready decides the text.
    if (!Core::IsInitialized()) {
        status = initializationFailed ? "Core: initialization failed" : "Core: initializing...";
        return;
    }
    if (!service || !service->IsInitialized()) {
        status = "Core: ready | Cross-Promotion: unavailable. Check its configuration and Console.";
        return;
    }
    // Runs on the first refresh that finds the service ready, then not again until an SDK start or
    // stop clears the flag.
    if (!queuesPrepared) {
        FillQueueChoices();
        service->PrepareQueues();
        queuesPrepared = true;
        EnsureEventSystem();
    }
    status = "Core: ready | Cross-Promotion: ready | Ad available: " +
             YesNo(service->IsAdAvailable(AdUnit::EmbeddedSquare, SelectedQueue().value_or(std::string()))) +
             PlayerLines();
}

// The player's video and image can go away under it (a removed image, a destroyed object): each is
// looked at only when it is there.
std::string EmbeddedSquareTestScene::PlayerLines() const {
    const EmbeddedSquareAdPlayer* current = player.get();
    if (!current) return "\nPlayer: destroyed. Use Recreate Player to start again.";
    const ::Engine::SceneObject& object = current->sceneObject();
    const ::Engine::UI::RawImage* image = current->image.get();
    const auto* video = object.GetComponent<::Engine::Render::VideoClipPlayer>();
    return "\nObject active: " + YesNo(object.activeInHierarchy()) +
           " | Component enabled: " + YesNo(current->enabled()) +
           "\nImage visible: " + YesNo(image && image->enabled()) +
           " | Texture assigned: " + YesNo(image && image->texture) +
           "\nVideo player attached: " + YesNo(video != nullptr) + " | Playing: " + YesNo(video && video->isPlaying());
}

void EmbeddedSquareTestScene::EnsureEventSystem() {
    // An event system that the scene already has is kept; taps on the preview reach the player
    // through it.
    if (::Engine::Input::EventSystem::current()) return;
    auto& holder = ::Engine::SceneObject::Create(EventSystemObjectName);
    holder.AddComponent<::Engine::Input::EventSystem>();
    holder.AddComponent<::Engine::Input::InputModule>();
}

void EmbeddedSquareTestScene::CreatePlayer() {
    if (!Core::IsInitialized()) return;
    EmbeddedSquareAdPlayer* original = playerTemplate.get();
    if (!original) {
        lastAction = "The test scene is missing its inactive player template.";
        return;
    }
    // Comes after the template check, so a missing template leaves the running player alone. A
    // copy that fails further down leaves no player at all.
    DestroyPlayer();
    ::Engine::SceneObject* copy = ::Engine::Templates::Clone(original->sceneObject(), original->transform().parent());
    auto* made = copy ? copy->GetComponent<EmbeddedSquareAdPlayer>() : nullptr;
    if (!made) {
        // The clone wrote its own error line.
        if (copy) ::Engine::Object::Destroy(*copy);
        lastAction = "The player template could not be copied. Check the Console.";
        return;
    }
    copy->SetName(PlayerObjectName);
    const std::string queue = SelectedQueue().value_or(std::string());
    // Set while the copy is still inactive, so that the first Update after activation already asks
    // for the chosen queue.
    made->placement = queue;
    copy->SetActive(true);
    player = ::Engine::Ref<EmbeddedSquareAdPlayer>(made);
    // Replaces the message that DestroyPlayer has just written.
    lastAction = "Player created for queue '" + queue + "'. The preview stays hidden until an ad is shown.";
}

void EmbeddedSquareTestScene::DestroyPlayer() {
    EmbeddedSquareAdPlayer* current = player.get();
    if (!current) return;
    ::Engine::SceneObject& object = current->sceneObject();
    // Deactivating first lets the player release its ad and target through OnDisable without
    // waiting for the destruction to be carried out.
    object.SetActive(false);
    ::Engine::Object::Destroy(object);
    player.Reset();
    lastAction = "Player destroyed. Its video and render texture should be released.";
}

void EmbeddedSquareTestScene::SelectQueue(int index) {
    // Choosing the current queue again keeps the running player. This test comes before the range
    // check, so index 0 on an empty list returns without a warning.
    if (index == selectedQueueIndex) return;
    if (index < 0 || index >= static_cast<int>(queueNames.size())) {
        Log::Warning("[CP] EmbeddedSquareTestScene: there is no queue at index " + std::to_string(index) + ".", this);
        return;
    }
    selectedQueueIndex = index;
    CreatePlayer();
    // The status names the ad availability of the chosen queue, so it is rebuilt on the next
    // frame.
    nextStatusRefresh = 0;
}

void EmbeddedSquareTestScene::StepQueue(int step) {
    const int count = static_cast<int>(queueNames.size());
    if (count <= 1) return;
    // Adding count brings a negative remainder back into range. With three queues, index 0 and
    // step -1: -1 % 3 is -1, plus 3 is 2, so the last queue is chosen. Index 2 and step 1 give 0.
    SelectQueue(((selectedQueueIndex + step) % count + count) % count);
}

// ---- drawing ----

void EmbeddedSquareTestScene::OnImmediateGui() {
    // Built in the first GUI pass from copies of the skin's styles, so the sizes set here do not
    // change the skin itself.
    if (!headingStyle) {
        const auto& skin = ImmediateGui::skin();
        headingStyle = skin.label;
        headingStyle->fontSize = 30;
        headingStyle->bold = true;
        textStyle = skin.label;
        textStyle->fontSize = 20;
        textStyle->wordWrap = true;
        buttonStyle = skin.button;
        buttonStyle->fontSize = 19;
        white_ = std::make_unique<::Engine::UI::PixelTexture>(1, 1, ::Engine::Color::white());
    }
    const float screenWidth = static_cast<float>(::Engine::Render::Screen::width());
    const float screenHeight = static_cast<float>(::Engine::Render::Screen::height());
    // The smaller ratio fits the whole layout in. At 1280 x 720 the ratios are about 1.42 and 0.6,
    // so the scale is 0.6, the layout 540 wide, and the left margin (1280 - 540) / 2 = 370.
    const float scale = std::min(screenWidth / ReferenceWidth, screenHeight / ReferenceHeight);
    // A window without width or height has nothing to draw in; the matrix has not been changed
    // yet, so there is nothing to restore.
    if (scale <= 0) return;
    const ::Engine::Matrix4x4 previous = ImmediateGui::matrix();
    ImmediateGui::SetMatrix(::Engine::Matrix4x4::TRS(
        {(screenWidth - ReferenceWidth * scale) / 2, (screenHeight - ReferenceHeight * scale) / 2, 0},
        ::Engine::Quaternion::identity(), {scale, scale, 1}));

    // The area: a box at (30, 20) of 840 x 470, its content inset by a padding.
    const Rect area(30, 20, 840, 470);
    const float padding = 10;
    ImmediateGui::Box(area);
    const float x = area.x + padding, width = area.width - 2 * padding;
    float y = area.y + padding;
    ImmediateGui::Label({x, y, width, 40}, "Embedded Square Test", *headingStyle);
    y += 40 + Gap;

    const bool several = queueNames.size() > 1;
    const bool wasEnabled = ImmediateGui::enabled();
    ImmediateGui::SetEnabled(several);
    if (ImmediateGui::Button({x, y, 48, 36}, "<", *buttonStyle)) StepQueue(-1);
    ImmediateGui::SetEnabled(wasEnabled);
    // Read after the left arrow, so a press there shows the new name in the same pass.
    const auto selected = SelectedQueue();
    ::Engine::UI::GuiStyle besideArrows = *textStyle;
    besideArrows.alignment = ::Engine::UI::GuiTextAlignment::MiddleLeft;
    ImmediateGui::Label({x + 48 + Gap, y, width - 2 * (48 + Gap), 36},
                        selected ? "Queue: " + *selected : "Waiting for Core...", besideArrows);
    ImmediateGui::SetEnabled(several);
    if (ImmediateGui::Button({x + width - 48, y, 48, 36}, ">", *buttonStyle)) StepQueue(1);
    ImmediateGui::SetEnabled(wasEnabled);
    y += 36 + Gap;

    ImmediateGui::Label({x, y, width, 105}, status, *textStyle);
    y += 105 + Gap;

    DrawControls(x, y, width);
    // Four button rows take 4 x 48 units, plus 8 of space. That puts y at 423 and leaves the last
    // action 490 - 10 - 423 = 57 units of the area.
    y += 4 * (RowHeight + Gap) + 8;
    ImmediateGui::Label({x, y, width, area.yMax() - padding - y}, lastAction, *textStyle);

    // One size below the text's and centred: the window's font is wider than the 480 units assume.
    ::Engine::UI::GuiStyle caption = *textStyle;
    caption.fontSize = 19;
    caption.alignment = ::Engine::UI::GuiTextAlignment::UpperCenter;
    ImmediateGui::Label({210, 500, 480, 35}, "AD PREVIEW \u2014 click the video to test its link", caption);
    // Four bars, two units thick, frame an opening of 484 x 484 units from (208, 538) to (692,
    // 1022).
    for (const Rect& line :
         {Rect(206, 536, 488, 2), Rect(206, 1022, 488, 2), Rect(206, 538, 2, 484), Rect(692, 538, 2, 484)})
        ImmediateGui::DrawTexture(line, *white_);
    ImmediateGui::Label(
        {30, 1040, 840, 135},
        "Choose a queue with the arrows. Switching queues recreates the player. Select offline to test cached ads; an "
        "empty preview means no ad is ready.\nDisable should hide the image and release the video/texture. Enable "
        "should acquire a fresh ad. Remove Image, then Destroy Player, checks cleanup after the image is destroyed.",
        *textStyle);
    // The matrix is shared GUI state, so what else draws in this pass gets back the one it had.
    ImmediateGui::SetMatrix(previous);
}

void EmbeddedSquareTestScene::DrawControls(float x, float y, float width) {
    const float half = (width - Gap) / 2;
    auto button = [&](int index, const char* text) {
        // Buttons fill the rows from left to right. With a width of 820, half is 408, and index 5
        // lands in column 1 of row 2, at x + 412 and y + 96.
        const float left = x + static_cast<float>(index % 2) * (half + Gap);
        const float top = y + static_cast<float>(index / 2) * (RowHeight + Gap);
        return ImmediateGui::Button({left, top, half, RowHeight}, text, *buttonStyle);
    };
    const bool wasEnabled = ImmediateGui::enabled();
    EmbeddedSquareAdPlayer* current = player.get();
    ImmediateGui::SetEnabled(current != nullptr);
    // Each control looks the player up again: an earlier one in this pass may have destroyed it.
    if (button(0, "Enable Component") && (current = player.get())) {
        current->SetEnabled(true);
        lastAction = "Component enabled. With an active object, a fresh texture and ad can be acquired.";
    }
    if (button(1, "Disable Component") && (current = player.get())) {
        current->SetEnabled(false);
        lastAction = "Component disabled. Image, video and texture should be released.";
    }
    if (button(2, "Activate Object") && (current = player.get())) {
        current->sceneObject().SetActive(true);
        lastAction = "Object activated. Its component must also be enabled to show ads.";
    }
    if (button(3, "Deactivate Object") && (current = player.get())) {
        current->sceneObject().SetActive(false);
        lastAction = "Object deactivated. Resources should be released.";
    }
    if (button(4, "Remove Image") && (current = player.get())) {
        // Only the image component goes; the player stays and must cope with an image reference
        // that now gives none.
        if (auto* image = current->image.get()) ::Engine::Object::Destroy(image);
        lastAction = "Image removed. Destroy the player next; cleanup should produce no exception.";
    }
    if (button(5, "Destroy Player")) DestroyPlayer();
    ImmediateGui::SetEnabled(Core::IsInitialized());
    if (button(6, "Recreate Player")) CreatePlayer();
    // The same condition under which RequestSdkStart acts, so the button is live only when a press
    // would do something.
    ImmediateGui::SetEnabled(!Core::IsInitialized() && !Core::IsInitializing());
    if (button(7, "Retry Initialization")) RequestSdkStart();
    ImmediateGui::SetEnabled(wasEnabled);
}

}  // namespace Vantorin::CrossPromo
