# The configuration loader under libFuzzer (native build only; needs clang,
# which scripts/setup.sh installs). It builds its own clang project beside
# this build and alone takes both cores for a short while: run serially.
if(NOT WIN32)
  add_test(NAME fuzz_nap_cau_hinh
           COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/chay.sh ${CMAKE_BINARY_DIR}/fuzz 20)
  set_tests_properties(fuzz_nap_cau_hinh PROPERTIES RUN_SERIAL TRUE TIMEOUT 900)
endif()
