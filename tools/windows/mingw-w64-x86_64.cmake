# Cross-building for 64-bit Windows on Debian with MinGW-w64 (the posix thread model: the
# win32 one has no std::thread or std::mutex). The Windows libraries come from the prefix
# tools/windows/build-deps writes, named by DRELLOW_WINDOWS_PREFIX; programs the build runs
# itself (the rainfall database, the manual) run under Wine through tools/windows/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DRELLOW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DRELLOW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRELLOW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRELLOW_MINGW_TRIPLE}-windres)

if(NOT DEFINED ENV{DRELLOW_WINDOWS_PREFIX})
  if(DEFINED ENV{XDG_CACHE_HOME})
    set(ENV{DRELLOW_WINDOWS_PREFIX} "$ENV{XDG_CACHE_HOME}/drellow-windows/prefix")
  else()
    set(ENV{DRELLOW_WINDOWS_PREFIX} "$ENV{HOME}/.cache/drellow-windows/prefix")
  endif()
endif()
set(DRELLOW_WINDOWS_PREFIX "$ENV{DRELLOW_WINDOWS_PREFIX}")

set(CMAKE_FIND_ROOT_PATH /usr/${DRELLOW_MINGW_TRIPLE} ${DRELLOW_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the Windows libraries only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${DRELLOW_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
