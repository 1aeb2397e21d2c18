/*
 * Checks that a seat code, made of the prefix ZVSEAT, the seat and 32 characters of MAC, passes
 * only whole and under the secret that made it. The global kShow makes and checks codes in the
 * first test and gives the reference code in the second, which reads the same secret from a file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "showserver/ChildProcess.h"
#include "showserver/SeatTickets.h"

namespace zv::showserver {
namespace {

const SeatTickets kShow("the show's own secret, 40 bytes long....");

TEST(SeatTickets, ACodeNamesItsSeatAndNothingElsePasses) {
  const std::string code = kShow.codeFor("A-12");
  EXPECT_EQ(code.rfind("ZVSEAT:A-12:", 0), 0u);
  EXPECT_EQ(code.size(), std::string("ZVSEAT:A-12:").size() + 32);
  EXPECT_EQ(kShow.seatOf(code), "A-12");
  std::string forged = code;
  // Whatever digit the MAC ends in, this picks a different one, so the forged code can't equal the
  // real one by chance.
  forged.back() = forged.back() == '0' ? '1' : '0';
  const std::string mac = code.substr(code.rfind(':') + 1);
  const std::string refused[] = {
      forged,                                                  // one digit changed
      "ZVSEAT:A-13:" + mac,                                    // another seat, the same MAC
      SeatTickets("another show's secret of some length").codeFor("A-12"),
      code.substr(0, code.size() - 1),                         // short
      code + "0",                                              // long
      "zvseat:A-12:" + mac,
      "ZVSEAT:A 12:" + mac,
      "ZVSEAT::" + mac,
      "",
      "A-12",
  };
  for (const auto& attempt : refused) EXPECT_FALSE(kShow.seatOf(attempt)) << attempt;
  for (const char* bad : {"", "A 12", "A/12", "ü", "0123456789012345678901234567890123456789X"}) {
    EXPECT_THROW(kShow.codeFor(bad), std::invalid_argument) << bad;
  }
}

TEST(SeatTickets, TheSecretComesFromAFileLessItsLineBreakAndIsNotTooShort) {
  testing::TempFolder folder;
  const std::string file = folder.path() + "/secret";
  std::ofstream(file) << "the show's own secret, 40 bytes long....\n";
  EXPECT_EQ(SeatTickets::load(file).codeFor("B7"), kShow.codeFor("B7"));
  // Opening the file again truncates it. The temporary stream closes at the end of the statement,
  // so the text is written before load reads it.
  std::ofstream(file) << "short\n";
  EXPECT_THROW(SeatTickets::load(file), std::runtime_error);
  EXPECT_THROW(SeatTickets::load(folder.path() + "/none"), std::runtime_error);
}

}  // namespace
}  // namespace zv::showserver
