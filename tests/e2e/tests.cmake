# End-to-end tests of the real executable's start (Linux build).
if(NOT WIN32)
  find_program(PYTHON3 python3 REQUIRED)
  add_test(NAME e2e_khoi_dong
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e/khoi_dong_test.py $<TARGET_FILE:zekvpn>
                   $<TARGET_FILE:dv_ghi_lenh>)
endif()
