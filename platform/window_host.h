// The window host: windows built from GtkBuilder templates, their control properties and events,
// and the few desktop services the program needs (message box, HTTP fetch, default browser).
// Everything runs on the one window thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/settings.h"
#include "platform/text.h"

namespace platform {

// A 32-bit number that the host hands out for one of its widgets; 0 names no window.
using WindowHandle = std::uint32_t;

// A window built from a template. The host owns it; it is gone once the window is closed.
class Window;

// Every handler has this one signature: it learns its window and reads the rest from it.
using Handler = void (*)(Window& window);

// Binds a handler name used in a template (<signal handler="...">) to its function.
struct HandlerBinding {
  std::string_view name;
  Handler handler;
};

struct WindowTemplate {
  // Builder id of the top-level window object; also the key that keeps one instance open.
  std::string_view name;
  // GResource path of the .ui file.
  std::string_view resourcePath;
  std::span<const HandlerBinding> handlers;
};

enum class TextProperty {
  Caption,   // of a window, label or button
  EditText,  // of an edit box
  Address,   // of a browser box; writing it starts the navigation
};

enum class TruthProperty {
  Disabled,  // of a button
};

// Initialises GTK and the browser engine; call once before anything else.
void InitWindowHost();

// Builds the window from its template, owned by `owner` (may be null). Control events raised while
// it is being built are dropped; `Created` fires once every control exists, then the window is
// shown. If a window of that template is already open it is presented instead and returned.
// `settings` travel with the window; windows opened from its handlers take them from it.
Window& LoadWindow(const WindowTemplate& windowTemplate, Window* owner, const Settings& settings);

// The settings the window was loaded with.
const Settings& WindowSettings(Window& window);

// Control names are the template ids; an empty name means the window itself. An unknown control
// or a property it lacks reads as the empty text / false and ignores writes. A label or text box of
// fixed size keeps only as much of a text as its size can show, and reads back that much.
Text GetProperty(Window& window, std::string_view control, TextProperty property);
bool GetProperty(Window& window, std::string_view control, TruthProperty property);
void SetProperty(Window& window, std::string_view control, TextProperty property,
                 const Text& value);
void SetProperty(Window& window, std::string_view control, TruthProperty property, bool value);

// The handle of a control (or of the window itself for an empty name); 0 when there is none.
WindowHandle GetControlHandle(Window& window, std::string_view control);

// A modal message with a warning icon and one OK button; returns when it is closed.
void ShowMessageBox(const Text& text, const Text& caption);

// A blocking HTTP/1.0 GET with "Accept: */*", never answered from a cache. Gives the body whatever
// the status, as far as it arrived and at most `mostBytes` of it; no bytes when the request fails
// or takes longer than the host's bound. While it waits the windows keep drawing, and input to
// them is held back until it returns.
std::vector<std::uint8_t> HttpGetBytes(const Text& url, std::size_t mostBytes);

// The bytes up to the first zero byte, unconverted.
Text BytesToText(std::span<const std::uint8_t> bytes);

// Hands the address to the desktop's default browser; false when the desktop has none for it.
bool OpenInDefaultBrowser(const Text& url);

// Gives every browser box of the program the cookie `name`=`value` for `host` (HttpOnly,
// SameSite=Strict, for the whole host), before any box loads; false when the engine did not take
// it within a second.
bool SetBrowserBoxCookie(const Text& host, const Text& name, const Text& value);

// Dispatches events until no window of the program is left.
void RunMessageLoop();

// Dispatches the events already pending, then returns.
void ProcessPendingEvents();

}  // namespace platform
