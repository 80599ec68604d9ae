# The module's channel clients with the real plug-ins, and the secure store against a real keyring.
bervasto_gtest(platform_tests WIDGETS_APP
  SOURCES platform/platform_test.cpp platform/windows_hello_test.cpp
  LIBS bervasto_platform bervasto_accent_color_plugin_impl bervasto_file_selector_plugin_impl
       bervasto_time_zone_plugin_impl bervasto_url_launcher_plugin_impl bervasto_windows_hello_plugin_impl Qt6::Widgets)

# The URL launcher's own opening path on a virtual display, where Qt opens files as on a desktop.
add_test(NAME url_launcher_on_a_display
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/on_display.sh $<TARGET_FILE:platform_tests>
    --gtest_filter=PlatformTest.UrlLauncherWithNoOpenerOnThePathAnswersFalse)
set_tests_properties(url_launcher_on_a_display PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
  FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]|\\] 0 tests")

add_executable(keyring_probe platform/keyring_probe.cpp)
target_link_libraries(keyring_probe PRIVATE bervasto_platform bervasto_secure_storage_plugin_impl)
bervasto_warnings(keyring_probe)

# Each session runs its own tests in a fresh private D-Bus session and keyring.
add_executable(keyring_tests platform/keyring_test.cpp)
target_include_directories(keyring_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(keyring_tests PRIVATE bervasto_platform bervasto_secure_storage_plugin_impl Qt6::Widgets Qt6::DBus
  bervasto_sync_lan_data bervasto_core_providers bervasto_qt_widgets_gtest_main GTest::gmock GTest::gtest)
target_compile_definitions(keyring_tests PRIVATE BERVASTO_KEYRING_PROBE="$<TARGET_FILE:keyring_probe>")
add_dependencies(keyring_tests keyring_probe)
bervasto_warnings(keyring_tests)
set_property(GLOBAL APPEND PROPERTY BERVASTO_TEST_BINARIES $<TARGET_FILE:keyring_tests> $<TARGET_FILE:keyring_probe>)
foreach(session unlocked none)
  set(suite KeyringUnlocked)
  if(session STREQUAL "none")
    set(suite KeyringNone)
  endif()
  add_test(NAME keyring_${session}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh ${session} $<TARGET_FILE:keyring_tests> --gtest_filter=${suite}.*)
  set_tests_properties(keyring_${session} PROPERTIES TIMEOUT 120 FAIL_REGULAR_EXPRESSION "SKIPPED|\\[  FAILED  \\]")
endforeach()
# A PIN change under failures at every place: many calls, so a session of its own.
add_test(NAME keyring_pin_change
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh unlocked $<TARGET_FILE:keyring_tests>
    --gtest_filter=KeyringPinChange.*)
set_tests_properties(keyring_pin_change PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "SKIPPED|\\[  FAILED  \\]")

# Reminders through the notifications plug-in to a notification server of the test's own, in a
# private D-Bus session without a keyring.
add_executable(notifications_tests platform/notifications_test.cpp)
target_include_directories(notifications_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(notifications_tests PRIVATE bervasto_notifications bervasto_notifications_plugin_impl
  bervasto_reminders Qt6::DBus Qt6::Test bervasto_qt_gtest_main GTest::gmock GTest::gtest)
target_compile_definitions(notifications_tests PRIVATE
  BERVASTO_NOTIFICATION_DAEMON="${CMAKE_CURRENT_SOURCE_DIR}/platform/notification_daemon.py")
bervasto_warnings(notifications_tests)
set_property(GLOBAL APPEND PROPERTY BERVASTO_TEST_BINARIES $<TARGET_FILE:notifications_tests>)
add_test(NAME notifications_desktop
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh none $<TARGET_FILE:notifications_tests>)
set_tests_properties(notifications_desktop PROPERTIES TIMEOUT 120 FAIL_REGULAR_EXPRESSION "SKIPPED|\\[  FAILED  \\]")
