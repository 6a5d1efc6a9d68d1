// The remote configuration's tester tools: tester mode, the tester panel, the secret menu, uploads, reports.

#include "sdk/foundation/webconfigurator/WebConfiguratorFixture_test.h"

namespace Vantorin::WebConfigurator {
namespace {

// ---- Tester tools ----

TEST_F(WebConfiguratorTest, TesterModeIsOnOnlyForAStoredOneAndSurvivesARestart) {
    // Nothing stored, 2 and 0 must all read as off; the value that counts as on is 1, checked
    // after the button press below.
    for (const std::optional<int> stored : {std::optional<int>(), std::optional<int>(2), std::optional<int>(0)}) {
        Prefs::DeleteKey(TesterModeController::TesterModePrefKey);
        if (stored) Prefs::SetInt(TesterModeController::TesterModePrefKey, *stored);
        // The controller keeps the value it has read, so the cache is cleared to make it look at
        // the preference again.
        TesterModeController::ResetCache();
        EXPECT_FALSE(TesterModeController::IsTesterModeEnabled()) << stored.value_or(-1);
    }
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    RemoteConfigTesterGui gui;
    EXPECT_EQ(gui.Name(), "Web Configurator");
    TesterGUI::RecordingElementFactory factory;
    gui.FillContent(factory);
    EXPECT_EQ(factory.Lines(),
              (std::vector<std::string>{"Label: Tester Mode Status: Off", "Button: Toggle Tester Mode",
                                        "Button: Download remote config", "Label: Download status: : Unknown",
                                        "Label: Apply status: : Unknown"}));
    // Positions follow the lines checked above: 1 is the toggle and 2 the download button.
    const auto button = [&factory](std::size_t at) {
        return std::dynamic_pointer_cast<::Engine::UI::ButtonElement>(factory.elements.at(at));
    };
    button(1)->OnClick();
    EXPECT_EQ(factory.Lines()[0], "Label: Tester Mode Status: On");
    EXPECT_EQ(Prefs::GetInt(TesterModeController::TesterModePrefKey), 1);
    // Saving, reloading and clearing the cache stand in for a restart: the mode can then come only
    // from what was stored.
    ASSERT_TRUE(Prefs::Save().Ok());
    Prefs::Reload();
    TesterModeController::ResetCache();
    EXPECT_TRUE(TesterModeController::IsTesterModeEnabled());
    // The same button switches the mode off again, so it toggles and does not merely set.
    button(1)->OnClick();
    EXPECT_FALSE(TesterModeController::IsTesterModeEnabled());
}

TEST_F(WebConfiguratorTest, TesterPanelDownloadsOnDemandAndShowsTheResults) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartAsCoreService();
    TesterGUI::RecordingElementFactory factory;
    auto gui = std::make_unique<RemoteConfigTesterGui>();
    gui->FillContent(factory);
    const auto line = [&factory](std::size_t at) { return factory.Lines().at(at); };
    const auto press = [&factory](std::size_t at) {
        std::dynamic_pointer_cast<::Engine::UI::ButtonElement>(factory.elements.at(at))->OnClick();
    };
    // The status ends with a time in brackets that differs from run to run, so only the beginning
    // and the closing bracket are compared.
    const auto starts = [](const std::string& text, const std::string& prefix) {
        return text.rfind(prefix, 0) == 0 && text.back() == ')';
    };

    // The answer is held back until gate_ opens, which gives the test time to see the
    // "Downloading..." state.
    stall_ = true;
    Answer(200, "{}");
    press(2);
    EXPECT_TRUE(starts(line(3), "Label: Download status: : Downloading... (Started ")) << line(3);
    // Waiting for the request to arrive makes sure that the download is really under way before
    // the answer is let through.
    ASSERT_TRUE(Until([&] { return !Requests().empty(); }));
    gate_.Open();
    ASSERT_TRUE(Until([&] { return line(3).find("Success (") != std::string::npos; })) << line(3);
    EXPECT_TRUE(starts(line(3), "Label: Download status: : Success (")) << line(3);
    EXPECT_EQ(line(4), "Label: Apply status: : Unknown");  // a download alone applies nothing

    // The same panel is used again, so this also shows that a failure replaces the earlier success
    // text.
    stall_ = false;
    Answer(500, "down");
    press(2);
    ASSERT_TRUE(Until([&] { return line(3).find("Failure (") != std::string::npos; })) << line(3);

    // No diff to apply still counts as a successful apply, and the label changes within the call,
    // without waiting.
    service_->ApplyConfigDiff(std::nullopt);
    EXPECT_TRUE(starts(line(4), "Label: Apply status: : Success (")) << line(4);

    // The panel closed while a download runs: its end touches nothing that is gone.
    Answer(200, "{}");
    press(2);
    // The panel goes away right after the press. The further download and apply then raise the
    // service's events again with no panel left to receive them.
    gui.reset();
    auto outcome = Download();
    ASSERT_TRUE(Until([&] { return outcome->done; }));
    service_->ApplyConfigDiff(std::nullopt);
}

}  // namespace
}  // namespace Vantorin::WebConfigurator

namespace Vantorin::WebConfigurator::Testing {
namespace {

// ---- Remote-configuration test tools ----

using Menu = SecretTestMenu;
using ::Engine::Vector2;
using ::Engine::Input::InputInjection;
using ::Engine::UI::GuiElementKind;
using ::Engine::UI::ImmediateGui;

// Adds to the shared fixture what the tester tools need: the upload service, a secret menu in the
// scene and simulated dragging. A test that uploads or reports must call StartTools first, since
// the tools look up their services through Core.
class RemoteConfigTestToolsTest : public WebConfiguratorTest {
protected:
    // The recorded GUI elements are static and would otherwise carry over from one test to the
    // next, so they are cleared at both ends.
    RemoteConfigTestToolsTest() { ImmediateGui::ResetForTests(); }
    // The current culture is shared as well, and the report test changes it, so the one found at
    // the start is put back.
    ~RemoteConfigTestToolsTest() override {
        ::Engine::CultureInfo::SetCurrentCulture(culture_);
        ImmediateGui::ResetForTests();
    }

    // The node names a version config for the platform the tests run on.
    void UseConfigWithVersion() {
        // The id "vc-1" is what later appears as the last segment of the upload path.
        UseConfig(
            R"("waitForConsentBeforeDiffDownload":false,"platformVersionConfigs":[{"applicationId":"","platformName":"Android","versionName":"1.4.0","platformVersionConfigUuid":"vc-1"}])");
    }
    void StartTools() {
        upload_ = std::make_shared<UploadConfigDiffService>();
        upload_->Initialize();
        // The service set holds the fake Firebase beside the uploader, so the test decides when a
        // fetch is answered.
        Core::SetServices({firebase_, upload_});
    }
    static void WritePatch(const std::string& text) {
        // This is the file and directory that the upload service reads, so the text written here
        // is the body expected at the server.
        Utility::FileUtility::WriteTextFile(ConfigTools::LastPatchFilename, text,
                                            Utility::TargetDirectory::PersistentDataPath);
    }
    // The server records every request, the diff download included, so the checks count only those
    // under the path they are about.
    std::vector<Received> RequestsTo(const std::string& prefix) {
        std::vector<Received> found;
        for (const auto& request : Requests())
            if (request.path.starts_with(prefix)) found.push_back(request);
        return found;
    }
    Menu& AddMenu(const std::string& sequence = "BR;BR;BR;BR;BR") {
        auto& menu = host_.CreateObject("Menu").AddComponent<Menu>();
        // The sequence must be set before the first frame, because the tests read the parsed
        // result right after this call.
        menu.sequence = sequence;
        host_.Step();
        return menu;
    }
    // One finger, or the primary mouse button, dragged through the points, a frame each.
    void Drag(const std::vector<Vector2>& points, bool touch) {
        // Each point gets its own frame so that the menu sees every position: the first presses,
        // the others move. Three points take three frames, and the release below takes a fourth.
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (touch)
                i == 0 ? InputInjection::TouchDown(0, points[i]) : InputInjection::TouchMove(0, points[i]);
            else
                i == 0 ? InputInjection::MouseButton(::Engine::Input::PointerButton::Primary, true, points[i])
                       : InputInjection::MouseMove(points[i]);
            host_.Step();
        }
        // The release happens at the last point, so it adds no new corner to the path.
        touch ? InputInjection::TouchUp(0, points.back())
              : InputInjection::MouseButton(::Engine::Input::PointerButton::Primary, false, points.back());
        host_.Step();
    }

    const ::Engine::CultureInfo& culture_ = ::Engine::CultureInfo::CurrentCulture();
    std::shared_ptr<UploadConfigDiffService> upload_;
    // Points in the corner regions of the 1920 x 1080 screen, origin bottom left.
    const Vector2 tl_{100, 1000}, tr_{1800, 1000}, bl_{100, 100}, br_{1800, 100}, middle_{960, 540};
};

TEST_F(RemoteConfigTestToolsTest, SendConfigSwitchUploadsTheLastPatchOnceAndTheMenuSwitchCreatesTheMenu) {
    UseConfigWithVersion();
    StartTools();
    WritePatch(R"({"game":{"speed":"5"}})");
    // The upload is made to fail, so that the second launch can show that a failed one is not
    // tried again either.
    uploadStatus_ = 500;
    ::Engine::Testing::LogCapture log;
    UploadConfig::Initialize();
    EXPECT_TRUE(firebase_->fetches.empty());  // waits for Core
    Core::InitializationSucceeded().Raise();
    ASSERT_EQ(firebase_->fetches.size(), 1u);
    // The odd capitals show that both switches are compared without regard to case.
    firebase_->Answer({{"SEND_CONFIG", "tRuE"}, {"ENABLE_SEND_CONFIG_MENU", "True"}});
    // The mark is already there when the answer has been handled, before the upload is known to
    // have ended. That is why a failure does not lead to a repeat.
    EXPECT_EQ(Prefs::GetString(UploadConfig::ParameterName), "UPLOADED");
    // The request runs on its own, so its result is checked only after the service has stopped
    // uploading.
    ASSERT_TRUE(Until([&] { return !upload_->IsUploading(); }));
    const auto uploads = RequestsTo("/api/v1/test/upload-config-diff/");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].path, "/api/v1/test/upload-config-diff/vc-1");
    EXPECT_EQ(uploads[0].contentType, "application/octet-stream");
    EXPECT_EQ(uploads[0].body, R"({"game":{"speed":"5"}})");
    EXPECT_TRUE(log.Contains(
        ::Engine::LogType::Error,
        "Failure during uploading config from " + server_.Url("/api/v1/test/upload-config-diff/vc-1") + ".\nError: "));
    const auto menus = ::Engine::Object::FindAllComponents<Menu>(true);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->sceneObject().name(), UploadConfig::SecretMenuObjectName);
    // The switch only creates the menu; it stays hidden until the corner sequence is drawn.
    EXPECT_FALSE(menus[0]->IsShown());

    // The next launch: the failed upload is not repeated, and a second menu removes itself.
    ASSERT_TRUE(Prefs::Save().Ok());
    Prefs::Reload();
    UploadConfig::Initialize();
    Core::InitializationSucceeded().Raise();
    firebase_->Answer({{"SEND_CONFIG", "TRUE"}, {"ENABLE_SEND_CONFIG_MENU", "true"}});
    // Gives an unwanted second upload time to arrive, as the count below would pass too early
    // without it. The expected one is the upload from the first launch.
    Settle();
    EXPECT_EQ(RequestsTo("/api/v1/test/upload-config-diff/").size(), 1u);
    EXPECT_EQ(::Engine::Object::FindAllComponents<Menu>(true).size(), 1u);

    // Switches that are off do nothing, and neither does a failed fetch.
    Prefs::DeleteKey(UploadConfig::ParameterName);
    UploadConfig::Initialize();
    Core::InitializationSucceeded().Raise();
    // Only the word "true" counts, so "yes" and "1" are the same as off.
    firebase_->Answer({{"SEND_CONFIG", "yes"}, {"ENABLE_SEND_CONFIG_MENU", "1"}});
    UploadConfig::Initialize();
    Core::InitializationSucceeded().Raise();
    firebase_->Fail();
    Settle();
    EXPECT_EQ(RequestsTo("/api/v1/test/upload-config-diff/").size(), 1u);
    // Neither round used up the single upload: the mark is written only when the switch is on.
    EXPECT_FALSE(Prefs::HasKey(UploadConfig::ParameterName));
}

TEST_F(RemoteConfigTestToolsTest, UploadNeedsAVersionConfigAndThePatchFile) {
    StartTools();
    ::Engine::Testing::LogCapture log;
    // This configuration names no version, while the patch file exists, so the warning can come
    // only from the missing id.
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    WritePatch("{}");
    upload_->SendRequestUploadConfigDiff();
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning,
                             "Version Config Uuid is null or empty. Please check ConfigServiceConfigNode."));
    EXPECT_FALSE(upload_->IsUploading());

    // Now the other way round: the id is there and the file is not.
    Utility::FileUtility::DeleteFile(ConfigTools::LastPatchFilename, Utility::TargetDirectory::PersistentDataPath);
    UseConfigWithVersion();
    upload_->SendRequestUploadConfigDiff();
    // The path is taken from the service because the warning quotes it in full.
    const std::string path = UploadConfigDiffService::GetTargetDiffPath();
    EXPECT_TRUE(path.starts_with(host_.dataPath().string())) << path;
    EXPECT_TRUE(path.ends_with("lastPatch.json")) << path;
    EXPECT_TRUE(log.Contains(::Engine::LogType::Warning,
                             "Resource \"" + path + "\" is read as null, please check if file exist."));
    EXPECT_FALSE(upload_->IsUploading());

    // With the server gone the upload reports it, and a stopped service forgets its request.
    WritePatch("{}");
    server_.Stop();
    upload_->SendRequestUploadConfigDiff();
    // The upload counts as running as soon as it is requested; the failed connection is reported
    // later and ends it.
    EXPECT_TRUE(upload_->IsUploading());
    ASSERT_TRUE(Until([&] { return !upload_->IsUploading(); }));
    EXPECT_TRUE(log.Contains(::Engine::LogType::Error, "Failure during uploading config from "));
    upload_->SendRequestUploadConfigDiff();
    // Stopping the service right after the request must clear the state at once, without waiting
    // for the request to end.
    upload_->Deinitialize();
    EXPECT_FALSE(upload_->IsUploading());
    Settle();
    // Nothing reached the server: the first two calls stopped before sending, and the last two
    // were made after it had gone.
    EXPECT_TRUE(RequestsTo("/api/v1/test/").empty());
}

TEST_F(RemoteConfigTestToolsTest, MenuSequenceSettingIsNormalisedOrRefused) {
    struct Case {
        std::string setting;
        std::vector<std::string> expected;
        std::string error;
    };
    // U and D are accepted for T and B, in either case, so "ul;dr" becomes TL and BR. A closing
    // separator adds no code. One unknown code, first or last, voids the whole sequence, and
    // "nothing" gives the same error as an empty setting.
    const std::vector<Case> cases{
        {"ul;dr", {"TL", "BR"}, ""},
        {"TL;TR;", {"TL", "TR"}, ""},
        {"uR;Dl;bl", {"TR", "BL", "BL"}, ""},
        {"TL;XX", {}, "Sequence is invalid. Not possible to unlock screen with this sequence."},
        {"XX;TL", {}, "Sequence is invalid. Not possible to unlock screen with this sequence."},
        {"", {}, "Sequence is empty! You must enter a sequence!"},
        {"nothing", {}, "Sequence is empty! You must enter a sequence!"},
    };
    for (const auto& c : cases) {
        ::Engine::Testing::LogCapture log;
        auto& menu = AddMenu(c.setting);
        EXPECT_EQ(menu.SequenceArray(), c.expected) << c.setting;
        // Each case has its own log capture, so this counts the errors of one menu: exactly one
        // for a refused setting and none for a good one.
        EXPECT_EQ(log.Count(::Engine::LogType::Error), c.error.empty() ? 0 : 1) << c.setting;
        if (!c.error.empty()) {
            EXPECT_TRUE(log.Contains(::Engine::LogType::Error, c.error)) << c.setting;
        }
        ::Engine::Object::DestroyAtOnce(menu.sceneObject());
    }
}

TEST_F(RemoteConfigTestToolsTest, DraggingThroughTheCornersInOrderOpensAndClosesTheMenu) {
    // A finger on a phone: only the last two codes count, and the same drag closes it again.
    ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Android);
    auto& menu = AddMenu("TL;TR");
    const std::vector<Vector2> drag{tl_, tl_ + Vector2(5, 0), middle_, bl_, tl_, tr_};
    // The corners passed are TL, BL, TL, so the last two are BL and TL and the menu stays closed.
    // The second point is still inside the first corner and adds nothing.
    Drag({tl_, tl_ + Vector2(5, 0), middle_, bl_, tl_}, true);
    EXPECT_FALSE(menu.IsShown());
    // With TR at the end the codes are TL, BL, TL, TR, and the last two match.
    Drag(drag, true);
    EXPECT_TRUE(menu.IsShown());
    Drag(drag, true);
    EXPECT_FALSE(menu.IsShown());
    ::Engine::Object::DestroyAtOnce(menu.sceneObject());

    // The mouse on the desktop: staying in one corner counts it once; leaving and coming back counts it again.
    ::Engine::Application::SetPlatform(::Engine::DevicePlatform::Desktop);
    auto& twice = AddMenu("BR;BR");
    // All four points lie inside the bottom right corner, so this gives one BR where two are
    // needed.
    Drag({br_, br_ + Vector2(5, 5), br_ + Vector2(10, 0), br_ + Vector2(0, 10)}, false);
    EXPECT_FALSE(twice.IsShown());
    // Passing through the middle ends the first stay, so the return gives the second BR.
    Drag({br_, br_ + Vector2(5, 5), middle_, br_}, false);
    EXPECT_TRUE(twice.IsShown());
}

TEST_F(RemoteConfigTestToolsTest, MenuButtonsUploadAndExitAndTheCornersFollowTheScreen) {
    UseConfigWithVersion();
    StartTools();
    WritePatch(R"({"game":{"name":"menu"}})");
    auto& menu = AddMenu();
    // The corner regions take a fifth of each side: 384 is 20% of 1920 and 864 is 80% of 1080, and
    // for the opposite corner 1536 is 80% of 1920 and 216 is 20% of 1080.
    EXPECT_EQ(menu.TopLeftCorner(), Vector2(384, 864));
    EXPECT_EQ(menu.BottomRightCorner(), Vector2(1536, 216));
    EXPECT_TRUE(ImmediateGui::RecordOf(GuiElementKind::Button).empty());  // nothing is laid out while hidden

    menu.ShowSecretMenu();
    // The buttons are laid out during a frame, so one must pass before they can be found in the
    // record.
    host_.Step();
    const auto buttons = ImmediateGui::RecordOf(GuiElementKind::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, "Upload Config Diff File");
    // A button is a fifth of the width and a tenth of the height, set against the top edge: 1080 -
    // 108 = 972. The two meet at x = 960, so the pair is centred.
    EXPECT_EQ(buttons[0].rect, ::Engine::Rect(576, 972, 384, 108));
    EXPECT_EQ(buttons[1].text, "Exit Secret Menu");
    EXPECT_EQ(buttons[1].rect, ::Engine::Rect(960, 972, 384, 108));
    // A queued click takes effect in the next frame. The upload it starts runs on its own and has
    // to be waited for.
    ImmediateGui::QueueClick(buttons[0].rect.center());
    host_.Step();
    ASSERT_TRUE(Until([&] { return RequestsTo("/api/v1/test/upload-config-diff/").size() == 1; }));
    EXPECT_EQ(RequestsTo("/api/v1/test/upload-config-diff/")[0].body, R"({"game":{"name":"menu"}})");
    ImmediateGui::QueueClick(buttons[1].rect.center());
    host_.Step();
    EXPECT_FALSE(menu.IsShown());
    menu.ShowSecretMenu();
    // Disabling the component also hides an open menu. It is enabled again because the rest of the
    // test needs it to run.
    menu.SetEnabled(false);
    EXPECT_FALSE(menu.IsShown());
    menu.SetEnabled(true);

    // A turned screen is measured two frames later, once it has settled.
    ::Engine::Render::Screen::SetOrientation(::Engine::Render::ScreenOrientation::Portrait);
    ::Engine::Render::Screen::SetResolution(1080, 1920);
    host_.Step();
    // After one frame the old values must still stand, which shows that the new size is not taken
    // up at once.
    EXPECT_EQ(menu.TopLeftCorner(), Vector2(384, 864));
    host_.Step();
    // The same fifths now apply to 1080 x 1920: 216 and 1536 for the top left, 864 and 384 for the
    // bottom right.
    EXPECT_EQ(menu.TopLeftCorner(), Vector2(216, 1536));
    EXPECT_EQ(menu.BottomRightCorner(), Vector2(864, 384));
}

TEST_F(RemoteConfigTestToolsTest, DiffTimeReportSendsTheHeadersTimeOnceDiffInfoChanges) {
    UseConfig(R"("waitForConsentBeforeDiffDownload":false)");
    StartTools();
    // A real request is made because the handler reads the time from the headers of an answer.
    auto diffRequest = std::make_shared<Web::WebRequest>(server_.Url("/api/v1/diff-with-time"));
    diffRequest->Method = "GET";
    diffRequest->Send();
    ASSERT_TRUE(Until([&] { return diffRequest->HasResponse(); }));
    const auto reports = [this] { return RequestsTo("/api/v1/test/upload-time-diff/"); };
    int diff = 0;
    // Each call uses a new id, "d-1", then "d-2" and so on, so the node really changes every time
    // and the report's path shows which change caused it.
    const auto patchDiffInfo = [&diff] {
        ConfigTools::ApplyPatch(R"({"diffInfo":{"diffUuid":"d-)" + std::to_string(++diff) + R"("}})", true);
    };

    // Day first with dots: the rebuilt date reads, and the report goes once "diffInfo" changes.
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::GetCultureInfo("de-DE"));
    ::Engine::Testing::LogCapture log;
    auto handler = std::make_shared<DiffDownloadDurationTestHandler>();
    handler->TrySendDiffDownloadReport(diffRequest);
    firebase_->Answer({{"SEND_TIME_DIFF", "True"}});
    // The switch alone must not send anything, so time is allowed for a report that should not
    // come.
    Settle();
    EXPECT_TRUE(reports().empty());
    patchDiffInfo();
    // The patch raises the node's event within the call, so the report is already on its way here.
    EXPECT_TRUE(handler->IsSendingReport());
    // The handler drops its subscription just before it clears the request, so once this holds,
    // further changes can no longer reach it.
    ASSERT_TRUE(Until([&] { return !handler->IsSendingReport(); }));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(handler->ModificationTimeStampHeader(), "03/15/2024 10:20:30");
    // The 15 can only be a day, so this shows that the day and month of the header were told apart
    // correctly.
    EXPECT_EQ(handler->ModificationTimeDate(), ::Engine::DateTime(2024, 3, 15, 10, 20, 30));
    EXPECT_EQ(reports()[0].method, "POST");
    EXPECT_EQ(reports()[0].path, "/api/v1/test/upload-time-diff/d-1");
    EXPECT_EQ(reports()[0].contentType, "application/json");
    EXPECT_EQ(reports()[0].body, R"({"modificationTimeStamp":"2024-03-15T10:20:30"})");
    EXPECT_TRUE(log.Contains(R"(Payload {"modificationTimeStamp":"2024-03-15T10:20:30"})"));
    patchDiffInfo();  // reported once
    Settle();
    EXPECT_EQ(reports().size(), 1u);

    // Nothing is sent when the switch is off, nor under a culture that reads dates month first, where
    // "15.03.2024" does not read.
    auto switchedOff = std::make_shared<DiffDownloadDurationTestHandler>();
    // With the switch off the handler never subscribes, so the change that follows finds no
    // listener.
    switchedOff->TrySendDiffDownloadReport(diffRequest);
    firebase_->Answer({{"SEND_TIME_DIFF", "false"}});
    patchDiffInfo();
    ::Engine::CultureInfo::SetCurrentCulture(::Engine::CultureInfo::GetCultureInfo("en-US"));
    auto monthFirst = std::make_shared<DiffDownloadDurationTestHandler>();
    // The switch is bypassed here, so only the culture can stop the report.
    monthFirst->SendDiffDownloadReport(diffRequest);
    patchDiffInfo();
    Settle();
    // The header is stored before the date is parsed. Its presence shows that the change did
    // arrive and that the attempt ended at the date.
    EXPECT_EQ(monthFirst->ModificationTimeStampHeader(), "03/15/2024 10:20:30");
    EXPECT_FALSE(monthFirst->IsSendingReport());
    EXPECT_EQ(reports().size(), 1u);
}

}  // namespace
}  // namespace Vantorin::WebConfigurator::Testing
