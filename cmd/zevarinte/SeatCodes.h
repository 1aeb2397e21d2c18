#pragma once
#include <string>
#include <vector>

namespace zv {

// zevarinte seat-codes --seats FILE --secret FILE --out DIR: one QR code picture per seat of the
// seats file (one seat name a line; blank lines and # comments skipped), DIR/SEAT.png, for a show
// whose server counts one vote per seat (zevarinte-server --seats-secret FILE).
int runSeatCodes(const std::vector<std::string>& args);

}  // namespace zv
