#include "platform/model/host_messages.h"

#include <utility>

namespace vurn {
namespace {

HostMessageSink& Sink() {
  static HostMessageSink sink;
  return sink;
}

}  // namespace

void SetHostMessageSink(HostMessageSink sink) { Sink() = std::move(sink); }

void TellHostMessage(std::string_view sentence) {
  if (Sink()) Sink()(sentence);
}

}  // namespace vurn
