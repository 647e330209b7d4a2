#include "zones/ParallelGraph.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "zones/OwnerScratch.h"
#include "zones/ZoneSemantics.h"
#include "zones/ZoneStore.h"

namespace tempa::zones {

namespace {

constexpr size_t kBatch = 32;          // successors per hand-off to another owner
constexpr size_t kSpareBatches = 4;    // emptied batches a thread keeps for its outboxes
constexpr uint32_t kPollEvery = 32;    // expansions between looks at mail, limits, decisions
constexpr size_t kHelpChunk = 32;      // states of a level handed to a thread that ran out
constexpr int kSpinsBeforeSleep = 64;  // idle looks at the mailbox before sleeping between
constexpr auto kIdleSleep = std::chrono::microseconds(50);
constexpr auto kMonitorPeriod = std::chrono::milliseconds(2);
constexpr double kProgressEveryMs = 100.0;
constexpr int kNoEnd = -1;

// The owner of a discrete part: from the hash's high half, so that the low bits the
// owner's table uses stay spread within one owner.
int OwnerOf(uint64_t hash, int threads) {
    return static_cast<int>(((hash >> 32) * static_cast<uint64_t>(threads)) >> 32);
}

}  // namespace

// What all threads share: the end of the search, the work count, the decisions.
// Every thread reads end before each expansion, so it has a cache line of its own; so have
// the counters that threads write often (a write would take the line from the readers).
struct CParallelGraph::SShared {
    alignas(64) std::atomic<int> end{kNoEnd};  // an ESearchEnd once the search must stop
    // Busy threads plus states handed off and not yet taken: zero exactly when no work
    // is left, and it never rises again from zero.
    alignas(64) std::atomic<int64_t> pending{0};
    alignas(64) std::unique_ptr<std::atomic<bool>[]> decided;  // per property
    std::mutex hitLock;                                        // hits, undecided, error
    struct SHit {
        bool hit = false;
        int fromOwner = 0;
        uint32_t fromLocal = kNoState;
        int transition = -1;
    };
    std::vector<SHit> hits;
    size_t undecided = 0;
    std::string error;
    std::mutex doneLock;
    std::condition_variable doneSignal;
    int running = 0;
    // Breadth-first: threads at the end of the current level, and the levels ended; the
    // last thread to arrive sets lastLevel before it moves the level on.
    alignas(64) std::atomic<int> arrived{0};
    alignas(64) std::atomic<uint32_t> levelsEnded{0};
    bool lastLevel = false;
    // States of the current level handed by busy threads to threads that ran out (copies,
    // in the batch layout, with the owner and id as parent), and the chunks given and not
    // yet expanded and flushed: the level ends only when that is zero.
    alignas(64) std::mutex helpLock;
    std::vector<std::vector<int32_t>> help;
    std::atomic<int> helpQueued{0};
    alignas(64) std::atomic<int> helpPending{0};

    bool Stopped() const { return end.load(std::memory_order_relaxed) != kNoEnd; }
    void Stop(ESearchEnd why) {
        int expected = kNoEnd;
        end.compare_exchange_strong(expected, static_cast<int>(why));
    }
};

// Batches handed to one owner, for one parity of breadth-first level (depth-first: 0).
// On a cache line of its own: the other threads write it, the owner's hot fields sit
// beside it.
struct alignas(64) SMailbox {
    std::mutex lock;
    std::vector<std::vector<int32_t>> batches;
    std::atomic<bool> has{false};
};

// One owner: its passed list, waiting list, outboxes and mailbox.
struct CParallelGraph::SShard : COwnerScratch {
    SShard(const CZoneModel& model, int self, int threads)
        : COwnerScratch(model, threads),
          semantics(model),
          me(self),
          store(model.Dim(), model.DiscreteSize()) {}

    CZoneSemantics semantics;
    int me;
    CZoneStore store;
    // Breadth-first: the level being expanded (from levelAt on) and the next one.
    std::vector<uint32_t> level, nextLevel;
    size_t levelAt = 0;
    int from = 0;                 // the owner of the state being expanded (another's when helping)
    int parity = 0;               // of the level that successors found now belong to
    uint64_t produced = 0;        // successors of this level stored here or handed off
    std::vector<uint32_t> stack;  // depth-first
    std::vector<std::vector<Bound>> parts;
    std::vector<uint8_t> decidedHere;  // this thread's copy of the decisions
    SSearchStatistics stats;

    std::vector<std::vector<int32_t>> inbox;  // batches taken from the mailbox
    std::vector<std::vector<int32_t>> spare;  // emptied batches, for the outboxes
    SMailbox mail[2];
    // Published for the monitor and the state limit.
    alignas(64) std::atomic<uint64_t> publishedStored{0};
    std::atomic<uint64_t> publishedWaiting{0};
    std::atomic<uint64_t> publishedMemory{0};

    void Clear() {
        store.Clear();
        level.clear();
        nextLevel.clear();
        levelAt = 0;
        from = me;
        parity = 0;
        produced = 0;
        stack.clear();
        stats = {};
        for (auto& box : outbox) box.clear();
        inbox.clear();
        spare.clear();
        for (SMailbox& box : mail) {
            box.batches.clear();
            box.has = false;
        }
        publishedStored = 0;
        publishedWaiting = 0;
        publishedMemory = 0;
    }

    uint64_t Waiting() const { return level.size() - levelAt + nextLevel.size() + stack.size(); }

    uint64_t MemoryBytes() const {
        uint64_t buffers = 0;
        for (const auto& box : outbox) buffers += box.capacity() * sizeof(int32_t);
        for (const auto& box : spare) buffers += box.capacity() * sizeof(int32_t);
        const size_t lists = level.capacity() + nextLevel.capacity() + stack.capacity();
        return store.MemoryBytes() + lists * sizeof(uint32_t) + buffers;
    }

    // Stores an extrapolated zone of this owner unless a live state of its group covers
    // it; L and U are the extrapolation bounds of the discrete part.
    void Store(const int32_t* discrete, uint64_t hash, const Bound* zone, int parentOwner,
               uint32_t parent, int t, const int32_t* L, bool diagonals, bool depthFirst) {
        const uint32_t id = store.Insert(discrete, hash, zone, L, diagonals, parent, t, parentOwner,
                                         stats.covered, stats.retired);
        if (id == CZoneStore::kNoState) return;
        if (depthFirst)
            stack.push_back(id);
        else
            nextLevel.push_back(id);
        stats.maxWaiting = std::max<uint64_t>(stats.maxWaiting, Waiting());
    }
};

int CParallelGraph::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxThreads));
}

CParallelGraph::CParallelGraph(const CZoneModel& model, int threads, bool shardedAlone)
    : m_model(model), m_threads(std::clamp(threads, 1, kMaxThreads)) {
    if (m_threads == 1 && !shardedAlone) {
        m_single = std::make_unique<CZoneGraph>(model);
        return;
    }
    for (int w = 0; w < m_threads; ++w)
        m_shards.push_back(std::make_unique<SShard>(model, w, m_threads));
    m_offsets.assign(static_cast<size_t>(m_threads) + 1, 0);
}

CParallelGraph::~CParallelGraph() = default;

const SSearchStatistics& CParallelGraph::Statistics() const {
    return m_single ? m_single->Statistics() : m_stats;
}
const std::vector<SPropertyHit>& CParallelGraph::Hits() const {
    return m_single ? m_single->Hits() : m_hits;
}
const std::string& CParallelGraph::Error() const {
    return m_single ? m_single->Error() : m_error;
}

uint32_t CParallelGraph::StateCount() const {
    return m_single ? m_single->StateCount() : m_offsets.back();
}

namespace {
// The owner of global id among owners whose first ids are offsets (the total last).
int OwnerOfId(const std::vector<uint32_t>& offsets, uint32_t id) {
    assert(id < offsets.back());
    return static_cast<int>(std::upper_bound(offsets.begin(), offsets.end(), id) -
                            offsets.begin()) -
           1;
}
}  // namespace

bool CParallelGraph::IsRetired(uint32_t id) const {
    if (m_single) return m_single->IsRetired(id);
    const int w = OwnerOfId(m_offsets, id);
    return m_shards[static_cast<size_t>(w)]
               ->store.Record(id - m_offsets[static_cast<size_t>(w)])
               .retired != 0;
}

const int32_t* CParallelGraph::Discrete(uint32_t id) const {
    if (m_single) return m_single->Discrete(id);
    const int w = OwnerOfId(m_offsets, id);
    return m_shards[static_cast<size_t>(w)]->store.Discrete(id - m_offsets[static_cast<size_t>(w)]);
}

void CParallelGraph::LoadZone(uint32_t id, Bound* out) const {
    if (m_single) return m_single->LoadZone(id, out);
    const int w = OwnerOfId(m_offsets, id);
    m_shards[static_cast<size_t>(w)]->store.Load(id - m_offsets[static_cast<size_t>(w)], out);
}

std::vector<int> CParallelGraph::PathTo(uint32_t id) const {
    if (m_single) return m_single->PathTo(id);
    std::vector<int> path;
    if (id == kNoState) return path;
    int w = OwnerOfId(m_offsets, id);
    uint32_t local = id - m_offsets[static_cast<size_t>(w)];
    while (local != kNoState) {
        const CZoneStore::SRecord& r = m_shards[static_cast<size_t>(w)]->store.Record(local);
        if (r.transition >= 0) path.push_back(r.transition);
        w = r.parentOwner;
        local = r.parent;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

ESearchEnd CParallelGraph::Run(const SSearchOptions& options) {
    if (m_single) return m_single->Run(options);
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const int threads = m_threads;
    const int n = m_model.Dim();
    const size_t props = m_model.Properties().size();
    const bool diagonals = m_model.HasDiagonals();
    const bool depthFirst = options.depthFirst;
    const int processes = m_model.Processes();
    m_stats = {};
    m_error.clear();
    m_hits.assign(props, {});
    std::fill(m_offsets.begin(), m_offsets.end(), 0);
    for (auto& shard : m_shards) {
        shard->Clear();
        shard->decidedHere.assign(props, 0);
    }

    SShared shared;
    shared.decided = std::make_unique<std::atomic<bool>[]>(props);
    for (size_t p = 0; p < props; ++p) shared.decided[p] = false;
    shared.hits.assign(props, {});
    for (const SPropertyInfo& p : m_model.Properties())
        if (p.type == 0 || p.type == 1) ++shared.undecided;

    auto boundsOf = [&](SShard& s, const int32_t* discrete) {
        if (diagonals) {
            std::copy_n(m_model.Maximum().data(), n, s.lu.data());
            std::copy_n(m_model.Maximum().data(), n, s.lu.data() + n);
        } else {
            m_model.LocalBounds(discrete, s.lu.data(), s.lu.data() + n);
        }
        return s.lu.data();
    };

    // Decides the properties still undecided here on a new state; true when the search
    // must stop because every property is decided.
    auto check = [&](SShard& s, const int32_t* discrete, const Bound* zone, uint32_t from, int t) {
        bool all = false;
        for (size_t p = 0; p < props; ++p) {
            if (s.decidedHere[p]) continue;
            const int type = m_model.Properties()[p].type;
            if (type != 0 && type != 1) continue;
            if (!s.semantics.Hit(static_cast<int>(p), discrete, zone)) continue;
            s.decidedHere[p] = 1;
            std::lock_guard<std::mutex> lock(shared.hitLock);
            if (shared.hits[p].hit) continue;
            shared.hits[p] = {true, s.from, from, t};
            shared.decided[p] = true;
            if (--shared.undecided == 0) {
                shared.Stop(ESearchEnd::AllDecided);
                all = true;
            }
        }
        return all;
    };

    // The mailbox of the owner that successors of s go to now: breadth-first, the one of
    // the parity of the next level, so that batches of two levels never mix.
    auto parityOf = [&](const SShard& s) { return depthFirst ? 0 : s.parity; };

    auto flush = [&](SShard& s, int owner) {
        auto& box = s.outbox[static_cast<size_t>(owner)];
        if (box.empty()) return;
        const int64_t count = static_cast<int64_t>(box.size() / s.words);
        // Depth-first: counted before it can be taken, so the work count never misses it.
        // Breadth-first the end of a level is agreed at the barrier instead.
        if (depthFirst)
            shared.pending.fetch_add(count);
        else
            s.produced += static_cast<uint64_t>(count);
        SMailbox& to = m_shards[static_cast<size_t>(owner)]->mail[parityOf(s)];
        {
            std::lock_guard<std::mutex> lock(to.lock);
            to.batches.push_back(std::move(box));
            to.has.store(true, std::memory_order_release);
        }
        // Batches go round between the threads instead of back to the allocator.
        if (!s.spare.empty()) {
            box = std::move(s.spare.back());
            s.spare.pop_back();
        } else {
            box = {};
            box.reserve(kBatch * s.words);
        }
    };
    auto flushAll = [&](SShard& s) {
        for (int w = 0; w < threads; ++w)
            if (w != s.me) flush(s, w);
    };

    // Extrapolates a successor owned by s (splitting on diagonals first) and stores its
    // parts; the owner does it, so that the bounds of a discrete part are made once.
    auto extrapolateAndStore = [&](SShard& s, const int32_t* discrete, uint64_t hash, Bound* zone,
                                   int parentOwner, uint32_t parent, int t) {
        const int32_t* L = boundsOf(s, discrete);
        if (!diagonals) {
            dbm::ExtrapolateLU(zone, n, L, L + n);
            s.Store(discrete, hash, zone, parentOwner, parent, t, L, diagonals, depthFirst);
            return;
        }
        s.semantics.SplitExtrapolate(discrete, zone, s.parts);
        for (const auto& part : s.parts)
            s.Store(discrete, hash, part.data(), parentOwner, parent, t, L, diagonals, depthFirst);
    };

    // Stores a successor found by s when s owns it, else puts it in the owner's outbox.
    auto route = [&](SShard& s, const int32_t* discrete, Bound* zone, uint32_t from, int t) {
        const uint64_t hash = CZoneStore::HashKey(discrete, s.dsize);
        const int owner = OwnerOf(hash, threads);
        if (owner == s.me) {
            ++s.produced;
            extrapolateAndStore(s, discrete, hash, zone, s.from, from, t);
            return;
        }
        auto& box = s.outbox[static_cast<size_t>(owner)];
        box.insert(box.end(), discrete, discrete + s.dsize);
        box.insert(box.end(), zone, zone + s.cells);
        box.push_back(s.from);
        box.push_back(static_cast<int32_t>(from));
        box.push_back(t);
        if (box.size() >= kBatch * s.words) flush(s, owner);
    };

    // Takes the batches handed to this owner (breadth-first: those for the next level) and
    // stores them; returns how many states.
    auto receive = [&](SShard& s) -> int64_t {
        SMailbox& box = s.mail[parityOf(s)];
        if (!box.has.load(std::memory_order_acquire)) return 0;
        {
            std::lock_guard<std::mutex> lock(box.lock);
            s.inbox.swap(box.batches);
            box.has.store(false, std::memory_order_relaxed);
        }
        int64_t count = 0;
        for (auto& batch : s.inbox) {
            for (size_t at = 0; at < batch.size(); at += s.words) {
                int32_t* discrete = batch.data() + at;
                Bound* zone = discrete + s.dsize;
                const int32_t* tail = zone + s.cells;
                extrapolateAndStore(s, discrete, CZoneStore::HashKey(discrete, s.dsize), zone,
                                    tail[0], static_cast<uint32_t>(tail[1]), tail[2]);
                ++count;
            }
            batch.clear();
            if (s.spare.size() < kSpareBatches) s.spare.push_back(std::move(batch));
        }
        s.inbox.clear();
        return count;
    };

    auto publish = [&](SShard& s) {
        s.publishedStored.store(s.store.LiveCount(), std::memory_order_relaxed);
        s.publishedWaiting.store(s.Waiting(), std::memory_order_relaxed);
        s.publishedMemory.store(s.MemoryBytes(), std::memory_order_relaxed);
    };
    auto storedEverywhere = [&] {
        uint64_t total = 0;
        for (const auto& shard : m_shards)
            total += shard->publishedStored.load(std::memory_order_relaxed);
        return total;
    };

    // Stores or hands off every successor of the state in s.currentDiscrete and s.current,
    // state id of owner s.from; false when the search stops.
    auto expandLoaded = [&](SShard& s, uint32_t id) {
        ++s.stats.visited;
        for (int p = 0; p < processes; ++p) {
            for (int t : m_model.Started(p, s.currentDiscrete[static_cast<size_t>(p)] - 1)) {
                if (!s.semantics.Enabled(s.currentDiscrete.data(), t)) continue;
                if (!s.semantics.Successor(s.currentDiscrete.data(), s.current.data(), t,
                                           s.nextDiscrete.data(), s.next.data())) {
                    if (s.semantics.Error().empty()) continue;
                    std::lock_guard<std::mutex> lock(shared.hitLock);
                    if (shared.error.empty()) shared.error = s.semantics.Error();
                    shared.Stop(ESearchEnd::Failed);
                    return false;
                }
                if (check(s, s.nextDiscrete.data(), s.next.data(), id, t)) return false;
                route(s, s.nextDiscrete.data(), s.next.data(), id, t);
            }
        }
        return true;
    };
    // The same for state id of s.
    auto expand = [&](SShard& s, uint32_t id) {
        std::copy_n(s.store.Discrete(id), s.dsize, s.currentDiscrete.data());
        s.store.Load(id, s.current.data());
        s.from = s.me;
        return expandLoaded(s, id);
    };

    // Looks at what other threads changed: mail, decisions, the state limit; publishes
    // what the monitor reads.
    auto poll = [&](SShard& s) -> int64_t {
        const int64_t got = receive(s);
        for (size_t p = 0; p < props; ++p)
            if (shared.decided[p].load(std::memory_order_relaxed)) s.decidedHere[p] = 1;
        publish(s);
        if (options.maxStates && storedEverywhere() >= options.maxStates)
            shared.Stop(ESearchEnd::StoppedStates);
        return got;
    };

    // Depth-first: every thread on its own stack, idle threads waiting for mail; the
    // work count ends the search.
    auto workDepthFirst = [&](SShard& s) {
        bool busy = true;  // counted in pending from the start
        uint32_t sincePoll = 0;
        auto takeMail = [&] {
            const int64_t count = receive(s);
            if (count == 0) return;
            // One update: the taken states leave the count as this thread (busy) enters it.
            shared.pending.fetch_add((busy ? 0 : 1) - count);
            busy = true;
        };
        while (!shared.Stopped()) {
            if (s.Waiting() == 0 || ++sincePoll >= kPollEvery) {
                sincePoll = 0;
                const int64_t got = poll(s);
                if (got != 0) {
                    shared.pending.fetch_add((busy ? 0 : 1) - got);
                    busy = true;
                }
                if (s.Waiting() == 0) {
                    flushAll(s);
                    takeMail();
                }
                if (s.Waiting() == 0) {
                    // Idle: leave the count, then wait for mail or for the end.
                    busy = false;
                    shared.pending.fetch_sub(1);
                    int spins = 0;
                    while (!shared.Stopped()) {
                        if (s.mail[0].has.load(std::memory_order_acquire)) {
                            takeMail();
                            if (busy) break;
                        }
                        if (shared.pending.load() == 0) break;
                        if (++spins < kSpinsBeforeSleep)
                            std::this_thread::yield();
                        else
                            std::this_thread::sleep_for(kIdleSleep);
                    }
                    if (!busy) break;  // no work anywhere, or stopped
                    publish(s);
                    continue;
                }
                // Let the other owners have what is ready for them now and then.
                flushAll(s);
            }
            const uint32_t id = s.stack.back();
            s.stack.pop_back();
            if (s.store.Record(id).retired) continue;
            if (!expand(s, id)) break;
        }
    };

    // Breadth-first, a busy thread gives threads waiting at the end of the level copies
    // of its last states (those it would expand last) while it has plenty left. A copy
    // may be retired here meanwhile; expanding it as well is extra work, not a wrong one.
    auto giveHelp = [&](SShard& s, uint32_t depth) {
        const int waiting = shared.arrived.load(std::memory_order_relaxed);
        int chunks = waiting - shared.helpQueued.load(std::memory_order_relaxed);
        for (; chunks > 0 && s.level.size() - s.levelAt >= 2 * kHelpChunk; --chunks) {
            std::vector<int32_t> chunk;
            if (!s.spare.empty()) {
                chunk = std::move(s.spare.back());
                s.spare.pop_back();
            }
            for (size_t k = 0; k < kHelpChunk; ++k) {
                const uint32_t id = s.level.back();
                s.level.pop_back();
                if (s.store.Record(id).retired) continue;
                const size_t at = chunk.size();
                chunk.resize(at + s.words);
                std::copy_n(s.store.Discrete(id), s.dsize, chunk.data() + at);
                s.store.Load(id, chunk.data() + at + s.dsize);
                int32_t* tail = chunk.data() + at + s.dsize + s.cells;
                tail[0] = s.me;
                tail[1] = static_cast<int32_t>(id);
                tail[2] = static_cast<int32_t>(depth);
            }
            if (chunk.empty()) continue;
            shared.helpPending.fetch_add(1, std::memory_order_relaxed);
            std::lock_guard<std::mutex> lock(shared.helpLock);
            shared.help.push_back(std::move(chunk));
            shared.helpQueued.fetch_add(1, std::memory_order_relaxed);
        }
    };
    // A thread at the end of level depth expands one chunk of that level given by
    // another, if there is one; its successors are flushed before the chunk counts as
    // done. True if it did. (A thread that has not yet seen its level end must not take
    // the next level's chunks: their successors would go to the wrong mailboxes.)
    auto takeHelp = [&](SShard& s, uint32_t depth) {
        if (shared.helpQueued.load(std::memory_order_relaxed) == 0) return false;
        std::vector<int32_t> chunk;
        {
            std::lock_guard<std::mutex> lock(shared.helpLock);
            if (shared.help.empty()) return false;
            const std::vector<int32_t>& last = shared.help.back();
            if (last[s.dsize + s.cells + 2] != static_cast<int32_t>(depth)) return false;
            chunk = std::move(shared.help.back());
            shared.help.pop_back();
            shared.helpQueued.fetch_sub(1, std::memory_order_relaxed);
        }
        for (size_t at = 0; at < chunk.size() && !shared.Stopped(); at += s.words) {
            const int32_t* tail = chunk.data() + at + s.dsize + s.cells;
            std::copy_n(chunk.data() + at, s.dsize, s.currentDiscrete.data());
            std::copy_n(chunk.data() + at + s.dsize, s.cells, s.current.data());
            s.from = tail[0];
            if (!expandLoaded(s, static_cast<uint32_t>(tail[1]))) break;
        }
        s.from = s.me;
        flushAll(s);
        chunk.clear();
        if (s.spare.size() < kSpareBatches) s.spare.push_back(std::move(chunk));
        // After the flush: the level's end sees this chunk's successors counted and sent.
        shared.helpPending.fetch_sub(1, std::memory_order_release);
        return true;
    };

    // The end of a level. A thread waiting for the others keeps taking its mail (states
    // of the next level), so that what they still hand it does not pile up meanwhile, and
    // expands chunks given by busy threads. The level ends when every thread has arrived
    // and no given chunk is left; the thread that sees it first (and claims it by moving
    // arrived past the count) ends it. Every successor is counted in produced by the
    // thread that found it, before that thread arrives or its chunk is done: none counted
    // means the next level is empty everywhere, and the search ends.
    auto endLevel = [&](SShard& s, uint32_t depth) {
        const uint32_t ended = shared.levelsEnded.load(std::memory_order_acquire);
        shared.arrived.fetch_add(1, std::memory_order_acq_rel);
        int spins = 0;
        while (shared.levelsEnded.load(std::memory_order_acquire) == ended) {
            int all = threads;
            if (shared.arrived.load(std::memory_order_relaxed) == threads &&
                shared.helpPending.load(std::memory_order_acquire) == 0 &&
                shared.arrived.compare_exchange_strong(all, threads + 1,
                                                       std::memory_order_acq_rel)) {
                uint64_t next = 0;
                for (const auto& shard : m_shards) {
                    next += shard->produced;
                    shard->produced = 0;
                }
                shared.lastLevel = next == 0 || shared.Stopped();
                shared.arrived.store(0, std::memory_order_relaxed);
                shared.levelsEnded.store(ended + 1, std::memory_order_release);
                return;
            }
            if (takeHelp(s, depth) || receive(s) != 0) {
                spins = 0;
            } else if (++spins < kSpinsBeforeSleep) {
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(kIdleSleep);
            }
        }
    };
    // Breadth-first, level by level: every thread expands its own states of one level,
    // while the successors (the next level) are stored at or handed to their owners, and
    // the threads meet at the end of each level. So every state of a level is stored, and
    // may retire the smaller zones of its discrete part, before any of them is expanded,
    // as in the single-threaded search; with owners running freely, states that reached
    // their owner late were expanded ahead of the larger zones that would retire them.
    auto workBreadthFirst = [&](SShard& s) {
        uint32_t sincePoll = 0;
        for (uint32_t depth = 0;; ++depth) {
            // The states of this level handed over by the others, all sent before the
            // last level ended; then successors go to the other parity's mailboxes.
            s.parity = static_cast<int>(depth & 1);
            receive(s);
            s.level.swap(s.nextLevel);
            s.nextLevel.clear();
            s.levelAt = 0;
            s.parity = static_cast<int>((depth + 1) & 1);
            while (s.levelAt < s.level.size() && !shared.Stopped()) {
                if (++sincePoll >= kPollEvery) {
                    sincePoll = 0;
                    poll(s);
                    flushAll(s);
                    giveHelp(s, depth);
                }
                const uint32_t id = s.level[s.levelAt++];
                if (s.store.Record(id).retired) continue;
                if (!expand(s, id)) break;
            }
            flushAll(s);
            publish(s);
            endLevel(s, depth);
            if (shared.lastLevel) break;
        }
    };

    auto work = [&](SShard& s) {
        if (depthFirst)
            workDepthFirst(s);
        else
            workBreadthFirst(s);
        publish(s);
        std::lock_guard<std::mutex> lock(shared.doneLock);
        --shared.running;
        shared.doneSignal.notify_all();
    };

    auto finish = [&](ESearchEnd end) {
        uint64_t memory = 0;
        for (int w = 0; w < threads; ++w) {
            SShard& s = *m_shards[static_cast<size_t>(w)];
            m_stats.visited += s.stats.visited;
            m_stats.covered += s.stats.covered;
            m_stats.retired += s.stats.retired;
            m_stats.stored += s.store.LiveCount();
            m_stats.maxWaiting = std::max(m_stats.maxWaiting, s.stats.maxWaiting);
            memory += s.MemoryBytes();
            m_offsets[static_cast<size_t>(w) + 1] =
                m_offsets[static_cast<size_t>(w)] + s.store.Count();
        }
        m_stats.peakMemoryBytes = std::max(m_stats.peakMemoryBytes, memory);
        m_stats.timeMs = elapsedMs();
        for (size_t p = 0; p < props; ++p) {
            const SShared::SHit& h = shared.hits[p];
            if (!h.hit) continue;
            const uint32_t from = h.fromLocal == kNoState
                                      ? kNoState
                                      : m_offsets[static_cast<size_t>(h.fromOwner)] + h.fromLocal;
            m_hits[p] = {true, from, h.transition};
        }
        m_error = shared.error;
        return end;
    };

    // The initial state, decided and stored before any thread starts.
    {
        SShard& s = *m_shards[0];
        if (!s.semantics.Initial(s.currentDiscrete.data(), s.current.data()))
            return finish(ESearchEnd::Complete);
        if (check(s, s.currentDiscrete.data(), s.current.data(), kNoState, -1))
            return finish(ESearchEnd::AllDecided);
        // Parts owned elsewhere go to their owner's mailbox, counted before any thread runs.
        route(s, s.currentDiscrete.data(), s.current.data(), kNoState, -1);
        flushAll(s);
        s.produced = 0;  // the first level's end counts what the first level hands on
    }

    shared.pending += threads;
    shared.running = threads;
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(threads));
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&, w] { work(*m_shards[static_cast<size_t>(w)]); });

    // Limits and progress, looked at from here while the threads search.
    double lastProgress = 0;
    {
        std::unique_lock<std::mutex> lock(shared.doneLock);
        while (shared.running > 0) {
            shared.doneSignal.wait_for(lock, kMonitorPeriod);
            if (shared.running == 0) break;
            lock.unlock();
            uint64_t stored = 0, waiting = 0, memory = 0;
            for (const auto& shard : m_shards) {
                stored += shard->publishedStored.load(std::memory_order_relaxed);
                waiting += shard->publishedWaiting.load(std::memory_order_relaxed);
                memory += shard->publishedMemory.load(std::memory_order_relaxed);
            }
            m_stats.peakMemoryBytes = std::max(m_stats.peakMemoryBytes, memory);
            m_stats.maxWaiting = std::max(m_stats.maxWaiting, waiting);
            const double now = elapsedMs();
            if (options.maxMemoryBytes && memory > options.maxMemoryBytes)
                shared.Stop(ESearchEnd::StoppedMemory);
            if (options.maxSeconds > 0 && now > options.maxSeconds * 1000.0)
                shared.Stop(ESearchEnd::StoppedTime);
            if (options.maxStates && stored >= options.maxStates)
                shared.Stop(ESearchEnd::StoppedStates);
            if (options.progress && now - lastProgress >= kProgressEveryMs) {
                lastProgress = now;
                if (!options.progress(stored, waiting)) shared.Stop(ESearchEnd::Cancelled);
            }
            lock.lock();
        }
    }
    for (auto& worker : workers) worker.join();
    const int end = shared.end.load();
    return finish(end == kNoEnd ? ESearchEnd::Complete : static_cast<ESearchEnd>(end));
}

}  // namespace tempa::zones
