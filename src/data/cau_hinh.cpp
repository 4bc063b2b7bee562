/*
 * Places the data folder under the platform's shared program data folder.
 */
#include "data/cau_hinh.h"

#include "platform/paths.h"

std::string thuMucDuLieu() {
  return platform::noiDuongDan(platform::thuMucProgramData(), "RED-EDO");
}
