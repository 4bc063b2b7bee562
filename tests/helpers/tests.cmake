# The helper programs read their arguments through wmain on Windows, so that
# what a test sees is what Windows handed over, not an ANSI rendering of it.
if(WIN32)
  foreach(name in_tham_so wg_gia de_lai_con chay_khong_chuan cong_cu_treo)
    target_link_options(${name} PRIVATE -municode)
  endforeach()
  target_link_libraries(in_tham_so PRIVATE shell32)
endif()
