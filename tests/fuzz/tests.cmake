# The configuration loader under libFuzzer (native build only). clang builds
# it as a project of its own in fuzz/ beside this build, as a step of every
# build of this one (ccache keeps that cheap), so the test only runs it.
# Without clang or its libFuzzer (scripts/setup.sh installs both) the test
# is skipped.
if(NOT WIN32)
  find_program(ZEK_CLANGXX clang++)
  set(ZEK_LIBFUZZER "")
  if(ZEK_CLANGXX)
    execute_process(COMMAND ${ZEK_CLANGXX} -print-file-name=libclang_rt.fuzzer-x86_64.a
                    OUTPUT_VARIABLE ZEK_LIBFUZZER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(IS_ABSOLUTE "${ZEK_LIBFUZZER}" AND EXISTS "${ZEK_LIBFUZZER}")
    include(ExternalProject)
    set(FUZZ_LAUNCHER "")
    if(CMAKE_CXX_COMPILER_LAUNCHER)
      set(FUZZ_LAUNCHER -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
    endif()
    ExternalProject_Add(fuzz_nap_cau_hinh_build
      SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
      BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${ZEK_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                 ${FUZZ_LAUNCHER}
      # Two jobs: the machine's cores are shared with the rest of this build.
      BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j2
      BUILD_ALWAYS TRUE
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/fuzz/fuzz_nap_cau_hinh)
    add_test(NAME fuzz_nap_cau_hinh
             COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/chay.sh
                     ${CMAKE_BINARY_DIR}/fuzz/fuzz_nap_cau_hinh 20)
    # The fuzzer alone takes both cores for its 20 s: run serially.
    set_tests_properties(fuzz_nap_cau_hinh PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
  else()
    add_test(NAME fuzz_nap_cau_hinh
             COMMAND sh -c "echo 'clang++ hoac libFuzzer khong co: bo qua' && exit 77")
    set_tests_properties(fuzz_nap_cau_hinh PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endif()
