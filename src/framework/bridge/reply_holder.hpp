#pragma once
// Owns one pending answer; answers exactly once, "no answer" if dropped.
#include <functional>
#include <memory>
#include <string>

#include "framework/bridge/invoke.hpp"
#include "framework/bridge/reply_envelope.hpp"

namespace wh {

class ReplyHolder {
 public:
  // Hands the envelope to the page: as the script message's reply, or as the body of a posted
  // call's response.
  using Deliver = std::function<void(Envelope envelope)>;

  explicit ReplyHolder(Deliver deliver) : deliver_(std::move(deliver)) {}
  ReplyHolder(const ReplyHolder&) = delete;
  ReplyHolder& operator=(const ReplyHolder&) = delete;
  ~ReplyHolder() {
    if (!sent_) send(reject_envelope(Json("no answer")));
  }

  void resolve(Json value) {
    if (!sent_) send(resolve_envelope(std::move(value)));
  }
  void resolve_json_text(std::string json) {
    if (!sent_) send(resolve_envelope_text(std::move(json)));
  }
  void reject(const Json& error) {
    if (!sent_) send(reject_envelope(error));
  }
  void settle(Envelope envelope) {
    if (!sent_) send(std::move(envelope));
  }

 private:
  void send(Envelope envelope) {
    sent_ = true;
    deliver_(std::move(envelope));
  }

  Deliver deliver_;
  bool sent_ = false;
};

// The reply a road hands on: every answer settles the holder, once.
inline InvokeReply reply_through(const std::shared_ptr<ReplyHolder>& holder) {
  return InvokeReply{[holder](Json v) { holder->resolve(std::move(v)); },
                     [holder](const Json& e) { holder->reject(e); },
                     [holder](std::string json) { holder->resolve_json_text(std::move(json)); }};
}

}  // namespace wh
