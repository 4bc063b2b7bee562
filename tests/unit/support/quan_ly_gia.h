// A recording service manager for the install and uninstall steps: one
// service at most, its settings kept in memory, every call (and every handle
// closed) appended to `goi`, failures chosen per call. MoiTruongGia
// (support/moi_truong_gia.h) hands it out from ketNoiQuanLyDichVu and keeps
// its own calls (runs, sleeps, connections) in the same `goi`, so the order
// of all of them shows.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/service_manager.h"

namespace kiem_thu {

struct ManHinhQuanLy {
  std::vector<std::string> goi;
  bool tonTai = false;
  platform::CauHinhDichVu cauHinh;
  platform::KhoiPhuc khoiPhuc;
  bool khoiPhucKhiLoiThuong = false;
  // The state the stop control answers with, then those of later queries.
  uint32_t tinhKhiDung = platform::dv::kDaDung;
  std::deque<uint32_t> tinhLanHoi;
  Loi loiKetNoi, loiTao, loiMoTa, loiDoc, loiDoi, loiKhoiPhuc, loiCo, loiBatDau, loiDung, loiHoi;
  Loi loiMo, loiXoa;  // of an existing service
};

class DichVuGia : public platform::DichVuMo {
 public:
  explicit DichVuGia(ManHinhQuanLy& m) : m_(m) {}
  ~DichVuGia() override { m_.goi.push_back("dong dich vu"); }

  KetQua<platform::CauHinhDichVu> docCauHinh() override {
    m_.goi.push_back("doc");
    return {m_.cauHinh, m_.loiDoc};
  }
  Loi doiCauHinh(const platform::CauHinhDichVu& c) override {
    m_.goi.push_back("doi");
    if (!m_.loiDoi) m_.cauHinh = c;
    return m_.loiDoi;
  }
  Loi datMoTa(const std::string& moTa) override {
    m_.goi.push_back("mo ta");
    if (!m_.loiMoTa) m_.cauHinh.moTa = moTa;
    return m_.loiMoTa;
  }
  Loi datKhoiPhuc(const platform::KhoiPhuc& k) override {
    m_.goi.push_back("khoi phuc");
    if (!m_.loiKhoiPhuc) m_.khoiPhuc = k;
    return m_.loiKhoiPhuc;
  }
  Loi datKhoiPhucKhiLoiThuong(bool bat) override {
    m_.goi.push_back("co loi thuong");
    if (!m_.loiCo) m_.khoiPhucKhiLoiThuong = bat;
    return m_.loiCo;
  }
  Loi batDau() override {
    m_.goi.push_back("bat dau");
    return m_.loiBatDau;
  }
  KetQua<platform::TrangThaiDichVu> dieuKhien(uint32_t lenh) override {
    m_.goi.push_back("lenh " + std::to_string(lenh));
    platform::TrangThaiDichVu t;
    t.trangThai = m_.tinhKhiDung;
    return {t, m_.loiDung};
  }
  KetQua<platform::TrangThaiDichVu> trangThai() override {
    m_.goi.push_back("hoi");
    platform::TrangThaiDichVu t;
    t.trangThai = platform::dv::kDangDung;
    if (!m_.tinhLanHoi.empty()) {
      t.trangThai = m_.tinhLanHoi.front();
      m_.tinhLanHoi.pop_front();
    }
    return {t, m_.loiHoi};
  }
  Loi xoa() override {
    m_.goi.push_back("xoa");
    if (!m_.loiXoa) m_.tonTai = false;
    return m_.loiXoa;
  }

 private:
  ManHinhQuanLy& m_;
};

class QuanLyGia : public platform::QuanLyDichVu {
 public:
  explicit QuanLyGia(ManHinhQuanLy& m) : m_(m) {}
  ~QuanLyGia() override { m_.goi.push_back("dong quan ly"); }

  KetQua<std::unique_ptr<platform::DichVuMo>> mo(const std::string& ten) override {
    m_.goi.push_back("mo " + ten);
    if (!m_.tonTai) return {nullptr, Loi("mo dich vu " + ten + ": khong ton tai", 1060)};
    if (m_.loiMo) return {nullptr, m_.loiMo};
    return {std::make_unique<DichVuGia>(m_), Loi()};
  }
  KetQua<std::unique_ptr<platform::DichVuMo>> tao(const platform::ThongSoTao& t) override {
    m_.goi.push_back("tao " + t.ten);
    if (m_.loiTao) return {nullptr, m_.loiTao};
    m_.tonTai = true;
    m_.cauHinh = t.cauHinh;
    return {std::make_unique<DichVuGia>(m_), Loi()};
  }

 private:
  ManHinhQuanLy& m_;
};

}  // namespace kiem_thu
