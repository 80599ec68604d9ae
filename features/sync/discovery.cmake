# Discovery of the other devices: DNS-SD over the platform's channel (no Qt Quick).
add_library(bervasto_sync_discovery STATIC
  ${CMAKE_CURRENT_LIST_DIR}/application/sync_discovery.h
  ${CMAKE_CURRENT_LIST_DIR}/application/dns_sd_discovery.h ${CMAKE_CURRENT_LIST_DIR}/application/dns_sd_discovery.cpp)
target_link_libraries(bervasto_sync_discovery PUBLIC bervasto_sync_lan_data bervasto_platform)
bervasto_warnings(bervasto_sync_discovery)
