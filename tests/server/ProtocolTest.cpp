/*
 * Fixes the words exchanged with the show server: the status strings and their numbers, the member
 * names of an answer, the fixed queries, and the escaping of values placed in a query. Expected
 * values are spelled out as literals, so a change to a shared constant fails here before it breaks
 * the exchange with a server that still uses the old word. Unknown status text and unknown numbers
 * both fall back to the error status.
 */
#include <gtest/gtest.h>

#include "server/Protocol.h"

namespace zv::protocol {
namespace {

// Written out here, not taken from the table under test, so that a misspelt wire string fails.
TEST(StatusStrings, TheElevenStringsBothWays) {
  const std::pair<ServerStatus, const char*> expected[] = {
      {ServerStatus::NotStarted, "NOT_STARTED"},       {ServerStatus::InProgress, "IN_PROGRESS"},
      {ServerStatus::Voting1, "VOTING1"},              {ServerStatus::Voting2, "VOTING2"},
      {ServerStatus::Voting3, "VOTING3"},              {ServerStatus::Voting4, "VOTING4"},
      {ServerStatus::Voting5, "VOTING5"},              {ServerStatus::Investigation1, "INVESTIGATION1"},
      {ServerStatus::Investigation2, "INVESTIGATION2"}, {ServerStatus::Ok, "OK"},
      {ServerStatus::Error, "ERROR"},
  };
  // The numeric values are pinned too, gaps included, so inserting or reordering a status cannot
  // silently renumber the others.
  const std::pair<ServerStatus, int> values[] = {
      {ServerStatus::NotStarted, 10}, {ServerStatus::InProgress, 20},     {ServerStatus::Voting1, 30},
      {ServerStatus::Voting2, 40},    {ServerStatus::Voting3, 41},        {ServerStatus::Voting4, 42},
      {ServerStatus::Voting5, 43},    {ServerStatus::Investigation1, 50}, {ServerStatus::Investigation2, 60},
      {ServerStatus::Ok, 70},         {ServerStatus::Error, 80},
  };
  // Checks both directions for each status, so two statuses sharing one string would fail on the
  // way back.
  for (const auto& [status, text] : expected) {
    EXPECT_EQ(StringToEnum(text), status) << text;
    EXPECT_EQ(EnumToString(status), text);
    EXPECT_EQ(statusText(status), text);
    EXPECT_TRUE(IsStatusString(text)) << text;
  }
  for (const auto& [status, value] : values) EXPECT_EQ(static_cast<int>(status), value);
  // A status added to the table makes this count fail, a reminder to extend both lists above.
  EXPECT_EQ(kStatusNames.size(), 11u);
}

TEST(WireWords, AnswerMembersAndTheirWords) {
  EXPECT_EQ(kStatusMember, "STATUS");
  EXPECT_EQ(kValueMember, "VALUE");
  EXPECT_EQ(kItemsMember, "ITEMS");
  EXPECT_EQ(kVotesMember, "VOTES");
  EXPECT_EQ(kWaitMember, "WAIT");
  EXPECT_EQ(kJsonMember, "JSON");
  EXPECT_EQ(kOk, "OK");
  EXPECT_EQ(kWaitYes, "YES");
  EXPECT_EQ(kWaitNo, "NO");
  // A query is the part after the question mark. The server address is put in front of it when a
  // request is made.
  EXPECT_EQ(kStatusQuery, "get_value&key=STATUS");
  EXPECT_EQ(kItemsQuery, "get_value_hash&key=ITEMS_COLLECTED");
}

TEST(StatusStrings, AnythingElseReadsAsError) {
  // Matching is exact: case, blanks and the underscore all matter, and nothing is trimmed.
  for (std::string_view text : {"voting4", "VOTING 4", "", " OK", "OK ", "Ok", "NOT-STARTED"}) {
    EXPECT_EQ(StringToEnum(text), ServerStatus::Error) << '"' << text << '"';
    // The text ERROR and unknown text both read as the error status, so this second function is
    // what tells them apart.
    EXPECT_FALSE(IsStatusString(text));
  }
  EXPECT_EQ(StringToEnum("VOTING4"), ServerStatus::Voting4);
}

TEST(StatusStrings, UnknownNumberWritesError) {
  // 99 belongs to no status, so the lookup finds no entry and has to fall back.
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
  // Unescaped, the ampersand would start a second parameter. It becomes %26 and the equals sign
  // %3D, so the whole text stays one value.
  EXPECT_EQ(encodeQueryValue("OK&key=STATUS"), "OK%26key%3DSTATUS");
  EXPECT_EQ(encodeQueryValue("A B#"), "A%20B%23");
  // Escaping works on bytes, not characters: the accented letter is C3 A0 in UTF-8 and gives two
  // escapes.
  EXPECT_EQ(encodeQueryValue("città"), "citt%C3%A0");
  EXPECT_EQ(encodeQueryValue(""), "");
}

}  // namespace
}  // namespace zv::protocol
