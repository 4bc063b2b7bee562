// Beast's file type. On Windows it is Beast's Win32 file (the build defines
// BOOST_BEAST_USE_WIN32_FILE for every unit); with MinGW Beast would otherwise
// fall back to stdio, which opens names through the ANSI code page
// (Vietnamese names fail) and seeks with a 32-bit long (files over 2 GiB).
#pragma once

#if defined(_WIN32) && !defined(BOOST_BEAST_USE_WIN32_FILE)
#error "BOOST_BEAST_USE_WIN32_FILE must be defined by the build for every unit"
#endif
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/file.hpp>
#include <string>

#include "platform/moi_truong.h"

namespace web {

// Opens a file to send. Beast's own open shares a file with readers only, so
// a slow download would keep the administrator from replacing or deleting
// it; this one lets others rename and delete it meanwhile.
inline void moFileGui(platform::MoiTruong& mt, boost::beast::file& f, const std::string& duongDan,
                      boost::beast::error_code& ec) {
  KetQua<intptr_t> kq = mt.moFileDoc(duongDan);
  if (kq.loi) {
    ec = {static_cast<int>(kq.loi.ma()), boost::system::system_category()};
    return;
  }
#ifdef _WIN32
  f.native_handle(reinterpret_cast<boost::beast::file::native_handle_type>(kq.giaTri));
#else
  f.native_handle(static_cast<boost::beast::file::native_handle_type>(kq.giaTri));
#endif
  ec = {};
}

}  // namespace web
