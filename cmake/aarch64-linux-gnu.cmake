# Cross build for arm64 Linux with Debian's cross compiler, against the sysroot that
# scripts/arm64-sysroot.sh makes; programs, tests and the tests' own child processes run under
# qemu's user-mode emulator (cmake/emulate-arm64.sh), so no binfmt registration is needed.
#   cmake -B build/arm64/plain -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# QLX_ARM64_SYSROOT names another sysroot (default build/arm64/sysroot of this repository).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# GCC's Objective-C runtime comes with the cross compiler (libobjc-12-dev-arm64-cross).
set(QLX_GCC aarch64-linux-gnu-gcc)

if(NOT QLX_ARM64_SYSROOT)
  get_filename_component(QLX_ARM64_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/arm64/sysroot ABSOLUTE)
endif()
if(NOT EXISTS ${QLX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu)
  message(FATAL_ERROR "no arm64 sysroot at ${QLX_ARM64_SYSROOT}: run scripts/arm64-sysroot.sh")
endif()
set(CMAKE_SYSROOT ${QLX_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Passed on to try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QLX_ARM64_SYSROOT)

# pkg-config reads the sysroot's files and puts the sysroot before the paths they name.
set(ENV{PKG_CONFIG_LIBDIR}
    ${QLX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${QLX_ARM64_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${QLX_ARM64_SYSROOT})
set(ENV{PKG_CONFIG_PATH} "")

find_program(QLX_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/emulate-arm64.sh ${QLX_QEMU_AARCH64} ${QLX_ARM64_SYSROOT})
