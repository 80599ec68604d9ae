# At the end of configuration, every target of ours with its folder, sources, include folders and
# link lists goes to <build>/link_map.json, as CMake holds them (generator expressions unevaluated).
# The include_links test reads it to find a source that includes a header of a target it does not
# link: the project's root is on every include path, so such an include compiles until the header's
# target changes its own links.

function(_bervasto_json_list out)
  set(items "")
  foreach(item IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" item "${item}")
    string(REPLACE "\"" "\\\"" item "${item}")
    list(APPEND items "\"${item}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

function(_bervasto_target_list out target property)
  get_target_property(values ${target} ${property})
  if(NOT values)
    set(values "")
  endif()
  _bervasto_json_list(json ${values})
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

function(bervasto_write_link_map root)
  bervasto_targets_below(targets "${root}")
  set(entries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    _bervasto_target_list(sources ${target} SOURCES)
    _bervasto_target_list(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    _bervasto_target_list(interface_includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(links "[]")
      set(includes "[]")
    else()
      _bervasto_target_list(links ${target} LINK_LIBRARIES)
      _bervasto_target_list(includes ${target} INCLUDE_DIRECTORIES)
    endif()
    list(APPEND entries "\"${target}\": {\"type\": \"${type}\", \"source_dir\": \"${source_dir}\", \
\"sources\": ${sources}, \"links\": ${links}, \"interface_links\": ${interface_links}, \
\"includes\": ${includes}, \"interface_includes\": ${interface_includes}}")
  endforeach()
  list(JOIN entries ",\n  " body)
  file(WRITE "${PROJECT_BINARY_DIR}/link_map.json"
    "{\"source_root\": \"${PROJECT_SOURCE_DIR}\", \"binary_root\": \"${PROJECT_BINARY_DIR}\",\n \"targets\": {\n  ${body}\n}}\n")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL bervasto_write_link_map "${CMAKE_SOURCE_DIR}")
