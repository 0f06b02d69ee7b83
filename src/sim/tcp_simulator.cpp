#include "sim/tcp_simulator.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "sim/line_pacer.h"
#include "sim/net_socket.h"
#include "sim/sim_report.h"
#include "sim/sim_unit.h"
#include "sim/wire_format.h"

namespace vu1::sim {

bool parseListenAddress(std::string_view text, TcpServeOptions* out, std::string* error) {
  const auto fail = [&](std::string why) {
    *error = "'" + std::string(text) + "': " + why;
    return false;
  };
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return fail("expected HOST:PORT");
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return fail("an IPv6 address goes in brackets, [::1]:PORT");
  }
  if (host.empty()) return fail("no host; 0.0.0.0 or [::] listens on every interface");
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value > 65535) {
    return fail("the port must be a number from 0 to 65535");
  }
  out->host = std::string(host);
  out->port = static_cast<std::uint16_t>(value);
  return true;
}

namespace {

using Clock = LinePacer::Clock;
using net::PollEntry;
using net::UniqueSocket;

// A frame still incomplete after this long without a byte is abandoned (as on the pseudo-terminal).
constexpr auto kQuietGap = std::chrono::milliseconds(200);
// After a hang-up the connection is only half closed, so that every byte sent before it reaches
// the client; what the client still sends is read and dropped until it closes too, or this long.
// Closed earlier, a byte the client sends later is answered with a reset, and a reset makes the
// client's system drop what it received and its program has not read yet: a tool slowed down by
// a busy machine would lose the line's last bytes. Every client closes its end when it sees the
// hang-up, so the limit only ends a client that never does.
constexpr auto kClosingLimit = std::chrono::seconds(30);
constexpr std::size_t kReadChunk = 4096;
// The client's bytes are not read while this many wait for the unit or for the client (replies
// it does not read): TCP then holds the client back, and nothing grows without bound.
constexpr std::size_t kHoldLimit = 64 * 1024;
// Unpaced, the unit's bytes are encoded for the wire in pieces of this size.
constexpr std::size_t kEncodeChunk = 16 * 1024;
constexpr int kBacklog = 4;

std::string errorText(const char* what, int number = net::lastError()) {
  return std::string(what) + ": " + net::errorText(number);
}

// A socket address as "HOST:PORT", numeric, the host of an IPv6 address in brackets.
std::string addressText(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (::getnameinfo(address, length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "(unknown address)";
  }
  const bool v6 = address->sa_family == AF_INET6;
  return (v6 ? "[" : "") + std::string(host) + (v6 ? "]:" : ":") + service;
}

struct PrintJob {
  std::string bytes;
  std::string what;
};

// The unit behind the listening socket. The caller's threads only queue requests under mutex_
// and wake the unit's thread through a pipe (on Winsock a socket pair); everything else, the
// SimUnit included, belongs to that thread.
class TcpUnit final : public TcpSimulator {
 public:
  TcpUnit(const SimOptions& options, const TcpServeOptions& serve, SimLogFn log,
          UniqueSocket listener, net::WakeSignal wake, std::uint16_t port, std::string address)
      : options_(options),
        serve_(serve),
        unit_(options, std::move(log)),
        listener_(std::move(listener)),
        wake_(std::move(wake)),
        port_(port),
        address_(std::move(address)) {
    if (options.hangUpAfter > 0) hangUpBudget_ = options.hangUpAfter;
  }

  ~TcpUnit() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.wake();
    if (thread_.joinable()) thread_.join();
  }

  // Starts the unit's thread; throws std::system_error when no thread can be made.
  void begin() {
    thread_ = std::thread([this] { run(); });
  }

  std::uint16_t port() const override { return port_; }
  const std::string& address() const override { return address_; }

  void print(std::string report) override { queuePrint(std::move(report), "report"); }
  void printSample() override { queuePrint(sampleReport(), "sample report"); }
  void hangUp() override { hangUpAfter(0); }
  void hangUpAfter(std::size_t bytes) override {
    {
      std::lock_guard lock(mutex_);
      hangUpAfter_ = bytes;
    }
    wake_.wake();
  }

 private:
  void queuePrint(std::string bytes, std::string what) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back({std::move(bytes), std::move(what)});
    }
    wake_.wake();
  }

  void run();
  bool takeRequests();
  void acceptClients();
  void readWhatArrived();
  void readClient(Clock::time_point now);
  void feedInput();
  bool pump();
  void collectOutput();
  void endConnection(const std::string& why);
  void hangUpNow();
  void readClosing(Clock::time_point now);

  bool connected() const { return conn_.valid(); }
  bool inputPending() const { return fed_ < in_.size(); }
  bool outputPending() const { return sent_ < out_.size(); }
  bool wirePending() const { return wireSent_ < wire_.size(); }
  // The unit's bytes may pass to the wire now: none is held back by a hang-up that is due.
  bool mayMove() const { return outputPending() && !(hangUpBudget_ && *hangUpBudget_ == 0); }
  bool mayRead() const {
    return in_.size() - fed_ < kHoldLimit && wire_.size() - wireSent_ < kHoldLimit;
  }

  const SimOptions options_;
  const TcpServeOptions serve_;
  std::mutex mutex_;
  std::vector<PrintJob> jobs_;              // guarded by mutex_
  std::optional<std::size_t> hangUpAfter_;  // guarded by mutex_: a hang-up asked for
  bool stop_ = false;                       // guarded by mutex_

  SimUnit unit_;
  UniqueSocket listener_;
  net::WakeSignal wake_;
  const std::uint16_t port_;
  const std::string address_;
  std::thread thread_;

  UniqueSocket conn_;  // the client served; none while none is
  std::string client_;
  std::unique_ptr<WireFormat> format_;  // the connection's, while there is one
  UniqueSocket closing_;                // a hung-up connection, half closed
  Clock::time_point closingUntil_{};

  std::string out_;  // bytes the unit sends; out_[sent_...] have not reached the wire yet
  std::size_t sent_ = 0;
  LinePacer pacer_;
  std::string wire_;  // bytes for the client's socket; wire_[wireSent_...] are still to go
  std::size_t wireSent_ = 0;
  std::string in_;  // paced: the client's line bytes; in_[fed_...] have not reached the unit yet
  std::size_t fed_ = 0;
  LinePacer inPacer_;
  Clock::time_point lastInput_{};
  // Bytes still to be sent before the unit hangs up; unset: no hang-up due.
  std::optional<std::size_t> hangUpBudget_;
};

void TcpUnit::run() {
  unit_.log("simulated unit listening on " + address_ +
            (serve_.rfc2217 ? " (RFC 2217)" : " (raw)") + " as " + (options_.tq2 ? "TQ-2" : "VU1") +
            (options_.silent ? ", silent" : "") + (options_.paced ? ", paced" : ", unpaced"));
  while (takeRequests()) {
    Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> deadline;
    const auto until = [&](Clock::time_point t) {
      deadline = deadline ? std::min(*deadline, t) : t;
    };

    const bool writable = connected() && pump();
    PollEntry fds[4] = {{wake_.pollable(), net::kReadable},
                        {listener_.get(), net::kReadable},
                        {},
                        {closing_.get(), net::kReadable}};
    if (connected()) {
      fds[2] = {conn_.get(), mayRead() ? net::kReadable : short{0}};
      if (!writable) {
        fds[2].events |= net::kWritable;
      } else if (mayMove()) {
        until(options_.paced ? pacer_.nextDue(now) : now);
      }
      if (inputPending()) until(inPacer_.nextDue(now));
      if (unit_.frameOpen() && !inputPending()) until(lastInput_ + kQuietGap);
    }
    if (closing_.valid()) until(closingUntil_);

    std::optional<std::chrono::nanoseconds> timeout;
    if (deadline) timeout = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - now);
    if (net::poll(fds, timeout) < 0 && !net::interrupted(net::lastError())) {
      unit_.log(errorText("poll failed"));
      return;
    }

    if (fds[0].revents & net::kReadable) wake_.drain();
    now = Clock::now();
    if (closing_.valid()) readClosing(now);
    if (connected() && (fds[2].revents & (net::kReadable | net::kHangUp | net::kFailed))) {
      readClient(now);
    }
    if (connected() && inputPending()) feedInput();
    if (connected() && unit_.frameOpen() && !inputPending() &&
        Clock::now() - lastInput_ >= kQuietGap) {
      unit_.lineQuiet();
      collectOutput();
    }
    if (fds[1].revents & net::kReadable) acceptClients();
  }
}

// Returns false when the unit is to stop.
bool TcpUnit::takeRequests() {
  std::vector<PrintJob> jobs;
  std::optional<std::size_t> hangUpAfter;
  {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
    jobs.swap(jobs_);
    hangUpAfter = std::exchange(hangUpAfter_, std::nullopt);
  }
  for (const PrintJob& job : jobs) {
    if (!connected()) {
      unit_.log("no client connected: " + job.what + " not printed");
      continue;
    }
    unit_.print(job.bytes, job.what);
    collectOutput();
  }
  if (hangUpAfter) {
    if (*hangUpAfter == 0) {
      if (connected()) {
        hangUpNow();
      } else {
        unit_.log("no client connected: nothing to hang up");
      }
    } else {
      hangUpBudget_ = *hangUpAfter;
      unit_.log("hangs up after " + std::to_string(*hangUpAfter) + " more bytes" +
                (connected() ? "" : " of the next client"));
    }
  }
  return true;
}

void TcpUnit::acceptClients() {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    UniqueSocket socket(net::acceptClient(listener_.get(), &peer, &length));
    if (!socket.valid()) {
      const int error = net::lastError();
      if (net::interrupted(error) || net::clientGaveUp(error)) continue;
      if (!net::wouldBlock(error)) unit_.log(errorText("accept failed", error));
      return;
    }
    const std::string who = addressText(reinterpret_cast<const sockaddr*>(&peer), length);
    // A client that closes and connects again at once: its end may sit behind the last bytes it
    // sent, not read yet. Read them first, so that the unit serves the new connection.
    readWhatArrived();
    if (connected()) {
      unit_.log("client " + who + " refused: the unit is busy with " + client_);
      continue;  // closed here: the client sees its connection end at once
    }
    // Paced, every byte is a segment of its own on time; Nagle's algorithm would hold it back.
    net::sendAtOnce(socket.get());
    conn_ = std::move(socket);
    client_ = who;
    format_ = serve_.rfc2217 ? makeRfc2217Format([this](std::string_view line) { unit_.log(line); })
                             : makeRawFormat();
    wire_ = format_->greeting();
    wireSent_ = 0;
    unit_.log("client " + client_ + " connected");
  }
}

// Reads what the held client has sent so far, within the read-ahead bound and a bounded number
// of reads (a client that sends without end cannot hold the unit here); a client that has closed
// its end is found gone then.
void TcpUnit::readWhatArrived() {
  constexpr int kMostReads = 64;
  for (int reads = 0; reads < kMostReads && connected() && mayRead(); ++reads) {
    PollEntry p{conn_.get(), net::kReadable};
    if (net::poll({&p, 1}, std::chrono::nanoseconds::zero()) != 1) return;
    readClient(Clock::now());
  }
}

void TcpUnit::readClient(Clock::time_point now) {
  char buffer[kReadChunk];
  const std::ptrdiff_t n = net::receive(conn_.get(), buffer, sizeof buffer);
  if (n > 0) {
    std::string data;
    format_->fromClient(std::string_view(buffer, static_cast<std::size_t>(n)), &data, &wire_);
    if (data.empty()) return;
    lastInput_ = now;
    if (options_.paced) {
      in_ += data;
      return;
    }
    unit_.receive(data);
    collectOutput();
  } else if (n == 0) {
    endConnection("client " + client_ + " disconnected");
  } else if (const int error = net::lastError();
             !net::wouldBlock(error) && !net::interrupted(error)) {
    endConnection("client " + client_ + " lost: " + net::errorText(error));
  }
}

// Paced: the client's bytes reach the unit one by one at their due time, as they would arrive
// over the line; the network delivers them at once.
void TcpUnit::feedInput() {
  while (inputPending()) {
    const Clock::time_point now = Clock::now();
    if (inPacer_.nextDue(now) > now) break;
    unit_.receive(std::string_view(in_).substr(fed_, 1));
    ++fed_;
    inPacer_.sent();
    lastInput_ = now;
  }
  if (!inputPending()) {
    in_.clear();
    fed_ = 0;
  } else if (fed_ >= kHoldLimit) {
    in_.erase(0, fed_);
    fed_ = 0;
  }
  collectOutput();
}

// Moves the unit's bytes that are due onto the wire (unpaced: all of them; paced: each at its due
// time, once the socket has taken the one before) and writes the wire to the socket as far as it
// takes it. Returns false when the socket is full, true when the wire is empty. A hang-up whose
// bytes have all been written happens here.
bool TcpUnit::pump() {
  for (;;) {
    while (wirePending()) {
      const std::ptrdiff_t n =
          net::sendSome(conn_.get(), std::string_view(wire_).substr(wireSent_));
      if (n < 0) {
        const int error = net::lastError();
        if (net::interrupted(error)) continue;
        if (net::wouldBlock(error)) return false;
        endConnection("client " + client_ + " lost: " + net::errorText(error));
        return true;
      }
      wireSent_ += static_cast<std::size_t>(n);
    }
    wire_.clear();
    wireSent_ = 0;
    if (hangUpBudget_ == std::size_t{0}) {
      hangUpNow();
      return true;
    }
    if (!mayMove()) break;
    std::size_t count = std::min(out_.size() - sent_, kEncodeChunk);
    if (options_.paced) {
      const Clock::time_point now = Clock::now();
      if (pacer_.nextDue(now) > now) break;
      count = 1;
      pacer_.sent();
    }
    if (hangUpBudget_) {
      count = std::min(count, *hangUpBudget_);
      *hangUpBudget_ -= count;
    }
    format_->toClient(std::string_view(out_).substr(sent_, count), &wire_);
    sent_ += count;
  }
  if (!outputPending()) {
    out_.clear();
    sent_ = 0;
  } else if (sent_ >= kHoldLimit && sent_ >= out_.size() / 2) {
    out_.erase(0, sent_);
    sent_ = 0;
  }
  return true;
}

void TcpUnit::collectOutput() {
  std::string bytes = unit_.takeOutput();
  if (connected()) out_ += bytes;
}

// Forgets the connection and everything queued for it; the unit waits for the next client. A
// hang-up still due stays due: it counts the unit's bytes, whoever receives them, as on a line
// that the tool closes and opens again.
void TcpUnit::endConnection(const std::string& why) {
  conn_.reset();
  format_.reset();
  out_.clear();
  sent_ = 0;
  wire_.clear();
  wireSent_ = 0;
  in_.clear();
  fed_ = 0;
  if (unit_.frameOpen()) unit_.lineQuiet();
  unit_.takeOutput();
  unit_.log(why);
}

// Half closes the connection: what was written still reaches the client, then it sees the end.
void TcpUnit::hangUpNow() {
  const std::size_t lost = out_.size() - sent_;
  net::shutdownSending(conn_.get());
  closing_ = std::move(conn_);
  closingUntil_ = Clock::now() + kClosingLimit;
  hangUpBudget_.reset();
  endConnection("hung up: connection to " + client_ + " closed" +
                (lost > 0 ? ", " + std::to_string(lost) + " bytes not sent" : std::string()));
}

// Drops what a hung-up client still sends; closes its connection once it has closed its end too.
void TcpUnit::readClosing(Clock::time_point now) {
  char buffer[kReadChunk];
  for (;;) {
    const std::ptrdiff_t n = net::receive(closing_.get(), buffer, sizeof buffer);
    if (n > 0) continue;
    const int error = n < 0 ? net::lastError() : 0;
    if (n < 0 && net::interrupted(error)) continue;
    if (n < 0 && net::wouldBlock(error) && now < closingUntil_) return;
    closing_.reset();
    return;
  }
}

}  // namespace

std::unique_ptr<TcpSimulator> TcpSimulator::start(const SimOptions& options,
                                                  const TcpServeOptions& serve, SimLogFn log,
                                                  std::string* error) {
  const std::string where = serve.host.find(':') != std::string::npos
                                ? "[" + serve.host + "]:" + std::to_string(serve.port)
                                : serve.host + ":" + std::to_string(serve.port);
  const auto fail = [&](std::string message) -> std::unique_ptr<TcpSimulator> {
    if (error) *error = "cannot listen on " + where + ": " + std::move(message);
    return nullptr;
  };
  if (std::string why; !net::startSockets(&why)) return fail(why);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int rc =
          ::getaddrinfo(serve.host.c_str(), std::to_string(serve.port).c_str(), &hints, &found);
      rc != 0) {
    return fail(net::addressErrorText(rc));
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> results(found, ::freeaddrinfo);
  UniqueSocket listener;
  std::string why = "no address";
  for (const addrinfo* a = found; a && !listener.valid(); a = a->ai_next) {
    UniqueSocket socket(net::openStream(a->ai_family, a->ai_protocol));
    if (!socket.valid() || !net::ownAddress(socket.get()) ||
        ::bind(socket.get(), a->ai_addr, static_cast<socklen_t>(a->ai_addrlen)) != 0 ||
        ::listen(socket.get(), kBacklog) != 0) {
      why = net::errorText(net::lastError());
      continue;
    }
    listener = std::move(socket);
  }
  if (!listener.valid()) return fail(why);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return fail(net::errorText(net::lastError()));
  }
  const std::uint16_t port =
      ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                        : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
  net::WakeSignal wake;
  if (std::string why; !wake.open(&why)) return fail(why);

  auto unit = std::make_unique<TcpUnit>(
      options, serve, std::move(log), std::move(listener), std::move(wake), port,
      addressText(reinterpret_cast<const sockaddr*>(&bound), length));
  try {
    unit->begin();
  } catch (const std::system_error& e) {
    return fail(std::string("cannot start the unit's thread: ") + e.what());
  }
  return unit;
}

}  // namespace vu1::sim
