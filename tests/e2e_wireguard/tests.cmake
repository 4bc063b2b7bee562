# Real WireGuard (wireguard-go and wireguard-tools) driven through the Linux
# stand-ins in tools/wireguard-linux, inside network namespaces the tests make
# and remove themselves. Linux build only; skipped (status 77) without root or
# /dev/net/tun.
if(NOT WIN32)
  set(WG_LINUX_TOOLS ${CMAKE_SOURCE_DIR}/tools/wireguard-linux)
  add_test(NAME e2e_wireguard_cong_cu
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cong_cu_test.sh ${WG_LINUX_TOOLS})
  add_test(NAME e2e_wireguard_ap_dung
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/ap_dung_test.sh $<TARGET_FILE:zekvpn>
                   $<TARGET_FILE:them_may_khach> ${WG_LINUX_TOOLS})
  set_tests_properties(e2e_wireguard_cong_cu e2e_wireguard_ap_dung
                       PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

# Ten thousand peers through wg syncconf, and a mask that reinstalls the tunnel.
if(NOT WIN32)
  add_test(NAME e2e_wireguard_nhieu_peer
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/nhieu_peer_test.sh $<TARGET_FILE:zekvpn>
                   ${WG_LINUX_TOOLS})
  set_tests_properties(e2e_wireguard_nhieu_peer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
