#pragma once
#include <boost/asio/ssl/context.hpp>
#include <filesystem>
#include <memory>

namespace zv::showserver {

// The server side of TLS: a certificate chain and its private key (PEM files), TLS 1.2 and later.
class TlsContext {
 public:
  // Throws std::runtime_error naming the file at fault: unreadable, not PEM, or a key that does
  // not belong to the certificate.
  static std::shared_ptr<boost::asio::ssl::context> load(const std::filesystem::path& certificate,
                                                         const std::filesystem::path& key);
};

}  // namespace zv::showserver
