/*
 * Finishes whichever call the flag names; an error, a missing value or anything but the boolean
 * true gives false, and the value and error are freed either way.
 */
#include "framework/bridge/script_answer.hpp"

namespace wh {

bool answered_true(GObject* view, GAsyncResult* result, bool async_function) {
  GError* error = nullptr;
  JSCValue* value = async_function ? webkit_web_view_call_async_javascript_function_finish(
                                         WEBKIT_WEB_VIEW(view), result, &error)
                                   : webkit_web_view_evaluate_javascript_finish(
                                         WEBKIT_WEB_VIEW(view), result, &error);
  const bool yes = value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  return yes;
}

}  // namespace wh
