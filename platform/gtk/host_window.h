// The host's record of one open window, shared by the files of the window host.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "platform/window_host.h"

namespace platform {

class Window {
 public:
  Window(const WindowTemplate& windowTemplate, const Settings& settings, GtkBuilder* builder,
         GtkWindow* widget);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& templateName() const { return templateName_; }
  const Settings& settings() const { return settings_; }
  GtkWindow* widget() const { return widget_; }

  // The control of that template id; the window itself for an empty name; null when unknown.
  GtkWidget* Control(std::string_view name) const;

  // Handlers run only between `Created` and the window's end.
  bool deliversEvents() const { return deliversEvents_; }
  void StartDeliveringEvents() { deliversEvents_ = true; }
  void StopDeliveringEvents() { deliversEvents_ = false; }

  // A handler that waits in a nested loop (a fetch, a call into a page) may see its window close;
  // the record stays until the last such handler has returned. Leave and MarkClosed tell whether
  // the record may go now.
  void EnterHandler() { ++runningHandlers_; }
  bool LeaveHandler() { return --runningHandlers_ == 0 && closed_; }
  bool MarkClosed() {
    closed_ = true;
    return runningHandlers_ == 0;
  }

 private:
  std::string templateName_;
  Settings settings_;
  GtkBuilder* builder_;
  GtkWindow* widget_;
  bool deliversEvents_ = false;
  int runningHandlers_ = 0;
  bool closed_ = false;
};

}  // namespace platform
