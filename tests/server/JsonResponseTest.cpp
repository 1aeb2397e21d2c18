#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "server/JsonResponse.h"

namespace zv {
namespace {

TEST(JsonResponse, ReadsEveryFieldAndSkipsOtherMembers) {
  // Names are matched by case, so the lower-case status must not overwrite STATUS, and the nested
  // ERROR object is passed over.
  auto answer =
      JsonResponse::decode(R"({"JSON":"j","STATUS":"OK","VALUE":"VOTING1","ITEMS":[7,3,-1,2147483647],"WAIT":"YES",)"
                           R"("VOTES":{"zeta":4,"alpha":0},"status":"no","ERROR":{"deep":[1]}})");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->JSON, "j");
  EXPECT_EQ(answer->STATUS, "OK");
  EXPECT_EQ(answer->VALUE, "VOTING1");
  // The last item, 2147483647, is the largest 32-bit signed value and must still be accepted.
  EXPECT_EQ(answer->ITEMS, (std::vector<std::int32_t>{7, 3, -1, 2147483647}));
  EXPECT_EQ(answer->WAIT, "YES");
  using Vote = std::pair<std::string, std::int32_t>;
  // Votes are a list of pairs rather than a sorted map. Sorting would put alpha before zeta and
  // fail here.
  EXPECT_EQ(answer->VOTES, (std::vector<Vote>{{"zeta", 4}, {"alpha", 0}})) << "in the answer's order";
  using M = JsonResponse::Member;
  for (M member : {M::JSON, M::STATUS, M::VALUE, M::ITEMS, M::VOTES, M::WAIT}) EXPECT_TRUE(answer->has(member));
}

// Whether a member was there at all, for a client that treats "no ITEMS" unlike "ITEMS: []".
TEST(JsonResponse, ReportsWhichMembersWerePresent) {
  using M = JsonResponse::Member;
  struct Case {
    const char* body;
    std::vector<M> present;
  };
  // Empty arrays, objects and strings count as present, while null and text members of another
  // type count as absent. The last case hides ITEMS inside another object, where it must not be
  // found.
  const Case cases[] = {
      {R"({"STATUS":"OK","ITEMS":[]})", {M::STATUS, M::ITEMS}},
      {R"({"STATUS":"OK","ITEMS":null,"WAIT":"YES"})", {M::STATUS, M::WAIT}},
      {R"({"STATUS":"OK","VOTES":{},"VALUE":""})", {M::STATUS, M::VOTES, M::VALUE}},
      {R"({"STATUS":"OK","VALUE":70,"WAIT":true,"JSON":{}})", {M::STATUS}},
      {R"({"OTHER":{"ITEMS":[1]}})", {}},
  };
  for (const auto& [body, present] : cases) {
    auto answer = JsonResponse::decode(body);
    ASSERT_TRUE(answer) << body;
    // All six members are checked in each case, so a bit set by mistake is caught as well as one
    // that is missing.
    for (M member : {M::JSON, M::STATUS, M::VALUE, M::ITEMS, M::VOTES, M::WAIT}) {
      bool expected = std::find(present.begin(), present.end(), member) != present.end();
      EXPECT_EQ(answer->has(member), expected) << body << " member bit " << static_cast<unsigned>(member);
    }
  }
}

// Only the shape of ITEMS and VOTES can make an answer undecodable; a text member of another type
// reads as absent, whatever it holds.
TEST(JsonResponse, ATextMemberOfAnotherTypeReadsAsAbsent) {
  const int levels = JsonResponse::kMaxNesting - 1;  // the deepest a member may go
  const std::string deep = std::string(levels, '[') + std::string(levels, ']');
  for (const std::string& body : {std::string(R"({"STATUS":1,"VALUE":70,"WAIT":true,"JSON":{"a":1}})"),
                                  std::string(R"({"STATUS":[],"VALUE":{"x":"y"},"WAIT":1.5,"JSON":false})"),
                                  R"({"STATUS":)" + deep + "}"}) {
    SCOPED_TRACE(body.substr(0, 80));
    auto answer = JsonResponse::decode(body);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->STATUS.empty());
    EXPECT_TRUE(answer->VALUE.empty());
    EXPECT_TRUE(answer->WAIT.empty());
    EXPECT_TRUE(answer->JSON.empty());
    EXPECT_EQ(answer->present, 0u);
  }
}

TEST(JsonResponse, AbsentOrNullMembersLeaveFieldsEmpty) {
  for (const char* body : {"{}", R"({"STATUS":null,"ITEMS":null,"VOTES":null})", " { } \n"}) {
    SCOPED_TRACE(body);
    auto answer = JsonResponse::decode(body);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->STATUS.empty());
    EXPECT_TRUE(answer->VALUE.empty());
    EXPECT_TRUE(answer->ITEMS.empty());
    EXPECT_TRUE(answer->VOTES.empty());
    EXPECT_EQ(answer->present, 0u);
  }
}

// A blank body returns an empty result instead of throwing, so a caller can tell a silent server
// from an unreadable answer.
TEST(JsonResponse, AnEmptyBodyDecodesToNothing) {
  EXPECT_FALSE(JsonResponse::decode(""));
  EXPECT_FALSE(JsonResponse::decode(" \r\n"));
}

TEST(JsonResponse, UndecodableBodies) {
  struct Case {
    std::string body;
    const char* mentions;
  };
  // Within the size limit, deep enough to overflow the stack of a reader that recursed.
  const std::string deep = std::string(30000, '[') + std::string(30000, ']');
  const Case cases[] = {
      {"<html><body>502 Bad Gateway</body></html>", "parse error"},
      {R"({"STATUS":"OK")", "parse error"},
      {"[1,2]", "not a JSON object"},
      {"\"OK\"", "not a JSON object"},
      {"null", "not a JSON object"},
      {R"({"STATUS":"OK","ITEMS":"1,2"})", "ITEMS is not an array"},
      {R"({"STATUS":"OK","ITEMS":[1,"2"]})", "ITEMS[1] is not an integer"},
      {R"({"STATUS":"OK","ITEMS":[1.5]})", "ITEMS[0] is not an integer"},
      {R"({"STATUS":"OK","ITEMS":[2147483648]})", "out of the 32-bit range"},
      {R"({"STATUS":"OK","ITEMS":[-2147483649]})", "out of the 32-bit range"},
      {R"({"STATUS":"OK","VOTES":[1]})", "VOTES is not an object"},
      {R"({"STATUS":"OK","VOTES":{"a":true}})", "VOTES.a is not an integer"},
      {"{\"STATUS\":\"\xff\"}", "parse error"},
      // Refused at the first level of the wrong shape, long before the nesting limit.
      {deep, "not a JSON object: an array"},
      {R"({"ITEMS":{"a":)" + deep + "}}", "ITEMS is not an array: an object"},
      {R"({"VOTES":)" + deep + "}", "VOTES is not an object: an array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 80));
    EXPECT_THAT([&] { JsonResponse::decode(c.body); },
                ::testing::ThrowsMessage<JsonResponse::DecodeError>(::testing::HasSubstr(c.mentions)));
  }
}

TEST(JsonResponse, AnErrorShowsOnlyTheStartOfALargeAnswer) {
  std::string accented;
  // Each of these letters takes two bytes in UTF-8, C3 then A0, so the text is 2000 bytes long and
  // well above the limit checked below.
  for (int i = 0; i < 1000; ++i) accented += "\u00e0";
  // Unterminated text: the reader's message quotes all it read. Two paddings, so that one of them
  // puts the cut inside a two-byte character.
  for (const std::string& body : {"\"" + std::string(1 << 20, 'x'), R"({"ITEMS":[")" + std::string(1 << 20, 'x') + "\"]}",
                                  "\"" + accented, "\"a" + accented}) {
    try {
      JsonResponse::decode(body);
      // Reached when no exception was thrown, which would otherwise let the test pass without
      // checking anything.
      ADD_FAILURE() << "decoded " << body.substr(0, 20);
    } catch (const JsonResponse::DecodeError& error) {
      std::string_view text = error.what();
      EXPECT_LE(text.size(), 300u) << text.substr(0, 80);
      // C3 starts the character and A0 ends it. A cut between the two would leave one C3 more than
      // there are A0 bytes. For the bodies made of x both counts are zero.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\xC3'), std::count(text.begin(), text.end(), '\xA0'))
          << "only whole characters: " << text;
    }
  }
}

// Nesting deeper than an answer needs is refused as it is met, wherever it is: deep enough, it
// once overflowed the stack of the app and the console.
TEST(JsonResponse, NestingIsRefusedPastItsLimit) {
  const auto nested = [](int levels) {
    return R"({"STATUS":"OK","X":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_EQ(JsonResponse::decode(nested(JsonResponse::kMaxNesting))->STATUS, "OK");
  for (int levels : {JsonResponse::kMaxNesting + 1, 30000}) {
    SCOPED_TRACE(levels);
    EXPECT_THAT([&] { JsonResponse::decode(nested(levels)); },
                ::testing::ThrowsMessage<JsonResponse::DecodeError>(::testing::HasSubstr("nested deeper than 8 levels")));
  }
}

// An answer far past any real one is refused before it is read; one at the limit is read.
TEST(JsonResponse, AnAnswerPastTheSizeLimitIsRefusedUnread) {
  const std::string answer = R"({"STATUS":"OK"})";
  const std::string atLimit = answer + std::string(JsonResponse::kMaxAnswerBytes - answer.size(), ' ');
  EXPECT_EQ(JsonResponse::decode(atLimit)->STATUS, "OK");
  EXPECT_THAT([&] { JsonResponse::decode(atLimit + " "); },
              ::testing::ThrowsMessage<JsonResponse::DecodeError>(::testing::HasSubstr("65537 bytes, more than any answer")));
}

// A name or a text in an error goes to the log: it stays on the error's one line.
TEST(JsonResponse, AnErrorTextKeepsToOneLine) {
  for (const std::string body : {R"({"VOTES":{"a\nb":1.5}})", "{\"VOTES\":{\"a\\r\\nvote voto1_duca\":true}}",
                                 "{\"STATUS\":\"a\nb\"}"}) {
    SCOPED_TRACE(body);
    try {
      JsonResponse::decode(body);
      ADD_FAILURE() << "decoded";
    } catch (const JsonResponse::DecodeError& error) {
      EXPECT_THAT(error.what(), ::testing::Not(::testing::ContainsRegex("[\r\n]")));
    }
  }
  EXPECT_THAT([] { JsonResponse::decode(R"({"VOTES":{"a\nb":1.5}})"); },
              ::testing::ThrowsMessage<JsonResponse::DecodeError>(::testing::HasSubstr(R"(VOTES.a\nb is not an integer)")));
}

// A member met twice counts as its last occurrence; a counter key met twice keeps its first place.
TEST(JsonResponse, RepeatedMembersAndKeys) {
  auto answer = JsonResponse::decode(
      R"({"STATUS":"ERROR","STATUS":"OK","VALUE":"A","VALUE":1,"ITEMS":[1],"ITEMS":[2,3],"VOTES":{"a":1,"b":2,"a":5}})");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->STATUS, "OK");
  EXPECT_FALSE(answer->has(JsonResponse::Member::VALUE));
  EXPECT_THAT(answer->ITEMS, ::testing::ElementsAre(2, 3));
  using Vote = std::pair<std::string, std::int32_t>;
  EXPECT_THAT(answer->VOTES, ::testing::ElementsAre(Vote{"a", 5}, Vote{"b", 2}));
}

}  // namespace
}  // namespace zv
