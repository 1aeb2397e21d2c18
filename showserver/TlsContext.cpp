#include "showserver/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace zv::showserver {

namespace ssl = boost::asio::ssl;

namespace {

// OpenSSL's own reasons for the last failure, innermost first ("no start line; PEM lib"), which
// say more than asio's error code.
std::string lastOpenSslError() {
  std::string reasons;
  while (unsigned long code = ERR_get_error()) {
    const char* reason = ERR_reason_error_string(code);
    if (!reasons.empty()) reasons += "; ";
    reasons += reason ? reason : "error " + std::to_string(code);
  }
  return reasons.empty() ? "unknown error" : reasons;
}

void requireReadable(const std::filesystem::path& file, const char* what) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(std::string("TLS ") + what + " " + file.string() + ": cannot be read");
}

}  // namespace

std::shared_ptr<ssl::context> TlsContext::load(const std::filesystem::path& certificate,
                                               const std::filesystem::path& key) {
  requireReadable(certificate, "certificate");
  requireReadable(key, "key");
  auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use |
                       ssl::context::no_compression);
  SSL_CTX* native = context->native_handle();
  // An encrypted key would otherwise ask for its pass phrase on the terminal of a server that may
  // run unattended: it fails instead, with the reason.
  SSL_CTX_set_default_passwd_cb(native, [](char*, int, int, void*) { return 0; });
  ERR_clear_error();
  if (SSL_CTX_use_certificate_chain_file(native, certificate.c_str()) != 1) {
    throw std::runtime_error("TLS certificate " + certificate.string() + ": " + lastOpenSslError());
  }
  bool loaded = SSL_CTX_use_PrivateKey_file(native, key.c_str(), SSL_FILETYPE_PEM) == 1;
  bool mismatch = !loaded && ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH;
  if (!loaded && !mismatch) {
    throw std::runtime_error("TLS key " + key.string() + ": " + lastOpenSslError() +
                             " (the key must be an unencrypted PEM file)");
  }
  if (mismatch || SSL_CTX_check_private_key(native) != 1) {
    ERR_clear_error();
    throw std::runtime_error("TLS key " + key.string() + " does not belong to the certificate " + certificate.string());
  }
  return context;
}

}  // namespace zv::showserver
