#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/JsonResponse.h"

namespace zv {
namespace {

TEST(JsonResponse, ReadsEveryFieldAndSkipsOtherMembers) {
  auto answer =
      JsonResponse::decode(R"({"JSON":"j","STATUS":"OK","VALUE":"VOTING1","ITEMS":[7,3,-1,2147483647],"WAIT":"YES",)"
                           R"("VOTES":{"zeta":4,"alpha":0},"status":"no","ERROR":{"deep":[1]}})");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->JSON, "j");
  EXPECT_EQ(answer->STATUS, "OK");
  EXPECT_EQ(answer->VALUE, "VOTING1");
  EXPECT_EQ(answer->ITEMS, (std::vector<std::int32_t>{7, 3, -1, 2147483647}));
  EXPECT_EQ(answer->WAIT, "YES");
  using Vote = std::pair<std::string, std::int32_t>;
  EXPECT_EQ(answer->VOTES, (std::vector<Vote>{{"zeta", 4}, {"alpha", 0}})) << "in the answer's order";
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
  }
}

TEST(JsonResponse, AnEmptyBodyDecodesToNothing) {
  EXPECT_FALSE(JsonResponse::decode(""));
  EXPECT_FALSE(JsonResponse::decode(" \r\n"));
}

TEST(JsonResponse, UndecodableBodies) {
  struct Case {
    const char* body;
    const char* mentions;
  };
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
      {R"({"STATUS":1})", "STATUS is not a string"},
      {"{\"STATUS\":\"\xff\"}", "parse error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_THAT([&] { JsonResponse::decode(c.body); },
                ::testing::ThrowsMessage<JsonResponse::DecodeError>(::testing::HasSubstr(c.mentions)));
  }
}

}  // namespace
}  // namespace zv
