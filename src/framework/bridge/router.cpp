/*
 * Dispatches a request by name: `plugin:` names go to a service's operation after the grant check,
 * every other name to the command handler, and only from the page's own origin. Either path
 * answers through the reply, with failures as rejections.
 */
#include "framework/bridge/router.hpp"

#include "framework/navigation_rules.hpp"
#include "framework/permissions.hpp"

namespace wh {
namespace {
std::string not_found(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

void route_plugin(BridgeState& st, const InvokeRequest& request, const InvokeReply& reply) {
  const std::string_view name = request.command;
  const auto bar = name.find('|');
  if (bar == std::string_view::npos) return reply.reject(Json(not_found(name)));
  // For `plugin:fs|read` the service is `fs`, the grant is checked for `fs|read`, and the
  // operation looked up is `read`; the 7 skips `plugin:`.
  const auto service = name.substr(7, bar - 7);
  const auto operation = name.substr(7);
  const char* uri = webkit_web_view_get_uri(st.webview);
  const bool local = uri != nullptr && is_page_origin(uri, kPageOrigin);
  if (auto allowed = check_plugin_request(*st.grant, "main", local, operation); !allowed)
    return reply.reject(Json(allowed.error()));
  const auto svc = st.services.find(service);
  if (svc == st.services.end()) return reply.reject(Json(not_found(name)));
  const auto op = svc->second.find(name.substr(bar + 1));
  if (op == svc->second.end()) return reply.reject(Json(not_found(name)));
  // Arguments that are not an object reach the operation as an empty object.
  op->second(request.args.is_object() ? request.args : Json::object(), reply);
}

}  // namespace

void route_request(BridgeState& st, const InvokeRequest& request, const InvokeReply& reply) {
  // Only the page itself may call; the navigation rules keep everything else out of the view.
  const char* uri = webkit_web_view_get_uri(st.webview);
  const bool local = uri != nullptr && is_page_origin(uri, kPageOrigin);
  try {
    if (request.command.starts_with("plugin:")) return route_plugin(st, request, reply);
    if (!local) return reply.reject(Json(request.command + " not allowed"));
    // No handler, or one that returns false, means the name is not found.
    if (!st.command_handler || !st.command_handler(request, reply))
      reply.reject(Json(not_found(request.command)));
  } catch (const std::exception& e) {
    reply.reject(Json("command " + request.command + " failed: " + e.what()));
  } catch (...) {
    reply.reject(Json("command " + request.command + " failed"));
  }
}

}  // namespace wh
