# The page templates in web/ are compiled into the program: a generated source
# holds each file's bytes, so nothing is read from disk at run time. It is
# made again whenever a template (or the generator) changes.
file(GLOB MAU_WEB CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/web/*.html)
set(MAU_NHUNG_CPP ${CMAKE_BINARY_DIR}/generated/web/mau_nhung.cpp)
add_custom_command(
  OUTPUT ${MAU_NHUNG_CPP}
  COMMAND ${CMAKE_COMMAND} -DTHU_MUC=${CMAKE_SOURCE_DIR}/src/web/web -DRA=${MAU_NHUNG_CPP}
          -P ${CMAKE_SOURCE_DIR}/src/web/nhung_mau.cmake
  DEPENDS ${MAU_WEB} ${CMAKE_SOURCE_DIR}/src/web/nhung_mau.cmake
  COMMENT "Embedding the page templates"
  VERBATIM)
target_sources(zekcore PRIVATE ${MAU_NHUNG_CPP})
