# The page templates in mau/ are compiled into the program: a generated source
# holds each file's bytes, so nothing is read from disk at run time. It is
# made again whenever a template (or the generator) changes.
# The page scripts come along under "js/": ours, and the QR code encoder of
# Debian's node-qrcode-generator (a browser asset, the same for both targets).
file(GLOB MAU_WEB CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/trang/mau/*.html)
set(QRCODE_JS /usr/share/javascript/qrcode-generator/qrcode.js)
if(NOT EXISTS ${QRCODE_JS})
  message(FATAL_ERROR "${QRCODE_JS} is missing: run scripts/setup.sh (node-qrcode-generator)")
endif()
file(GLOB JS_WEB CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/trang/js/*.js)
list(APPEND JS_WEB ${QRCODE_JS})
list(JOIN JS_WEB "|" TEP_JS)
set(MAU_NHUNG_CPP ${CMAKE_BINARY_DIR}/generated/trang/mau_nhung.cpp)
add_custom_command(
  OUTPUT ${MAU_NHUNG_CPP}
  COMMAND ${CMAKE_COMMAND} -DTHU_MUC=${CMAKE_SOURCE_DIR}/src/trang/mau -DRA=${MAU_NHUNG_CPP}
          -DTEP_JS=${TEP_JS}
          -P ${CMAKE_SOURCE_DIR}/src/trang/nhung_mau.cmake
  DEPENDS ${MAU_WEB} ${JS_WEB} ${CMAKE_SOURCE_DIR}/src/trang/nhung_mau.cmake
  COMMENT "Embedding the page templates"
  VERBATIM)
target_sources(zekcore PRIVATE ${MAU_NHUNG_CPP})
