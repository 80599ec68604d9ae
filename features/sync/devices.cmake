# The devices screen with its view models: the QML module Bervasto.Sync.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/presentation/DevicesScreen.qml
  PROPERTIES QT_RESOURCE_ALIAS DevicesScreen.qml)
qt_add_library(bervasto_sync_presentation STATIC)
qt_add_qml_module(bervasto_sync_presentation
  URI Bervasto.Sync
  VERSION 1.0
  NO_PLUGIN
  OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/Bervasto/Sync
  DEPENDENCIES QtQuick Bervasto.Navigation
  QML_FILES presentation/DevicesScreen.qml
  SOURCES presentation/devices_qml.h presentation/devices_qml.cpp)
target_include_directories(bervasto_sync_presentation PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(bervasto_sync_presentation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/presentation)
target_link_libraries(bervasto_sync_presentation PUBLIC
  bervasto_sync_service bervasto_feature_common_presentation bervasto_navigation bervasto_ui
  Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2)
bervasto_warnings(bervasto_sync_presentation)
