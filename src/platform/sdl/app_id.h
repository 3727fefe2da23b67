// The name desktops know vurn by: its desktop file is org.vurn.vurn.desktop, and its
// windows carry the same id (the Wayland app id, the X11 WM_CLASS), so that a dock, a
// task switcher or GNOME's permission store can tell which program a window is.
#pragma once

namespace vurn::sdl {

inline constexpr char kAppId[] = "org.vurn.vurn";
// GNOME keys what it keeps for an app by its desktop file's name.
inline constexpr char kDesktopFileId[] = "org.vurn.vurn.desktop";

}  // namespace vurn::sdl
