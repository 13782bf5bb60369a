# One Mac slice (QLX_APPLE_ARCH: arm64 or x86_64) built on Linux: clang for the Apple target,
# lld's Mach-O linker, and in place of the SDK the text stubs in mac/stubs (the libraries, by
# their install names, with the names the plugin uses) and our own declarations of the headers.
# Used by the mac-check preset, which builds both slices and joins them; on a Mac the mac
# preset uses the real SDK instead.
set(CMAKE_SYSTEM_NAME Darwin)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QLX_APPLE_ARCH)
if(NOT QLX_APPLE_ARCH MATCHES "^(arm64|x86_64)$")
  message(FATAL_ERROR "mac/toolchain-stubs.cmake: QLX_APPLE_ARCH must be arm64 or x86_64, not '${QLX_APPLE_ARCH}'")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${QLX_APPLE_ARCH})

get_filename_component(QLX_MAC_DIR ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
get_filename_component(QLX_REPO_DIR ${QLX_MAC_DIR} DIRECTORY)

# The deployment target is the mac preset's, read from CMakePresets.json: the slices built here
# carry the minimum a Mac build gives them, and mac/check/universal.sh checks it against the
# oldest macOS the plugin loads on.
file(READ ${QLX_REPO_DIR}/CMakePresets.json qlx_presets)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QLX_REPO_DIR}/CMakePresets.json)
string(JSON qlx_last LENGTH "${qlx_presets}" configurePresets)
math(EXPR qlx_last "${qlx_last} - 1")
foreach(qlx_i RANGE ${qlx_last})
  string(JSON qlx_name GET "${qlx_presets}" configurePresets ${qlx_i} name)
  if(qlx_name STREQUAL "mac")
    string(JSON qlx_target ERROR_VARIABLE qlx_absent
      GET "${qlx_presets}" configurePresets ${qlx_i} cacheVariables CMAKE_OSX_DEPLOYMENT_TARGET)
  endif()
endforeach()
if(NOT qlx_target MATCHES "^[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "mac/toolchain-stubs.cmake: the mac preset of CMakePresets.json gives no deployment target (CMAKE_OSX_DEPLOYMENT_TARGET) such as 11.0")
endif()
set(CMAKE_OSX_DEPLOYMENT_TARGET ${qlx_target} CACHE STRING "" FORCE)
set(CMAKE_OSX_ARCHITECTURES "" CACHE STRING "")
set(CMAKE_OSX_SYSROOT "" CACHE PATH "")

set(triple ${QLX_APPLE_ARCH}-apple-macos${CMAKE_OSX_DEPLOYMENT_TARGET})
foreach(lang C CXX OBJCXX)
  set(CMAKE_${lang}_COMPILER_TARGET ${triple})
endforeach()
find_program(QLX_CLANG clang REQUIRED)
find_program(QLX_CLANGXX clang++ REQUIRED)
set(CMAKE_C_COMPILER ${QLX_CLANG})
set(CMAKE_CXX_COMPILER ${QLX_CLANGXX})
set(CMAKE_OBJCXX_COMPILER ${QLX_CLANGXX})
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
set(CMAKE_INSTALL_NAME_TOOL llvm-install-name-tool-14 CACHE FILEPATH "")
# No program of the Apple target can run here, so CMake's compiler checks build libraries only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The C library's headers are glibc's, the only ones on this machine: the x86-64 set for
# x86_64, Debian's cross set for arm64 (each with its own word size and types). libc++'s headers
# come first, as on a Mac. Clang predefines __nonnull for Apple targets, a word glibc uses as a
# macro of its own; _DEFAULT_SOURCE gives the POSIX names that a Mac's headers always declare.
if(QLX_APPLE_ARCH STREQUAL "arm64")
  set(glibc /usr/aarch64-linux-gnu/include)
else()
  set(glibc /usr/include/x86_64-linux-gnu)
endif()
# mac/darwin-ints comes first: the 64-bit exact-width integers are long long, as on a Mac.
set(libc "-isystem ${QLX_MAC_DIR}/darwin-ints -isystem ${glibc} -U__nonnull -D_DEFAULT_SOURCE")
set(libcxx "-stdlib=libc++ -isystem /usr/lib/llvm-14/include/c++/v1")
set(CMAKE_C_FLAGS_INIT "${libc}")
set(CMAKE_CXX_FLAGS_INIT "${libcxx} ${libc}")
set(CMAKE_OBJCXX_FLAGS_INIT "${libcxx} ${libc}")

# The stubs are laid out as an SDK is (usr/lib, System/Library/Frameworks): the linker looks
# for libraries and frameworks there and nowhere else.
set(QLX_MAC_STUBS ${QLX_MAC_DIR}/stubs)
set(link "-fuse-ld=lld -stdlib=libc++ -Wl,-syslibroot,${QLX_MAC_STUBS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${link}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link}")

# The headers a Mac's SDK would give: Core Foundation and Core Graphics as the platform layer
# declares them with the real API's spelling, the runtime and sysctlbyname as
# tests/porting/darwin declares them, and for the Objective-C++ file Foundation as Objective-C
# sees it (tests/porting/darwin-objc).
set(QLX_MAC_SDK_HEADERS ${QLX_REPO_DIR}/platform/include ${QLX_REPO_DIR}/tests/porting/darwin)
set(QLX_MAC_SDK_OBJC_HEADERS ${QLX_REPO_DIR}/tests/porting/darwin-objc ${QLX_REPO_DIR}/tests/porting/darwin)
