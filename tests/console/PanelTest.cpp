// What the operator reads: the status panel's texts, the server light and the drawn window.
#include "ConsoleFixture.h"
#include "console/ConsoleColors.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

class Panel : public test::ConsoleFixture {
 protected:
  const std::string& text(const std::string& path) {
    auto* label = world.find("Canvas")->findChild(path)->getComponent<Text>();
    return label->text;
  }
  Color light() { return world.find("Canvas")->findChild("Header/ServerLight")->getComponent<Image>()->color; }
};

TEST_F(Panel, ShowsTheDerivedStatusTheCueAndThePosition) {
  auto& c = startAuthoredShow();
  c.SetSliderAndClipTime(1100.0f);
  world.advance(1.0 / 60.0);
  EXPECT_EQ(text("Status/StatusValue"), "VOTING1");
  EXPECT_EQ(text("Status/CueValue"), "Primo voto");
  EXPECT_EQ(text("Status/PositionValue"), "0:18:20 / 1:27:15");
  c.SetSliderAndClipTime(1080.0f);  // a boundary: in no cue
  world.advance(1.0 / 60.0);
  EXPECT_EQ(text("Status/StatusValue"), "OK");
  EXPECT_EQ(text("Status/CueValue"), "(tra due cue)");
}

TEST_F(Panel, ServerLightFollowsTheItemsQuery) {
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  EXPECT_EQ(light(), ConsoleColors::dim);  // no answer yet
  run(0.1);
  EXPECT_EQ(light(), ConsoleColors::good);
  EXPECT_EQ(text("Header/Server").rfind("Server raggiungibile", 0), 0u);
  transport->setResponder([](const std::string&) { return HttpResponse::failure("Couldn't connect to server"); });
  run(1.2);
  EXPECT_EQ(light(), ConsoleColors::bad);
  EXPECT_EQ(text("Header/Server").rfind("Server NON raggiungibile", 0), 0u);
}

TEST_F(Panel, ShowsTheWaitFlagAndClearsItByHand) {
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"YES"})";
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  run(0.1);
  EXPECT_EQ(text("Wait"), "Telefoni in attesa: SÌ");
  EXPECT_EQ(world.find("Canvas")->findChild("Wait")->getComponent<Text>()->color, ConsoleColors::bad);
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";
  run(1.1);
  EXPECT_EQ(text("Wait"), "Telefoni in attesa: no");
  const auto clears = sentMatching("set_wait_no").size();
  ASSERT_TRUE(world.find("Canvas")->findChild("ClearWait")->getComponent<Button>()->press());
  EXPECT_EQ(sentMatching("set_wait_no").size(), clears + 1);
}

TEST_F(Panel, TheWindowDrawsThePlayingCueLit) {
  auto& c = startAuthoredShow();
  auto& renderer = UiRenderer::install(world, SdlCanvas::offscreen(1920, 1080));
  c.SetSliderAndClipTime(500.0f);  // the first investigation, 300..1080 s
  world.advance(1.0 / 60.0);
  renderer.render();
  auto shot = renderer.canvas().capture();
  ASSERT_TRUE(shot);
  // Timeline from x 40 to 1880, y 560..720 from the bottom; 700 s is inside the investigation's block.
  const int x = 40 + static_cast<int>(1840.0 * 700.0 / 5235.0);
  const std::uint32_t pixel = shot->pixel(x, 1080 - 600);
  const Color investigation = ConsoleColors::forStatus("INVESTIGATION1");
  const int green = static_cast<int>((pixel >> 16) & 0xFF);
  EXPECT_GT(green, static_cast<int>(investigation.g * 255) + 20);  // lit, brighter than its kind's colour
  EXPECT_FALSE(text("Votes/Count").empty());
}

}  // namespace
}  // namespace zv
