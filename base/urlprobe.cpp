/*
 * Decides whether an address answers an HTTP request. URLExists says yes at once when probing is
 * off, and says no for an empty address or one holding a NUL. In background mode it hands the
 * address to one worker thread, which probes queued addresses and remembers the answers; the
 * caller hears yes until an answer is known. Otherwise a probe set by SetURLProbe is asked, or
 * else a direct GET through libcurl, which is loaded on first use. The settings are process-wide
 * atomics, and WaitForURLProbes waits for the queue to drain.
 */
#include "base/urlprobe.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/dynlib.h"
#include "base/log.h"
#include "base/process.h"

namespace quin {

namespace {

std::atomic<bool> ProbingEnabled{true};
// Total time of a direct probe, in milliseconds; SetURLProbeTimeout replaces it.
std::atomic<long> TimeoutMs{10000};

// libcurl is loaded at the first request, not when the program starts: it and the thirty-odd
// libraries it needs (TLS, Kerberos, LDAP, SSH...) cost every start some 15 ms of loading and
// relocating, and most runs (the report tool, a server whose surveys name no addresses) never
// probe one.
struct TCurl {
  bool Loaded = false;
  CURLcode (*GlobalInit)(long) = nullptr;
  CURL* (*EasyInit)() = nullptr;
  void (*EasyCleanup)(CURL*) = nullptr;
  CURLcode (*EasySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*EasyPerform)(CURL*) = nullptr;
  CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
};

const TCurl& Curl() {
  // A function-local static is built once, even with concurrent first calls, so a failed load is
  // never retried: Loaded stays false and every HTTP probe then answers false.
  static const TCurl Api = [] {
    TCurl A;
    std::string Why;
    void* L = OpenLibrary("libcurl.so.4", &Why);
    if (!L) {
      Log(TLogLevel::Error, "addresses cannot be probed: " + Why);
      return A;
    }
    // The && chain stops at the first missing symbol, leaving the later pointers null.
    A.Loaded = LibrarySymbol(L, "curl_global_init", A.GlobalInit) &&
               LibrarySymbol(L, "curl_easy_init", A.EasyInit) &&
               LibrarySymbol(L, "curl_easy_cleanup", A.EasyCleanup) &&
               LibrarySymbol(L, "curl_easy_setopt", A.EasySetopt) &&
               LibrarySymbol(L, "curl_easy_perform", A.EasyPerform) &&
               LibrarySymbol(L, "curl_easy_getinfo", A.EasyGetinfo);
    if (!A.Loaded)
      Log(TLogLevel::Error,
          "addresses cannot be probed: libcurl.so.4 lacks a function it should have");
    else if (A.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      Log(TLogLevel::Error, "addresses cannot be probed: libcurl does not start");
      A.Loaded = false;
    }
    return A;
  }();
  return Api;
}

bool HasNul(std::string_view S) { return S.find('\0') != std::string_view::npos; }

// Returning Size * Count tells libcurl the whole body was taken; returning less would end the
// transfer as a failure.
size_t DiscardBody(char*, size_t Size, size_t Count, void*) { return Size * Count; }

struct CurlFree {
  void operator()(CURL* C) const { Curl().EasyCleanup(C); }
};

// Stops a transfer once the background prober is asked to end.
int AbortWhenSet(void* Flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return makes libcurl abort the transfer, so that probe answers false.
  return static_cast<std::atomic<bool>*>(Flag)->load() ? 1 : 0;
}

// The HTTP request. Abort, when given, ends it early once set.
bool HttpProbe(std::string_view URL, long ConnectMs, long TotalMs, std::atomic<bool>* Abort);

// The background prober: one thread, a bounded queue of addresses, the answers remembered.
class TBackgroundProber {
 public:
  // Setting FAbort lets an in-flight transfer end through AbortWhenSet, so join need not wait out
  // the 3000 ms limit.
  ~TBackgroundProber() {
    {
      std::lock_guard<std::mutex> G(FLock);
      FStop = true;
      FAbort = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
  }
  // Unknown addresses answer true. Each one is queued once, because FPending stops duplicates, and
  // the worker thread starts at the first queued address. An address is dropped unqueued while 256
  // wait or once stopping; it is queued again when asked later.
  bool Exists(const std::string& URL) {
    std::lock_guard<std::mutex> G(FLock);
    auto It = FKnown.find(URL);
    if (It != FKnown.end()) return It->second;
    if (!FPending.count(URL) && FQueue.size() < MaxQueue && !FStop) {
      FPending.insert(URL);
      FQueue.push_back(URL);
      if (!FThread.joinable()) FThread = std::thread([this] { Loop(); });
      FWake.notify_all();
    }
    return true;
  }
  bool Wait(std::chrono::milliseconds Timeout, bool Forget) {
    std::unique_lock<std::mutex> G(FLock);
    // FPending holds both queued and in-flight addresses, because an address leaves it only after
    // its answer is stored.
    bool Idle = FDone.wait_for(G, Timeout, [this] { return FPending.empty(); });
    // Forget clears the remembered answers even when the wait timed out.
    if (Forget) FKnown.clear();
    return Idle;
  }
  void SetProbe(TURLProbe Probe) {
    std::lock_guard<std::mutex> G(FLock);
    FProbe = std::move(Probe);
  }
  TURLProbe Probe() {
    std::lock_guard<std::mutex> G(FLock);
    return FProbe;
  }

 private:
  static constexpr std::size_t MaxQueue = 256;
  static constexpr std::size_t MaxKnown = 4096;
  void Loop() {
    std::unique_lock<std::mutex> G(FLock);
    for (;;) {
      FWake.wait(G, [this] { return FStop || !FQueue.empty(); });
      if (FStop) break;
      std::string URL = std::move(FQueue.front());
      FQueue.pop_front();
      // The probe is copied under the lock, so a SetProbe call during a probe affects only the
      // following ones.
      TURLProbe Probe = FProbe;
      G.unlock();
      // Background probes use fixed limits of 2000 ms to connect and 3000 ms in all; TimeoutMs is
      // not read here.
      bool Found = Probe ? Probe(URL) : HttpProbe(URL, 2000, 3000, &FAbort);
      G.lock();
      // The cache is bounded by emptying it whole at 4096 entries.
      if (FKnown.size() >= MaxKnown) FKnown.clear();
      FKnown[URL] = Found;
      FPending.erase(URL);
      FDone.notify_all();
    }
    // Emptying FPending on stop wakes the waiters with a true answer.
    FPending.clear();
    FDone.notify_all();
  }
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  std::deque<std::string> FQueue;
  std::unordered_set<std::string> FPending;
  std::unordered_map<std::string, bool> FKnown;
  TURLProbe FProbe;
  bool FStop = false;
  std::atomic<bool> FAbort{false};
  std::thread FThread;
};

std::atomic<bool> InBackground{false};

TBackgroundProber& Prober() {
  static TBackgroundProber P;
  return P;
}

}  // namespace

bool URLProbing() { return ProbingEnabled.load(); }
void SetURLProbing(bool Enabled) { ProbingEnabled.store(Enabled); }
void SetURLProbeInBackground(bool Enabled) { InBackground.store(Enabled); }
void SetURLProbe(TURLProbe Probe) { Prober().SetProbe(std::move(Probe)); }
bool WaitForURLProbes(std::chrono::milliseconds Timeout, bool Forget) {
  return Prober().Wait(Timeout, Forget);
}

std::chrono::milliseconds SetURLProbeTimeout(std::chrono::milliseconds Total) {
  // The timeout is clamped to at least 1 ms, so 0 becomes 1; the previous value is returned.
  const long Ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(Total.count(), 1));
  return std::chrono::milliseconds(TimeoutMs.exchange(Ms));
}

bool URLExists(std::string_view URL) {
  if (!URLProbing()) return true;
  if (URL.empty() || HasNul(URL)) return false;
  if (InBackground.load()) return Prober().Exists(std::string(URL));
  if (TURLProbe Probe = Prober().Probe()) return Probe(URL);
  const long Total = TimeoutMs.load();
  // The connect limit is min(5000, Total): a Total of 10000 gives 5000, and a Total of 3000 gives
  // 3000.
  return HttpProbe(URL, std::min(5000L, Total), Total, nullptr);
}

namespace {

bool HttpProbe(std::string_view URL, long ConnectMs, long TotalMs, std::atomic<bool>* Abort) {
  if (URL.empty() || HasNul(URL)) return false;
  std::string Address(URL);
  if (Address.find("://") == std::string::npos) Address = "http://" + Address;
  const TCurl& Api = Curl();
  if (!Api.Loaded) return false;
  std::unique_ptr<CURL, CurlFree> C(Api.EasyInit());
  if (!C) return false;
  const std::string Agent = ApplicationTitle();
  CURL* H = C.get();
  auto Set = [&](CURLoption Option, auto Value) {
    return Api.EasySetopt(H, Option, Value) == CURLE_OK;
  };
  // Only http and https are allowed, for redirects too, with at most 5 redirects. NOSIGNAL keeps
  // timeouts working without signals in threads. Any failing option makes the probe answer false.
  if (!Set(CURLOPT_URL, Address.c_str()) || !Set(CURLOPT_PROTOCOLS_STR, "http,https") ||
      !Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") || !Set(CURLOPT_FOLLOWLOCATION, 1L) ||
      !Set(CURLOPT_MAXREDIRS, 5L) || !Set(CURLOPT_CONNECTTIMEOUT_MS, ConnectMs) ||
      !Set(CURLOPT_TIMEOUT_MS, TotalMs) || !Set(CURLOPT_NOSIGNAL, 1L) ||
      !Set(CURLOPT_USERAGENT, Agent.c_str()) || !Set(CURLOPT_HTTPGET, 1L) ||
      !Set(CURLOPT_WRITEFUNCTION, &DiscardBody))
    return false;
  // The progress callback runs only when NOPROGRESS is 0.
  if (Abort &&
      (!Set(CURLOPT_XFERINFOFUNCTION, &AbortWhenSet) ||
       !Set(CURLOPT_XFERINFODATA, static_cast<void*>(Abort)) || !Set(CURLOPT_NOPROGRESS, 0L)))
    return false;
  if (Api.EasyPerform(H) != CURLE_OK) return false;
  long Code = 0;
  if (Api.EasyGetinfo(H, CURLINFO_RESPONSE_CODE, &Code) != CURLE_OK) return false;
  // 401 counts as found, because the address exists but wants credentials; any other final code,
  // such as 404, is not.
  return Code == 200 || Code == 401;
}

}  // namespace

}  // namespace quin
