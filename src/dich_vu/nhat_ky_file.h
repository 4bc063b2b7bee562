// The service's log file and its one earlier generation: the file is moved
// to its name followed by ".cu" (replacing an older one) and a new one is
// started when it is above the limit, both when it is opened and as soon as a
// line takes it past the limit while the service runs, so that a flood of
// lines (refused logins, say) never fills the disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/moi_truong.h"
#include "platform/nhat_ky.h"

class FileNhatKy : public platform::NoiNhatKy {
 public:
  // 5 MiB; a file of exactly this size stays.
  static constexpr int64_t kGioiHan = 5242880;

  // Opens duongDan for appending (created 0640), after moving a file above
  // gioiHan aside, all through mt's files (mt outlives the object; none of
  // them logs, since ghi runs under the logger's lock). Null when it cannot
  // be opened.
  static std::unique_ptr<FileNhatKy> mo(platform::MoiTruong& mt, const std::string& duongDan,
                                        int64_t gioiHan = kGioiHan);

  // Appends one line; a file that is then above the limit is closed, moved
  // aside and started anew. A move that fails (the file held by another
  // program) leaves the file growing; it is tried again once the file has
  // grown by another sixteenth of the limit, not on every line. False when
  // the line could not be written.
  bool ghi(const std::string& noiDung) override;
  void dong() { file_.dong(); }

 private:
  FileNhatKy(platform::MoiTruong& mt, const std::string& duongDan, int64_t gioiHan)
      : mt_(mt), duongDan_(duongDan), gioiHan_(gioiHan) {}
  // Moves a file above the limit aside (when due), then opens the path.
  bool moFile();

  platform::MoiTruong& mt_;
  std::string duongDan_;
  int64_t gioiHan_;
  platform::FileGhiNoi file_;
  int64_t kichThuoc_ = 0;  // the file's size as far as this process wrote it
  int64_t thuLaiTu_ = 0;   // no move is tried below this size
};

// The log file opened at its first line, so that a run that logs nothing
// leaves no file behind: go-bo, which logs only the steps that failed. A line
// that cannot be written goes to standard error (NoiNhatKy).
class NhatKyKhiCan : public platform::NoiNhatKy {
 public:
  // mt outlives the object.
  NhatKyKhiCan(platform::MoiTruong& mt, std::string duongDan)
      : mt_(mt), duongDan_(std::move(duongDan)) {}
  bool ghi(const std::string& dong) override {
    if (!file_) file_ = FileNhatKy::mo(mt_, duongDan_);
    return file_ && file_->ghi(dong);
  }

 private:
  platform::MoiTruong& mt_;
  std::string duongDan_;
  std::unique_ptr<FileNhatKy> file_;
};
