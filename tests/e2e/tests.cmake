# The program end to end as a user drives it: a virtual display, a private keyring and the
# accessibility bus; screenshots of every screen in <build>/screenshots/e2e.
foreach(scenario records lock keys home settings activity pdf scan casedetail clientdetail registers a11y orca reminders)
  add_test(NAME e2e_${scenario}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh unlocked
      ${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e_test.sh ${scenario} ${PROJECT_SOURCE_DIR} ${BERVASTO_TEST_BUNDLE_DIR}
      $<TARGET_FILE:keyring_probe> $<TARGET_FILE:screen_grab> ${PROJECT_BINARY_DIR}/screenshots/e2e)
  set_tests_properties(e2e_${scenario} PROPERTIES TIMEOUT 600 FAIL_REGULAR_EXPRESSION "FAILED")
endforeach()
# Orca in the session: a machine that cannot start it skips, saying why.
set_tests_properties(e2e_orca PROPERTIES SKIP_RETURN_CODE 77)
# The reminders scenario sets the program's clock with libfaketime: a machine without it skips.
set_tests_properties(e2e_reminders PROPERTIES SKIP_RETURN_CODE 77)
# The registers scenario also looks at its screens in a 1920x1080 window.
set_tests_properties(e2e_registers PROPERTIES ENVIRONMENT "BERVASTO_E2E_SCREEN=1940x1100")

# Two programs, each in a network namespace of its own with its own profile and display, pair
# through the devices screen and exchange a case.
add_test(NAME e2e_devices
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/discovery/with_avahi_netns.sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/devices_test.sh run
    ${PROJECT_SOURCE_DIR} ${BERVASTO_TEST_BUNDLE_DIR} $<TARGET_FILE:screen_grab> ${PROJECT_BINARY_DIR}/screenshots/e2e)
set_tests_properties(e2e_devices PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "FAILED")
