/*
 * Turns the console's transport actions into calls on the player and the slider, converting
 * between seconds and the slider's 0..1 by the sheet's duration. It keeps no state of its own
 * beyond the three pointers.
 */
#include "console/ShowTransport.h"

#include "console/Timecodes.h"
#include "platform/audio/AudioPlayer.h"
#include "ui/Button.h"
#include "ui/Slider.h"

namespace zv {

// Zero stands for a missing or empty timeline; callers that divide by it test for that first.
float ShowTransport::duration() const {
  return sheet_ && sheet_->Duration() > 0 ? static_cast<float>(sheet_->Duration()) : 0.0f;
}

float ShowTransport::position() const { return player_ ? static_cast<float>(player_->position()) : 0.0f; }

void ShowTransport::seek(float seconds) {
  if (player_) player_->setPosition(seconds);
}

void ShowTransport::seekFraction(float fraction) {
  if (sheet_) seek(static_cast<float>(sheet_->Duration()) * fraction);
}

void ShowTransport::seekWithSlider(float seconds) {
  // At 90 s of a 360 s sheet the slider goes to 0.25. Without a duration the slider stays put, but
  // the seek still happens.
  if (slider_ && duration() > 0) slider_->setValueWithoutNotify(seconds / duration());
  seek(seconds);
}

void ShowTransport::sliderToPosition() {
  if (slider_ && duration() > 0) slider_->setValueWithoutNotify(position() / duration());
}

float ShowTransport::sliderValue() const { return slider_ ? slider_->value() : 0.0f; }

bool ShowTransport::isPlaying() const { return player_ && player_->isPlaying(); }

void ShowTransport::play() {
  if (player_) player_->play();
}

void ShowTransport::pause() {
  if (player_) player_->pause();
}

void ShowTransport::stopHere() {
  if (!player_) return;
  // Read before stop(), which rewinds the player and would lose it.
  const double where = player_->position();
  player_->stop();
  player_->setPosition(where);
}

void ShowTransport::refreshButtons(Button* playButton, Button* pauseButton) const {
  const bool playing = isPlaying();
  if (playButton) {
    playButton->interactable = !playing;
    playButton->refreshTint();
  }
  if (pauseButton) {
    pauseButton->interactable = playing;
    pauseButton->refreshTint();
  }
}

}  // namespace zv
