// The installer folder "bo-cai" in the data folder and its listing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/moi_truong.h"

struct FileBoCai {
  std::string Ten;     // the name as stored
  std::string TenURL;  // the name escaped as one URL path segment
  int64_t Kb = 0;      // size in KiB, rounded up
};

// The folder's path; created (0755) when missing, a failure not reported.
std::string thuMucBoCai(platform::MoiTruong& mt);

// The folder's files (not subfolders) in byte order of their names. Entries
// whose information cannot be read are left out; a folder that cannot be read
// gives what was read up to then.
std::vector<FileBoCai> danhSachBoCai(platform::MoiTruong& mt);

// Letters, digits and - . _ ~ $ & + : = @ stay; every other byte is %XX.
std::string maHoaDoanDuongDan(const std::string& s);
