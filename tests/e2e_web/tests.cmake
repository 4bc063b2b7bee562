# The web server of the real executable over real HTTP: natively the whole
# set, for the Windows build a smoke test under Wine with requests from Linux.
# The lock-out tests (hung WireGuard commands, held connections, slow
# readers): the whole set natively, where /proc shows the server's memory and
# descriptors; the connection deadlines and the address under Wine. They run
# the test host zekvpn_gioi_han: the program's own course, with deadlines and
# a cap shortened from its command line.
find_program(PYTHON3 python3 REQUIRED)
if(WIN32)
  add_test(NAME e2e_web_wine
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/web_test.py --wine
                   $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_web_wine PROPERTIES TIMEOUT 300)
  add_test(NAME e2e_web_khong_bi_khoa_wine
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/khong_bi_khoa_test.py --wine
                   $<TARGET_FILE:zekvpn_gioi_han>)
  set_tests_properties(e2e_web_khong_bi_khoa_wine PROPERTIES TIMEOUT 300)
else()
  add_test(NAME e2e_web
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/web_test.py $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_web PROPERTIES TIMEOUT 300)
  add_test(NAME e2e_web_khong_bi_khoa
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/khong_bi_khoa_test.py
                   $<TARGET_FILE:zekvpn_gioi_han> $<TARGET_FILE:wg_gia>)
  set_tests_properties(e2e_web_khong_bi_khoa PROPERTIES TIMEOUT 300)
endif()

# The site's defences (login limit, Host check, headers) on both builds.
if(WIN32)
  add_test(NAME e2e_web_bao_mat_wine
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/bao_mat_test.py --wine
                   $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_web_bao_mat_wine PROPERTIES TIMEOUT 300)
else()
  add_test(NAME e2e_web_bao_mat
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/bao_mat_test.py
                   $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_web_bao_mat PROPERTIES TIMEOUT 300)
endif()

# What an administrator meets first: notices, the name form, the live status,
# the password typed twice and the console's password reset.
if(NOT WIN32)
  add_test(NAME e2e_web_quan_tri
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/quan_tri_test.py
                   $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_web_quan_tri PROPERTIES TIMEOUT 300)
endif()

# Ten thousand clients in a /18 (native build).
if(NOT WIN32)
  add_test(NAME e2e_web_nhieu_may
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/nhieu_may_test.py
                   $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_web_nhieu_may PROPERTIES TIMEOUT 300)
endif()

# Administrator accounts: a login with a second factor, a view-only account,
# a session ended from the account page, on both builds.
if(WIN32)
  add_test(NAME e2e_web_tai_khoan_wine
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/tai_khoan_test.py --wine
                   $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_web_tai_khoan_wine PROPERTIES TIMEOUT 300)
else()
  add_test(NAME e2e_web_tai_khoan
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_web/tai_khoan_test.py
                   $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_web_tai_khoan PROPERTIES TIMEOUT 300)
endif()
