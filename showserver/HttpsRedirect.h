#pragma once
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>

#include "showserver/FileAnswer.h"

namespace zv::showserver {

// The answer of the plain HTTP listener to a page request when the server also speaks HTTPS: a
// temporary redirect (307) to the same host and path on the HTTPS port, since phones' browsers
// give the camera only to secure pages. 400 when the Host header names no usable host.
FileAnswer httpsRedirect(const boost::beast::http::request<boost::beast::http::string_body>& request,
                         std::uint16_t httpsPort);

}  // namespace zv::showserver
