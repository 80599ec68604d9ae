# The Windows host (cross-compiled by cmake/BervastoWindowsHost.cmake): its resources, read back
# with the mingw tools, and its behaviour under Wine on a virtual display.
if(NOT TARGET bervasto_windows)
  return()
endif()

find_program(BERVASTO_MINGW_WINDRES x86_64-w64-mingw32-windres REQUIRED)
add_test(NAME host_windows_resources
  COMMAND ${CMAKE_COMMAND}
    -DEXE=${BERVASTO_WINDOWS_BIN_DIR}/bervasto.exe
    -DWINDRES=${BERVASTO_MINGW_WINDRES}
    -DVERSION=${PROJECT_VERSION}
    -DBUILD_NUMBER=${BERVASTO_BUILD_NUMBER}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/host_windows/check_resources.cmake)

find_program(BERVASTO_WINE wine)
find_program(BERVASTO_XVFB_RUN xvfb-run)
if(NOT BERVASTO_WINE OR NOT BERVASTO_XVFB_RUN)
  message(STATUS "Wine or xvfb-run is missing: the Windows host is built but not run")
  return()
endif()
# The report goes to a file: the gtest run's own output is all that Wine passes back.
add_test(NAME host_windows_under_wine
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/host_windows/run_under_wine.sh
    ${BERVASTO_WINDOWS_BIN_DIR}/host_windows_tests.exe
    --gtest_output=xml:Z:${CMAKE_CURRENT_BINARY_DIR}/host_windows_tests.xml)
set_tests_properties(host_windows_under_wine PROPERTIES TIMEOUT 600)
