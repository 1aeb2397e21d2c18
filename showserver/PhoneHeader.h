#pragma once
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string_view>

namespace zv::showserver {

// The phone id a request carries in its X-Zevarinte-Phone header, or empty. A value of any other
// shape counts as no id and is logged, at most one line a second and without the value, since
// ids are not to be written out.
// The seat code a request carries in X-Zevarinte-Seat, or empty; checked by the vote itself.
std::string_view seatCodeOf(const boost::beast::http::request<boost::beast::http::string_body>& request);

std::string_view phoneIdOf(const boost::beast::http::request<boost::beast::http::string_body>& request,
                           std::string_view peer);

}  // namespace zv::showserver
