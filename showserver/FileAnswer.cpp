/*
 * Builds small uncached text answers whose body is a view into a string the answer itself owns.
 */
#include "showserver/FileAnswer.h"

namespace zv::showserver {

namespace http = boost::beast::http;

FileAnswer FileAnswer::plainText(http::status status, std::string_view text, bool head) {
  FileAnswer answer;
  answer.response.version(11);
  answer.response.result(status);
  answer.response.set(http::field::content_type, "text/plain; charset=utf-8");
  answer.response.set(http::field::cache_control, "no-store");
  answer.content = std::make_shared<const std::string>(text);
  // Set from the text even for a head request, which announces the length but leaves the body
  // empty.
  answer.response.content_length(answer.content->size());
  if (!head) answer.response.body() = {answer.content->data(), answer.content->size()};
  return answer;
}

}  // namespace zv::showserver
