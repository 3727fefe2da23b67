#include <ctime>

#include "platform/os/clocks.h"

namespace vurn::os {

double TimeOfDaySeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_s(&local, &now.tv_sec);  // Microsoft's, with its arguments the other way round
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

}  // namespace vurn::os
