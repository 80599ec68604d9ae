# The sync manager, the sync service and its providers (no Qt Quick).
add_library(bervasto_sync_service STATIC
  ${CMAKE_CURRENT_LIST_DIR}/application/sync_manager.h ${CMAKE_CURRENT_LIST_DIR}/application/sync_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application/sync_service.h ${CMAKE_CURRENT_LIST_DIR}/application/sync_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application/sync_settings.h
  ${CMAKE_CURRENT_LIST_DIR}/application/sync_providers.h ${CMAKE_CURRENT_LIST_DIR}/application/sync_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application/devices_view.h ${CMAKE_CURRENT_LIST_DIR}/application/devices_view.cpp)
target_link_libraries(bervasto_sync_service PUBLIC
  bervasto_sync bervasto_sync_lan bervasto_sync_discovery bervasto_di bervasto_core_providers)
bervasto_warnings(bervasto_sync_service)
