#pragma once
#include "framework/app_context.hpp"

namespace wh {
// Builds the context from the build-time configuration; throws on a malformed constant.
AppContext build_app_context(PageFileTable pages);
// The body of the start-up context thread.
AppContext create_app_context(PageFileTable pages);
}  // namespace wh
