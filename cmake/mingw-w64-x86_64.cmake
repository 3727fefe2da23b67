# Cross-building for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
# the posix thread model, since the show's sound runs on std::thread and std::mutex.
# tools/build-windows.sh passes this file and the folder its own build of the libraries
# went into (CMAKE_PREFIX_PATH); nothing is taken from the Linux system's libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VURN_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VURN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VURN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VURN_MINGW_TRIPLE}-windres)

if(NOT CMAKE_FIND_ROOT_PATH)
  set(CMAKE_FIND_ROOT_PATH /usr/${VURN_MINGW_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the thread library linked into each program and DLL, so that
# they need nothing beside them but SDL2.dll and Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc")
