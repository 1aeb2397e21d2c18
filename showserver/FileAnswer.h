#pragma once
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/span_body.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace zv::showserver {

// The answer to a request for a static file: its head, and a body that points into content,
// which the answer keeps alive, so a file cached in memory is sent without a copy.
struct FileAnswer {
  boost::beast::http::response<boost::beast::http::span_body<const char>> response;
  std::shared_ptr<const std::string> content;

  // A short plain-text answer (an error, a redirect's note), never cached; head: no body.
  static FileAnswer plainText(boost::beast::http::status status, std::string_view text, bool head);
};

}  // namespace zv::showserver
