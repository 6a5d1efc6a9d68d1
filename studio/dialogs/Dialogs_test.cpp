// The native dialogs' desktop receiver: its error lines, its lifetime across scenes and its handlers.
#include "platform/core/SceneObject.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "studio/dialogs/Messages.h"
#include "studio/dialogs/NativeMessagesEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace NativeMessages {
namespace {

using Engine::LogType;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;

// Must match the text that MessagesPlatformNull logs, since the count below looks for it.
constexpr const char* NotSupported = "Native Messages not supported on this platform!";

class DialogsTest : public ::testing::Test {
protected:
    // The event is static, so handlers would outlive their test. One handler captures a local
    // vector by reference and must not remain for a later test.
    void SetUp() override { NativeMessagesEvents::OnDialogPopUpButtonPressed.Clear(); }
    void TearDown() override { NativeMessagesEvents::OnDialogPopUpButtonPressed.Clear(); }
    TestHost host_;
};

TEST_F(DialogsTest, EveryRequestWritesOneErrorLineAndNothingElse) {
    Messages::Instance();  // the receiver's object is made here, outside the capture
    LogCapture logs;
    Messages::Instance().ShowDialog("Title", "Message", "Yes", "No");
    // The capture accumulates, so the expected sizes 1, 2 and 3 show that each request adds
    // exactly one line.
    EXPECT_EQ(logs.lines().size(), 1u);
    Messages::Instance().ShowMessage("Title", "Message", "Ok");
    EXPECT_EQ(logs.lines().size(), 2u);
    Messages::Instance().HideAllPopUps();
    ASSERT_EQ(logs.lines().size(), 3u);
    EXPECT_EQ(logs.Count(LogType::Error), 3);
    EXPECT_EQ(logs.Count(NotSupported), 3);
}

TEST_F(DialogsTest, TheReceiverSurvivesSceneLoadsAndIsMadeAgainOnceDestroyed) {
    Messages::Instance();
    auto* receiver = Engine::SceneObject::Find("NativeMessages");
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(receiver->GetComponent<NativeMessagesEvents>(), nullptr);
    host_.LoadScene("Other", [](Engine::Scene&) {});
    host_.Step();
    // Instance is not called again before this lookup, so finding the same pointer means the
    // object survived rather than being made anew.
    EXPECT_EQ(Engine::SceneObject::Find("NativeMessages"), receiver);

    Engine::Object::Destroy(receiver);
    // The host is stepped so that the destruction has taken effect before the lookup.
    host_.Step();
    EXPECT_EQ(Engine::SceneObject::Find("NativeMessages"), nullptr);
    // The back end still exists at this point; only the receiver has to be rebuilt.
    Messages::Instance();
    EXPECT_NE(Engine::SceneObject::Find("NativeMessages"), nullptr);
}

TEST_F(DialogsTest, APressReachesTheHandlersOnceAndTextThatIsNoNumberChangesNothing) {
    Messages::Instance();
    auto& receiver = *Engine::SceneObject::Find("NativeMessages")->GetComponent<NativeMessagesEvents>();
    std::vector<int> pressed;
    NativeMessagesEvents::OnDialogPopUpButtonPressed.Add([&pressed](std::int32_t index) { pressed.push_back(index); });

    LogCapture logs;
    receiver.OnDialogPopUpCallBack("yes");
    EXPECT_EQ(logs.messages(), std::vector<std::string>{"BUTTON PRESSED: yes"});
    // The text was logged but not parsed to an index, so the subscription stays in place for the
    // next press.
    EXPECT_TRUE(pressed.empty());

    receiver.OnDialogPopUpCallBack("1");
    receiver.OnDialogPopUpCallBack("1");
    // The first "1" raises the event and clears it. The second finds no handler, so the vector
    // holds a single 1 although both presses were logged.
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_EQ(logs.Count("BUTTON PRESSED: 1"), 2);
}

}  // namespace
}  // namespace NativeMessages
