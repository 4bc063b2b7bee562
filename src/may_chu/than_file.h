// A Beast body that sends one byte range of an open file, read in 512 KiB
// pieces while the socket takes them, so that a download of any size holds
// one piece in memory. (Beast's own file body sends whole files only, in
// 4 KiB pieces.)
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <memory>
#include <utility>

#include "may_chu/file_beast.h"

namespace web {

struct ThanFile {
  struct value_type {
    boost::beast::file file;  // open for reading
    uint64_t batDau = 0;
    uint64_t doDai = 0;
  };

  static uint64_t size(const value_type& v) { return v.doDai; }

  class writer {
   public:
    using const_buffers_type = boost::asio::const_buffer;

    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>&, value_type& v) : than_(v) {}

    void init(boost::beast::error_code& ec) {
      than_.file.seek(than_.batDau, ec);
      conLai_ = than_.doDai;
      if (!ec && conLai_ > 0) dem_.reset(new char[kManh]);
    }

    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
      ec = {};
      if (conLai_ == 0) return boost::none;
      size_t muon = conLai_ < kManh ? static_cast<size_t>(conLai_) : kManh;
      size_t doc = than_.file.read(dem_.get(), muon, ec);
      if (ec) return boost::none;
      if (doc == 0) {
        // The file became shorter than its announced length.
        ec = boost::beast::http::error::short_read;
        return boost::none;
      }
      conLai_ -= doc;
      return std::make_pair(const_buffers_type(dem_.get(), doc), conLai_ > 0);
    }

   private:
    static constexpr size_t kManh = 512 * 1024;
    value_type& than_;
    uint64_t conLai_ = 0;
    std::unique_ptr<char[]> dem_;
  };
};

}  // namespace web
