# The hardening a Debian package gets from `dpkg-buildflags` (Debian 12, hardening=+all):
# fortified string and memory functions, a stack protector, format-string checks, a
# position-independent executable, and a read-only relocation table bound at start-up.
# Only the optimised builds take it: _FORTIFY_SOURCE needs optimisation, and the Debug
# build (the sanitizer run) has checks of its own. The test build is RelWithDebInfo, so
# the tests run the same hardened code the package ships.
# The browser build (Emscripten) has no ELF binaries to harden.
option(VURN_HARDENING "Harden the optimised builds as Debian's packages are" ON)
if(VURN_HARDENING AND NOT EMSCRIPTEN)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(vurn_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  # -U first: some compilers define their own level, and a redefinition is a warning.
  add_compile_options(
    "$<${vurn_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    "$<${vurn_optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
  if(WIN32)
    # Windows' PE linker has no relocation table to make read-only; MinGW's fortified
    # functions and stack protector live in libssp, which the link then needs.
    add_link_options("$<${vurn_optimised}:-fstack-protector-strong>")
  else()
    add_link_options("$<${vurn_optimised}:LINKER:-z,relro,-z,now>")
  endif()
  unset(vurn_optimised)
endif()
