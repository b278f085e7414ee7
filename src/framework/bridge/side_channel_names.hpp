#pragma once
// What the window process and the page's web-process extension share. Large answers and large
// requests of the bridge travel between the two processes as memory files beside small user
// messages, so their bytes are neither copied into IPC messages nor turned into script values
// of the window process.
#include <cstddef>

namespace wh::side_channel {

// To the page: parameters (token, is_text), one memory file holding the answer's bytes.
inline constexpr const char* kAnswerMessage = "wh-answer";
// To the page: parameters (token, count), one memory file holding the count bytes whose Base64
// is the answer, which the page's end encodes.
inline constexpr const char* kBase64Message = "wh-answer-base64";
// To the window: parameters (token), one memory file holding the request's JSON text.
inline constexpr const char* kRequestMessage = "wh-request";
// To the window: parameters (text), a call's JSON text {"cmd":…,"args":…}; the reply's
// parameters (text) are the answer's envelope.
inline constexpr const char* kCallMessage = "wh-call";
// Set on the page's window before any of its scripts runs; the bridge takes it and removes it.
inline constexpr const char* kPageGlobal = "__WRENHAVEN_SIDE__";
// Hexadecimal digits of a token: 128 random bits.
inline constexpr std::size_t kTokenDigits = 32;

}  // namespace wh::side_channel
