# The plugin's layers, read from the layout table of docs/internals.md, the table the include-rule
# test reads: the rows with a build target in their last column, in the table's order, bottom to
# top. A layer uses the layers its "may include" column names, all of them below it. Sets
#   QLX_PLUGIN_LAYERS          the layers' folders, bottom to top
#   QLX_LAYER_TARGET_<folder>  the layer's object library
#   QLX_LAYER_USES_<folder>    the layers its row names
#   QLX_LAYER_REACHES_<folder> those and every layer they reach in turn: what its objects link with
# A row of the table that cannot be read stops the configuration with the file, line and reason.
# qlx_layer_link_check makes a layer's link check (below).
set(QLX_LAYOUT_DOC ${CMAKE_SOURCE_DIR}/docs/internals.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QLX_LAYOUT_DOC})

function(qlx_layout_error line reason)
  message(FATAL_ERROR "${QLX_LAYOUT_DOC}:${line}: ${reason}")
endfunction()

function(qlx_read_plugin_layers)
  # Read as one text and split at the line ends by hand: a CMake list would join lines at a
  # semicolon or an unbalanced bracket of the prose.
  file(READ ${QLX_LAYOUT_DOC} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(layers "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^\\| `")
      continue()
    endif()
    if(NOT line MATCHES "^\\| `([a-z]+)/` \\|[^|]*\\|([^|]*)\\|([^|]*)\\|$")
      qlx_layout_error(${number} "a row of the layout table is | `folder/` | what | may include | build target |")
    endif()
    set(folder ${CMAKE_MATCH_1})
    set(uses_cell "${CMAKE_MATCH_2}")
    string(STRIP "${CMAKE_MATCH_3}" target_cell)
    if(target_cell STREQUAL "")
      continue()
    endif()
    if(NOT target_cell MATCHES "^`(qlx_[a-z_]+)`$")
      qlx_layout_error(${number} "the build target of ${folder}/ is one `qlx_name`, not \"${target_cell}\"")
    endif()
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      qlx_layout_error(${number} "the layer ${folder}/ has no folder")
    endif()
    set(QLX_LAYER_TARGET_${folder} ${CMAKE_MATCH_1})
    set(line_of_${folder} ${number})
    set(uses_cell_of_${folder} "${uses_cell}")
    list(APPEND layers ${folder})
  endforeach()
  if(NOT layers)
    qlx_layout_error(1 "the layout table names no layer of the plugin (a row with a build target)")
  endif()

  # What each layer may use: the layers named in its row, each one below it.
  set(below "")
  foreach(folder IN LISTS layers)
    string(REGEX MATCHALL "`[a-z]+/`" named "${uses_cell_of_${folder}}")
    set(uses "")
    foreach(name IN LISTS named)
      string(REGEX REPLACE "^`([a-z]+)/`$" "\\1" used ${name})
      if(used IN_LIST below)
        list(APPEND uses ${used})
      elseif(used IN_LIST layers)
        qlx_layout_error(${line_of_${folder}} "${folder}/ may include ${used}/, which is not below it: the layers run bottom to top")
      endif()
    endforeach()
    set(reaches ${uses})
    foreach(used IN LISTS uses)
      list(APPEND reaches ${QLX_LAYER_REACHES_${used}})
    endforeach()
    list(REMOVE_DUPLICATES reaches)
    set(QLX_LAYER_REACHES_${folder} ${reaches})
    set(QLX_LAYER_USES_${folder} ${uses} PARENT_SCOPE)
    set(QLX_LAYER_REACHES_${folder} ${reaches} PARENT_SCOPE)
    set(QLX_LAYER_TARGET_${folder} ${QLX_LAYER_TARGET_${folder}} PARENT_SCOPE)
    list(APPEND below ${folder})
  endforeach()
  set(QLX_PLUGIN_LAYERS ${layers} PARENT_SCOPE)
endfunction()

# The link check of the layer in FOLDER, whose object library exists: a shared library
# <target>_link_check of its objects and of those of every layer it reaches, linked with the
# libraries given (what any layer may call) and no undefined symbol allowed, so that a call from
# the layer to one above it, or to one it does not reach, fails the build there.
#   qlx_layer_link_check(FOLDER LIBRARY...)
function(qlx_layer_link_check folder)
  set(layer ${QLX_LAYER_TARGET_${folder}})
  set(reached $<TARGET_OBJECTS:${layer}>)
  foreach(used IN LISTS QLX_LAYER_REACHES_${folder})
    list(APPEND reached $<TARGET_OBJECTS:${QLX_LAYER_TARGET_${used}}>)
  endforeach()
  add_library(${layer}_link_check SHARED ${reached})
  target_link_libraries(${layer}_link_check PRIVATE ${ARGN})
  target_link_options(${layer}_link_check PRIVATE -Wl,-z,defs ${QLX_LINK_CHECK_OPTIONS})
  set_target_properties(${layer}_link_check PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link-checks)
endfunction()

qlx_read_plugin_layers()
