/*
 * Checks the QR encoder and decoder against each other: a text is drawn with makeQrPicture, in
 * some tests placed into a larger noisy frame, and must decode to the same text. A well-formed
 * frame without a code gives no value, while a malformed one throws, and the tests keep the two
 * apart. Noise comes from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/camera/PictureFile.h"
#include "platform/camera/ScratchFolder.h"
#include "platform/qr/QrDecoder.h"
#include "platform/qr/QrPicture.h"
#include "platform/qr/PlacedPicture.h"

namespace zv {
namespace {

struct RoundTrip {
  std::string text;
  int moduleSize;
  int margin;
};

class QrRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(QrRoundTrip, DecodesWhatWasEncoded) {
  const auto& row = GetParam();
  const CameraFrame picture = makeQrPicture(row.text, row.moduleSize, row.margin);
  ASSERT_EQ(picture.rgba.size(), static_cast<std::size_t>(picture.width) * picture.height * 4);
  EXPECT_EQ(QrDecoder().decode(picture), row.text);
  // Both setups of the decoder must read every row.
  EXPECT_EQ(QrDecoder(QrDecoder::Setup::Defaults).decode(picture), row.text);
}

// The decoded text must match exactly, so the spaces around 17 and the UTF-8 bytes of the accented
// letter have to survive. The margin of 2 is narrower than the 4 modules the QR standard asks for,
// and 400 characters make a dense code at only 2 pixels a module.
INSTANTIATE_TEST_SUITE_P(Texts, QrRoundTrip,
                         ::testing::Values(RoundTrip{"7", 8, 4}, RoundTrip{"44", 3, 4}, RoundTrip{"0", 12, 2},
                                           RoundTrip{"-3", 5, 4}, RoundTrip{" 17 ", 6, 4},
                                           RoundTrip{"https://example.org/clue?n=25", 4, 4},
                                           RoundTrip{"Hai già questa prova", 6, 4},
                                           RoundTrip{std::string(400, 'x'), 2, 4}));

TEST(QrDecoder, FindsATurnedScaledCodeInANoisyCameraFrame) {
  const CameraFrame card = makeQrPicture("25", 4, 4);
  for (const double degrees : {0.0, 17.0, 45.0, 90.0, 200.0}) {
    // Modules of 4 pixels scaled by 2.7 are 10.8 pixels wide in the frame, and each grey value
    // moves by up to 20.
    const CameraFrame frame = test::placePicture(card, 1920, 1080, 1100, 480, 2.7, degrees, 20, 7);
    EXPECT_EQ(QrDecoder().decode(frame), "25") << degrees << " degrees";
  }
}

TEST(QrDecoder, FindsTheCodeAtEveryCameraSize) {
  // Large pictures are read at reduced size; each size takes its own path.
  const CameraFrame card = makeQrPicture("38", 2, 4);
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}}) {
    // The card is 29 modules of 2 pixels, so 58 wide. Height 480 gives scale 2 and 116 pixels,
    // height 2160 gives scale 9 and 522: the same share of each frame.
    const double scale = height / 240.0;  // the card a third of the picture's height
    const CameraFrame frame = test::placePicture(card, width, height, width * 0.4, height * 0.55, scale, 12.0, 12, 3);
    EXPECT_EQ(QrDecoder().decode(frame), "38") << width << "x" << height;
  }
}

TEST(QrDecoder, FindsASmallCodeFarFromTheCentre) {
  // A module is only 3 * 1.4 = 4.2 pixels wide here, near the lower left corner.
  const CameraFrame frame = test::placePicture(makeQrPicture("12", 3, 4), 1920, 1080, 250, 900, 1.4, 8.0, 10);
  EXPECT_EQ(QrDecoder().decode(frame), "12");
}

TEST(QrDecoder, AFrameWithoutACodeGivesNothing) {
  // A plain white square, 16 * 20 = 320 pixels a side, on the grey table: edges and noise, but no
  // code.
  CameraFrame blank = test::placePicture(CameraFrame{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 255)}, 1920,
                                         1080, 960, 540, 20.0, 10.0, 30);
  EXPECT_EQ(QrDecoder().decode(blank), std::nullopt);
  EXPECT_EQ(QrDecoder(QrDecoder::Setup::Defaults).decode(blank), std::nullopt);
}

TEST(QrDecoder, AMalformedFrameIsAnError) {
  // One row short: 39600 bytes where 100 x 100 pixels need 40000.
  CameraFrame shortOfBytes{100, 100, std::vector<std::uint8_t>(100 * 99 * 4, 255)};
  EXPECT_THROW(QrDecoder().decode(shortOfBytes), std::runtime_error);
  EXPECT_THROW(QrDecoder().decode(CameraFrame{}), std::runtime_error);
  CameraFrame negative{-4, 2, {}};
  EXPECT_THROW(QrDecoder().decode(negative), std::runtime_error);
}

TEST(QrPicture, HasTheAskedModuleSizeAndMargin) {
  const CameraFrame picture = makeQrPicture("7", 5, 4);
  // Version 1 is 21 modules wide; the margin is white and the finder pattern starts black.
  EXPECT_EQ(picture.width, (21 + 8) * 5);
  EXPECT_EQ(picture.height, picture.width);
  const auto at = [&](int x, int y) { return picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4]; };
  // The margin is 4 * 5 = 20 pixels, so (19, 19) is its last white pixel and (20, 20) the first of
  // the finder pattern.
  EXPECT_EQ(at(4 * 5 - 1, 4 * 5 - 1), 255);
  EXPECT_EQ(at(4 * 5, 4 * 5), 0);
  EXPECT_EQ(picture.rgba[3], 255) << "opaque";
}

TEST(QrPicture, BadSizesAndTooLongTextsAreErrors) {
  EXPECT_THROW(makeQrPicture("7", 0, 4), std::runtime_error);
  EXPECT_THROW(makeQrPicture("7", 4, -1), std::runtime_error);
  // The largest QR code holds 2953 bytes, so 8000 letters cannot fit.
  EXPECT_THROW(makeQrPicture(std::string(8000, 'x'), 1, 0), std::runtime_error);
}

TEST(QrPicture, PngFileDecodesToTheSameCode) {
  test::ScratchFolder folder("qr-png");
  writeQrPng("31", folder / "31.png", 6, 4);
  std::string error;
  const auto read = readPictureFile(folder / "31.png", error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->width, (21 + 8) * 6);
  EXPECT_EQ(QrDecoder().decode(*read), "31");
  // The missing folder is not created; writing into it throws.
  EXPECT_THROW(writeQrPng("31", folder / "missing-folder" / "31.png"), std::runtime_error);
}

}  // namespace
}  // namespace zv
