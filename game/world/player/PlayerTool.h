#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"

#include <string>

namespace Tollmere {

// A tool in the player's hand; the HUD and the tutorial name tools by their id.
class PlayerTool : public Engine::SceneBehaviour {
public:
    // Scene setting.
    std::string id;

    const std::string& ID() const { return id; }
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// A tool that is a visible object in the hand.
class PivotPlayerTool : public PlayerTool {
public:
    // Scene setting.
    Engine::Ref<Engine::SceneObject> pivot;

    void Show() override {
        if (auto* go = pivot.get()) go->SetActive(true);
    }
    void Hide() override {
        if (auto* go = pivot.get()) go->SetActive(false);
    }
};

class HandsPlayerTool final : public PivotPlayerTool {};
class PackageScannerTool final : public PivotPlayerTool {};

}  // namespace Tollmere
