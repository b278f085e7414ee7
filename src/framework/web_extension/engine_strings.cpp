#include "framework/web_extension/engine_strings.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "framework/web_extension/engine_tuning/engine_tuning.hpp"
#include "platform/unique_fd.hpp"

namespace wh {
namespace {
constexpr const char* kBuiltins = R"JS((function () {
  'use strict';
  var apply = Reflect.apply;
  var Buffer = ArrayBuffer;
  var toBase64 = Uint8Array.prototype.toBase64;
  if (typeof toBase64 !== 'function') return null;
  return [
    function (size) { return new Buffer(size); },
    function (bytes) { return apply(toBase64, bytes, []); },
  ];
})())JS";

// The buffer of the last answer: answers often come in a row (a folder's files, a file read
// again), and the next one then lands in pages already faulted in. Released once the page is
// quiet, so the process's resting size stays as it was.
struct Kept {
  JscValuePtr buffer;
  JSGlobalContextRef global = nullptr;  // the buffer's document's, or null; owned
  guint timer = 0;
};
Kept kept;
constexpr guint kKeepSeconds = 3;

JscValuePtr call(JSCValue* function, JSCValue* argument) {
  JSCValue* out = jsc_value_function_call(function, JSC_TYPE_VALUE, argument, G_TYPE_NONE);
  jsc_context_clear_exception(jsc_value_get_context(function));
  return JscValuePtr(out);
}

// A buffer whose bytes were handed out can never be detached, and the engine frees it only at
// a collection, which a page at rest may not have for a long time. Its pages go back now: the
// bytes are ours to overwrite, and the system gives zeros where they were.
void give_back(JSCValue* buffer) {
  gsize size = 0;
  const void* data = jsc_value_array_buffer_get_data(buffer, &size);
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (data != nullptr && end > start)
    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

void release_kept() {
  if (kept.timer != 0) g_source_remove(kept.timer);
  kept.timer = 0;
  if (kept.buffer) give_back(kept.buffer.get());
  kept.buffer.reset();
  if (kept.global != nullptr) JSGlobalContextRelease(kept.global);
  kept.global = nullptr;
}

// The kept buffer, no longer kept.
JscValuePtr take_kept() {
  auto buffer = std::move(kept.buffer);
  release_kept();
  return buffer;
}

void keep(JscValuePtr buffer, JSGlobalContextRef global) {
  release_kept();
  kept.buffer = std::move(buffer);
  kept.global = global != nullptr ? JSGlobalContextRetain(global) : nullptr;
  kept.timer = g_timeout_add_seconds(
      kKeepSeconds,
      [](gpointer) -> gboolean {
        kept.timer = 0;
        JSGlobalContextRef global =
            kept.global != nullptr ? JSGlobalContextRetain(kept.global) : nullptr;
        release_kept();
        // The page is quiet: the large strings it has let go of are garbage, and without a
        // hint a page at rest may keep them for a long time (the web process held up to 500 MiB
        // more 20 s after a run of large answers). Only a hint: the engine decides.
        if (global != nullptr) {
          JSGarbageCollect(global);
          JSGlobalContextRelease(global);
        }
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// An ArrayBuffer of the builtins' document with room for `size` bytes.
JscValuePtr buffer_for(const EngineBuiltins& builtins, std::size_t size) {
  JSCContext* context = jsc_value_get_context(builtins.room.get());
  if (kept.buffer && jsc_value_get_context(kept.buffer.get()) == context &&
      jsc_value_array_buffer_get_size(kept.buffer.get()) >= size) {
    return take_kept();
  }
  release_kept();
  JscValuePtr buffer(jsc_value_function_call(builtins.room.get(), G_TYPE_DOUBLE,
                                             static_cast<double>(size), G_TYPE_NONE));
  jsc_context_clear_exception(context);
  if (!buffer || !jsc_value_is_array_buffer(buffer.get())) return nullptr;
  // No huge pages for it: the range is the engine's and reused for other things once the
  // buffer is gone; with them the web process held 300-500 MiB more at rest after a run.
  return buffer;
}
}  // namespace

std::unique_ptr<EngineBuiltins> take_engine_builtins(JSCContext* context,
                                                     JSGlobalContextRef global) {
  JscValuePtr list(jsc_context_evaluate(context, kBuiltins, -1));
  jsc_context_clear_exception(context);
  if (!list || !jsc_value_is_array(list.get())) return nullptr;
  auto builtins = std::make_unique<EngineBuiltins>();
  JscValuePtr* slots[] = {&builtins->room, &builtins->base64};
  for (guint i = 0; i < std::size(slots); ++i) {
    slots[i]->reset(jsc_value_object_get_property_at_index(list.get(), i));
    if (!*slots[i] || !jsc_value_is_function(slots[i]->get())) return nullptr;
  }
  if (global != nullptr) builtins->global = JSGlobalContextRetain(global);
  return builtins;
}

JscValuePtr engine_base64(const EngineBuiltins& builtins, int fd, std::size_t count) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size <= 0) return nullptr;
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size != count) return nullptr;
  auto buffer = buffer_for(builtins, size);
  if (!buffer) return nullptr;
  gsize capacity = 0;
  auto* data = static_cast<char*>(jsc_value_array_buffer_get_data(buffer.get(), &capacity));
  JscValuePtr text;
  if (data != nullptr && capacity >= size && read_all_at(fd, data, size)) {
    JscValuePtr bytes(
        jsc_value_new_typed_array_with_buffer(buffer.get(), JSC_TYPED_ARRAY_UINT8, 0, size));
    // The engine may map fresh memory for the string; huge pages make its first touch cheap.
    const engine_tuning::EngineRangeHugePages huge_pages(size);
    if (bytes) text = call(builtins.base64.get(), bytes.get());
    if (text && !jsc_value_is_string(text.get())) text.reset();
  }
  keep(std::move(buffer), builtins.global);
  return text;
}

void forget_engine_buffer(JSCContext* context) {
  if (kept.buffer && jsc_value_get_context(kept.buffer.get()) == context) release_kept();
}

}  // namespace wh
