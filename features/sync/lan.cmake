# The LAN link: frames, handshake and links, the endpoint, pairing and the paired devices.
#   bervasto_sync_lan_data  the paired devices and their store, the broadcast that pairing and
#                           discovery share (Qt Core only)
#   bervasto_sync_lan       framed socket, handshake, endpoint and pairing (Qt Network, no Qt Quick)
add_library(bervasto_sync_lan_data STATIC
  ${CMAKE_CURRENT_LIST_DIR}/domain/paired_device.h ${CMAKE_CURRENT_LIST_DIR}/domain/paired_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/domain/discovered_peer.h
  ${CMAKE_CURRENT_LIST_DIR}/data/paired_devices_store.h ${CMAKE_CURRENT_LIST_DIR}/data/paired_devices_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application/broadcast.h)
target_link_libraries(bervasto_sync_lan_data PUBLIC bervasto_security Qt6::Core QCoro6::Core)
bervasto_warnings(bervasto_sync_lan_data)

add_library(bervasto_sync_lan STATIC
  ${CMAKE_CURRENT_LIST_DIR}/application/sync_auth_exception.h
  ${CMAKE_CURRENT_LIST_DIR}/application/lan_frames.h ${CMAKE_CURRENT_LIST_DIR}/application/lan_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application/framed_socket.h ${CMAKE_CURRENT_LIST_DIR}/application/framed_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application/lan_handshake.h ${CMAKE_CURRENT_LIST_DIR}/application/lan_handshake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application/lan_endpoint.h ${CMAKE_CURRENT_LIST_DIR}/application/lan_endpoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application/pairing_service.h ${CMAKE_CURRENT_LIST_DIR}/application/pairing_service.cpp)
target_link_libraries(bervasto_sync_lan PUBLIC bervasto_sync_lan_data bervasto_sync Qt6::Network Qt6::Concurrent QCoro6::Network)
bervasto_warnings(bervasto_sync_lan)

