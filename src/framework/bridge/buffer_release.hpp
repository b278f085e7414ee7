#pragma once
// Large texts leave the window process as soon as they are handed on.
#include <glib.h>

#include <string>

namespace wh {

// Empties the text; a buffer this large gives its memory back to the system at once.
void release_buffer(std::string& text);
// The text's bytes, taken over and released (as above) with the last reference.
GBytes* bytes_taking(std::string text);

}  // namespace wh
