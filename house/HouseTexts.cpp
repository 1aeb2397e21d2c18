/*
 * Builds Italian count phrases and shortens an address for display; the singular is used for
 * exactly 1, so 0 reads as plural.
 */
#include "house/HouseTexts.h"

namespace zv::HouseTexts {

std::string phonesOnline(std::int64_t phones) {
  return std::to_string(phones) + (phones == 1 ? " telefono collegato" : " telefoni collegati");
}

std::string cluesFound(std::int64_t clues) {
  return clues == 1 ? "prova trovata dalla sala" : "prove trovate dalla sala";
}

std::string votesSoFar(std::int64_t votes, std::int64_t phonesThatVoted) {
  std::string text = std::to_string(votes) + (votes == 1 ? " voto" : " voti");
  // A negative count means unknown and drops this part; 0 is still shown.
  if (phonesThatVoted >= 0) {
    text += " · " + std::to_string(phonesThatVoted) +
            (phonesThatVoted == 1 ? " telefono ha votato" : " telefoni hanno votato");
  }
  return text;
}

std::string sharesLine(std::int64_t winnerPercent, std::int64_t otherPercent) {
  return std::to_string(winnerPercent) + "% contro " + std::to_string(otherPercent) + "%";
}

std::string typedAddress(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (url.starts_with(scheme)) {
      url.remove_prefix(scheme.size());
      break;
    }
  }
  // Needs the scheme gone first, as find would stop at its slashes: "host/" becomes "host", while
  // "host/a/" keeps its last slash.
  if (url.ends_with('/') && url.find('/') == url.size() - 1) url.remove_suffix(1);
  return std::string(url);
}

}  // namespace zv::HouseTexts
