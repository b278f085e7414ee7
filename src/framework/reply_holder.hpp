#pragma once
// Owns one pending answer to a script message; answers exactly once, "no answer" if dropped.
#include <webkit2/webkit2.h>

#include "platform/json.hpp"

namespace wh {

class ReplyHolder {
 public:
  ReplyHolder(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ReplyHolder(const ReplyHolder&) = delete;
  ReplyHolder& operator=(const ReplyHolder&) = delete;
  ~ReplyHolder() {
    if (!sent_) send_text(R"({"ok":false,"error":"no answer"})");
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }

  // {"ok": true, "value": ...} or {"ok": false, "error": ...}, written without copying the value.
  void send(bool ok, const Json& value) {
    if (sent_) return;
    std::string text = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
    text += dump_json(value);
    text += '}';
    send_text(text);
  }

 private:
  void send_text(const std::string& text) {
    if (sent_) return;
    sent_ = true;
    JSCValue* value = jsc_value_new_from_json(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool sent_ = false;
};

}  // namespace wh
