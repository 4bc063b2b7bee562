# Benchmarks: every bench/*.cpp is a command of its own (build/<target>/<name>)
# that prints its figures. They are built with everything else but are not
# tests: run them by hand on a quiet machine.
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE zekcore)
endforeach()
