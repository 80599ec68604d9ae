# The whole program, started as a user starts it, under a virtual display and a private keyring.
add_executable(screen_grab startup/screen_grab.cpp)
target_link_libraries(screen_grab PRIVATE Qt6::Gui)
bervasto_warnings(screen_grab)

# The whole program under a virtual display: not in the sanitizer build, as the end-to-end runs.
if(NOT BERVASTO_SANITIZE)
include(startup/test_bundle.cmake)
add_test(NAME startup_first_and_second_run
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh unlocked
    ${CMAKE_CURRENT_SOURCE_DIR}/startup/startup_test.sh unlocked ${BERVASTO_TEST_BUNDLE_DIR}
    $<TARGET_FILE:keyring_probe> $<TARGET_FILE:screen_grab> ${PROJECT_BINARY_DIR}/screenshots/startup.png)
add_test(NAME startup_without_secret_service
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh none
    ${CMAKE_CURRENT_SOURCE_DIR}/startup/startup_test.sh none ${BERVASTO_TEST_BUNDLE_DIR})
# The run command as a new user meets it: it must end everything it started.
add_test(NAME startup_run_script
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/startup/run_script_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
    ${BERVASTO_DEPS_CACHE})
# The installation into a prefix: bundle, command, desktop file and icons.
add_test(NAME startup_install COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/startup/install_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(startup_install PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "FAILED")
# A crash of the running program (SIGSEGV) writes no core.
add_test(NAME startup_crash_writes_no_core
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh unlocked
    ${CMAKE_CURRENT_SOURCE_DIR}/startup/crash_test.sh ${BERVASTO_TEST_BUNDLE_DIR})
# A start-up that fails shows why: a locked keyring, a missing key.
add_test(NAME startup_failure_window
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh unlocked
    ${CMAKE_CURRENT_SOURCE_DIR}/startup/failure_window_test.sh ${BERVASTO_TEST_BUNDLE_DIR}
    $<TARGET_FILE:keyring_probe> $<TARGET_FILE:screen_grab> ${PROJECT_BINARY_DIR}/screenshots)
set_tests_properties(startup_first_and_second_run startup_without_secret_service startup_run_script
  startup_crash_writes_no_core startup_failure_window PROPERTIES TIMEOUT 120 FAIL_REGULAR_EXPRESSION "FAILED")
# Five starts: the window is closed in each of the ways a user closes it.
set_tests_properties(startup_failure_window PROPERTIES TIMEOUT 300)
# The database and the update check wait for the frame that shows the pages, seen by the
# start-up benchmark's probe.
if(TARGET startup_probe)
  add_test(NAME startup_pages_frame
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh unlocked
      ${CMAKE_CURRENT_SOURCE_DIR}/startup/pages_frame_test.sh ${BERVASTO_TEST_BUNDLE_DIR} $<TARGET_FILE:startup_probe>)
  set_tests_properties(startup_pages_frame PROPERTIES TIMEOUT 120 FAIL_REGULAR_EXPRESSION "FAILED")
endif()
set_tests_properties(startup_run_script PROPERTIES SKIP_RETURN_CODE 77)
endif()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/screenshots)

# The first start on a database file of the old layout, through the program's own start-up in an
# offscreen window: the splash shows the conversion's progress, then the pages come.
add_executable(startup_conversion_tests startup/conversion_splash_test.cpp)
target_include_directories(startup_conversion_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(startup_conversion_tests PRIVATE bervasto_app bervasto_updates Qt6::Quick Qt6::QuickControls2
  GTest::gtest GTest::gtest_main)
target_compile_definitions(startup_conversion_tests PRIVATE BERVASTO_ASSETS_DIR="${BERVASTO_ASSETS_DIR}")
bervasto_warnings(startup_conversion_tests)
bervasto_test(NAME startup_conversion_splash COMMAND startup_conversion_tests)
set_tests_properties(startup_conversion_splash PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
set_property(GLOBAL APPEND PROPERTY BERVASTO_TEST_BINARIES $<TARGET_FILE:startup_conversion_tests>)

# The host's first step: no core file from a crash.
bervasto_gtest(core_dump_tests OWN_APP SOURCES startup/core_dump_test.cpp)

# Start-up's keys and database, over a store that answers later as the keyring does.
bervasto_gtest(startup_tests
  SOURCES startup/bootstrap_test.cpp startup/single_instance_test.cpp startup/run_files_test.cpp
    startup/quiet_messages_test.cpp startup/startup_failure_test.cpp
  LIBS bervasto_app)
# A child whose output the quiet handler's test reads.
add_executable(quiet_messages_probe startup/quiet_messages_probe.cpp)
target_link_libraries(quiet_messages_probe PRIVATE bervasto_quiet_messages Qt6::Gui Qt6::Qml)
bervasto_warnings(quiet_messages_probe)
target_compile_definitions(startup_tests PRIVATE BERVASTO_QUIET_PROBE="$<TARGET_FILE:quiet_messages_probe>")
add_dependencies(startup_tests quiet_messages_probe)
