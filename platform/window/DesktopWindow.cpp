#include "platform/window/DesktopWindow.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/input/InputInjection.h"
#include "platform/input/Mouse.h"
#include "platform/render/Screen.h"
#include "platform/window/GlApi.h"
#include "platform/window/VideoLibraries.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/core/Clipboard.h"
#include "platform/core/SystemInfo.h"
#include "platform/ui/ElementLayout.h"
#include "platform/ui/PanelInput.h"
#include "platform/window/DocumentRenderer.h"
#include "platform/window/GuiRenderer.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/UiRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace Engine::Window {
namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

std::optional<std::string> KeyName(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>(key));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>(key));
    switch (key) {
        case SDLK_ESCAPE: return "escape";  // the phone's back button
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "enter";
        case SDLK_SPACE: return "space";
        // The arrows are a second W, A, S and D, so that both drive the keyboard's move bindings.
        case SDLK_UP: return "w";
        case SDLK_DOWN: return "s";
        case SDLK_LEFT: return "a";
        case SDLK_RIGHT: return "d";
        default: return std::nullopt;
    }
}

}  // namespace

bool DesktopWindow::DisplayAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER"); }

bool DesktopWindow::OpenUrl(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if ((scheme != "http" && scheme != "https") || url.find("://") != scheme.size() ||
        std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
        Debug::LogError("Window: not opening '" + url + "': only http and https addresses are handed to the system");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Debug::LogWarning("Window: the system did not open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const Options& options, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<DesktopWindow> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Touches are touches: SDL must not also report them as the mouse, or a finger would be touch 0 too.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The engine handles focus loss itself; a minimised game is paused, not dead.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string why = std::string("no video: ") + SDL_GetError();
        SDL_Quit();
        return fail(std::move(why));
    }
    // Asked for none, SDL falls back to a driver that shows nothing when the display cannot be opened.
    if (!Set("SDL_VIDEODRIVER")) {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
            const char* display = std::getenv("DISPLAY");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_Quit();
            return fail(std::string("the display '") + (display ? display : "") + "' cannot be opened");
        }
    }
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return fail(std::string("no window: ") + SDL_GetError());
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
    KeepVideoLibrariesLoaded();
    const char* missing = nullptr;
    if (!Gl::Load(&missing)) return fail(std::string("OpenGL without ") + missing);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    w->renderer_ = std::make_unique<SceneRenderer>();
    w->ui_ = std::make_unique<UiRenderer>(*w->renderer_);
    w->gui_ = std::make_unique<GuiRenderer>();
    w->documents_ = std::make_unique<DocumentRenderer>();
    // The toolkit lays texts out in the font they are drawn in while the window is open.
    UI::ElementLayout::SetTextMeasure(
        [documents = w->documents_.get(), ui = w->ui_.get()](std::string_view text, float size, float maxWidth) {
            return documents->MeasureText(ui->text(), text, size, maxWidth);
        });
    w->UpdateScreen();
    ReadGraphicsFacts();
    // The system clipboard while the window is open; the in-process one again once it closes.
    Clipboard::SetBackend({[](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
                           [] {
                               char* text = SDL_GetClipboardText();
                               std::string copy = text ? text : "";
                               SDL_free(text);
                               return copy;
                           }});
    return w;
}

DesktopWindow::~DesktopWindow() {
    Clipboard::SetBackend({});
    UI::ElementLayout::SetTextMeasure({});
    if (context_) {
        documents_.reset();
        gui_.reset();
        ui_.reset();
        renderer_.reset();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// What the tools show of the graphics device, from the context.
void DesktopWindow::ReadGraphicsFacts() {
    auto text = [](unsigned name) {
        const auto* s = reinterpret_cast<const char*>(Gl::GetString(name));
        return std::string(s ? s : "");
    };
    SystemInfo::SetGraphicsDeviceName(text(GL_RENDERER));
    SystemInfo::SetGraphicsApi("OpenGLCore");
    SystemInfo::SetGraphicsApiVersion("OpenGL " + text(GL_VERSION));
    SystemInfo::SetGraphicsShaderLevel(45);
    GLint maxTexture = 0;
    Gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    SystemInfo::SetMaxTextureSize(maxTexture);
    SystemInfo::SetSupportsComputeShaders(false);  // a 3.3 core context has none
}

std::string DesktopWindow::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

std::string DesktopWindow::rendererName() const {
    const auto* name = reinterpret_cast<const char*>(Gl::GetString(GL_RENDERER));
    return name ? name : "";
}

void DesktopWindow::UpdateScreen() {
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    Render::Screen::SetResolution(drawableWidth_, drawableHeight_);
    Render::Screen::SetOrientation(drawableWidth_ > drawableHeight_ ? Render::ScreenOrientation::LandscapeLeft
                                                                    : Render::ScreenOrientation::Portrait);
    // Pixels per inch of the drawable: the display's density times the drawable's pixels per window point.
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0.0f) dpi = 96.0f;
    if (windowWidth_ > 0) dpi *= static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    Render::Screen::SetDpi(dpi);
}

int DesktopWindow::FingerId(const std::pair<long long, long long>& key) {
    if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
    // The lowest id no finger holds; 0 is the mouse.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
    fingers_[key] = id;
    return id;
}

// Keys and buttons let go of while another window has the focus never reach us: without this the
// player would walk on, or touch 0 stay down, until the key is pressed again.
void DesktopWindow::ReleaseHeldInput() {
    std::unordered_set<std::string> controls;
    for (SDL_Keycode key : keysDown_)
        if (auto name = KeyName(key)) controls.insert(*name);
    keysDown_.clear();
    for (const std::string& control : controls) Input::InputInjection::Key(control, false);
    if (mouseDown_) Input::InputInjection::TouchCancel(0);
    mouseDown_ = false;
    if (guiHeld_) guiReleased_ = true;
    guiHeld_ = false;
    if (documentHeld_) UI::PanelInput::PointerUp({-1, -1});  // let go off every element: no click
    documentHeld_ = false;
    for (const auto& [key, id] : fingers_) Input::InputInjection::TouchCancel(id);
    fingers_.clear();
}

void DesktopWindow::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    // One input frame per engine frame for the GUI pass, which takes one at the start of each pass.
    UI::ImmediateGui::QueueInput({guiPointer_, guiPressed_, guiHeld_, guiReleased_, {}});
    guiPressed_ = guiReleased_ = false;
    gui_->SetPointer(guiPointer_, guiHeld_ || mouseDown_);
}

// Window points to drawable pixels from the bottom-left, as the engine counts the screen.
Vector2 DesktopWindow::ToScreen(int x, int y) const {
    float sx = windowWidth_ > 0 ? static_cast<float>(drawableWidth_) / windowWidth_ : 1.0f;
    float sy = windowHeight_ > 0 ? static_cast<float>(drawableHeight_) / windowHeight_ : 1.0f;
    return Vector2(static_cast<float>(x) * sx, static_cast<float>(drawableHeight_) - static_cast<float>(y) * sy);
}

Vector2 DesktopWindow::ToTopLeft(int x, int y) const {
    const Vector2 p = ToScreen(x, y);
    return Vector2(p.x, static_cast<float>(drawableHeight_) - p.y);
}

void DesktopWindow::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: HandleQuit(); break;
        case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
        case SDL_MOUSEBUTTONDOWN: HandleMouseDown(event.button); break;
        case SDL_MOUSEMOTION: HandleMouseMotion(event.motion); break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID && UI::PanelInput::TakesPress(guiPointer_))
                UI::PanelInput::Wheel(guiPointer_, static_cast<float>(-event.wheel.y) * 40.0f);
            break;
        case SDL_TEXTINPUT:
            if (UI::PanelInput::HasKeyboardFocus()) UI::PanelInput::Type(event.text.text);
            break;
        case SDL_MOUSEBUTTONUP: HandleMouseUp(event.button); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: HandleFinger(event.tfinger); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKey(event.key); break;
        default: break;
    }
}

void DesktopWindow::HandleQuit() {
    // A phone sends a game to the background before it closes it: the focus-loss save runs first.
    if (Application::isFocused()) {
        ReleaseHeldInput();
        Application::SetFocus(false);
        if (onFocusChanged) onFocusChanged(false);
    }
    Application::Quit();
}

void DesktopWindow::HandleWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            const bool focused = window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (!focused) ReleaseHeldInput();
            if (focused == Application::isFocused()) break;
            Application::SetFocus(focused);
            if (onFocusChanged) onFocusChanged(focused);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: Application::SetPaused(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (Application::isPaused()) Application::SetPaused(false);
            UpdateScreen();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateScreen(); break;
        default: break;
    }
}

// Only the real mouse's left button: touches arrive again as finger events.
void DesktopWindow::HandleMouseDown(const SDL_MouseButtonEvent& button) {
    if (button.button != SDL_BUTTON_LEFT || button.which == SDL_TOUCH_MOUSEID) return;
    // Code that reads the mouse itself (the hidden corner gestures) sees every real press, wherever
    // it lands; the finger below goes only where no document or debug window took it.
    Input::Mouse::EnqueueButton(Input::PointerButton::Primary, true, ToScreen(button.x, button.y));
    if (mouseDown_ || guiHeld_) return;
    guiPointer_ = ToTopLeft(button.x, button.y);
    if (GuiRenderer::TakesPress(guiPointer_)) {
        guiHeld_ = guiPressed_ = true;
        return;
    }
    // A shown document takes the press before the 2D UI and the game beneath it.
    if (UI::PanelInput::TakesPress(guiPointer_)) {
        documentHeld_ = true;
        UI::PanelInput::PointerDown(guiPointer_);
        return;
    }
    mouseDown_ = true;
    Input::InputInjection::TouchDown(0, ToScreen(button.x, button.y));
}

void DesktopWindow::HandleMouseMotion(const SDL_MouseMotionEvent& motion) {
    if (motion.which == SDL_TOUCH_MOUSEID) return;
    Input::Mouse::EnqueueMove(ToScreen(motion.x, motion.y));
    guiPointer_ = ToTopLeft(motion.x, motion.y);
    if (documentHeld_) UI::PanelInput::PointerMove(guiPointer_);
    if (mouseDown_) Input::InputInjection::TouchMove(0, ToScreen(motion.x, motion.y));
}

// The release goes to whatever took the press: a document, the GUI pass or the game's finger.
void DesktopWindow::HandleMouseUp(const SDL_MouseButtonEvent& button) {
    if (button.button != SDL_BUTTON_LEFT || button.which == SDL_TOUCH_MOUSEID) return;
    Input::Mouse::EnqueueButton(Input::PointerButton::Primary, false, ToScreen(button.x, button.y));
    if (documentHeld_) {
        documentHeld_ = false;
        UI::PanelInput::PointerUp(ToTopLeft(button.x, button.y));
        return;
    }
    if (guiHeld_) {
        guiPointer_ = ToTopLeft(button.x, button.y);
        guiHeld_ = false;
        guiReleased_ = true;
        return;
    }
    if (mouseDown_) {
        mouseDown_ = false;
        Input::InputInjection::TouchUp(0, ToScreen(button.x, button.y));
    }
}

void DesktopWindow::HandleFinger(const SDL_TouchFingerEvent& finger) {
    // Finger positions are 0..1 over the window.
    const Vector2 p(finger.x * static_cast<float>(drawableWidth_),
                    (1.0f - finger.y) * static_cast<float>(drawableHeight_));
    // Finger ids are per touch device, so the device is part of the key.
    const std::pair<long long, long long> key{finger.touchId, finger.fingerId};
    if (finger.type == SDL_FINGERDOWN) {
        Input::InputInjection::TouchDown(FingerId(key), p);
        return;
    }
    // A finger that went down while another window had the focus, or was cancelled by a focus loss.
    auto known = fingers_.find(key);
    if (known == fingers_.end()) return;
    if (finger.type == SDL_FINGERMOTION) {
        Input::InputInjection::TouchMove(known->second, p);
    } else {
        Input::InputInjection::TouchUp(known->second, p);
        fingers_.erase(known);
    }
}

void DesktopWindow::HandleKey(const SDL_KeyboardEvent& key) {
    // Keys typing into a focused field are the field's, not the game's.
    if (UI::PanelInput::HasKeyboardFocus() && key.type == SDL_KEYDOWN) {
        if (key.keysym.sym == SDLK_BACKSPACE) UI::PanelInput::Type("\b");
        if (key.keysym.sym != SDLK_ESCAPE) return;
    }
    if (key.repeat) return;
    auto name = KeyName(key.keysym.sym);
    if (!name) return;
    // A control stays down while any key that writes it is held (W and the up arrow, say).
    if (key.type == SDL_KEYDOWN)
        keysDown_.insert(key.keysym.sym);
    else
        keysDown_.erase(key.keysym.sym);
    const bool held =
        std::any_of(keysDown_.begin(), keysDown_.end(), [&](SDL_Keycode k) { return KeyName(k) == name; });
    Input::InputInjection::Key(*name, held);
}

void DesktopWindow::Render() {
    renderer_->Render(drawableWidth_, drawableHeight_);
    ui_->RenderCanvases(drawableWidth_, drawableHeight_);
    documents_->Render(*ui_, drawableWidth_, drawableHeight_);
    gui_->Render(*ui_, drawableWidth_, drawableHeight_);
}

void DesktopWindow::Present() { SDL_GL_SwapWindow(window_); }

void DesktopWindow::WaitUntilDrawn() { Gl::Finish(); }

Render::Texture2D DesktopWindow::ReadPixels() const {
    Render::Texture2D image(drawableWidth_, drawableHeight_, Render::TextureFormat::RGBA32, 1);
    std::vector<Color32> pixels(static_cast<std::size_t>(drawableWidth_) * drawableHeight_);
    Gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
    Gl::ReadPixels(0, 0, drawableWidth_, drawableHeight_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // What the screen shows is opaque, whatever the clear colour's alpha.
    for (Color32& p : pixels) p.a = 255;
    image.SetPixels(drawableWidth_, drawableHeight_, std::move(pixels));
    return image;
}

}  // namespace Engine::Window
