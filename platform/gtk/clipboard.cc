#include "platform/clipboard.h"

#include <gtk/gtk.h>

#include <memory>

#include "platform/bmp_file.h"
#include "platform/late_bound/input_hold.h"

namespace platform {
namespace {

constexpr guint kAnswerBoundMs = 1000;

GtkClipboard* Clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// The state of one image request. It lives on the heap, shared with the callback, because the
// answer can still come after the caller gave up on it.
struct ImageRequest {
  bool answered = false;
  std::vector<std::uint8_t> bytes;

  static void Answered(GtkClipboard*, GdkPixbuf* image, gpointer data) {
    auto* holder = static_cast<std::shared_ptr<ImageRequest>*>(data);
    ImageRequest& request = **holder;
    request.answered = true;
    if (image != nullptr) {
      request.bytes =
          EncodeBmp({.width = gdk_pixbuf_get_width(image),
                     .height = gdk_pixbuf_get_height(image),
                     .channels = gdk_pixbuf_get_n_channels(image),
                     .rowStride = gdk_pixbuf_get_rowstride(image),
                     .pixels = {gdk_pixbuf_read_pixels(image), gdk_pixbuf_get_byte_length(image)}});
    }
    delete holder;
  }
};

}  // namespace

void EmptyClipboard() {
  // Owning the clipboard with no content and then giving it up leaves it without an owner.
  static const GtkTargetEntry kNoTargets[1] = {};
  gtk_clipboard_set_with_data(
      Clipboard(), kNoTargets, 0, [](GtkClipboard*, GtkSelectionData*, guint, gpointer) {},
      [](GtkClipboard*, gpointer) {}, nullptr);
  gtk_clipboard_clear(Clipboard());
}

std::vector<std::uint8_t> ClipboardBitmapToBytes() {
  auto request = std::make_shared<ImageRequest>();
  gtk_clipboard_request_image(Clipboard(), &ImageRequest::Answered,
                              new std::shared_ptr<ImageRequest>(request));
  detail::InputHold hold;
  bool expired = false;
  const guint timer = g_timeout_add(
      kAnswerBoundMs,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!request->answered && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timer);
  return std::move(request->bytes);
}

}  // namespace platform
