# Unit tests: every tests/unit/**/*_test.cpp goes into one GoogleTest binary.
if(WIN32)
  # Debian ships GoogleTest's source; build it with the cross compiler.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(GTEST_LIBS gmock gtest gtest_main)
else()
  find_package(GTest REQUIRED)
  set(GTEST_LIBS GTest::gmock GTest::gtest GTest::gtest_main)
endif()

file(GLOB_RECURSE UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
if(WIN32)
  list(FILTER UNIT_TESTS EXCLUDE REGEX "-posix_test\\.cpp$")
else()
  list(FILTER UNIT_TESTS EXCLUDE REGEX "-win32_test\\.cpp$")
endif()
add_executable(zekvpn_tests ${UNIT_TESTS})
target_include_directories(zekvpn_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/unit)
target_link_libraries(zekvpn_tests PRIVATE zekcore ${GTEST_LIBS})
target_compile_definitions(zekvpn_tests PRIVATE
  ZEK_TEST_HELPERS_DIR="$<TARGET_FILE_DIR:zekvpn_tests>")

# Under Wine every process start costs about a second: run the whole binary
# as one test there, natively one test per case.
if(WIN32)
  add_test(NAME unit COMMAND zekvpn_tests)
  # Judged by GoogleTest's own summary as well: a process that dies under Wine
  # (an unimplemented function, a crash) does not always end with a failing
  # status.
  set_tests_properties(unit PROPERTIES
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ test"
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\];Unhandled exception;unimplemented function"
    TIMEOUT 900)
else()
  include(GoogleTest)
  gtest_discover_tests(zekvpn_tests DISCOVERY_TIMEOUT 30)
endif()

# The clock once more in a zone seven hours east of UTC (a POSIX zone text,
# so no time zone database is needed; Wine reads TZ as well): the offset's
# value and sign are checked, not only its consistency.
add_test(NAME unit_mui_gio COMMAND zekvpn_tests --gtest_filter=DongHo.*)
set_tests_properties(unit_mui_gio PROPERTIES
  ENVIRONMENT "TZ=<+07>-7;ZEK_TEST_LECH_GIAY=25200"
  PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 2 tests"
  FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\];\\[  SKIPPED \\]")

# The offset at a given date in a zone with daylight saving time (again a
# POSIX zone text): summer and winter dates get their own offsets, whatever
# the date of the run.
add_test(NAME unit_mui_gio_mua_he COMMAND zekvpn_tests --gtest_filter=MuiGioCoGioMuaHe.*)
set_tests_properties(unit_mui_gio_mua_he PROPERTIES
  ENVIRONMENT "TZ=CET-1CEST,M3.5.0,M10.5.0/3;ZEK_TEST_MUI_GIO_CET=1"
  PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 2 tests"
  FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\];\\[  SKIPPED \\]")

# Small helper programs that tests start as child processes.
file(GLOB HELPER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/helpers/*.cpp)
foreach(src ${HELPER_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE zekcore)
  add_dependencies(zekvpn_tests ${name})
endforeach()
# The test host runs the program's own course.
target_link_libraries(zekvpn_gioi_han PRIVATE zekmain)

# End-to-end tests and other test groups register themselves here.
file(GLOB E2E_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/tests.cmake)
foreach(f ${E2E_CMAKE})
  include(${f})
endforeach()
