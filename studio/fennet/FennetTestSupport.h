#pragma once

// Shared by the SDK's test files: a clean SDK on the engine's fake clock, with its log captured.

#include "platform/core/Random.h"
#include "platform/core/SystemBrowser.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "studio/fennet/ConfigurationDownloader.h"
#include "studio/fennet/Fennet.h"
#include "studio/fennet/FennetSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace Fennet::Testing {

// A line as the SDK's logger writes it.
inline std::string Line(std::string_view message) {
    return std::string(FennetSettings::LoggerPrefix) + " " + std::string(message);
}

// Frames until the transfer threads have answered; the wait is for the local server, not the clock.
inline bool StepUntil(Engine::Testing::TestHost& host, const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
        host.Step();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class FennetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fennet::ResetForTests();
        Engine::SystemBrowser::ClearRecord();
        previousRandom_ = Engine::Random::SetSource(random_);
    }
    void TearDown() override {
        Engine::Random::SetSource(previousRandom_);
        Fennet::ResetForTests();
    }

    // Runs the start-up on a configuration text as if it had just been downloaded.
    bool StartWith(std::string_view json) {
        DownloadConfigResult result;
        std::string error;
        result.Success = ReadConfigurationJson(json, result.ConfigurationJson, error);
        EXPECT_TRUE(result.Success) << error;
        Fennet::OnDownloadConfigCompleted(result);
        return Fennet::Initialized();
    }

    Engine::Testing::TestHost host_;
    Engine::Testing::LogCapture logs_;
    std::shared_ptr<Engine::ScriptedRandom> random_ = std::make_shared<Engine::ScriptedRandom>();
    std::shared_ptr<Engine::IRandomSource> previousRandom_;
};

}  // namespace Fennet::Testing
