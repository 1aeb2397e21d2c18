// What a frame costs: components updating, routines waiting, channels raised, answers decoded.
// Run: build/bench/engine/engine_bench   (compare the rows of one run with each other)
#include <benchmark/benchmark.h>

#include <string>

#include "engine/World.h"
#include "server/JsonResponse.h"
#include "shared/GameEvent.h"

namespace zv {
namespace {

class Counter : public Component {
 public:
  long updates = 0;

 protected:
  void Update() override { ++updates; }
};

class Ticker : public Component {
 public:
  long ticks = 0;
  Routine everySecond() {
    while (true) {
      ++ticks;
      co_await WaitForSeconds{1.0};
    }
  }
};

// One frame of a world holding n updating components.
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  World world;
  for (long i = 0; i < state.range(0); ++i) world.createObject("C" + std::to_string(i)).addComponent<Counter>();
  for (auto _ : state) world.advance(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(100)->Arg(1000);

// One frame of a world holding n routines, each waiting a second between steps (the polls).
void BM_FrameWithWaitingRoutines(benchmark::State& state) {
  World world;
  for (long i = 0; i < state.range(0); ++i) {
    auto& ticker = world.createObject("R" + std::to_string(i)).addComponent<Ticker>();
    ticker.startRoutine(ticker.everySecond());
  }
  for (auto _ : state) world.advance(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(100)->Arg(1000);

// A channel raise walking n listeners.
void BM_ChannelRaise(benchmark::State& state) {
  World world;
  auto channel = std::make_shared<GameEvent>();
  long calls = 0;
  for (long i = 0; i < state.range(0); ++i) {
    auto& object = world.createObject("L" + std::to_string(i));
    object.setActive(false);
    auto& listener = object.addComponent<GameEventListener>();
    listener.Event = channel;
    listener.Response.add([&calls] { ++calls; });
    object.setActive(true);
  }
  for (auto _ : state) channel->Raise();
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChannelRaise)->Arg(10)->Arg(100);

// Decoding the answer a phone gets every second during an investigation, with every clue listed.
void BM_DecodeItemsAnswer(benchmark::State& state) {
  std::string body = R"({"STATUS":"OK","WAIT":"NO","ITEMS":[)";
  for (int i = 1; i <= 44; ++i) body += std::to_string(i) + (i < 44 ? "," : "]}");
  for (auto _ : state) benchmark::DoNotOptimize(JsonResponse::decode(body));
}
BENCHMARK(BM_DecodeItemsAnswer);

// The worst answer the size limit admits: distinct member names filling it (an ordered document
// once checked each new name against all earlier ones).
void BM_DecodeLargestAdmittedAnswer(benchmark::State& state) {
  std::string body = R"({"STATUS":"OK")";
  for (int i = 0; body.size() + 16 < JsonResponse::kMaxAnswerBytes; ++i) body += ",\"m" + std::to_string(i) + "\":1";
  body += "}";
  for (auto _ : state) benchmark::DoNotOptimize(JsonResponse::decode(body));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_DecodeLargestAdmittedAnswer);

}  // namespace
}  // namespace zv
