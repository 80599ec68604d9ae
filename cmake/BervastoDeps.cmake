# The pinned npm packages that scripts/setup fetched into the cache. Every file the build takes is
# checked against scripts/deps/npm.lock again here, so a changed cache stops the build.
if(DEFINED ENV{BERVASTO_DEPS_CACHE})
  set(_default_cache "$ENV{BERVASTO_DEPS_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_default_cache "$ENV{XDG_CACHE_HOME}/bervasto/deps")
else()
  set(_default_cache "$ENV{HOME}/.cache/bervasto/deps")
endif()
set(BERVASTO_DEPS_CACHE "${_default_cache}" CACHE PATH "Folder scripts/setup fetched the npm packages into")

set(_lock "${CMAKE_CURRENT_SOURCE_DIR}/scripts/deps/npm.lock")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_lock}")
file(STRINGS "${_lock}" _lock_lines REGEX "^file ")

# bervasto_dep_file(<out-var> <file name>): the checked path of a pinned file, by its base name.
function(bervasto_dep_file out name)
  foreach(line IN LISTS _lock_lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 1 spec)
    list(GET fields 2 path)
    list(GET fields 3 want)
    get_filename_component(base "${path}" NAME)
    if(NOT base STREQUAL name)
      continue()
    endif()
    string(REGEX REPLACE "^@" "" spec "${spec}")
    string(REGEX REPLACE "@([^@]+)$" "-\\1" spec "${spec}")
    string(REPLACE "/" "-" spec "${spec}")
    set(full "${BERVASTO_DEPS_CACHE}/files/${spec}/${path}")
    if(NOT EXISTS "${full}")
      message(FATAL_ERROR "${full} is missing: run scripts/setup first")
    endif()
    file(SHA256 "${full}" got)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${full} is corrupt (sha256 ${got}, expected ${want}): delete it and run scripts/setup")
    endif()
    set(${out} "${full}" PARENT_SCOPE)
    return()
  endforeach()
  message(FATAL_ERROR "${name} is not a pinned file in ${_lock}")
endfunction()

# SQLite3MultipleCiphers, the only SQLite in the process.
bervasto_dep_file(SQLITE3MC_SOURCE sqlite3.c)
bervasto_dep_file(SQLITE3MC_HEADER sqlite3.h)
get_filename_component(_sqlite3mc_dir "${SQLITE3MC_SOURCE}" DIRECTORY)
add_library(sqlite3mc STATIC "${SQLITE3MC_SOURCE}")
# Ahead of the system include path, so <sqlite3.h> is always the encrypting one.
target_include_directories(sqlite3mc SYSTEM BEFORE PUBLIC "${_sqlite3mc_dir}")
target_compile_definitions(sqlite3mc
  PRIVATE
    SQLITE_THREADSAFE=1
    # Temporary files would not be encrypted: keep them in memory.
    SQLITE_TEMP_STORE=3
    SQLITE_DQS=0
    SQLITE_OMIT_LOAD_EXTENSION
    # The files it creates (a database, its journal and its WAL) are the user's alone.
    SQLITE_DEFAULT_FILE_PERMISSIONS=0600)
if(MSVC)
  target_compile_options(sqlite3mc PRIVATE /O2 /w)
elseif(BERVASTO_SANITIZE)
  # AddressSanitizer checks every access SQLite makes to our buffers. UndefinedBehaviorSanitizer
  # would check SQLite's own arithmetic only, which is not ours to mend, and made it compile half as
  # long again. Unoptimised, its ciphers make the database tests run for minutes.
  target_compile_options(sqlite3mc PRIVATE -fno-sanitize=undefined -O1 -w)
else()
  target_compile_options(sqlite3mc PRIVATE -O2 -w)
endif()
find_package(Threads REQUIRED)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads)
if(UNIX)
  target_link_libraries(sqlite3mc PUBLIC m)
endif()
