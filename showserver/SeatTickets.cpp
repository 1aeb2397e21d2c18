/*
 * Derives a seat's code from its name and one secret, and checks a presented code by deriving it
 * again, so no list of issued codes is kept. load() reads the secret and hands it to the
 * constructor. codeFor() and seatOf() both go through isSeatName() and mac(), which keeps the two
 * directions in step.
 */
#include "showserver/SeatTickets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zv::showserver {
namespace {
// 16 bytes become 32 hex digits, the length seatOf() demands after the colon.
constexpr std::size_t kMacBytes = 16;
}

SeatTickets SeatTickets::load(const std::filesystem::path& secretFile) {
  std::ifstream file(secretFile, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read the seats secret " + secretFile.string());
  std::string secret{std::istreambuf_iterator<char>(file), {}};
  // The newline goes first so that "\r\n" is dropped whole; the length is checked afterwards and
  // does not count the break.
  if (secret.ends_with('\n')) secret.pop_back();
  if (secret.ends_with('\r')) secret.pop_back();
  if (secret.size() < kLeastSecret) {
    throw std::runtime_error("the seats secret " + secretFile.string() + " holds fewer than " +
                             std::to_string(kLeastSecret) + " bytes (make one: head -c 32 /dev/urandom | base64)");
  }
  return SeatTickets(std::move(secret));
}

SeatTickets::SeatTickets(std::string secret) : secret_(std::move(secret)) {}

bool SeatTickets::isSeatName(std::string_view seat) {
  if (seat.empty() || seat.size() > kMostSeatName) return false;
  for (char c : seat) {
    // Spelled out as ranges so that the locale has no say. ':' must stay out: seatOf() takes the
    // first colon after the prefix as the end of the name.
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!plain) return false;
  }
  return true;
}

std::string SeatTickets::mac(std::string_view seat) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()), reinterpret_cast<const unsigned char*>(seat.data()),
            seat.size(), digest, &length) ||
      length < kMacBytes) {
    throw std::runtime_error("HMAC-SHA-256 failed");
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // High half first: the byte 0xA7 becomes "a7".
  for (std::size_t i = 0; i < kMacBytes; ++i) {
    text.push_back(kDigits[digest[i] >> 4]);
    text.push_back(kDigits[digest[i] & 0xF]);
  }
  return text;
}

std::string SeatTickets::codeFor(std::string_view seat) const {
  if (!isSeatName(seat)) {
    throw std::invalid_argument("'" + std::string(seat) + "' is no seat name (1 to " + std::to_string(kMostSeatName) +
                                " letters, digits, '-', '_' or '.')");
  }
  return std::string(kPrefix) + std::string(seat) + ":" + mac(seat);
}

std::optional<std::string> SeatTickets::seatOf(std::string_view code) const {
  if (!code.starts_with(kPrefix)) return std::nullopt;
  code.remove_prefix(kPrefix.size());
  auto colon = code.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view seat = code.substr(0, colon), given = code.substr(colon + 1);
  // The length must be settled before the comparison below, which reads expected.size() bytes from
  // both sides.
  if (!isSeatName(seat) || given.size() != 2 * kMacBytes) return std::nullopt;
  const std::string expected = mac(seat);
  // Compared in constant time, so the answer's timing tells nothing of the right code.
  if (CRYPTO_memcmp(expected.data(), given.data(), expected.size()) != 0) return std::nullopt;
  return std::string(seat);
}

}  // namespace zv::showserver
