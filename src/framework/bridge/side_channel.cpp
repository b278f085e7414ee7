/*
 * Large bridge payloads travel between the window process and the page's web process as memory
 * files beside small user messages. use_side_channel points the web process at the extension
 * folder and gives the extension the page origin. stage_request keeps an incoming request's text
 * in staged_requests under its token until a call takes it. push_to_page and push_base64_to_page
 * send a memory file under a fresh random token, but only while the view shows the page origin.
 * push_payload and answer_base64 build on them and, when a push is refused, leave the answer
 * inline or encode it here.
 */
#include "framework/bridge/side_channel.hpp"

#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "framework/bridge/answer_store.hpp"
#include "framework/bridge/buffer_release.hpp"
#include "framework/bridge/side_channel_names.hpp"
#include "framework/navigation_rules.hpp"
#include "platform/base64.hpp"
#include "platform/json_text.hpp"
#include "platform/large_buffer.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace {
// The JSON text as ASCII, a piece at a time, so that no second copy of the whole is made here.
bool write_ascii_json(int fd, std::string_view json) {
  // Pieces of 1 MiB bound the extra ASCII buffer. A piece shorter than the rest is cut back by
  // utf8_complete_prefix so it does not end inside a multi-byte sequence.
  constexpr std::size_t kPiece = 1 << 20;
  std::string out;
  while (!json.empty()) {
    auto piece = json.substr(0, kPiece);
    if (piece.size() < json.size()) piece = piece.substr(0, utf8_complete_prefix(piece));
    out.clear();
    append_ascii_json(out, piece);
    if (!write_all(fd, out.data(), out.size())) return false;
    json.remove_prefix(piece.size());
  }
  return true;
}

std::optional<std::string> read_all(int fd) {
  std::string text;
  // Seeking to the end gives the file's size; a failed seek yields nothing rather than an empty
  // text.
  const auto size = lseek(fd, 0, SEEK_END);
  if (size < 0) return std::nullopt;
  // Room for the JSON reader's padding, so that it need not copy the text again.
  text.reserve(static_cast<std::size_t>(size) + 64);
  prefer_huge_pages(text.data(), text.capacity());
  text.resize(static_cast<std::size_t>(size));
  if (!read_all_at(fd, text.data(), text.size())) return std::nullopt;
  return text;
}

std::optional<std::string> read_back(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  if (!read_all_at(fd, bytes.data(), size)) return std::nullopt;
  return bytes;
}

void on_initialize_extensions(WebKitWebContext* context, gpointer) {
  std::error_code error;
  // The extension folder beside the executable comes first. If /proc/self/exe cannot be read or
  // that folder is missing, WH_WEB_EXTENSION_DIR is used.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  auto dir = exe.parent_path() / "web-extensions";
  if (error || !std::filesystem::is_directory(dir, error)) dir = WH_WEB_EXTENSION_DIR;
  webkit_web_context_set_web_extensions_directory(context, dir.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context,
                                                                 g_variant_new_string(kPageOrigin));
}
}  // namespace

bool shows_page(WebKitWebView* view) {
  const char* uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  return uri != nullptr && is_page_origin(uri, kPageOrigin);
}

void use_side_channel(WebKitWebContext* context) {
  g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(on_initialize_extensions),
                   nullptr);
}

void stage_request(BridgeState& st, WebKitUserMessage* message) {
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  GVariant* params = webkit_user_message_get_parameters(message);
  // Only one descriptor with a single string parameter is taken. Anything else, or a token of the
  // wrong length, is dropped silently, and the call naming it later finds its staged text gone.
  if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1 || params == nullptr ||
      !g_variant_is_of_type(params, G_VARIANT_TYPE("(s)")))
    return;
  const char* token = nullptr;
  g_variant_get(params, "(&s)", &token);
  if (std::strlen(token) != side_channel::kTokenDigits) return;
  const int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return;
  auto text = read_all(fd);
  close(fd);
  // A repeated token replaces the text staged earlier.
  if (text) st.staged_requests.insert_or_assign(token, std::move(*text));
}

std::optional<std::string> push_to_page(WebKitWebView* view, std::string& bytes, bool json) {
  if (view == nullptr || !shows_page(view)) return std::nullopt;
  int fd = memfd_create("wh-answer", MFD_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // On a failed write the descriptor is closed and the bytes are not released, so the caller can
  // still answer inline.
  if (!(json ? write_ascii_json(fd, bytes) : write_all(fd, bytes.data(), bytes.size()))) {
    close(fd);
    return std::nullopt;
  }
  // The memory file holds the bytes now; the process's own copy goes back to the system.
  release_buffer(bytes);
  auto token = random_token();
  // From here the list owns the descriptor, so this function never closes it.
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      side_channel::kAnswerMessage, g_variant_new("(s)", token.c_str()), fds);
  g_object_unref(fds);
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  return token;
}

std::optional<std::string> push_base64_to_page(WebKitWebView* view, UniqueFd& file,
                                               std::size_t bytes) {
  if (!shows_page(view)) return std::nullopt;
  auto token = random_token();
  // The descriptor leaves the file only after the origin check. A refused push keeps the file with
  // the caller, which answer_base64 then reads back.
  int fd = file.release();
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      side_channel::kBase64Message,
      g_variant_new("(st)", token.c_str(), static_cast<guint64>(bytes)), fds);
  g_object_unref(fds);
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  return token;
}

void push_payload(BridgeState& st, Envelope& envelope) {
  if (!envelope.payload) return;
  // The envelope's own "text":true decides the form: text goes as raw bytes, anything else as
  // ASCII JSON. A pushed text answer becomes {"ok":true,"pushed":"<token>","text":true}. If the
  // push fails, envelope and payload stay as they were.
  const bool text = envelope.json.find(R"("text":true)") != std::string::npos;
  if (const auto token = push_to_page(st.webview, *envelope.payload, !text)) {
    envelope.json =
        R"({"ok":true,"pushed":")" + *token + (text ? R"(","text":true})" : R"(","text":false})");
    envelope.payload.reset();
  }
}

bool answer_base64(BridgeState& st, ReplyHolder& holder, const Base64Fill& fill) {
  if (!shows_page(st.webview)) return false;
  UniqueFd file(memfd_create("wh-answer", MFD_CLOEXEC));
  if (!file) return false;
  // A fill error rejects the call but still returns true, since the reply is settled.
  auto count = fill(file.get());
  if (!count) {
    holder.reject(Json(count.error()));
    return true;
  }
  if (base64_size(*count) >= kLargeAnswerBytes) {
    if (const auto token = push_base64_to_page(st.webview, file, *count)) {
      holder.settle({R"({"ok":true,"pushed":")" + *token + R"(","text":true})", std::nullopt});
      return true;
    }
  }
  // Small answers, and large ones whose push was refused, are read back from the file and encoded
  // in this process.
  auto bytes = read_back(file.get(), *count);
  if (!bytes) {
    holder.reject(Json("no answer"));
    return true;
  }
  holder.resolve(Json(base64_encode(*bytes)));
  return true;
}

}  // namespace wh
