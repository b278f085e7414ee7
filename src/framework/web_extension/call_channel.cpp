/*
 * Implements the call function the page uses for small bridge calls. add_call_function attaches a
 * native function object that carries its target, its page lookup and its message name. Each
 * invocation checks the text and the callback, sends the text as a user message, and keeps a
 * PendingCall until on_reply runs. on_reply hands the reply text, or null, to the callback only if
 * the lookup still finds the same document. The PendingCall is freed in every case.
 */
#include "framework/web_extension/call_channel.hpp"

#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>

namespace wh {
namespace {

// Stored as the function object's private data. message_name is kept as a pointer, so the caller's
// string must outlive the function.
struct CallFunction {
  CallTarget target;
  CallPageLookup lookup;
  const char* message_name;
};

// A call waiting for its answer. Holds the document's context and the callback alive.
struct PendingCall {
  // Retaining the context and protecting done keep both alive while the message is in flight; the
  // destructor undoes both.
  PendingCall(JSGlobalContextRef g, JSObjectRef d, CallTarget t, CallPageLookup l)
      : global(JSGlobalContextRetain(g)), done(d), target(t), lookup(l) {
    JSValueProtect(global, done);
  }
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;
  ~PendingCall() {
    JSValueUnprotect(global, done);
    JSGlobalContextRelease(global);
  }
  JSGlobalContextRef global;
  JSObjectRef done;
  CallTarget target;
  CallPageLookup lookup;
};

struct StringRelease {
  void operator()(OpaqueJSString* s) const { JSStringRelease(s); }
};
using JsString = std::unique_ptr<OpaqueJSString, StringRelease>;

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  // Taking ownership first releases the PendingCall, and its protection, on every path out of this
  // function.
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  // An answer for a document that is gone has nobody to go to.
  if (call->lookup(call->target) != nullptr) {
    GVariant* params = reply != nullptr ? webkit_user_message_get_parameters(reply) : nullptr;
    JSValueRef envelope = nullptr;
    if (params != nullptr && g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) {
      const char* text = nullptr;
      g_variant_get(params, "(&s)", &text);
      JsString string(JSStringCreateWithUTF8CString(text));
      // The reply text is passed to the callback as one unparsed string.
      envelope = JSValueMakeString(call->global, string.get());
    } else {
      envelope = JSValueMakeNull(call->global);  // settles the call as "no answer"
    }
    // The callback's return value is ignored, and any exception it throws is discarded, because
    // the exception slot is null.
    JSObjectCallAsFunction(call->global, call->done, nullptr, 1, &envelope, nullptr);
  }
  if (reply != nullptr) g_object_unref(reply);
}

JSValueRef call(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count,
                const JSValueRef arguments[], JSValueRef*) {
  const auto* self = static_cast<const CallFunction*>(JSObjectGetPrivate(function));
  // A function whose document has been replaced gets a null page and returns false, and so do
  // wrong argument types.
  WebKitWebPage* page = self != nullptr ? self->lookup(self->target) : nullptr;
  if (page == nullptr || count < 2 || !JSValueIsString(context, arguments[0]) ||
      !JSValueIsObject(context, arguments[1]))
    return JSValueMakeBoolean(context, false);
  JSObjectRef done = JSValueToObject(context, arguments[1], nullptr);
  if (done == nullptr || !JSObjectIsFunction(context, done))
    return JSValueMakeBoolean(context, false);
  JsString text(JSValueToStringCopy(context, arguments[0], nullptr));
  if (!text) return JSValueMakeBoolean(context, false);
  std::string body(JSStringGetMaximumUTF8CStringSize(text.get()), '\0');
  // The buffer is first sized for the worst case, then trimmed to the bytes written minus the
  // terminating NUL that the count includes.
  body.resize(JSStringGetUTF8CString(text.get(), body.data(), body.size()) - 1);
  // Lone surrogates cannot travel as UTF-8; the script message takes those.
  if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr))
    return JSValueMakeBoolean(context, false);
  auto pending = std::make_unique<PendingCall>(JSContextGetGlobalContext(context), done,
                                               self->target, self->lookup);
  WebKitUserMessage* message =
      webkit_user_message_new(self->message_name, g_variant_new("(s)", body.c_str()));
  // Ownership of the pending call passes to the send's user data here and comes back in on_reply.
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, pending.release());
  // true only means the message was sent; done runs later, from on_reply.
  return JSValueMakeBoolean(context, true);
}

void finalize(JSObjectRef function) {
  // Runs when the function object is collected, and deletes its CallFunction.
  std::unique_ptr<CallFunction> self(static_cast<CallFunction*>(JSObjectGetPrivate(function)));
}

JSClassRef call_class() {
  // The class is created once on first use and shared by every call function.
  static JSClassRef made = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "call";
    definition.callAsFunction = call;
    definition.finalize = finalize;
    return JSClassCreate(&definition);
  }();
  return made;
}
}  // namespace

void add_call_function(JSGlobalContextRef global, JSObjectRef object, const char* name,
                       const char* message_name, CallTarget target, CallPageLookup lookup) {
  auto self = std::make_unique<CallFunction>(target, lookup, message_name);
  JSObjectRef function = JSObjectMake(global, call_class(), self.release());
  JsString key(JSStringCreateWithUTF8CString(name));
  // The property is read-only, so page script cannot replace the function by plain assignment.
  JSObjectSetProperty(global, object, key.get(), function, kJSPropertyAttributeReadOnly, nullptr);
}

}  // namespace wh
