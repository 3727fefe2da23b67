// How every output of either program says that it could not be written: the trace, the
// pictures, the sound, the dump, standard output.
#pragma once

#include <string>
#include <string_view>

namespace vurn::app {

// "cannot write 'PATH': REASON", the path quoted as every error quotes what it was given,
// the reason from errno unless one is given.
std::string CannotWrite(std::string_view path);
std::string CannotWrite(std::string_view path, std::string_view reason);

}  // namespace vurn::app
