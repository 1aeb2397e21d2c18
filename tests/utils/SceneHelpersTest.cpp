/*
 * Tests the Utils helpers for colours, scene objects, render targets and assets. Scene tests build
 * a small world of their own and advance it where an effect waits for the end of a frame.
 * Unloading through Utils works on the world last given to setWorld, so those tests set it first;
 * they then follow the work through captured log lines, the paths still loaded and a counter that
 * the test assets raise when they are unloaded.
 */
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "engine/Asset.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "engine/Layers.h"
#include "engine/World.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "engine/BaseClass.h"
#include "utils/AssetUnloadOperation.h"
#include "utils/ScopedDefaultLocale.h"
#include "utils/Utils.h"

using zv::Color;
using zv::LogLevel;
using zv::Object;
using zv::Utils;
using zv::World;
using zv::testing::ScopedDefaultLocale;

namespace {

// Compares channel by channel with float tolerance; what names the case, as many cases share these
// lines.
void expectColor(const Color& actual, const Color& expected, const std::string& what) {
  EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
  EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
  EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
  EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

struct Marker : zv::BaseClass {};
// Never attached to an object, so a search for it must find nothing.
struct Other : zv::BaseClass {};

// An asset that counts its unloads and may hold another one.
struct Clip : zv::Asset {
  int* unloads = nullptr;
  // While this asset lives, the held one counts as used.
  std::shared_ptr<zv::Asset> holds;
  // Runs when the asset is unloaded; clips made without a counter skip the count.
  void OnDisable() override {
    if (unloads) ++*unloads;
  }
};

std::vector<std::string> messages(const zv::CapturingLogSink& sink) {
  std::vector<std::string> lines;
  for (const auto& entry : sink.entries()) lines.push_back(entry.message);
  return lines;
}

}  // namespace

TEST(HexColors, NumbersAndTextsToColours) {
  // 0x33 is 51, and 51 / 255 is 0.2; likewise 0x66 gives 0.4 and 0x99 gives 0.6.
  const Color expected{0.2f, 0.4f, 0.6f, 1.0f};
  expectColor(Utils::HexToColor(0x336699), expected, "number");
  expectColor(Utils::HexToColor(0x336699, 0.5f), expected.withAlpha(0.5f), "alpha");
  // The cast yields a negative number; its low 24 bits still hold the colour.
  expectColor(Utils::HexToColor(static_cast<std::int32_t>(0xFF336699u)), expected, "top byte ignored");
  // Digits before the last six are not read as alpha: eight leading zeros still give 1. The last
  // text differs in blue, so blue is not compared here.
  for (const char* text : {"336699", "ff336699", "00000000336699", "33669a"}) {
    Color color = Utils::HexToColor(text);
    EXPECT_FLOAT_EQ(color.r, 0.2f) << text;
    EXPECT_FLOAT_EQ(color.a, 1.0f) << text;
  }
  // The whole text must be hex digits: no prefix, sign or space, and not empty.
  for (const char* bad : {"#336699", "0x336699", " 336699", "336699 ", "", "-1", "33 66 99", "GG0000"}) {
    EXPECT_THROW(Utils::HexToColor(bad), std::invalid_argument) << bad;
  }
  // The value decides, not the length: this one needs more than 32 bits, while the fourteen digits
  // above pass thanks to their leading zeros.
  EXPECT_THROW(Utils::HexToColor("123456789"), std::out_of_range);

  // Alpha is left out of the text, whatever its value.
  EXPECT_EQ(Utils::ColorToHex({51, 102, 153, 7}), "336699");
  EXPECT_EQ(Utils::ColorToHex({0, 0, 0, 255}), "000000");
  EXPECT_EQ(Utils::ColorToHex({255, 10, 171, 0}), "FF0AAB");
  EXPECT_EQ(Utils::fullColor, (Color{1, 1, 1, 1}));
}

TEST(HexColors, DarkenAndBrightenUnclamped) {
  const Color c{0.8f, 0.4f, 0.2f, 0.5f};
  expectColor(Utils::darkenColor(c, 2), {0.4f, 0.2f, 0.1f, 0.5f}, "darken");
  expectColor(Utils::darkenColor(c, 2, 1.0f), {0.4f, 0.2f, 0.1f, 1.0f}, "darken alpha");
  // 0.8 times 2 stays 1.6; nothing is cut off at 1.
  expectColor(Utils::brightenColor(c, 2), {1.6f, 0.8f, 0.4f, 0.5f}, "brighten");
  expectColor(Utils::brightenColor(c, 2, 0.0f), {1.6f, 0.8f, 0.4f, 0.0f}, "brighten alpha");
  // Only -1 exactly keeps the colour's alpha; any other value, negative ones too, is the alpha.
  expectColor(Utils::darkenColor(c, 2, -0.5f), {0.4f, 0.2f, 0.1f, -0.5f}, "darken alpha -0.5");
  expectColor(Utils::brightenColor(c, 2, -2.0f), {1.6f, 0.8f, 0.4f, -2.0f}, "brighten alpha -2");
  // Float division by zero gives infinity here, not an error.
  EXPECT_TRUE(std::isinf(Utils::darkenColor(c, 0).r));
}

TEST(SceneHelpers, LayersReachEveryDescendant) {
  World world;
  Object& root = world.createObject("Root");
  Object& child = world.createObject("Child", &root);
  Object& grandchild = world.createObject("Grandchild", &child);
  // An inactive child must not stop the walk to its own children.
  child.setActive(false);
  Utils::SetLayerRecursively(root, 7);
  EXPECT_EQ(root.layer(), 7);
  EXPECT_EQ(grandchild.layer(), 7);
  Utils::SetLayerRecursively(root, "UI");
  EXPECT_EQ(grandchild.layer(), zv::Layers::UI);

  EXPECT_THROW(Utils::SetLayerRecursively(root, "NoSuchLayer"), std::invalid_argument);
  EXPECT_THROW(Utils::SetLayerRecursively(root, 32), std::out_of_range);
  EXPECT_THROW(Utils::SetLayerRecursively(root, -1), std::out_of_range);
  // The refused calls above have left the root's layer as it was.
  EXPECT_EQ(root.layer(), zv::Layers::UI);
}

TEST(SceneHelpers, ChildrenLeaveAtOnceAndGoAtTheEndOfTheFrame) {
  World world;
  Object& parent = world.createObject("Parent");
  // A Ref turns false once its object is destroyed, where a plain pointer would dangle.
  std::vector<zv::Ref<Object>> children;
  for (const char* name : {"a", "b", "c"}) children.emplace_back(&world.createObject(name, &parent));
  Utils::DestroyImmediateAllChildren(parent);
  EXPECT_EQ(parent.childCount(), 0u);
  for (auto& child : children) {
    // Already detached, yet the objects themselves live on until the frame ends.
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parent(), nullptr);
  }
  world.advance(0.1);
  for (auto& child : children) EXPECT_FALSE(child);
  EXPECT_EQ(world.find("Parent"), &parent);
}

TEST(SceneHelpers, ComponentInParentNearestFirst) {
  World world;
  Object& top = world.createObject("Top");
  Object& middle = world.createObject("Middle", &top);
  Object& bottom = world.createObject("Bottom", &middle);
  auto& topMarker = top.addComponent<Marker>();
  auto& middleMarker = middle.addComponent<Marker>();
  auto& own = bottom.addComponent<Marker>();
  // The search starts at the object itself, not at its parent.
  EXPECT_EQ(Utils::GetComponentInParent<Marker>(bottom), &own);
  EXPECT_EQ(Utils::GetComponentInParent<Marker>(static_cast<const zv::Component&>(own)), &own);
  EXPECT_EQ(Utils::GetComponentInParent<Other>(bottom), nullptr);

  // With the two nearer markers gone after the frame, the search has to climb past Middle to Top.
  world.destroy(own);
  world.destroy(middleMarker);
  world.advance(0.1);
  EXPECT_EQ(Utils::GetComponentInParent<Marker>(bottom), &topMarker);
}

TEST(SceneHelpers, RenderTargetCopiedIntoATexture) {
  auto canvas = zv::SdlCanvas::offscreen(8, 6);
  ASSERT_TRUE(canvas);
  canvas->clear(Color{1.0f, 0.0f, 0.0f, 0.5f});
  auto copy = Utils::renderTextureTo2D(Utils::Compression::none, *canvas);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->width(), 8);
  EXPECT_EQ(copy->height(), 6);
  // Pixels are packed as 0xRRGGBBAA, so shifting by 24 leaves red and masking with 0xFF leaves
  // alpha.
  std::uint32_t drawn = canvas->capture()->pixel(3, 3);
  EXPECT_EQ(copy->pixel(3, 3), drawn);
  EXPECT_EQ(drawn >> 24, 255u);  // red

  auto opaque = Utils::renderTextureTo2D(Utils::Compression::high, *canvas, zv::TextureFormat::RGB24, false, true);
  EXPECT_EQ(opaque->pixel(7, 5) & 0xFF, 255u);
  // Compares the colour without alpha. The canvas has one colour throughout, so a pixel from
  // another place serves as the reference.
  EXPECT_EQ(opaque->pixel(7, 5) >> 8, drawn >> 8);

  // The copy is a picture of its own.
  canvas->clear(Color{0.0f, 0.0f, 1.0f, 1.0f});
  EXPECT_EQ(copy->pixel(3, 3), drawn);
}

TEST(UnloadAssets, UnusedAssetsGoOverFramesWithProgressLines) {
  // Gives the progress lines their decimal comma, as in 33,333336%.
  ScopedDefaultLocale italian("it_IT");
  World world;
  Utils::setWorld(world);
  int unloads = 0;
  for (int i = 0; i < 24; ++i) {
    auto clip = std::make_shared<Clip>();
    clip->unloads = &unloads;
    // The local pointer ends with the loop step, which leaves the store as the sole owner and the
    // clip unused.
    world.assets().add("CluesAudio/" + std::to_string(i), clip);
  }
  // This pointer is the reason the asset stays loaded, so it must live to the end of the test.
  auto kept = world.assets().add("CluesAudio/kept", std::make_shared<Clip>());

  zv::ScopedLogCapture log;
  Utils::UnloadUnusedAssets();
  // Both lines are written inside the call, before any frame has passed.
  EXPECT_EQ(messages(log.sink()), (std::vector<std::string>{"UnloadUnusedAssets Start", "UnloadUnusedAssets 0%"}));
  world.runFor(1.5, 0.25);
  EXPECT_EQ(messages(log.sink()),
            (std::vector<std::string>{"UnloadUnusedAssets Start", "UnloadUnusedAssets 0%", "UnloadUnusedAssets 33,333336%",
                                      "UnloadUnusedAssets 66,66667%", "UnloadUnusedAssets Done!"}));
  EXPECT_EQ(log->count(LogLevel::Info), 5u);
  EXPECT_EQ(unloads, 24);
  EXPECT_EQ(world.assets().loadedPaths(), std::vector<std::string>{"CluesAudio/kept"});
}

TEST(UnloadAssets, AssetsFreedByAnUnloadGoToo) {
  World world;
  world.assets().add("Only/Held", std::make_shared<Clip>());
  auto holder = std::make_shared<Clip>();
  holder->holds = world.assets().get<zv::Asset>("Only/Held");
  world.assets().add("Only/Holder", holder);
  // Leaves Only/Holder to the store alone. Only/Held is still in use through it and becomes free
  // only once the holder has gone, so looking for unused assets once at the start would miss it.
  holder.reset();
  auto& runner = world.createObject("Runner").addComponent<zv::BaseClass>();
  auto operation = std::make_shared<zv::AssetUnloadOperation>(world.assets(), 1);
  runner.startRoutine(zv::AssetUnloadOperation::run(operation));
  EXPECT_FLOAT_EQ(operation->progress(), 0.0f);
  world.runFor(1.0);
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(operation->unloadedCount(), 2u);
  EXPECT_TRUE(world.assets().loadedPaths().empty());
}

TEST(UnloadAssets, OneAssetOrNone) {
  World world;
  Utils::setWorld(world);
  int unloads = 0;
  auto clip = std::make_shared<Clip>();
  clip->unloads = &unloads;
  world.assets().add("CluesAudio/7", clip);

  zv::ScopedLogCapture log;
  Utils::UnloadAsset(nullptr);
  // A null asset is reported just like a null pointer: one log line and no exception.
  Utils::UnloadAsset(std::shared_ptr<zv::Asset>());
  EXPECT_EQ(log->count(LogLevel::Info), 2u);
  EXPECT_TRUE(log->contains(LogLevel::Info, "UnloadAssets: l'oggetto \xc3\xa8 null!"));
  EXPECT_EQ(unloads, 0);

  Utils::UnloadAsset(clip);
  EXPECT_TRUE(log->contains(LogLevel::Info, "UnloadAssets 7 7 ((anonymous namespace)::Clip)"));
  // Unloading by hand does not ask whether the asset is in use: clip still points to it here.
  EXPECT_EQ(unloads, 1);
  EXPECT_FALSE(world.assets().isLoaded("CluesAudio/7"));

  Object& scene = world.createObject("Panel");
  // A scene object is no asset and is refused, but only after the log line has been written.
  EXPECT_THROW(Utils::UnloadAsset(&scene), std::invalid_argument);
  EXPECT_TRUE(log->contains(LogLevel::Info, "UnloadAssets Panel Panel (zv::Object)"));
  // Once its object is destroyed, the Ref is treated as null.
  zv::Ref<Object> gone(&scene);
  world.destroy(scene);
  world.advance(0.1);
  log->clear();
  Utils::UnloadAsset(gone);
  EXPECT_EQ(messages(log.sink()), std::vector<std::string>{"UnloadAssets: l'oggetto \xc3\xa8 null!"});
}
