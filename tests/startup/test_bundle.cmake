# The program as the tests run it: the shipped host and application module, except that the
# module's update check reads the feed a test names, and none unless it names one. The shipped
# program takes its feed from the build alone. Laid out as the bundle, over the bundle's libraries
# and assets.
set(BERVASTO_TEST_BUNDLE_DIR "${PROJECT_BINARY_DIR}/test-bundle")

add_executable(bervasto_test_host ${PROJECT_SOURCE_DIR}/host/linux/main.cpp)
target_include_directories(bervasto_test_host PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bervasto_test_host PRIVATE bervasto_engine bervasto_host_plugins bervasto_quiet_messages)
set_target_properties(bervasto_test_host PROPERTIES
  OUTPUT_NAME bervasto
  RUNTIME_OUTPUT_DIRECTORY "${BERVASTO_TEST_BUNDLE_DIR}"
  BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN/lib")
bervasto_warnings(bervasto_test_host)

# The shipped entry point under another name, called by the test module's own.
set_source_files_properties(${PROJECT_SOURCE_DIR}/app/main.cpp PROPERTIES
  COMPILE_DEFINITIONS "bervasto_module_main_v1=bervasto_shipped_module_main" SKIP_UNITY_BUILD_INCLUSION ON)
add_library(bervasto_test_app_module SHARED startup/test_module.cpp ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_include_directories(bervasto_test_app_module PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bervasto_test_app_module PRIVATE bervasto_app bervasto_updates)
set_target_properties(bervasto_test_app_module PROPERTIES
  OUTPUT_NAME app PREFIX "" SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY "${BERVASTO_TEST_BUNDLE_DIR}/data"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(bervasto_test_app_module PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined")
bervasto_warnings(bervasto_test_app_module)

file(MAKE_DIRECTORY "${BERVASTO_TEST_BUNDLE_DIR}/data")
file(CREATE_LINK "${BERVASTO_BUNDLE_LIB_DIR}" "${BERVASTO_TEST_BUNDLE_DIR}/lib" SYMBOLIC)
file(CREATE_LINK "${BERVASTO_ASSET_DIR}" "${BERVASTO_TEST_BUNDLE_DIR}/data/app_assets" SYMBOLIC)
add_custom_target(bervasto_test_bundle ALL DEPENDS bervasto_test_host bervasto_test_app_module)
add_dependencies(bervasto_test_bundle bervasto)
