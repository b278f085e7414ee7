#pragma once
// What the bridge keeps between calls: the view it answers, where calls go, the events on their
// way and the large answers and requests waiting. The window's state extends it.
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "framework/bridge/answer_store.hpp"
#include "framework/bridge/event_queue.hpp"
#include "framework/bridge/invoke.hpp"

namespace wh {

struct Grant;

struct BridgeState {
  WebKitWebView* webview = nullptr;
  const Grant* grant = nullptr;  // the application's, set once it runs
  InvokeHandler command_handler;
  std::map<std::string, PluginService, std::less<>> services;
  std::shared_ptr<EventQueue> events;
  std::shared_ptr<AnswerStore> answers = std::make_shared<AnswerStore>();
  // Large requests the page's web process handed over, by token, until their call comes.
  std::map<std::string, std::string, std::less<>> staged_requests;
  bool hold_polling = false;       // the page holds the events back; asked again every few ms
  bool page_side_channel = false;  // the listening document takes batches through it
};

}  // namespace wh
