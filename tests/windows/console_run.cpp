// Starts a Windows program as a user would, and reports what the user would see, on this
// program's own standard output (LF line ends, UTF-8):
//   console_run console PROGRAM ARGS...   from a console of its own, as from a command
//       prompt: the program gets the console's handles, and after it ends each line of
//       the console's text is printed as "console: TEXT", then "status N"
//   console_run none PROGRAM ARGS...      with no console and no standard handles at all,
//       as from the Start menu: a message box titled "Vurn" is printed as
//       "box: TEXT" (each line of its text) and closed with its OK, then "status N"
// Status 1 when the program cannot be started or does not end within 60 seconds.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

HANDLE out;  // this program's standard output, whatever it has been given

void Say(const std::wstring& line) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), n,
                      nullptr, nullptr);
  bytes += '\n';
  DWORD written = 0;
  WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Windows' own rule for one argument of a command line.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    q += c;
  }
  q.append(2 * slashes, L'\\');
  return q + L"\"";
}

void SayConsoleText() {
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) {
    Say(L"console: (cannot be read)");
    return;
  }
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &read);
    row.resize(read);
    while (!row.empty() && (row.back() == L' ' || row.back() == L'\0')) row.pop_back();
    Say(L"console: " + row);
  }
}

struct Found {
  HWND box = nullptr;
  HWND said = nullptr;  // the box already said, while it closes
};

BOOL CALLBACK FindBox(HWND w, LPARAM data) {
  wchar_t cls[64] = {}, title[64] = {};
  GetClassNameW(w, cls, 64);
  GetWindowTextW(w, title, 64);
  auto* found = reinterpret_cast<Found*>(data);
  if (std::wstring(cls) == L"#32770" && std::wstring(title) == L"Vurn" && IsWindowVisible(w) &&
      w != found->said) {
    found->box = w;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK SayStatic(HWND w, LPARAM) {
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (std::wstring(cls) != L"Static") return TRUE;
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    Say(L"box: " + line);
    start = end + 1;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  out = GetStdHandle(STD_OUTPUT_HANDLE);
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (argc < 3 || (mode != L"console" && mode != L"none")) {
    Say(L"usage: console_run console|none PROGRAM ARGS...");
    return 2;
  }
  std::wstring commandLine;
  for (int i = 2; i < argc; ++i) commandLine += (i > 2 ? L" " : L"") + Quoted(argv[i]);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  FreeConsole();
  if (mode == L"console") {
    // A console of its own, whose handles become this program's standard ones and go
    // on to the child, as a command prompt's do.
    if (!AllocConsole()) {
      Say(L"console_run: no console (error " + std::to_wstring(GetLastError()) + L")");
      return 1;
    }
  } else {
    // No console, and standard handles that lead nowhere.
    startup.dwFlags = STARTF_USESTDHANDLES;
  }
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, mode == L"console", 0,
                      nullptr, nullptr, &startup, &child)) {
    Say(L"console_run: cannot start it (error " + std::to_wstring(GetLastError()) + L")");
    return 1;
  }
  CloseHandle(child.hThread);
  bool ended = false;
  Found found;
  for (int waited = 0; waited < 600 && !ended; ++waited) {
    ended = WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0;
    if (ended || mode != L"none") continue;
    found.box = nullptr;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found));
    if (found.box == nullptr) continue;
    EnumChildWindows(found.box, SayStatic, 0);
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    found.said = found.box;
  }
  if (!ended) {
    Say(L"console_run: it did not end within 60 seconds");
    TerminateProcess(child.hProcess, 1);
    return 1;
  }
  if (mode == L"console") SayConsoleText();
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  Say(L"status " + std::to_wstring(status));
  return 0;
}
