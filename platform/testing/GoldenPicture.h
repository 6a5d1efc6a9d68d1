#pragma once

#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <string>

namespace Engine::Testing {

// Compares a drawn picture with platform/window/golden/<name>.png of the source tree, within a
// driver's rounding; TOLLMERE_UPDATE_GOLDEN=1 writes the picture instead. A failure leaves the actual
// and a difference picture in golden-failures/ of the working folder and says where.
::testing::AssertionResult MatchesGolden(const Render::Texture2D& actual, const std::string& name);

}  // namespace Engine::Testing
