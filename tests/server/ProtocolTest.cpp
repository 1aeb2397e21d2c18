#include <gtest/gtest.h>

#include "server/Protocol.h"

namespace zv::protocol {
namespace {

TEST(StatusStrings, RoundTripOnEveryEntry) {
  for (const auto& entry : kStatusNames) {
    EXPECT_EQ(StringToEnum(entry.text), entry.status) << entry.text;
    EXPECT_EQ(EnumToString(entry.status), entry.text);
  }
}

TEST(StatusStrings, AnythingElseReadsAsError) {
  for (std::string_view text : {"voting4", "VOTING 4", "", " OK", "OK ", "Ok", "NOT-STARTED"}) {
    EXPECT_EQ(StringToEnum(text), ServerStatus::Error) << '"' << text << '"';
    EXPECT_FALSE(IsStatusString(text));
  }
  EXPECT_EQ(StringToEnum("VOTING4"), ServerStatus::Voting4);
}

TEST(StatusStrings, UnknownNumberWritesError) {
  EXPECT_EQ(EnumToString(static_cast<ServerStatus>(99)), "ERROR");
  EXPECT_EQ(EnumToString(ServerStatus::Error), "ERROR");
}

}  // namespace
}  // namespace zv::protocol

namespace zv::protocol {
namespace {

TEST(QueryValues, StatusStringsAndKeysTravelUnchangedAnythingElseCannotAddParameters) {
  for (const auto& entry : kStatusNames) EXPECT_EQ(encodeQueryValue(entry.text), entry.text);
  EXPECT_EQ(encodeQueryValue("voto1_duca-2.x~"), "voto1_duca-2.x~");
  EXPECT_EQ(encodeQueryValue("OK&key=STATUS"), "OK%26key%3DSTATUS");
  EXPECT_EQ(encodeQueryValue("A B#"), "A%20B%23");
  EXPECT_EQ(encodeQueryValue("città"), "citt%C3%A0");
  EXPECT_EQ(encodeQueryValue(""), "");
}

}  // namespace
}  // namespace zv::protocol
