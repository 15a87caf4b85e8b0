# Toolchain file of the Windows build (x86-64) with Debian's MinGW-w64, as
# scripts/windows.sh makes it:
#   cmake -S . -B build-win/build -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake \
#     -DTRENDAL_DEPS=build-win/deps
# TRENDAL_DEPS is the folder the Windows libraries were installed into (SDL2,
# libpng and zlib built from Debian's source packages, GoogleTest from
# Debian's libgtest-dev sources); the compiler brings the C and C++
# libraries and the Windows API under /usr/x86_64-w64-mingw32. long double
# there is the x87's 80-bit format, as on Linux (CMakeLists.txt checks it).
# The programs of the build run under wine: ctest puts it in front of each
# test binary.
if(NOT TRENDAL_DEPS)
  message(FATAL_ERROR "cmake/mingw.cmake needs -DTRENDAL_DEPS=... (see its first lines)")
endif()
get_filename_component(TRENDAL_DEPS ${TRENDAL_DEPS} ABSOLUTE)
# try_compile projects read this file again: they get the setting too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRENDAL_DEPS)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex of the C++ library.
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH ${TRENDAL_DEPS} /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the .pc files of the Windows libraries only.
set(ENV{PKG_CONFIG_LIBDIR} "${TRENDAL_DEPS}/lib/pkgconfig:${TRENDAL_DEPS}/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

find_program(TRENDAL_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TRENDAL_WINE})
