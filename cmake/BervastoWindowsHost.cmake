# The Windows host, cross-compiled with mingw-w64 in a build of its own (tests/host_windows) with
# what tests it under Wine. On when the cross compiler is installed; the Linux build never needs it,
# nor does the sanitizer build (mingw builds it without the sanitizers: it would only run twice).
find_program(BERVASTO_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(BERVASTO_MINGW_CXX AND NOT BERVASTO_SANITIZE)
  set(_windows_default ON)
else()
  set(_windows_default OFF)
endif()
option(BERVASTO_WINDOWS_HOST "Cross-compile the Windows host with mingw-w64" ${_windows_default})
set(BERVASTO_WINDOWS_JOBS 2 CACHE STRING "Parallel jobs of the Windows cross build")

if(BERVASTO_WINDOWS_HOST)
  include(ExternalProject)
  set(BERVASTO_WINDOWS_BUILD_DIR "${PROJECT_BINARY_DIR}/windows" CACHE INTERNAL "")
  # bervasto.exe, its engine and plug-in DLLs, and the test programs.
  set(BERVASTO_WINDOWS_BIN_DIR "${BERVASTO_WINDOWS_BUILD_DIR}/bin" CACHE INTERNAL "")
  set(_launchers)
  if(CCACHE_PROGRAM)
    set(_launchers -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
  endif()
  ExternalProject_Add(bervasto_windows
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests/host_windows"
    BINARY_DIR "${BERVASTO_WINDOWS_BUILD_DIR}"
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DBERVASTO_VERSION=${PROJECT_VERSION}
      -DBERVASTO_BUILD_NUMBER=${BERVASTO_BUILD_NUMBER}
      ${_launchers}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j ${BERVASTO_WINDOWS_JOBS}
    # The inner build decides what is out of date.
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${BERVASTO_WINDOWS_BIN_DIR}/bervasto.exe" "${BERVASTO_WINDOWS_BIN_DIR}/host_windows_tests.exe")
endif()
