// Errors are values: an operation returns a Loi (empty when it succeeded), or
// a KetQua holding its result and a Loi. Nothing is thrown across modules.
#pragma once

#include <string>
#include <utility>

// An error: its text, and the operating system's code when one caused it, so
// that a caller can test for a code (for example 1056, service already
// running) after the text has been wrapped.
class Loi {
 public:
  Loi() = default;
  explicit Loi(std::string thongDiep, long ma = 0)
      : co_(true), thongDiep_(std::move(thongDiep)), ma_(ma) {}

  explicit operator bool() const { return co_; }
  const std::string& text() const { return thongDiep_; }
  long ma() const { return ma_; }

  // "truoc: " + this error's text, keeping the code reachable (%w).
  Loi boc(const std::string& truoc) const { return Loi(truoc + ": " + thongDiep_, ma_); }

 private:
  bool co_ = false;
  std::string thongDiep_;
  long ma_ = 0;
};

template <typename T>
struct KetQua {
  T giaTri{};
  Loi loi;
};
