#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/console.h"

namespace vurn::app {
namespace {

// Whether the standard handle leads to a console, a file or a pipe. A windowed program
// started from a console without redirection has none, or a console handle of its
// parent's that means nothing in this process.
bool Leads(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Whether the C library's stream has somewhere to write to.
bool StreamLeads(std::FILE* stream) {
  return _get_osfhandle(_fileno(stream)) >= 0 && Leads(stream == stdout ? STD_OUTPUT_HANDLE
                                                                        : STD_ERROR_HANDLE);
}

void Reopen(std::FILE* stream, DWORD which) {
  if (std::freopen("CONOUT$", "w", stream) == nullptr) return;
  // The same bytes as on Linux, LF alone (a console shows it as a new line).
  _setmode(_fileno(stream), _O_BINARY);
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// A message box of the program's own, for a user who started it without a console.
void Box(std::string text, UINT icon) {
  if (text.starts_with("vurn: ")) text.erase(0, 6);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  MessageBoxW(nullptr, Wide(text).c_str(), L"Vurn", MB_OK | MB_SETFOREGROUND | MB_TOPMOST | icon);
}

}  // namespace

void UseStartingConsole() {
  const bool out = Leads(STD_OUTPUT_HANDLE), err = Leads(STD_ERROR_HANDLE);
  if (out && err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out) Reopen(stdout, STD_OUTPUT_HANDLE);
  if (!err) Reopen(stderr, STD_ERROR_HANDLE);
}

void SayFailure(const std::string& message) {
  if (StreamLeads(stderr)) {
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    return;
  }
  Box(message, MB_ICONERROR);
}

bool SayOut(const std::string& text, std::string& error) {
  if (StreamLeads(stdout)) return PrintOut(text, error);
  Box(text, MB_ICONINFORMATION);
  return true;
}

}  // namespace vurn::app
