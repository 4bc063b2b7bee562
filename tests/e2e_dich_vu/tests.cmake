# The real executable installed, run, stopped, reinstalled and removed as the
# service "REDEDO": under Wine's real service manager for the Windows build,
# under the stand-in manager for the Linux build.
find_program(PYTHON3 python3 REQUIRED)
set(DICH_VU_TEST ${CMAKE_CURRENT_LIST_DIR}/dich_vu_test.py)
if(WIN32)
  add_test(NAME e2e_dich_vu_wine
           COMMAND ${PYTHON3} ${DICH_VU_TEST} --wine $<TARGET_FILE:zekvpn>
                   $<TARGET_FILE:dv_truy_van> $<TARGET_FILE:dv_ghi_lenh>)
  set_tests_properties(e2e_dich_vu_wine PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  # Wine's own netsh and schtasks, the latter leaving its desktop process
  # behind holding our pipe.
  add_test(NAME e2e_go_bo_wine
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/go_bo_wine_test.sh $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_go_bo_wine PROPERTIES TIMEOUT 400 RUN_SERIAL TRUE)
else()
  add_test(NAME e2e_dich_vu
           COMMAND ${PYTHON3} ${DICH_VU_TEST} $<TARGET_FILE:zekvpn>
                   $<TARGET_FILE:dv_truy_van> $<TARGET_FILE:dv_ghi_lenh>)
  set_tests_properties(e2e_dich_vu PROPERTIES TIMEOUT 300)
endif()
