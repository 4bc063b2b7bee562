# The Windows build checked from Linux: its first start under Wine, and the
# DLLs its programs import. A start with no standard handles runs on both.
find_program(PYTHON3 python3 REQUIRED)
set(KHONG_CHUAN_TEST ${CMAKE_CURRENT_LIST_DIR}/khong_chuan_test.py)
if(WIN32)
  add_test(NAME e2e_wine_lan_dau
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lan_dau_test.sh $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_wine_lan_dau PROPERTIES TIMEOUT 300)

  add_test(NAME e2e_wine_khong_chuan
           COMMAND ${PYTHON3} ${KHONG_CHUAN_TEST} --wine $<TARGET_FILE:zekvpn>
                   $<TARGET_FILE:chay_khong_chuan>)
  set_tests_properties(e2e_wine_khong_chuan PROPERTIES TIMEOUT 300)

  set(CHUONG_TRINH_WIN $<TARGET_FILE:zekvpn> $<TARGET_FILE:zekvpn_tests>)
  foreach(src ${HELPER_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    list(APPEND CHUONG_TRINH_WIN $<TARGET_FILE:${name}>)
  endforeach()
  add_test(NAME dll_he_thong
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/chi_dll_he_thong_test.sh ${CMAKE_OBJDUMP}
                   ${CHUONG_TRINH_WIN})
else()
  add_test(NAME e2e_khong_chuan
           COMMAND ${PYTHON3} ${KHONG_CHUAN_TEST} $<TARGET_FILE:zekvpn>
                   $<TARGET_FILE:chay_khong_chuan>)
  set_tests_properties(e2e_khong_chuan PROPERTIES TIMEOUT 120)
endif()
