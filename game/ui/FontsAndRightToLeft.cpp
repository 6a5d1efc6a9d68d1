#include "game/ui/FontsAndRightToLeft.h"

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/text/FontFallbacks.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace Tollmere {

void FontFallbacksManager::Start() {
    if (IsDuplicate()) return;
    StartRoutine(LoadFallbackFonts());
}

void FontFallbacksManager::RemoveNonBuiltIn() {
    Engine::Text::FontFallbacks::RemoveUnless([this](const std::string& name) {
        return std::find(builtInFallbackFonts.begin(), builtInFallbackFonts.end(), name) != builtInFallbackFonts.end();
    });
}

Engine::Routine FontFallbacksManager::LoadFallbackFonts() {
    // Fallbacks added by an earlier run of the scene would otherwise pile up.
    RemoveNonBuiltIn();
    const std::vector<std::string> keys = addressablesFallbackFonts;
    for (const std::string& key : keys) {
        std::shared_ptr<Engine::Text::Font> font = co_await Engine::Text::Font::LoadAddressableAsync(key);
        // A font that does not load is skipped: texts fall back to the fonts that are there.
        if (font) Engine::Text::FontFallbacks::List().push_back(std::move(font));
    }
}

void FontFallbacksManager::CleanUp() {
    if (IsDuplicate()) return;
    StopAllRoutines();
    RemoveNonBuiltIn();
}

namespace {

// Reads the settings of the text, replaces it by the right-to-left one and writes them back in the
// order that keeps auto-sizing's bounds.
template <class From, class To>
bool MigrateText(Engine::SceneBehaviour& migrator) {
    Engine::SceneObject& object = migrator.sceneObject();
    From* text = object.GetComponent<From>();
    if (!text) return false;
    const std::string value = text->text;
    const Engine::Color color = text->color;
    const float fontSize = text->fontSize;
    const auto horizontal = text->horizontalAlignment();
    const auto vertical = text->verticalAlignment();
    const float fontSizeMin = text->fontSizeMin;
    const float fontSizeMax = text->fontSizeMax;
    const auto font = text->font;
    const auto fontStyle = text->fontStyle;
    const bool autoSizing = text->enableAutoSizing;
    const bool raycastTarget = text->raycastTarget;
    const Engine::Vector4 raycastPadding = text->raycastPadding;
    const Engine::Vector4 margin = text->margin;
    const float lineSpacing = text->lineSpacing;
    const float characterSpacing = text->characterSpacing;
    const float wordSpacing = text->wordSpacing;
    const auto spriteAsset = text->spriteAsset;
    const float paragraphSpacing = text->paragraphSpacing;
    const auto styleSheet = text->styleSheet;

    // At once, so the new text is the only one on the object.
    Engine::Object::DestroyAtOnce(text);
    To& migrated = object.AddComponent<To>();
    migrated.text = value;
    migrated.color = color;
    migrated.font = font;
    migrated.fontStyle = fontStyle;
    migrated.fontSize = fontSize;
    migrated.enableAutoSizing = autoSizing;
    migrated.fontSizeMin = fontSizeMin;
    migrated.fontSizeMax = fontSizeMax;
    migrated.SetHorizontalAlignment(horizontal);
    migrated.SetVerticalAlignment(vertical);
    migrated.raycastTarget = raycastTarget;
    migrated.raycastPadding = raycastPadding;
    migrated.margin = margin;
    migrated.characterSpacing = characterSpacing;
    migrated.wordSpacing = wordSpacing;
    migrated.lineSpacing = lineSpacing;
    migrated.paragraphSpacing = paragraphSpacing;
    migrated.spriteAsset = spriteAsset;
    migrated.styleSheet = styleSheet;
    Engine::Object::DestroyAtOnce(&migrator);
    return true;
}

}  // namespace

bool TmpToRtlTmpMigratorUI::TryMigrate() { return MigrateText<Engine::UI::Text, Engine::UI::RightToLeftText>(*this); }

bool TmpToRtlTmpMigrator3D::TryMigrate() {
    return MigrateText<Engine::UI::Text3D, Engine::UI::RightToLeftText3D>(*this);
}

}  // namespace Tollmere
