// The page's end of the bridge's side channel, loaded into the web process. It gives the bridge
// script, before any other script runs, an object with two functions: stage(text) hands a
// large request's JSON text to the window process as a memory file and returns its token;
// attach(arrived) names the function that receives each large answer as arrived(token, text).
// Both work only while the page shows the page's own origin.
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "framework/side_channel.hpp"

namespace {
using namespace wh::side_channel;

struct SideChannel {
  SideChannel(WebKitWebExtension* e, std::string o) : extension(e), origin(std::move(o)) {}
  WebKitWebExtension* extension;
  std::string origin;
  std::map<guint64, JSCValue*> receivers;  // per page, its current document's; owned
};
std::optional<SideChannel> side;

bool shows_page(WebKitWebPage* page) {
  const char* uri = webkit_web_page_get_uri(page);
  if (uri == nullptr) return false;
  const std::string_view text(uri);
  if (!text.starts_with(side->origin)) return false;
  const auto rest = text.substr(side->origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string new_token() {
  unsigned char bits[kTokenDigits / 2];
  std::size_t got = 0;
  while (got < sizeof bits) {
    const auto n = getrandom(bits + got, sizeof bits - got, 0);
    if (n > 0)
      got += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      return {};
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bits) {
    token.push_back(hex[b >> 4]);
    token.push_back(hex[b & 15]);
  }
  return token;
}

// A memory file holding the bytes, or -1.
int memory_file(const char* data, std::size_t size) {
  const int fd = memfd_create("wh-request", MFD_CLOEXEC);
  if (fd < 0) return -1;
  while (size > 0) {
    const auto n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return fd;
}

WebKitWebPage* page_of(gpointer data) {
  return webkit_web_extension_get_page(side->extension, *static_cast<guint64*>(data));
}

// stage(text): the token under which the window process holds the text, or null.
JSCValue* stage(JSCValue* text, gpointer data) {
  JSCContext* context = jsc_value_get_context(text);
  WebKitWebPage* page = page_of(data);
  if (page == nullptr || !shows_page(page) || !jsc_value_is_string(text))
    return jsc_value_new_null(context);
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  gsize size = 0;
  const auto* body = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  int fd = memory_file(body, size);
  g_bytes_unref(bytes);
  const auto token = new_token();
  if (fd < 0 || token.empty()) {
    if (fd >= 0) close(fd);
    return jsc_value_new_null(context);
  }
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      kRequestMessage, g_variant_new("(s)", token.c_str()), fds);
  g_object_unref(fds);
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
  return jsc_value_new_string(context, token.c_str());
}

void attach(JSCValue* receiver, gpointer data) {
  const auto id = *static_cast<guint64*>(data);
  if (!jsc_value_is_function(receiver)) return;
  auto& slot = side->receivers[id];
  if (slot != nullptr) g_object_unref(slot);
  slot = JSC_VALUE(g_object_ref(receiver));
}

// The answer's bytes as a script string of the page, handed to the bridge's receiver.
gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), kAnswerMessage) != 0) return FALSE;
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  GVariant* params = webkit_user_message_get_parameters(message);
  const auto found = side->receivers.find(webkit_web_page_get_id(page));
  if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1 || params == nullptr ||
      !g_variant_is_of_type(params, G_VARIANT_TYPE("(s)")) || found == side->receivers.end() ||
      !shows_page(page))
    return TRUE;
  const int fd = g_unix_fd_list_get(fds, 0, nullptr);
  struct stat info {};
  void* map = MAP_FAILED;
  if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0)
    // Mapped in one go: page by page, the faults cost more than reading the bytes.
    map = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ,
               MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (fd >= 0) close(fd);

  // Bytes that cannot be read still settle the call, as "no answer".
  JSCValue* receiver = found->second;
  JSCContext* context = jsc_value_get_context(receiver);
  JSCValue* text = nullptr;
  if (map != MAP_FAILED) {
    GBytes* bytes = g_bytes_new_static(map, static_cast<gsize>(info.st_size));
    text = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    munmap(map, static_cast<std::size_t>(info.st_size));
  } else {
    text = jsc_value_new_null(context);
  }
  const char* token = nullptr;
  g_variant_get(params, "(&s)", &token);
  JSCValue* name = jsc_value_new_string(context, token);
  JSCValue* result =
      jsc_value_function_call(receiver, JSC_TYPE_VALUE, name, JSC_TYPE_VALUE, text, G_TYPE_NONE);
  if (result != nullptr) g_object_unref(result);
  jsc_context_clear_exception(context);
  g_object_unref(name);
  g_object_unref(text);
  return TRUE;
}

// Every new document of a page's main frame gets the object; its former receiver is gone.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  const guint64 id = webkit_web_page_get_id(page);
  if (const auto old = side->receivers.find(id); old != side->receivers.end()) {
    g_object_unref(old->second);
    side->receivers.erase(old);
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
  JSCValue* stage_fn =
      jsc_value_new_function(context, "stage", G_CALLBACK(stage), g_memdup2(&id, sizeof id), g_free,
                             JSC_TYPE_VALUE, 1, JSC_TYPE_VALUE);
  JSCValue* attach_fn =
      jsc_value_new_function(context, "attach", G_CALLBACK(attach), g_memdup2(&id, sizeof id),
                             g_free, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  jsc_value_object_set_property(object, "stage", stage_fn);
  jsc_value_object_set_property(object, "attach", attach_fn);
  jsc_context_set_value(context, kPageGlobal, object);
  g_object_unref(attach_fn);
  g_object_unref(stage_fn);
  g_object_unref(object);
  g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}
}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
  if (side || data == nullptr ||
      !g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE_STRING))
    return;
  side.emplace(extension, g_variant_get_string(const_cast<GVariant*>(data), nullptr));
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
