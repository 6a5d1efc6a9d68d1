#pragma once

#include "platform/core/Routine.h"
#include "platform/core/SceneBehaviour.h"
#include "studio/common/Singleton.h"

#include <string>
#include <vector>

namespace Tollmere {

// Makes the text package's global fallback list hold the app's built-in fallback fonts plus the
// fonts for further scripts loaded from the addressable content at start, so languages whose
// characters the main fonts lack still render.
class FontFallbacksManager : public VorlGames::Common::Singleton<FontFallbacksManager> {
public:
    // Font names that may stay in the list without being loaded.
    std::vector<std::string> builtInFallbackFonts;
    // Content keys of the fonts to load, in the order they are to be consulted.
    std::vector<std::string> addressablesFallbackFonts;

    // Stops a load still running and leaves only the built-in fallbacks.
    void CleanUp();

protected:
    void Start() override;
    void OnApplicationQuit() override { CleanUp(); }
    void OnDestroy() override { CleanUp(); }

private:
    Engine::Routine LoadFallbackFonts();
    void RemoveNonBuiltIn();
};

// Turns the text on its object into the right-to-left text of its kind, keeping the text's settings,
// and removes itself. False, staying, when the object has no text.
class TmpToRtlTmpMigratorUI : public Engine::SceneBehaviour {
public:
    bool TryMigrate();
};

class TmpToRtlTmpMigrator3D : public Engine::SceneBehaviour {
public:
    bool TryMigrate();
};

}  // namespace Tollmere
