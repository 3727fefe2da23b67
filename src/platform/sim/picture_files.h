// Writing the screen to files: the raw dump of colour indices and a PNG.
#pragma once

#include <string>

#include "platform/model/screen.h"

namespace vurn::sim {

// One byte per pixel, row by row. Returns false (with errno set) on failure.
bool WriteDump(const Screen& screen, const std::string& path);

// The screen in the palette's colours. Returns false (with errno set when the system
// refused) on failure.
bool WritePng(const Screen& screen, const std::string& path);

}  // namespace vurn::sim
