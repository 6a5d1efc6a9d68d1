#pragma once

#include "platform/core/Vector2.h"
#include "platform/render/Texture2D.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <unordered_set>

struct SDL_Window;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_TouchFingerEvent;
struct SDL_KeyboardEvent;

namespace Engine::Window {

class SceneRenderer;
class UiRenderer;
class GuiRenderer;

// The desktop stand-in for the phone's screen: an SDL2 window with an OpenGL 3.3 core context, in
// which the scene is drawn and from which input and window events reach the engine.
//
// Window events: closing takes the focus away (as below), then asks the application to quit; focus lost and regained
// set the application's focus (and call onFocusChanged), and a focus loss lets go of held keys and cancels the touches;
// minimised and restored set its pause. The drawable size becomes the
// Screen's size, orientation and density.
// Input goes through InputInjection: the left mouse button is touch 0, fingers are touches from 1 on,
// keys write "<Keyboard>/<name>" (letters, "0".."9", "escape", "enter", "space"); the arrow keys write
// the controls of W, A, S and D.
// Over the scene it draws the UI toolkit's canvases, then the immediate-mode GUI pass. A left-button
// press on a window or control of the pass's last record is the pass's (queued to it as its input),
// not touch 0, so the UI beneath never sees it; every other press is touch 0, which the event system
// hit-tests against the rectangles the canvases are drawn at.
class DocumentRenderer;

class DesktopWindow {
public:
    struct Options {
        int width = 1280, height = 720;
        std::string title = "Tollmere";
        bool vsync = true;
    };

    // Whether a window could be shown: a display to talk to, or a video driver chosen through
    // SDL_VIDEODRIVER. Looks at the environment only; nothing of SDL starts.
    static bool DisplayAvailable();
    // Hands a web address to the system (its browser); only http and https addresses, others are
    // refused with an error line, so that no address from outside opens files or programs.
    static bool OpenUrl(const std::string& url);
    // Starts SDL's video and opens the window; none, with the reason in `error`, when that fails.
    static std::unique_ptr<DesktopWindow> Open(const Options& options, std::string* error = nullptr);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Handles every pending event; call once per frame before Application::Step.
    void PumpEvents();
    // Handles one event as PumpEvents would.
    void Handle(const SDL_Event& event);
    // Draws the scene, the canvases and the GUI pass into the back buffer, then shows it (Present).
    void Render();
    void Present();
    // Waits until the driver has drawn everything asked of it (for timing frames).
    void WaitUntilDrawn();
    // The back buffer as drawn by the last Render, before it is shown.
    Render::Texture2D ReadPixels() const;

    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    // The video driver in use ("x11", "offscreen", ...).
    std::string driver() const;
    // "llvmpipe (LLVM 15.0.6, 256 bits)", say.
    std::string rendererName() const;
    SceneRenderer& renderer() { return *renderer_; }
    UiRenderer& uiRenderer() { return *ui_; }

    std::function<void(bool focused)> onFocusChanged;

private:
    DesktopWindow() = default;
    void UpdateScreen();
    void ReleaseHeldInput();
    static void ReadGraphicsFacts();
    Vector2 ToScreen(int x, int y) const;
    Vector2 ToTopLeft(int x, int y) const;
    void HandleQuit();
    void HandleWindowEvent(const SDL_WindowEvent& window);
    void HandleMouseDown(const SDL_MouseButtonEvent& button);
    void HandleMouseMotion(const SDL_MouseMotionEvent& motion);
    void HandleMouseUp(const SDL_MouseButtonEvent& button);
    void HandleFinger(const SDL_TouchFingerEvent& finger);
    void HandleKey(const SDL_KeyboardEvent& key);
    int FingerId(const std::pair<long long, long long>& key);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<GuiRenderer> gui_;
    std::unique_ptr<DocumentRenderer> documents_;
    bool documentHeld_ = false;  // the left button went down on a shown document
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool mouseDown_ = false;
    // The left button as the GUI pass sees it, in drawable pixels from the top-left.
    Vector2 guiPointer_;
    bool guiHeld_ = false, guiPressed_ = false, guiReleased_ = false;
    std::map<std::pair<long long, long long>, int> fingers_;
    std::unordered_set<int> keysDown_;
};

}  // namespace Engine::Window
