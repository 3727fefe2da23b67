#include <cstdio>

#include "app/command_line.h"
#include "app/console.h"

namespace vurn::app {

void UseStartingConsole() {}

void SayFailure(const std::string& message) { std::fputs(message.c_str(), stderr); }

bool SayOut(const std::string& text, std::string& error) { return PrintOut(text, error); }

}  // namespace vurn::app
