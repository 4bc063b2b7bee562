// A history held in memory for tests: what a test puts in its fields is what
// the reads answer, and events are kept in the order written.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lich_su/lich_su.h"

namespace kiem_thu {

// Stands in for the history by answering each read from public maps that a test fills beforehand,
// and by appending written events to a private list. Reads that return KetQua hand back loiDoc
// beside the value, so a test can have data and an error together. Only the event list is guarded
// by mu_; the maps have no lock, so they must not be changed while another thread reads them.
class LichSuGia : public lich_su::LichSu {
 public:
  std::map<std::string, lich_su::LuuLuong> tongThang;
  std::map<std::string, int64_t> thay;
  std::string loiCanhBao;
  std::map<std::string, std::vector<lich_su::CotLuuLuong>> gio, ngay;
  std::map<std::string, std::vector<lich_su::PhienKetNoi>> phien;
  std::map<std::string, lich_su::MayTrongLichSu> cacMay;
  Loi loiDoc;  // every database read fails with it when set

  std::vector<lich_su::SuKien> daGhi() {
    std::lock_guard<std::mutex> giu(mu_);
    return suKien_;
  }

  std::atomic<int64_t> tuDauThang{0};  // the start of the month last asked about

  std::map<std::string, lich_su::LuuLuong> tongTuDauThang(int64_t tu) override {
    // The argument is kept so a test can check which month start was asked for; it does not filter
    // the answer.
    tuDauThang = tu;
    return tongThang;
  }
  std::map<std::string, int64_t> lanCuoiThay() override { return thay; }
  std::string canhBao() override { return loiCanhBao; }
  KetQua<std::vector<lich_su::CotLuuLuong>> theoGio(const std::string& id, int64_t,
                                                    int64_t) override {
    // operator[] adds an empty entry for an unknown id, so the answer is an empty list, and even
    // this read may change the map.
    return {gio[id], loiDoc};
  }
  KetQua<std::vector<lich_su::CotLuuLuong>> theoNgay(const std::string& id, int64_t,
                                                     int64_t) override {
    return {ngay[id], loiDoc};
  }
  KetQua<lich_su::LuuLuong> tongKhoang(const std::string& id, int64_t tu, int64_t den) override {
    lich_su::LuuLuong tong;
    for (const lich_su::CotLuuLuong& c : ngay[id]) {
      // The range is half open: with columns starting at 0, 10 and 20, tu = 0 and den = 20 add up
      // the first two only.
      if (c.batDau < tu || c.batDau >= den) continue;
      tong.nhan += c.luuLuong.nhan;
      tong.gui += c.luuLuong.gui;
    }
    return {tong, loiDoc};
  }
  KetQua<std::vector<lich_su::PhienKetNoi>> phienGanNhat(const std::string& id,
                                                         size_t soToiDa) override {
    std::vector<lich_su::PhienKetNoi> ra = phien[id];
    // The front of the list is kept, so a test must store the newest sessions first.
    if (ra.size() > soToiDa) ra.resize(soToiDa);
    return {ra, loiDoc};
  }
  KetQua<std::optional<lich_su::MayTrongLichSu>> may(const std::string& id) override {
    auto it = cacMay.find(id);
    if (it == cacMay.end()) return {std::nullopt, loiDoc};
    return {it->second, loiDoc};
  }
  // Newest first; loc compared as is (the real history also folds letters).
  KetQua<lich_su::TrangSuKien> suKien(const std::string& loc, size_t boQua,
                                      size_t soToiDa) override {
    lich_su::TrangSuKien ra;
    // daGhi takes mu_ itself and returns a copy; holding mu_ here as well would deadlock.
    std::vector<lich_su::SuKien> tatCa = daGhi();
    for (auto it = tatCa.rbegin(); it != tatCa.rend(); ++it) {
      std::string chu = it->taiKhoan + " " + it->diaChi + " " + it->viec + " " + it->tenMay + " " +
                        it->idMay + " " + it->ketQua;
      if (!loc.empty() && chu.find(loc) == std::string::npos) continue;
      // ra.tong doubles as the index of the current match. With 5 matches, boQua 2 and soToiDa 2,
      // matches 2 and 3 are kept, and tong still ends at 5.
      if (ra.tong >= boQua && ra.suKien.size() < soToiDa) ra.suKien.push_back(*it);
      ++ra.tong;
    }
    return {ra, loiDoc};
  }
  void ghiSuKien(const lich_su::SuKien& sk) override {
    std::lock_guard<std::mutex> giu(mu_);
    suKien_.push_back(sk);
  }

 private:
  std::mutex mu_;
  std::vector<lich_su::SuKien> suKien_;
};

}  // namespace kiem_thu
