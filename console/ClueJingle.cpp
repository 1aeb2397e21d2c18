/*
 * Runs a clue's sequence as one coroutine paced by timed waits, with `sounding_` raised before the
 * first wait so that an overlapping call returns at once.
 */
#include "console/ClueJingle.h"

#include <string>

#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "engine/Waits.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlayer.h"

namespace zv {

Routine ClueJingle::play(std::int32_t id) {
  if (sounding_) co_return;
  const std::string clue = "clue " + std::to_string(id);
  sounding_ = true;
  if (holdPhones) holdPhones();
  co_await WaitForSeconds{kLeadIn};
  if (jingle && player) player->playOneShot(*jingle, kJingleGain);
  Log::info("Jingle start for " + clue);
  co_await WaitForSeconds{kJingleSeconds};
  // Clue audio of 4 s frees the phones 0.5 + 3 + 4 + 0.5 = 8 s after the hold; without audio it
  // takes 4 s.
  auto audio = assets ? assets->load<AudioClip>("CluesAudio/" + std::to_string(id)) : nullptr;
  if (audio) {
    if (player) player->playOneShot(*audio, kClueGain);
    co_await WaitForSeconds{audio->length()};
  }
  sounding_ = false;
  co_await WaitForSeconds{kTail};
  if (freePhones) freePhones();
  Log::info("Jingle end for " + clue);
}

}  // namespace zv
