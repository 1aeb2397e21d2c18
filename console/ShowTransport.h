#pragma once

namespace zv {

class AudioPlayer;
class Button;
class Slider;
class Timecodes;

// The console's transport over the show audio and the position slider, whose 0..1 spans the cue
// sheet's duration. A view over the console's configuration: made afresh where it is used, and
// any part may be missing (an operation that needs it then does nothing).
class ShowTransport {
 public:
  ShowTransport(AudioPlayer* player, Slider* slider, const Timecodes* sheet)
      : player_(player), slider_(slider), sheet_(sheet) {}

  float position() const;
  void seek(float seconds);
  void seekFraction(float fraction);  // of the cue sheet's duration
  // Slider to seconds / duration, then the position to seconds.
  void seekWithSlider(float seconds);
  void sliderToPosition();
  float sliderValue() const;

  bool isPlaying() const;
  void play();
  void pause();
  // A stop rewinds the player: the show is put back where it stopped.
  void stopHere();
  // Play can be pressed exactly when the show is not playing, Pause when it is.
  void refreshButtons(Button* playButton, Button* pauseButton) const;

 private:
  float duration() const;  // 0 without a usable sheet

  AudioPlayer* player_;
  Slider* slider_;
  const Timecodes* sheet_;
};

}  // namespace zv
