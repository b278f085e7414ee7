/*
 * Builds two service tables over the window state. The app table answers the product's version,
 * name and identifier from the context, and gives the WebKit version as major.minor.micro. The
 * event table lets the page start listening and push events into the event queue.
 */
#include "framework/app_state.hpp"

namespace wh {

PluginService app_service(WindowApp::State& st) {
  PluginService s;
  s["version"] = [&st](const Json&, const InvokeReply& r) {
    r.resolve(Json(st.context->product.version));
  };
  s["name"] = [&st](const Json&, const InvokeReply& r) {
    r.resolve(Json(st.context->product.name));
  };
  s["identifier"] = [&st](const Json&, const InvokeReply& r) {
    r.resolve(Json(st.context->product.identifier));
  };
  s["framework_version"] = [](const Json&, const InvokeReply& r) {
    r.resolve(Json(std::to_string(webkit_get_major_version()) + "." +
                   std::to_string(webkit_get_minor_version()) + "." +
                   std::to_string(webkit_get_micro_version())));
  };
  s["bundle_type"] = [](const Json&, const InvokeReply& r) { r.resolve(nullptr); };
  return s;
}

PluginService event_service(WindowApp::State& st) {
  PluginService s;
  // The page's first listener releases the events held since the document started.
  s["listen"] = [&st](const Json& args, const InvokeReply& r) {
    const auto side = args.find("side");
    // Only a JSON true turns the side channel on. A missing or non-boolean side turns it off, even
    // after an earlier listen had turned it on.
    st.page_side_channel = side != args.end() && side->is_boolean() && side->get<bool>();
    st.events->set_page_ready(true);
    r.resolve(nullptr);
  };
  s["unlisten"] = [](const Json&, const InvokeReply& r) { r.resolve(nullptr); };
  auto emit = [&st](const Json& args, const InvokeReply& r) {
    auto event = args.find("event");
    if (event == args.end() || !event->is_string()) return r.reject(Json("invalid event name"));
    // An absent payload goes out as JSON null, the second element of the [event, payload] pair.
    const Json payload = args.contains("payload") ? args["payload"] : Json();
    st.events->push_now(dump_json(Json::array({*event, payload})));
    r.resolve(nullptr);
  };
  s["emit"] = emit;
  // emit_to shares emit's handler, so the queue receives the same pair whatever else its arguments
  // hold.
  s["emit_to"] = emit;
  return s;
}

}  // namespace wh
