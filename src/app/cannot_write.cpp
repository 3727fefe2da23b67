#include "app/cannot_write.h"

#include <cerrno>
#include <cstring>

#include "app/command_line.h"

namespace vurn::app {

std::string CannotWrite(std::string_view path, std::string_view reason) {
  return "cannot write " + Quoted(path) + ": " + std::string(reason);
}

std::string CannotWrite(std::string_view path) {
  const int reason = errno;
  return CannotWrite(path, reason != 0 ? std::strerror(reason) : "the file could not be written");
}

}  // namespace vurn::app
