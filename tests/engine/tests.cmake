# The engine, its channels and codec, and the Linux host.

# The test application module: scenarios chosen by its first argument.
add_library(bervasto_test_module MODULE engine/test_module/test_module.cpp)
target_link_libraries(bervasto_test_module PRIVATE bervasto_module_api Qt6::Quick QCoro6::Core)
set_target_properties(bervasto_test_module PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_link_options(bervasto_test_module PRIVATE "LINKER:--exclude-libs,ALL")
bervasto_warnings(bervasto_test_module)

bervasto_gtest(channels_tests WIDGETS_APP
  SOURCES engine/codec_test.cpp engine/channels_test.cpp
  LIBS bervasto_channels Qt6::Widgets)

bervasto_gtest(engine_tests OWN_APP
  SOURCES engine/engine_test.cpp
  LIBS bervasto_engine bervasto_plugin_support bervasto_channels Qt6::Gui)
target_compile_definitions(engine_tests PRIVATE
  BERVASTO_TEST_MODULE="$<TARGET_FILE:bervasto_test_module>"
  BERVASTO_NO_ENTRY_MODULE="$<TARGET_FILE:bervasto_time_zone_plugin>"
  BERVASTO_NOT_A_MODULE="${CMAKE_CURRENT_SOURCE_DIR}/engine/engine_test.cpp")
add_dependencies(engine_tests bervasto_test_module)

bervasto_gtest(host_tests WIDGETS_APP
  SOURCES engine/host_test.cpp
  LIBS Qt6::Widgets QCoro6::Core)
target_compile_definitions(host_tests PRIVATE
  BERVASTO_TEST_MODULE="$<TARGET_FILE:bervasto_test_module>"
  BERVASTO_BUNDLE_DIR="${BERVASTO_BUNDLE_DIR}"
  BERVASTO_WITH_OPENBOX="${CMAKE_CURRENT_SOURCE_DIR}/engine/with_openbox.sh")
add_dependencies(host_tests bervasto_test_module bervasto)

# The program itself holds no system SQLite either.
set_property(GLOBAL APPEND PROPERTY BERVASTO_TEST_BINARIES
  $<TARGET_FILE:bervasto> $<TARGET_FILE:bervasto_app_module> $<TARGET_FILE:bervasto_engine>
  $<TARGET_FILE:bervasto_secure_storage_plugin> $<TARGET_FILE:bervasto_file_selector_plugin>)
