#pragma once

namespace zv {

// Seconds, on the console's clock, that the console waits for an answer of the show server: its
// polls, status writes and vote counts give up past it, and the server light turns amber once
// this long passes without one. A rehearsal faster than real time scales it (the server answers
// in real time).
inline constexpr double kAnswerLimitSeconds = 2.0;

}  // namespace zv
