// The page's end of the bridge's side channel, loaded into the web process. It gives the bridge
// script, before any other script runs, an object with three functions: call(text, done) sends
// a small call and hands its answer to done (call_channel.hpp); stage(text) hands a large
// request's JSON text to the window process as a memory file and returns its token;
// attach(arrived) names the function that receives each large answer as arrived(token, text).
// They work only while the page shows the page's own origin.
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/bridge/side_channel_names.hpp"
#include "framework/web_extension/call_channel.hpp"
#include "framework/web_extension/engine_strings.hpp"
#include "framework/web_extension/engine_tuning/engine_tuning.hpp"
#include "platform/base64.hpp"
#include "platform/unique_fd.hpp"

namespace {
using namespace wh::side_channel;

struct SideChannel {
  SideChannel(WebKitWebExtension* e, std::string o) : extension(e), origin(std::move(o)) {}
  WebKitWebExtension* extension;
  std::string origin;
  std::map<guint64, JSCValue*> receivers;  // per page, its current document's; owned
  std::map<guint64, std::unique_ptr<wh::EngineBuiltins>> builtins;  // the same documents'
  std::map<guint64, std::uint64_t> documents;  // per page, which document it shows now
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

// The page a call function names, while it shows that function's document.
WebKitWebPage* call_page(const wh::CallTarget& target) {
  WebKitWebPage* page = webkit_web_extension_get_page(side->extension, target.page);
  const auto shown = side->documents.find(target.page);
  if (page == nullptr || !shows_page(page) || shown == side->documents.end() ||
      shown->second != target.document)
    return nullptr;
  return page;
}

void attach(JSCValue* receiver, gpointer data) {
  const auto id = *static_cast<guint64*>(data);
  if (!jsc_value_is_function(receiver)) return;
  auto& slot = side->receivers[id];
  if (slot != nullptr) g_object_unref(slot);
  slot = JSC_VALUE(g_object_ref(receiver));
}

// Private memory for an answer, in huge pages where there are any: every page of a new
// mapping costs a fault, and on a virtual machine those cost more than copying the bytes.
class AnswerMemory {
 public:
  explicit AnswerMemory(std::size_t capacity) : capacity_(capacity) {
    void* map = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    data_ = static_cast<char*>(map);
    wh::engine_tuning::advise_answer_memory(data_, capacity);
  }
  AnswerMemory(const AnswerMemory&) = delete;
  AnswerMemory& operator=(const AnswerMemory&) = delete;
  ~AnswerMemory() {
    if (data_ != nullptr) munmap(data_, capacity_);
  }
  char* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return size_; }
  void set_size(std::size_t size) { size_ = size; }

 private:
  char* data_ = nullptr;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// The memory of the last answer, kept a little while: answers often come in a row (a folder's
// files, a file read again), and the next one then lands in pages already faulted in. Given
// back once the page is quiet, so the process's resting size stays as it was.
struct Spare {
  std::unique_ptr<AnswerMemory> memory;
  guint timer = 0;
};
Spare spare;
constexpr guint kSpareSeconds = 3;

std::unique_ptr<AnswerMemory> memory_for(std::size_t room) {
  if (spare.memory && spare.memory->capacity() >= room) return std::move(spare.memory);
  spare.memory.reset();
  auto memory = std::make_unique<AnswerMemory>(room);
  if (memory->data() == nullptr) return nullptr;
  return memory;
}

void keep_spare(std::unique_ptr<AnswerMemory> memory) {
  spare.memory = std::move(memory);
  if (spare.timer != 0) g_source_remove(spare.timer);
  spare.timer = g_timeout_add_seconds(
      kSpareSeconds,
      [](gpointer) -> gboolean {
        spare.memory.reset();
        spare.timer = 0;
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// The first `count` bytes of the memory file, copied by the kernel into memory of `room` bytes.
std::unique_ptr<AnswerMemory> read_answer(int fd, std::size_t count, std::size_t room) {
  auto memory = memory_for(room);
  if (!memory || !wh::read_all_at(fd, memory->data(), count)) return nullptr;
  memory->set_size(room);
  return memory;
}

// The answer's text: the memory file's bytes, or the Base64 of them, encoded here so that the
// window process never holds the encoding.
std::unique_ptr<AnswerMemory> answer_text(int fd, bool base64, std::size_t count) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size <= 0) return nullptr;
  const auto size = static_cast<std::size_t>(info.st_size);
  if (!base64) return read_answer(fd, size, size);
  if (size != count) return nullptr;
  auto memory = read_answer(fd, count, wh::base64_size(count));
  if (memory) wh::base64_encode_in_place(memory->data(), count);
  return memory;
}

// The answer's string made here, for text and where the engine lacks its builtin: read into
// memory of our own, then copied in by the engine.
JSCValue* own_string(JSCContext* context, int fd, bool base64, std::size_t count) {
  auto memory = answer_text(fd, base64, count);
  if (!memory) return nullptr;
  const wh::engine_tuning::EngineRangeHugePages huge_pages(memory->size());
  GBytes* bytes = g_bytes_new_static(memory->data(), memory->size());
  JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  keep_spare(std::move(memory));
  return text;
}

// The answer as a script string of the page, handed to the bridge's receiver.
gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* kind = webkit_user_message_get_name(message);
  const bool base64 = std::strcmp(kind, kBase64Message) == 0;
  if (!base64 && std::strcmp(kind, kAnswerMessage) != 0) return FALSE;
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  GVariant* params = webkit_user_message_get_parameters(message);
  const auto found = side->receivers.find(webkit_web_page_get_id(page));
  if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1 || params == nullptr ||
      !g_variant_is_of_type(params, G_VARIANT_TYPE(base64 ? "(st)" : "(s)")) ||
      found == side->receivers.end() || !shows_page(page))
    return TRUE;
  guint64 count = 0;
  if (base64) g_variant_get_child(params, 1, "t", &count);
  const int fd = g_unix_fd_list_get(fds, 0, nullptr);
  JSCValue* receiver = found->second;
  JSCContext* context = jsc_value_get_context(receiver);
  JSCValue* text = nullptr;
  if (fd >= 0) {
    if (const auto own = side->builtins.find(found->first);
        base64 && own != side->builtins.end() && own->second)
      text = wh::engine_base64(*own->second, fd, count).release();
    if (text == nullptr) text = own_string(context, fd, base64, count);
    close(fd);
  }
  // Bytes that cannot be read still settle the call, as "no answer".
  if (text == nullptr) text = jsc_value_new_null(context);
  const char* token = nullptr;
  g_variant_get_child(params, 0, "&s", &token);
  JSCValue* name = jsc_value_new_string(context, token);
  JSCValue* result =
      jsc_value_function_call(receiver, JSC_TYPE_VALUE, name, JSC_TYPE_VALUE, text, G_TYPE_NONE);
  if (result != nullptr) g_object_unref(result);
  jsc_context_clear_exception(context);
  g_object_unref(name);
  g_object_unref(text);
  return TRUE;
}

// The frame's context as the engine's C interface names it, which has no other way to it.
JSGlobalContextRef global_context(WebKitFrame* frame, WebKitScriptWorld* world) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return webkit_frame_get_javascript_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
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
  ++side->documents[id];
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto& builtins = side->builtins[id];
  if (builtins) wh::forget_engine_buffer(jsc_value_get_context(builtins->room.get()));
  // Before the document's own scripts, which could replace them.
  builtins = wh::take_engine_builtins(context, global_context(frame, world));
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
  if (JSGlobalContextRef global = global_context(frame, world)) {
    // The same object, as the engine's C interface sees it.
    JSStringRef key = JSStringCreateWithUTF8CString(kPageGlobal);
    JSValueRef same = JSObjectGetProperty(global, JSContextGetGlobalObject(global), key, nullptr);
    JSStringRelease(key);
    if (same != nullptr && JSValueIsObject(global, same))
      wh::add_call_function(global, JSValueToObject(global, same, nullptr), "call", kCallMessage,
                            {id, side->documents[id]}, call_page);
  }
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
  wh::engine_tuning::hold_freed_memory_while_busy();
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
