#pragma once
// What the bridge and the commands both name: one definition each, used on both sides.
#include <atomic>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace wh {

// Set by a sender that no longer wants its events: those still on their way to the page are
// dropped. Null for events that always go.
using EventWithdrawn = std::shared_ptr<const std::atomic<bool>>;

// Appends bytes to the descriptor; how many, or the error that rejects the call.
using Base64Fill = std::function<std::expected<std::size_t, std::string>(int fd)>;

}  // namespace wh
