#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// The house screen's own sentences, in the app's voice.
namespace HouseTexts {

inline constexpr const char* kBeforeTheShow = "Lo spettacolo sta per cominciare";
inline constexpr const char* kBetweenPhases = "Lo spettacolo continua";
inline constexpr const char* kJoinKicker = "UNISCITI ALLO SPETTACOLO";
inline constexpr const char* kJoinHint = "Inquadra il codice con il telefono, oppure apri:";
inline constexpr const char* kCluesKicker = "INDAGINE IN CORSO";
inline constexpr const char* kCluesHint = "Cercate i codici QR nascosti in sala e inquadrateli con il telefono.";
inline constexpr const char* kVoteKicker = "IL PUBBLICO DECIDE";
inline constexpr const char* kRevealKicker = "LA SALA HA DECISO";
inline constexpr const char* kTieKicker = "PARITÀ!";
inline constexpr const char* kTieLine = "A parità di voti la storia segue Rigoletto.";
inline constexpr const char* kServerAway = "Server non raggiungibile · riprovo…";

// "1 telefono collegato", "812 telefoni collegati".
std::string phonesOnline(std::int64_t phones);
// "1 prova trovata dalla sala", "12 prove trovate dalla sala", without the number.
std::string cluesFound(std::int64_t clues);
// "1 voto", "640 voti"; with the phones that voted when known: "640 voti · 612 telefoni hanno votato".
std::string votesSoFar(std::int64_t votes, std::int64_t phonesThatVoted = -1);
// "62% contro 38%": the winner's share first.
std::string sharesLine(std::int64_t winnerPercent, std::int64_t otherPercent);
// The address as people type it: without "http://" or "https://" and a lone trailing "/".
std::string typedAddress(std::string_view url);

}  // namespace HouseTexts
}  // namespace zv
