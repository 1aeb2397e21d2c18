/*
 * Simulates phones that poll, vote and send clues over HTTP, and gathers what they saw. runPhones
 * starts the threads; each has its own io_context, phones and WorkerResult, so nothing is locked,
 * and the results are merged after the join. In a phone, timers put requests into a queue, and
 * sendNext, read and answered work it off one at a time. A lost connection goes through broken and
 * reconnectSoon, and the queue waits until connect succeeds. toJson and fromJson carry a result as
 * text and must change together.
 */
#include "bench/fleet/PhoneWorker.h"

#include <utility>

#include <boost/asio.hpp>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <random>
#include <thread>

#include "bench/fleet/HttpExchange.h"

namespace zv::fleet {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

enum class RequestKind { Status, Items, Counts, Vote, Clue };

// The due time is what latency is counted from. voteKey and clue let answered credit the write
// without parsing wire again.
struct Request {
  RequestKind kind;
  std::string wire;
  Clock::time_point due;
  std::string voteKey = {};
  int clue = 0;
};

// The clock counts in whole ticks, so a fractional number of seconds needs an explicit cast.
Clock::duration seconds(double value) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

// One simulated phone: one keep-alive connection, requests one at a time in the order they fell
// due, as the app's once-a-second polls and its rare writes.
class Phone {
 public:
  // Arms the timers for connecting, ticking and voting; nothing happens until the io_context runs.
  // The callbacks hold this, so a phone must not move afterwards. The generator is seeded from the
  // seed and the index, so the same share draws the same numbers for a phone again.
  Phone(asio::io_context& context, const WorkerShare& workerShare, int index, WorkerResult& shared)
      : share(workerShare), result(shared), socket(context), tickTimer(context), voteTimer(context), retryTimer(context),
        random(share.seed * 1000003u + static_cast<std::uint64_t>(index)),
        source(share.sources.empty() ? asio::ip::address()
                                     : asio::ip::make_address(share.sources[static_cast<std::size_t>(index) % share.sources.size()])),
        target(asio::ip::make_address(share.host), share.port),
        phoneId(share.phoneIds ? fleetPhoneId(share.seed, index) : std::string()) {
    std::uniform_real_distribution<double> unit(0, 1);
    phase = unit(random);
    // Spreads the connects by index. With a warm-up of 2 s and a connect time of 1 s, phone 500
    // starts 2.5005 s before measureStart; indexes 1000 apart start together.
    auto connectAt = share.measureStart - seconds(share.warmupSeconds + share.connectSeconds) +
                     seconds(share.connectSeconds * (index % 1000) / 1000.0 * 0.999);
    retryTimer.expires_at(connectAt);
    retryTimer.async_wait([this](auto error) { if (!error) connect(); });
    // The random phase gives each phone its own moment within the second, which its ticks then
    // keep.
    nextTick = share.measureStart - seconds(share.warmupSeconds) + seconds(phase);
    armTick();
    // Without keys the upper bound wraps to the largest size_t, but then nothing is drawn from
    // pick.
    std::uniform_int_distribution<std::size_t> pick(0, share.voteKeys.size() - 1);
    voteKey = share.voteKeys.empty() ? "" : share.voteKeys[pick(random)];
    // In a paced show of 30 s the vote opens at 12 s and the window is 6 s long, so votes fall
    // between 12 s and 18 s.
    voteAt = share.measureStart + seconds(share.plan.voteOpens() + share.plan.voteWindow() * unit(random));
    if (!voteKey.empty()) {
      voteTimer.expires_at(voteAt);
      voteTimer.async_wait([this](auto error) {
        if (!error) enqueueVote(voteAt);
      });
    }
  }

  bool finished() const { return stopped; }
  void abandon() {
    if (busy || !queue.empty()) result.errors.unanswered += (busy ? 1 : 0) + queue.size();
    queue.clear();
    busy = false;
    close();
  }

 private:
  std::string request(std::string_view query) const { return requestFor(query, phoneId); }

  // Seconds since measureStart, negative during connecting and warm-up.
  double showSeconds(Clock::time_point at) const {
    return std::chrono::duration<double>(at - share.measureStart).count();
  }
  bool measured(Clock::time_point due) const { return showSeconds(due) >= 0; }

  void connect() {
    boost::system::error_code error;
    socket.open(tcp::v4(), error);
    socket.set_option(tcp::no_delay(true), error);
    // A default address counts as unspecified and leaves the choice of source to the system. Port
    // 0 lets it pick the local port.
    if (!source.is_unspecified()) socket.bind(tcp::endpoint(source, 0), error);
    if (error) return connectFailed();
    socket.async_connect(target, [this](auto connectError) {
      if (connectError) return connectFailed();
      connected = true;
      // Counts connections opened, so a phone that reconnects adds to it again.
      ++result.connectedPhones;
      // Requests may have queued up while there was no connection.
      sendNext();
    });
  }

  void connectFailed() {
    ++result.errors.connect;
    // countAt drops failures from before the measured window, while errors.connect keeps them.
    result.countAt(showSeconds(Clock::now()), false);
    close();
    reconnectSoon();
  }

  // A phone whose connection died waits a random part of a second before it tries again, as the
  // app does: after a Wi-Fi reset the whole hall comes back spread over its polling second
  // instead of in one burst.
  void reconnectSoon() {
    retryTimer.expires_after(randomWait());
    retryTimer.async_wait([this](auto error) { if (!error && !stopped) connect(); });
  }

  Clock::duration randomWait() {
    std::uniform_int_distribution<int> millis(50, 950);
    return std::chrono::milliseconds(millis(random));
  }

  // A vote that got no "OK" (an error, or its answer lost with the connection) is sent again
  // after a random wait, as a phone would, until the window closes.
  void enqueueVote(Clock::time_point due) {
    // From here on the queued request itself keeps finishIfIdle from ending the phone.
    votePending = false;
    enqueue({RequestKind::Vote, request("increment_data&key=" + voteKey), due, voteKey});
  }

  void retryVote() {
    if (stopped || showSeconds(Clock::now()) >= share.plan.measuredSeconds) return;
    ++result.votesRetried;
    // Holds the phone open during the wait, when the queue may be empty and voteAt has passed.
    votePending = true;
    voteTimer.expires_after(randomWait());
    // The retry is due when its timer fires, so its latency does not include the failed attempt or
    // the wait.
    voteTimer.async_wait([this](auto error) { if (!error) enqueueVote(Clock::now()); });
  }

  void armTick() {
    tickTimer.expires_at(nextTick);
    tickTimer.async_wait([this](auto error) { if (!error) tick(); });
  }

  // Goes by the planned time of the tick and not by the current time, so a late tick still asks
  // what belonged to its second.
  void tick() {
    double show = showSeconds(nextTick);
    if (show >= share.plan.measuredSeconds) {
      // No further tick is armed. Requests still queued are worked off, and answered then ends the
      // phone.
      ticking = false;
      finishIfIdle();
      return;
    }
    enqueue({RequestKind::Status, request("get_value&key=STATUS"), nextTick});
    Phase now = share.plan.phaseAt(show);
    if (now == Phase::Investigation) {
      enqueue({RequestKind::Items, request("get_value_hash&key=ITEMS_COLLECTED"), nextTick});
      std::uniform_real_distribution<double> unit(0, 1);
      // With a chance of 1/30, about one phone in thirty sends a clue each second.
      if (unit(random) < share.clueChancePerSecond) {
        std::uniform_int_distribution<int> clue(share.firstClue, share.lastClue);
        int number = clue(random);
        enqueue({RequestKind::Clue, request("add_to_set&value=" + std::to_string(number)), nextTick, "", number});
      }
    } else if (now == Phase::Vote) {
      enqueue({RequestKind::Counts, request("get_votes&id=0"), nextTick});
    }
    // Counted from the last planned time, so delays do not add up. After a stall the overdue ticks
    // fire at once, one after another, with their old due times.
    nextTick += std::chrono::seconds(1);
    armTick();
  }

  void enqueue(Request request) {
    if (stopped) return;
    // A poll whose last one has not even been sent yet (the connection is down) is not asked twice.
    bool poll = request.kind == RequestKind::Status || request.kind == RequestKind::Items || request.kind == RequestKind::Counts;
    // While busy, queue[0] is already being sent or awaiting its answer, so the search starts at
    // 1. One poll of a kind may be in flight and one more may wait; votes and clues are not
    // dropped here.
    for (std::size_t i = busy ? 1 : 0; poll && i < queue.size(); ++i) {
      if (queue[i].kind == request.kind) return;
    }
    queue.push_back(std::move(request));
    sendNext();
  }

  // Does nothing when a request is in flight, the connection is down or the queue is empty, so it
  // can be called after any change of these.
  void sendNext() {
    if (busy || !connected || queue.empty()) return;
    busy = true;
    sentAt = Clock::now();
    // The write reads directly from the front element. push_back on a deque leaves existing
    // elements in place, so requests may be queued meanwhile, but the front must stay until the
    // write is over.
    asio::async_write(socket, asio::buffer(queue.front().wire), [this](auto error, std::size_t) {
      if (error) return broken();
      read();
    });
  }

  // Reads piece by piece until reader yields a whole answer. No read is pending between requests,
  // so a connection closed while idle is noticed with the next request.
  void read() {
    socket.async_read_some(asio::buffer(incoming), [this](auto error, std::size_t size) {
      if (error) return broken();
      reader.append(incoming.data(), size);
      std::optional<HttpAnswer> answer;
      try {
        answer = reader.next();
      } catch (const std::exception&) {
        ++result.errors.http;
        // Already counted under http, so it is not counted as closed too.
        return broken(false);
      }
      if (!answer) return read();
      answered(*answer);
    });
  }

  void answered(const HttpAnswer& answer) {
    // Taken out of the queue first, because sendNext below sends whatever is at the front.
    Request request = std::move(queue.front());
    queue.pop_front();
    busy = false;
    auto now = Clock::now();
    bool ok = answeredOk(answer);
    if (request.kind == RequestKind::Vote && ok) {
      ++result.votesOk[request.voteKey];
      result.lastVoteAnswer = std::max(result.lastVoteAnswer, showSeconds(now));
    }
    if (request.kind == RequestKind::Clue && ok) result.cluesOk.insert(request.clue);
    if (request.kind == RequestKind::Vote && !ok) retryVote();
    // Goes by the time of the answer, whereas measured goes by the due time. A request due at -0.2
    // s and answered at 0.3 s counts in second 0 but not in requests or the latencies.
    result.countAt(showSeconds(now), ok);
    if (measured(request.due)) {
      // Cannot be negative, as timers do not fire before their time. A request due at 5.0 s, sent
      // at 5.3 s and answered at 5.35 s gives a latency of 350 ms and a round trip of 50 ms.
      auto micros = static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(now - request.due).count());
      ++result.requests;
      result.latency.record(micros);
      result.roundTrip.record(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - sentAt).count()));
      if (request.kind == RequestKind::Vote || request.kind == RequestKind::Clue) result.writeLatency.record(micros);
      if (answer.code != 200) ++result.errors.http;
      else if (!ok) ++result.errors.refused;
    }
    sendNext();
    finishIfIdle();
  }

  // The connection broke: the request in flight is lost (a vote on it may or may not have been
  // counted), the phone reconnects and goes on with the rest.
  void broken(bool countClosed = true) {
    if (countClosed) ++result.errors.closed;
    result.countAt(showSeconds(Clock::now()), false);
    if (busy && !queue.empty()) {
      // retryVote only arms a timer, so the front is still the lost request when it is popped.
      if (queue.front().kind == RequestKind::Vote) retryVote();
      queue.pop_front();
    }
    busy = false;
    close();
    // Bytes of a half-read answer would otherwise be taken for the start of the first answer on
    // the next connection.
    reader = AnswerReader{};
    if (stopped) return;
    reconnectSoon();
  }

  void finishIfIdle() {
    // The check against voteAt covers a first vote that is not yet due, votePending one that waits
    // to be sent again.
    if (ticking || busy || !queue.empty() || votePending || Clock::now() < voteAt) return;
    stopped = true;
    close();
  }

  void close() {
    boost::system::error_code ignored;
    if (socket.is_open()) socket.close(ignored);
    connected = false;
  }

  // Both are references, so the share and the result must outlive the phone; runPhones keeps them
  // until its threads have joined.
  const WorkerShare& share;
  WorkerResult& result;
  tcp::socket socket;
  asio::steady_timer tickTimer, voteTimer, retryTimer;
  std::mt19937_64 random;
  asio::ip::address source;
  tcp::endpoint target;
  double phase = 0;
  Clock::time_point nextTick, voteAt, sentAt;
  std::string voteKey;
  std::string phoneId;
  std::deque<Request> queue;
  AnswerReader reader;
  std::array<char, 2048> incoming{};
  // busy means that the front of the queue is in flight. stopped is final: enqueue, retryVote and
  // the reconnect timer do nothing after it.
  bool connected = false, busy = false, ticking = true, stopped = false, votePending = false;
};

// Runs every threads-th phone on one io_context. With 10 phones and 4 threads, thread 1 gets
// phones 1, 5 and 9. io is declared first so that it outlives the sockets and timers built on it.
void runThread(const WorkerShare& share, int thread, WorkerResult& result) {
  asio::io_context io(1);
  std::vector<std::unique_ptr<Phone>> phones;
  for (int i = thread; i < share.phones; i += share.threads) {
    // Held by pointer, as growth of the vector would otherwise move phones whose callbacks hold
    // their address.
    phones.push_back(std::make_unique<Phone>(io, share, share.firstPhone + i, result));
  }
  // Phones end by themselves once the window is over and they are idle; whatever is still waiting
  // some seconds later is counted unanswered.
  auto deadline = share.measureStart + seconds(share.plan.measuredSeconds + 10);
  asio::steady_timer stop(io);
  stop.expires_at(deadline);
  stop.async_wait([&](auto) {
    for (auto& phone : phones) {
      if (!phone->finished()) phone->abandon();
    }
    io.stop();
  });
  asio::steady_timer check(io);
  // A std::function, so that the lambda can name itself and run again from its own timer.
  std::function<void()> poll = [&] {
    bool all = true;
    for (auto& phone : phones) all = all && phone->finished();
    if (all) {
      // Without this, run would go on until the deadline timer fires, though no phone has anything
      // left to do.
      io.stop();
      return;
    }
    check.expires_after(std::chrono::milliseconds(100));
    check.async_wait([&](auto error) { if (!error) poll(); });
  };
  // Phones tick until the window ends, so checking earlier would be useless.
  check.expires_at(share.measureStart + seconds(share.plan.measuredSeconds));
  check.async_wait([&](auto error) { if (!error) poll(); });
  io.run();
}

}  // namespace

// Second 3.7 counts in element 3. The vectors grow on demand, so the two can differ in length.
void WorkerResult::countAt(double second, bool ok) {
  if (second < 0) return;
  auto index = static_cast<std::size_t>(second);
  auto& counts = ok ? okBySecond : errorsBySecond;
  if (counts.size() <= index) counts.resize(index + 1, 0);
  ++counts[index];
}

void ErrorCounts::add(const ErrorCounts& other) {
  connect += other.connect;
  closed += other.closed;
  http += other.http;
  refused += other.refused;
  unanswered += other.unanswered;
}

// Votes for a key add up, while clues form a set in which one found by several phones stays one.
void WorkerResult::merge(const WorkerResult& other) {
  latency.merge(other.latency);
  writeLatency.merge(other.writeLatency);
  roundTrip.merge(other.roundTrip);
  requests += other.requests;
  errors.add(other.errors);
  for (const auto& [key, count] : other.votesOk) votesOk[key] += count;
  cluesOk.insert(other.cluesOk.begin(), other.cluesOk.end());
  lastVoteAnswer = std::max(lastVoteAnswer, other.lastVoteAnswer);
  connectedPhones += other.connectedPhones;
  votesRetried += other.votesRetried;
  // The other vector may be longer, so this one is first padded with zeros.
  for (auto [mine, theirs] : {std::pair{&okBySecond, &other.okBySecond}, std::pair{&errorsBySecond, &other.errorsBySecond}}) {
    if (mine->size() < theirs->size()) mine->resize(theirs->size(), 0);
    for (std::size_t i = 0; i < theirs->size(); ++i) (*mine)[i] += (*theirs)[i];
  }
}

// The errors go out as a bare array, whose order fromJson relies on. Histogram totals are left out
// because setBuckets adds them up again.
std::string WorkerResult::toJson() const {
  nlohmann::json json{
      {"latency", latency.buckets()}, {"latencyMax", latency.max()},
      {"writeLatency", writeLatency.buckets()}, {"writeLatencyMax", writeLatency.max()},
      {"roundTrip", roundTrip.buckets()}, {"roundTripMax", roundTrip.max()},
      {"requests", requests},
      {"errors", {errors.connect, errors.closed, errors.http, errors.refused, errors.unanswered}},
      {"votesOk", votesOk}, {"cluesOk", cluesOk}, {"lastVoteAnswer", lastVoteAnswer},
      {"connectedPhones", connectedPhones}, {"votesRetried", votesRetried},
      {"okBySecond", okBySecond}, {"errorsBySecond", errorsBySecond}};
  return json.dump();
}

// Malformed text, a missing key or too few errors raises an exception instead of leaving a
// default.
WorkerResult WorkerResult::fromJson(const std::string& text) {
  auto json = nlohmann::json::parse(text);
  WorkerResult result;
  result.latency.setBuckets(json.at("latency").get<std::vector<std::uint64_t>>(), json.at("latencyMax"));
  result.writeLatency.setBuckets(json.at("writeLatency").get<std::vector<std::uint64_t>>(), json.at("writeLatencyMax"));
  result.roundTrip.setBuckets(json.at("roundTrip").get<std::vector<std::uint64_t>>(), json.at("roundTripMax"));
  result.requests = json.at("requests");
  auto errors = json.at("errors").get<std::vector<std::uint64_t>>();
  result.errors = {errors.at(0), errors.at(1), errors.at(2), errors.at(3), errors.at(4)};
  result.votesOk = json.at("votesOk").get<std::map<std::string, std::uint64_t>>();
  result.cluesOk = json.at("cluesOk").get<std::set<int>>();
  result.lastVoteAnswer = json.at("lastVoteAnswer");
  result.connectedPhones = json.at("connectedPhones");
  result.votesRetried = json.at("votesRetried");
  result.okBySecond = json.at("okBySecond").get<std::vector<std::uint64_t>>();
  result.errorsBySecond = json.at("errorsBySecond").get<std::vector<std::uint64_t>>();
  return result;
}

WorkerResult runPhones(const WorkerShare& share) {
  // Sized before any thread starts, so the elements stay in place while each thread writes to its
  // own.
  std::vector<WorkerResult> perThread(static_cast<std::size_t>(share.threads));
  std::vector<std::thread> threads;
  for (int t = 0; t < share.threads; ++t) {
    // t is captured by value because the loop goes on changing it.
    threads.emplace_back([&, t] { runThread(share, t, perThread[static_cast<std::size_t>(t)]); });
  }
  for (auto& thread : threads) thread.join();
  WorkerResult all;
  for (const auto& result : perThread) all.merge(result);
  return all;
}

}  // namespace zv::fleet
