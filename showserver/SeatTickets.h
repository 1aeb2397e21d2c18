#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv::showserver {

// Seat tickets, for a show that counts one vote per seat rather than per phone: each seat's code
// is "ZVSEAT:SEAT:MAC", MAC the first 128 bits of HMAC-SHA-256 of the seat name under the show's
// secret, in lowercase hexadecimal. The server checks a code with the secret alone; a code for
// a seat name it was not made for, or made under another secret, does not pass.
class SeatTickets {
 public:
  static constexpr std::string_view kPrefix = "ZVSEAT:";
  static constexpr std::size_t kMostSeatName = 40;
  static constexpr std::size_t kLeastSecret = 16;

  // The secret is the file's bytes, less a final line break. Throws std::runtime_error for a file
  // that cannot be read or holds fewer than kLeastSecret bytes.
  static SeatTickets load(const std::filesystem::path& secretFile);
  explicit SeatTickets(std::string secret);

  // Seat names are 1 to kMostSeatName letters, digits, '-', '_' and '.': they travel in a header.
  static bool isSeatName(std::string_view seat);
  // Throws std::invalid_argument for a seat name that is not one.
  std::string codeFor(std::string_view seat) const;
  // The seat a code is for, or nothing when it is not a code of this show's.
  std::optional<std::string> seatOf(std::string_view code) const;

 private:
  std::string mac(std::string_view seat) const;

  std::string secret_;
};

}  // namespace zv::showserver
