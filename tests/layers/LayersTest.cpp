/*
 * Checks which source folders may include which, by reading a tree's include lines into a graph
 * and asking layerViolations for a list of messages. One test runs this on the repository itself.
 * The others write small files into a temporary root, read that root the same way and match the
 * messages by substring. An empty list means that the tree keeps the rules.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "layers/IncludeGraph.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(Layers, EveryIncludePointsDownTheLayers) {
  const auto graph = IncludeGraph::read(ZEVARINTE_SOURCE_DIR);
  // Without this guard a wrong source path would give an empty graph, which has no violations, and
  // the test would pass having checked nothing.
  ASSERT_GT(graph.includes.count("engine/World.h"), 0u) << "the sources were not found";
  EXPECT_THAT(layerViolations(graph), IsEmpty());
}

// A small tree with one include of each kind written into files, read back as the test above reads
// the repository.
class PlantedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("zv-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder name can come up again in a later run, so whatever an earlier run left there is
    // cleared first.
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& path, const std::string& text) {
    // An ofstream does not create folders. Without this the file would silently be missing from
    // the tree.
    fs::create_directories((root / path).parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before violations() reads it.
    std::ofstream(root / path) << text;
  }
  std::vector<std::string> violations() { return layerViolations(IncludeGraph::read(root)); }

  fs::path root;
};

TEST_F(PlantedTree, ArrowsDownAreFine) {
  write("engine/Log.h", "#include <string>\n#include \"engine/Clock.h\"\n");
  write("ui/Text.h", "#include \"engine/Log.h\"\n#include \"platform/sdl/Texture.h\"\n");
  write("app/Screen.cpp", "#include \"ui/Text.h\"\n#include \"server/ServerManager.h\"\n");
  write("cmd/main.cpp", "#include \"utils/Utils.h\"\n");
  write("house/HouseScreen.cpp", "#include \"app/screens/ScreenStyle.h\"\n#include \"console/StatusRules.h\"\n");
  write("tests/engine/T.cpp", "#include \"Recorder.h\"\n#include \"console/PCAppManager.h\"\n");
  write("showserver/Query.cpp", "#include \"server/Protocol.h\"\n#include \"shared/VotingFile.h\"\n");
  write("server/Protocol.h", "#include \"shared/ServerStatus.h\"\n");
  EXPECT_THAT(violations(), IsEmpty());
}

TEST_F(PlantedTree, AnArrowUpOrSidewaysIsReported) {
  struct Case {
    const char* file;
    const char* include;
    const char* said;
  };
  for (const Case& c : {Case{"engine/World.h", "ui/Text.h", "engine may not use ui"},
                        Case{"platform/http/HttpClient.cpp", "server/Globals.h", "platform may not use server"},
                        Case{"shared/ServerData.h", "server/Protocol.h", "shared may not use server"},
                        Case{"ui/Text.cpp", "tween/Tween.h", "ui may not use tween"},
                        Case{"app/AppManager.cpp", "utils/Utils.h", "app may not use utils"},
                        Case{"console/Panel.cpp", "app/ScreenManager.h", "console may not use app"},
                        Case{"utils/UtilsScheduling.cpp", "app/GameScreen.h", "utils may not use app"},
                        Case{"app/Screen.cpp", "house/HouseScreen.h", "app may not use house"},
                        Case{"house/HouseScreen.cpp", "utils/Utils.h", "house may not use utils"},
                        Case{"showserver/Answer.cpp", "server/JsonResponse.h", "shares only server/Protocol.h"},
                        Case{"showserver/Answer.cpp", "engine/Log.h", "showserver may not use engine"}}) {
    SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
    // Each case must yield exactly one message. Without clearing, the second case would still find
    // the engine file of the first and report two.
    fs::remove_all(root);
    write(c.file, std::string("#include \"") + c.include + "\"\n");
    EXPECT_THAT(violations(), ElementsAre(HasSubstr(c.said)));
  }
}

// The includes of the two shared files bring no message of their own. The one message is for the
// show server file at the start of the chain, and it names the shared file by which the chain
// begins.
TEST_F(PlantedTree, TheShowServerReachesNothingOfTheEngineThroughSharedFiles) {
  write("showserver/Votes.cpp", "#include \"shared/GameEvent.h\"\n");
  write("shared/GameEvent.h", "#include \"shared/EventChannel.h\"\n");
  write("shared/EventChannel.h", "#include \"engine/Component.h\"\n");
  EXPECT_THAT(violations(), ElementsAre(HasSubstr("reaches engine/Component.h (through shared/GameEvent.h)")));
}

TEST_F(PlantedTree, AFolderOutsideTheLayersIsReported) {
  write("helpers/Thing.h", "#include \"engine/Log.h\"\n");
  write("engine/Log.h", "#include \"helpers/Thing.h\"\n");
  // ElementsAre also fixes the order and the number: one message for the include, one for the
  // folder, and none for helpers including engine.
  EXPECT_THAT(violations(), ElementsAre(HasSubstr("engine may not use helpers"),
                                        HasSubstr("folder helpers has no place in the layers")));
}

}  // namespace
}  // namespace zv::test
