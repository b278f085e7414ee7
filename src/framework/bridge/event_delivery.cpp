#include "framework/bridge/event_delivery.hpp"

#include "framework/bridge/script_answer.hpp"
#include "framework/bridge/side_channel.hpp"

namespace wh {
namespace {
constexpr std::size_t kPushedBatchBytes = 64 * 1024;
constexpr guint kHoldPollMs = 8;

gboolean poll_hold(gpointer data);

void on_hold_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto& st = *static_cast<BridgeState*>(data);
  if (answered_true(view, result) && st.webview != nullptr) {
    g_timeout_add(kHoldPollMs, poll_hold, &st);
    return;
  }
  st.hold_polling = false;
  st.events->set_held(false);
}

gboolean poll_hold(gpointer data) {
  auto& st = *static_cast<BridgeState*>(data);
  if (st.webview == nullptr) return G_SOURCE_REMOVE;
  static constexpr char kAsk[] =
      "!!(window.__WRENHAVEN_INTERNALS__&&window.__WRENHAVEN_INTERNALS__.eventsHeld&&"
      "window.__WRENHAVEN_INTERNALS__.eventsHeld())";
  webkit_web_view_evaluate_javascript(st.webview, kAsk, -1, nullptr, nullptr, nullptr,
                                      on_hold_answer, &st);
  return G_SOURCE_REMOVE;
}

// The page answers each batch with whether it wants the events held back for now; the next
// batch goes only after that answer.
void batch_answered(BridgeState& st, bool held) {
  st.events->batch_done(held);
  if (!held || st.hold_polling || st.webview == nullptr) return;
  st.hold_polling = true;
  g_timeout_add(kHoldPollMs, poll_hold, &st);
}
void on_batch_delivered(GObject* view, GAsyncResult* result, gpointer data) {
  batch_answered(*static_cast<BridgeState*>(data), answered_true(view, result));
}
void on_pushed_batch_delivered(GObject* view, GAsyncResult* result, gpointer data) {
  batch_answered(*static_cast<BridgeState*>(data), answered_true(view, result, true));
}

// A large batch goes through the side channel when the page has it: as a script literal, a
// megabyte of terminal output costs the page more to parse than its emulator takes to draw it.
// A batch of one text (a terminal flood, joined) goes as the bare text, which the page need not
// parse at all.
bool push_batch(BridgeState& st, std::string& batch) {
  if (!st.page_side_channel || batch.size() < kPushedBatchBytes) return false;
  auto lone = lone_text_event(batch);
  const auto token =
      lone ? push_to_page(st.webview, lone->text, false) : push_to_page(st.webview, batch, true);
  if (!token) return false;
  const char* deliver = lone ? "return window.__WRENHAVEN_INTERNALS__.deliverPushed(token, name);"
                             : "return window.__WRENHAVEN_INTERNALS__.deliverPushed(token, null);";
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "token", "s", token->c_str());
  if (lone) g_variant_dict_insert(&args, "name", "s", lone->name.c_str());
  webkit_web_view_call_async_javascript_function(st.webview, deliver, -1, g_variant_dict_end(&args),
                                                 nullptr, nullptr, nullptr,
                                                 on_pushed_batch_delivered, &st);
  return true;
}

gboolean flush_events(gpointer data) {
  auto& st = *static_cast<BridgeState*>(data);
  auto batch = st.events->take_batch();
  if (batch.empty()) return G_SOURCE_REMOVE;
  if (st.webview == nullptr) {
    st.events->batch_done(false);
    return G_SOURCE_REMOVE;
  }
  if (push_batch(st, batch)) return G_SOURCE_REMOVE;
  const auto script =
      "window.__WRENHAVEN_INTERNALS__&&window.__WRENHAVEN_INTERNALS__.deliver(" + batch + ");";
  webkit_web_view_evaluate_javascript(st.webview, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, on_batch_delivered, &st);
  return G_SOURCE_REMOVE;
}
}  // namespace

std::shared_ptr<EventQueue> make_event_queue(BridgeState& bridge) {
  BridgeState* st = &bridge;
  return std::make_shared<EventQueue>(kWindowEventQueueBytes, kWindowEventBatchBytes, [st] {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, flush_events, st, nullptr);
  });
}

}  // namespace wh
