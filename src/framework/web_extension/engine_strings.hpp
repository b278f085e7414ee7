#pragma once
// Large files' Base64 made into the page's string by the engine's own builtin. The engine copies
// a string given from outside twice into memory of its own (a reader's copy, then the script
// value's), and on a virtual machine every fresh page of those copies costs more than the work
// done in it. `Uint8Array.prototype.toBase64` over bytes the page holds already writes the
// string once, and encodes faster than we do. The bytes are read into an ArrayBuffer of the
// page's, never given to its scripts, kept a little while for the next answer, then given back.
// Text answers keep the engine's reader: with `TextDecoder` the web process held more memory at
// rest after a run of large answers (measured before the collection hint below was added).
#include <JavaScriptCore/JSContextRef.h>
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
  EngineBuiltins() = default;
  EngineBuiltins(const EngineBuiltins&) = delete;
  EngineBuiltins& operator=(const EngineBuiltins&) = delete;
  ~EngineBuiltins() {
    if (global != nullptr) JSGlobalContextRelease(global);
  }
  JscValuePtr room;                     // (size) -> a new ArrayBuffer
  JscValuePtr base64;                   // (bytes) -> their Base64
  JSGlobalContextRef global = nullptr;  // the same document's, for a collection hint; owned
};

// Null where the engine lacks one of them; the caller then makes strings its own way. `global`
// is the document's context as the engine's C interface names it, or null.
std::unique_ptr<EngineBuiltins> take_engine_builtins(JSCContext* context,
                                                     JSGlobalContextRef global);

// The Base64 of the memory file's `count` bytes as a string of the page. Null when the engine
// could not give room for them or the file cannot be read.
JscValuePtr engine_base64(const EngineBuiltins& builtins, int fd, std::size_t count);

// Forgets the kept buffer, if it belongs to `context` (a document that is going).
void forget_engine_buffer(JSCContext* context);

}  // namespace wh
