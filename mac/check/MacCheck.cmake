# The mac-check preset: the plugin's Mac build (mac/CMakeLists.txt) once per processor with
# mac/toolchain-stubs.cmake, the two slices joined by llvm-lipo into one universal
# OverlayQLX.dylib, the package made from it by the same script a Mac build uses, and tests of
# the universal file and of the package, and that the universal check refuses a misplaced
# import. Nothing here runs the plugin.
include(ExternalProject)

find_program(QLX_LIPO NAMES llvm-lipo-14 llvm-lipo REQUIRED)
find_program(QLX_NM NAMES llvm-nm-14 llvm-nm REQUIRED)
find_program(QLX_OBJDUMP NAMES llvm-objdump-14 llvm-objdump REQUIRED)
find_program(QLX_ZIP zip REQUIRED)
find_program(QLX_UNZIP unzip REQUIRED)
find_program(QLX_MAC_CLANG NAMES clang clang-14 REQUIRED)

# The compiler driver turns LIBRARY_PATH into search paths of the linker: the slices are built
# without it, so that the stubs are the only libraries the linker can find.
set(clean_env ${CMAKE_COMMAND} -E env --unset=LIBRARY_PATH)
set(QLX_SLICES "")
set(previous "")
foreach(arch arm64 x86_64)
  # One slice after the other, each build using every core.
  ExternalProject_Add(mac_slice_${arch}
    DEPENDS ${previous}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${arch}
    CONFIGURE_COMMAND ${clean_env} ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} -S <SOURCE_DIR> -B <BINARY_DIR>
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/mac/toolchain-stubs.cmake -DQLX_APPLE_ARCH=${arch}
      -DCMAKE_BUILD_TYPE=Release -DQLX_WERROR=ON
    BUILD_COMMAND ${clean_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/${arch}/OverlayQLX.dylib
    LOG_CONFIGURE ON LOG_OUTPUT_ON_FAILURE ON)
  list(APPEND QLX_SLICES ${CMAKE_BINARY_DIR}/${arch}/OverlayQLX.dylib)
  set(previous mac_slice_${arch})
endforeach()

set(QLX_UNIVERSAL ${CMAKE_BINARY_DIR}/OverlayQLX.dylib)
add_custom_command(OUTPUT ${QLX_UNIVERSAL}
  COMMAND ${QLX_LIPO} -create ${QLX_SLICES} -output ${QLX_UNIVERSAL}
  COMMAND ${QLX_LIPO} -info ${QLX_UNIVERSAL}
  DEPENDS ${QLX_SLICES} mac_slice_arm64 mac_slice_x86_64
  VERBATIM)

# The package takes the help folder as the repository holds it (tests/help checks it is current).
set(QLX_PACKAGE ${CMAKE_BINARY_DIR}/OverlayQLX.xojo_plugin)
file(GLOB QLX_HELP_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/mac/help/*)
add_custom_command(OUTPUT ${QLX_PACKAGE}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/mac-package.sh ${QLX_UNIVERSAL}
    ${CMAKE_SOURCE_DIR}/mac/help ${QLX_PACKAGE}
  DEPENDS ${QLX_UNIVERSAL} ${QLX_HELP_FILES} ${CMAKE_SOURCE_DIR}/scripts/mac-package.sh
  VERBATIM)
add_custom_target(mac_universal ALL DEPENDS ${QLX_UNIVERSAL} ${QLX_PACKAGE})

enable_testing()
set(QLX_MAC_TOOLS LIPO=${QLX_LIPO} NM=${QLX_NM} OBJDUMP=${QLX_OBJDUMP})
add_test(NAME mac.universal_file
  COMMAND ${CMAKE_COMMAND} -E env ${QLX_MAC_TOOLS}
    bash ${CMAKE_SOURCE_DIR}/mac/check/universal.sh ${QLX_UNIVERSAL} ${CMAKE_SOURCE_DIR}/mac/stubs ${CMAKE_SOURCE_DIR})
# The check of each import's library refuses a name bound to the wrong one, in a small library.
add_test(NAME mac.universal_file_refuses_a_misplaced_import
  COMMAND ${CMAKE_COMMAND} -E env ${QLX_MAC_TOOLS} CLANG=${QLX_MAC_CLANG} --unset=LIBRARY_PATH
    bash ${CMAKE_SOURCE_DIR}/mac/check/misplaced_import.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/misplaced-import-test)
add_test(NAME mac.package
  COMMAND ${CMAKE_COMMAND} -E env ${QLX_MAC_TOOLS}
    bash ${CMAKE_SOURCE_DIR}/mac/check/package.sh ${QLX_PACKAGE} ${CMAKE_SOURCE_DIR}/mac/help
      ${CMAKE_BINARY_DIR}/package-test)
