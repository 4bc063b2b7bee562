# The history in the real executable over real HTTP, with a stand-in wg.exe
# (a shell script) whose counters grow: rows appear, a kill -9 while samples
# are written leaves a database that opens, a garbage file is moved aside.
# Through the test host, sampling every few hundred milliseconds. Native only:
# the stand-in is a shell script.
if(NOT WIN32)
  find_program(PYTHON3 python3 REQUIRED)
  add_test(NAME e2e_lich_su
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_lich_su/lich_su_test.py
                   $<TARGET_FILE:zekvpn_gioi_han>)
  set_tests_properties(e2e_lich_su PROPERTIES TIMEOUT 300)
endif()

# The history's pages over real HTTP: /lichsu with a client's bytes and
# session, a monthly quota that locks, both CSV downloads, hostile ids.
if(NOT WIN32)
  add_test(NAME e2e_lich_su_trang
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_lich_su/trang_test.py
                   $<TARGET_FILE:zekvpn_gioi_han>)
  set_tests_properties(e2e_lich_su_trang PROPERTIES TIMEOUT 300)
endif()

# The activity page under pressure: 10,000 events paged past the end, a
# filter with wildcards and quotes, loads while clients are added.
if(NOT WIN32)
  add_test(NAME e2e_lich_su_nhat_ky
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_lich_su/nhat_ky_test.py
                   $<TARGET_FILE:zekvpn_gioi_han>)
  set_tests_properties(e2e_lich_su_nhat_ky PROPERTIES TIMEOUT 300)
endif()
