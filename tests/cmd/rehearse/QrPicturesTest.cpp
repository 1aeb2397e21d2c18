#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/camera/PictureFile.h"
#include "platform/qr/QrDecoder.h"
#include "rehearse/QrPictures.h"

namespace zv::rehearse {
namespace {

// The phones' pictures decode with the app's own decoder to the text they were made for; the
// blank card to nothing.
TEST(RehearsalQrPictures, ThePhonesDecoderReadsEachCodeAndNothingOnTheBlankCard) {
  const auto dir = std::filesystem::temp_directory_path() / ("zv-qr-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  QrDecoder decoder;
  for (const PictureSize size : {PictureSize::Camera, PictureSize::Small}) {
    SCOPED_TRACE(size == PictureSize::Small ? "small" : "camera");
    for (const std::string text : {"7", "0", "44", "Rigoletto, atto primo"}) {
      const auto file = dir / "code.png";
      writeQrPicture(text, file, size);
      std::string error;
      auto frame = readPictureFile(file, error);
      ASSERT_TRUE(frame) << text << ": " << error;
      EXPECT_EQ(decoder.decode(*frame), text);
    }
    writeBlankPicture(dir / "blank.png", size);
    std::string error;
    auto blank = readPictureFile(dir / "blank.png", error);
    ASSERT_TRUE(blank);
    EXPECT_EQ(decoder.decode(*blank), std::nullopt);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zv::rehearse
