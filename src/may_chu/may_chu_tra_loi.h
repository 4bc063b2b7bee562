// Between Beast's messages and the handlers' YeuCau and TraLoi.
#pragma once

#include <boost/beast/http.hpp>
#include <optional>
#include <string>

#include "may_chu/file_beast.h"
#include "may_chu/http.h"
#include "may_chu/than_file.h"

namespace web {

// The request as the handlers see it; false when its target cannot be read.
bool taoYeuCau(boost::beast::http::request<boost::beast::http::string_body>& req, YeuCau& yc);

// What goes on the wire for one answer: headers and either a text body or a
// range of a file that is read while the socket takes it.
struct CauTraLoi {
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> vanBan;
  std::optional<boost::beast::http::response<ThanFile>> file;
  std::optional<boost::beast::http::response<boost::beast::http::empty_body>> rong;

  bool giuKetNoi() const;
};

// A short text answer that closes the connection.
void traLoiDonGian(CauTraLoi& ra, boost::beast::http::status ma, const std::string& than,
                   unsigned phienBan);

// Turns the handler's answer into the message to send. The file is opened
// here, on the worker, so the network threads never wait on the disk, through
// mt, which also takes the line of a file that cannot be opened.
void taoCauTraLoi(platform::MoiTruong& mt, TraLoi& w, bool laHead, bool giuKetNoi,
                  unsigned phienBan, CauTraLoi& ra);

}  // namespace web
