# Expiry dates in the real executable over real HTTP: the running program
# locks a client once its date passes. Natively and, for the Windows build,
# under Wine; through the test host, whose sweep runs every second.
find_program(PYTHON3 python3 REQUIRED)
if(WIN32)
  add_test(NAME e2e_het_han_wine
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_het_han/het_han_test.py --wine
                   $<TARGET_FILE:zekvpn_gioi_han>)
  set_tests_properties(e2e_het_han_wine PROPERTIES TIMEOUT 300)
else()
  add_test(NAME e2e_het_han
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_het_han/het_han_test.py
                   $<TARGET_FILE:zekvpn_gioi_han>)
  set_tests_properties(e2e_het_han PROPERTIES TIMEOUT 300)
endif()
