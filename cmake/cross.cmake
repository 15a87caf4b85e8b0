# Toolchain file of a cross build with Debian's cross compilers, as
# scripts/cross-test.sh makes it:
#   cmake -S . -B DIR -DCMAKE_TOOLCHAIN_FILE=cmake/cross.cmake \
#     -DTRENDAL_TRIPLET=aarch64-linux-gnu -DTRENDAL_MULTIARCH=aarch64-linux-gnu \
#     -DTRENDAL_SYSROOT=DIR/sysroot -DTRENDAL_QEMU=/usr/bin/qemu-aarch64 (or native)
# The compiler g++-TRIPLET brings the target's C and C++ libraries under
# /usr/TRIPLET; the target's other libraries (libpng, zlib, GoogleTest and
# the header-only CLI11 and nlohmann-json) are Debian packages of that
# processor unpacked into TRENDAL_SYSROOT, so nothing of the build machine's
# own packages changes (with /lib merged into /usr/lib, as Debian has it).
# The tests run under qemu-user (TRENDAL_QEMU), which finds the target's
# dynamic loader and C library under /usr/TRIPLET. TRENDAL_QEMU=native is for
# a processor that this machine's runs itself (i686 code on x86-64): the
# programs then name the loader under /usr/TRIPLET as their own and start
# without an emulator.
foreach(setting TRENDAL_TRIPLET TRENDAL_MULTIARCH TRENDAL_SYSROOT TRENDAL_QEMU)
  if(NOT ${setting})
    message(FATAL_ERROR "cmake/cross.cmake needs -D${setting}=... (see its first lines)")
  endif()
endforeach()
# try_compile projects read this file again: they get the settings too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRENDAL_TRIPLET TRENDAL_MULTIARCH TRENDAL_SYSROOT TRENDAL_QEMU)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${TRENDAL_TRIPLET})
set(CMAKE_C_COMPILER ${TRENDAL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TRENDAL_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TRENDAL_MULTIARCH})

set(CMAKE_FIND_ROOT_PATH ${TRENDAL_SYSROOT} /usr/${TRENDAL_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The unpacked headers after the compiler's own (they hold no C library).
set(includes "-idirafter ${TRENDAL_SYSROOT}/usr/include/${TRENDAL_MULTIARCH} -idirafter ${TRENDAL_SYSROOT}/usr/include")
set(CMAKE_C_FLAGS_INIT "${includes}")
set(CMAKE_CXX_FLAGS_INIT "${includes}")
set(libdir ${TRENDAL_SYSROOT}/usr/lib/${TRENDAL_MULTIARCH})
# The programs of the build find those libraries there when they run: an
# RPATH of the old kind, which serves the libraries' own needs too (libpng's
# zlib), not a RUNPATH, which serves the program's alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${libdir} -Wl,-rpath-link,${libdir} -Wl,--disable-new-dtags")
set(CMAKE_BUILD_RPATH ${libdir})
if(TRENDAL_QEMU STREQUAL "native")
  file(GLOB loader /usr/${TRENDAL_TRIPLET}/lib/ld-linux*.so.*)
  if(NOT loader)
    message(FATAL_ERROR "no dynamic loader under /usr/${TRENDAL_TRIPLET}/lib: install g++-${TRENDAL_TRIPLET}")
  endif()
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--dynamic-linker=${loader}")
  list(APPEND CMAKE_BUILD_RPATH /usr/${TRENDAL_TRIPLET}/lib)
endif()

# pkg-config reads the target's .pc files and puts the sysroot before their paths.
set(ENV{PKG_CONFIG_LIBDIR} "${libdir}/pkgconfig:${TRENDAL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TRENDAL_SYSROOT}")
unset(ENV{PKG_CONFIG_PATH})

# ctest and the tests' own children start the target's programs through it.
if(NOT TRENDAL_QEMU STREQUAL "native")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TRENDAL_QEMU} -L /usr/${TRENDAL_TRIPLET})
endif()
