#pragma once

#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Testing {

// The engine on a fake clock for one test: on construction and destruction every object is destroyed
// (with their OnDisable / OnDestroy), clocks and application state go back to start-up, and a fresh
// temporary folder serves as the persistent data path. Frames advance only through Step.
//
//   Engine::Testing::TestHost host;
//   auto& go = host.CreateObject("Player");
//   host.Step(60, 1 / 60.f);
class TestHost {
public:
    static constexpr float kDefaultDelta = 1.0f / 60.0f;

    explicit TestHost(std::string sceneName = "Test");
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Runs `frames` full frames of `deltaSeconds` real time each.
    void Step(int frames = 1, float deltaSeconds = kDefaultDelta);
    // Runs frames until at least `seconds` of real time passed.
    void StepSeconds(float seconds, float deltaSeconds = kDefaultDelta);
    // Runs frames until `condition` holds (checked before each frame); false if it still does not
    // after maxFrames.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 600, float deltaSeconds = kDefaultDelta);

    // Replaces the scene with one built by `builder` (Start runs on the next Step).
    void LoadScene(std::string name, SceneBuilder builder);
    Scene& scene() const { return SceneManager::GetActiveScene(); }
    SceneObject& CreateObject(std::string_view name = "SceneObject") { return SceneObject::Create(name); }

    const std::filesystem::path& dataPath() const { return dataFolder_->path(); }
    TempFolder& dataFolder() const { return *dataFolder_; }

    void SetFocus(bool focused) { Application::SetFocus(focused); }
    void SetPaused(bool paused) { Application::SetPaused(paused); }
    void Quit() { Application::Quit(); }

private:
    std::unique_ptr<TempFolder> dataFolder_;
};

}  // namespace Engine::Testing
