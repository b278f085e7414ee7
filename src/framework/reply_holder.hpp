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
    if (!sent_) send(Json{{"ok", false}, {"error", "no answer"}});
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }

  void send(const Json& answer) {
    if (sent_) return;
    sent_ = true;
    const auto text = dump_json(answer);
    JSCValue* value = jsc_value_new_from_json(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool sent_ = false;
};

}  // namespace wh
