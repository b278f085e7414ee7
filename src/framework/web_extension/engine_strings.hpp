#pragma once
// Large answers made into the page's strings by the engine's own builtins. The engine copies a
// string given from outside twice into memory of its own (a reader's copy, then the script
// value's), and on a virtual machine every fresh page of those copies costs more than the work
// done in it. A builtin reading bytes the page holds already (`Uint8Array.prototype.toBase64`,
// `TextDecoder`) writes the string once. The bytes are read into an ArrayBuffer of the page's,
// never given to its scripts, kept a little while for the next answer, then given back.
#include <jsc/jsc.h>

#include <cstddef>
#include <memory>

namespace wh {

struct JscUnref {
  void operator()(JSCValue* value) const { g_object_unref(value); }
};
using JscValuePtr = std::unique_ptr<JSCValue, JscUnref>;

// One document's builtins, taken before any of its scripts runs, so that none of them can be
// replaced underneath; held only here, never given to the page.
struct EngineBuiltins {
  JscValuePtr room;    // (size) -> a new ArrayBuffer
  JscValuePtr base64;  // (bytes) -> their Base64
  JscValuePtr text;    // (bytes) -> their UTF-8 text, a byte order mark kept
};

// Null where the engine lacks one of them; the caller then makes strings its own way.
std::unique_ptr<EngineBuiltins> take_engine_builtins(JSCContext* context);

// The memory file's bytes as a string of the page: their Base64 (`count` bytes) or their text.
// Null when the engine could not give room for them or the file cannot be read.
JscValuePtr engine_string(const EngineBuiltins& builtins, int fd, bool base64, std::size_t count);

// Forgets the kept buffer, if it belongs to `context` (a document that is going).
void forget_engine_buffer(JSCContext* context);

}  // namespace wh
