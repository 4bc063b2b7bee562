# The Windows build's first start under Wine, driven from Linux.
if(WIN32)
  add_test(NAME e2e_wine_lan_dau
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lan_dau_test.sh $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_wine_lan_dau PROPERTIES TIMEOUT 300)
endif()
