# The build's map for scripts/check_layering: every target of the tree (INTERFACE and OBJECT
# libraries too) with its folder, what it links (its own libraries and those it hands on to whoever
# links it), its files and its link options, and where Qt's headers are. The check reads each
# file's compile line from compile_commands.json and the headers each object really read from
# Ninja's dependency log.
function(zen_collect_targets dir out)
  get_property(_t DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_s ${_subs})
    zen_collect_targets(${_s} _st)
    list(APPEND _t ${_st})
  endforeach()
  set(${out} ${_t} PARENT_SCOPE)
endfunction()

# The values of the named properties of target t, one list; unset ones add nothing.
function(zen_target_values t out)
  set(_all "")
  foreach(_p ${ARGN})
    get_target_property(_v ${t} ${_p})
    if(_v)
      list(APPEND _all ${_v})
    endif()
  endforeach()
  # A tab or a line break inside a value would split the manifest's columns.
  string(REGEX REPLACE "[\t\n]" " " _all "${_all}")
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

function(zen_write_layering_manifest file)
  zen_collect_targets(${PROJECT_SOURCE_DIR} _all_targets)
  set(_qt_core_includes "")
  if(TARGET Qt6::Core)
    get_target_property(_qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  endif()
  set(_manifest "qt_includes\t${_qt_core_includes}\n")
  foreach(_t ${_all_targets})
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(_dir ${_t} SOURCE_DIR)
    zen_target_values(${_t} _libs LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    zen_target_values(${_t} _src SOURCES INTERFACE_SOURCES)
    zen_target_values(${_t} _opts LINK_OPTIONS INTERFACE_LINK_OPTIONS LINK_FLAGS STATIC_LIBRARY_OPTIONS)
    string(APPEND _manifest "target\t${_t}\t${_type}\t${_dir}\t${_libs}\t${_src}\t${_opts}\n")
  endforeach()
  file(WRITE ${file} "${_manifest}")
endfunction()
