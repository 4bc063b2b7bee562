# A data folder that is full, in the real executable over real HTTP: a change
# whose save fails is refused with its reason and never shown as made. Needs
# the right to mount a small tmpfs (root); skipped otherwise.
if(NOT WIN32)
  find_program(PYTHON3 python3 REQUIRED)
  add_test(NAME e2e_o_day
           COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/e2e_o_day/o_day_test.py
                   $<TARGET_FILE:zekvpn>)
  set_tests_properties(e2e_o_day PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
