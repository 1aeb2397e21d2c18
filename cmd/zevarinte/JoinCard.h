#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zv {

class FontLibrary;
class World;

// The poster at the theatre's door: the QR code of the app's address, the address in large type
// and an invitation, in the app's look, an A4 page at 200 dpi.
//   zevarinte join-card --url https://teatro.example:8443/ --out door.png   (or door.pdf)
int runJoinCard(const std::vector<std::string>& args);

struct JoinCardPage {
  static constexpr int Width = 1654;  // A4 (210 x 297 mm) at 200 dots an inch
  static constexpr int Height = 2339;
  static constexpr double WidthMm = 210.0;
  static constexpr double HeightMm = 297.0;
};

// Why url cannot go on the poster (empty, not http(s)://HOST..., spaces or control characters,
// too long for a code a phone reads from a metre away), or nothing when it can.
std::optional<std::string> joinUrlProblem(const std::string& url);

// Builds the poster's canvas into world; fonts measure the address to fit it to the page.
void buildJoinCard(World& world, const std::string& url, FontLibrary& fonts);

}  // namespace zv
