#include "zones/MpiGraph.h"

#ifdef TEMPA_MPI

#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "model/System.h"
#include "platform/RecordingMessageBox.h"
#include "zones/OwnerScratch.h"
#include "zones/ZoneSemantics.h"
#include "zones/ZoneStore.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tempa::zones {

namespace {

constexpr size_t kBatch = 128;         // states per message to another owner
constexpr uint32_t kPollEvery = 32;    // expansions between looks at the messages
constexpr double kFlushEveryMs = 2.0;  // a partly filled outbox waits at most this long
constexpr double kStatusEveryMs = 5.0;
constexpr double kMonitorEveryMs = 2.0;
constexpr double kProgressEveryMs = 100.0;
constexpr int kIdleProbes = 64;  // empty looks before an idle rank sleeps between looks
constexpr auto kIdleSleep = std::chrono::microseconds(50);
constexpr int kNoEnd = -1;

// Messages of a search (on their own communicator, so that a late one is never taken for
// a command), all of 32-bit integers.
enum ESearchTag : int {
    kStatesTag = 1,  // packed states for their owner (breadth-first: sent in an even level)
    kStatesOddTag,   // breadth-first: packed states sent in an odd level
    kLevelTag,       // breadth-first, to rank 0: state messages sent to each rank in the
                     // level, and whether this rank stored states for the next level
    kGoTag,          // breadth-first, from rank 0: state messages of the level to expect
    kHitTag,         // to rank 0: property, local id of the state hit from, transition
    kDecidedTag,     // from rank 0: property
    kStatusTag,      // to rank 0: stored and waiting (64 bits each)
    kTokenTag,       // the termination token: count (64 bits), black
    kStopTag,        // from rank 0: the end of the search
    kAskStopTag,     // to rank 0: an end this rank's memory asks for
    kFailedTag,      // to rank 0: the text of a failed step, one character per entry
};

// Rank 0's commands to the serving ranks, and their replies.
enum ECommand : int32_t { kModelCommand, kSearchCommand, kPathCommand, kStatesCommand, kQuit };
constexpr int kCommandTag = 1;
constexpr int kReplyTag = 2;

struct SMpi {
    bool started = false;
    int rank = 0;
    int ranks = 1;
    MPI_Comm search = MPI_COMM_NULL;
    MPI_Comm command = MPI_COMM_NULL;
};
SMpi g_mpi;

// The owner of a discrete part: from the hash's high half, so that the low bits the
// owner's table uses stay spread within one owner.
int RankOf(uint64_t hash, int ranks) {
    return static_cast<int>(((hash >> 32) * static_cast<uint64_t>(ranks)) >> 32);
}

void Put64(std::vector<int32_t>& out, uint64_t v) {
    int32_t w[2];
    std::memcpy(w, &v, sizeof v);
    out.push_back(w[0]);
    out.push_back(w[1]);
}
uint64_t Get64(const int32_t* in) {
    uint64_t v;
    std::memcpy(&v, in, sizeof v);
    return v;
}

// A command: its kind, then payload bytes.
std::vector<char> Command(ECommand kind, const void* payload = nullptr, size_t size = 0) {
    std::vector<char> bytes(sizeof(int32_t) + size);
    const int32_t k = kind;
    std::memcpy(bytes.data(), &k, sizeof k);
    if (size) std::memcpy(bytes.data() + sizeof k, payload, size);
    return bytes;
}
void SendCommand(int to, const std::vector<char>& bytes) {
    MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, to, kCommandTag,
             g_mpi.command);
}
// Receives one whole message of datatype from source on comm into out.
template <class T>
void ReceiveWhole(int source, int tag, MPI_Comm comm, MPI_Datatype type, std::vector<T>& out) {
    MPI_Status status;
    MPI_Probe(source, tag, comm, &status);
    int count = 0;
    MPI_Get_count(&status, type, &count);
    out.resize(static_cast<size_t>(count));
    MPI_Recv(out.data(), count, type, status.MPI_SOURCE, tag, comm, MPI_STATUS_IGNORE);
}

// What rank 0 sends with a search command (the other limits are rank 0's to watch).
struct SSearchCommand {
    int32_t depthFirst = 0;
    uint64_t maxMemoryBytes = 0;
    uint64_t maxStates = 0;
};

}  // namespace

// One rank's share of a search: its passed list and waiting list, its outboxes and the
// messages in flight, and its part in the termination detection.
struct CMpiGraph::SPart : COwnerScratch {
    explicit SPart(const CZoneModel& m)
        : COwnerScratch(m, g_mpi.ranks),
          model(m),
          semantics(m),
          store(m.Dim(), m.DiscreteSize()),
          me(g_mpi.rank),
          ranks(g_mpi.ranks) {}

    struct SSend {
        MPI_Request request = MPI_REQUEST_NULL;
        std::vector<int32_t> data;
        bool states = false;
    };
    struct SHitAt {
        bool hit = false;
        int rank = 0;
        uint32_t local = kNoState;
        int transition = -1;
    };

    const CZoneModel& model;
    CZoneSemantics semantics;
    CZoneStore store;
    int me;
    int ranks;
    bool depthFirst = false;
    uint64_t maxMemoryBytes = 0;
    uint64_t maxStates = 0;
    uint64_t reportedAt = 0;          // stored count of the last status report
    std::deque<uint32_t> fifo;        // breadth-first: the current level
    std::vector<uint32_t> nextLevel;  // breadth-first: the states stored for the next level
    std::vector<uint32_t> stack;
    std::vector<std::vector<Bound>> parts;
    std::vector<uint8_t> decidedHere;

    std::vector<std::vector<int32_t>> spare;  // emptied state buffers
    std::deque<SSend> sends;                  // in flight
    std::vector<int32_t> received;
    std::vector<uint64_t> sentTo, receivedFrom;  // every message, for the final drain

    // Safra: state messages sent minus received; black after receiving one.
    int64_t counter = 0;
    bool black = false;
    bool haveToken = false;
    int64_t tokenCount = 0;
    bool tokenBlack = false;
    bool roundStarted = false;  // rank 0: a token is out, or came back

    // Breadth-first levels: a rank ends its level once it expanded the current one and sent
    // every state found; it moves on once rank 0 (having every rank's end) told it how many
    // state messages of the level to expect and all of them came. A state message of the
    // next level (from a rank that already moved on) waits in deferred.
    uint32_t level = 0;
    bool levelDone = false;
    bool go = false;
    uint64_t expectedInLevel = 0;       // state messages of the level to expect, once go
    uint64_t receivedInLevel = 0;       // state messages of the level taken so far
    std::vector<uint64_t> sentInLevel;  // per owner
    std::vector<std::vector<int32_t>> deferred;
    // Rank 0: the level ends reported so far, summed.
    int levelReports = 0;
    bool levelStored = false;
    std::vector<uint64_t> levelSent;  // per owner, over every rank

    int end = kNoEnd;
    bool halted = false;  // this rank asked rank 0 to stop and waits for the end
    bool draining = false;
    SSearchStatistics stats;
    uint64_t sentBytes = 0;

    // Rank 0: the hits, the undecided count, a failed step's text, the ranks' reports.
    std::vector<SHitAt> hits;
    size_t undecided = 0;
    size_t decidable = 0;
    std::string error;
    std::vector<uint64_t> reportedStored, reportedWaiting;
    // Rank 0, after the search: sums over the ranks, and every rank's record count.
    uint64_t totals[6] = {};
    uint64_t largestWaiting = 0;
    std::vector<uint32_t> counts;

    std::chrono::steady_clock::time_point start;

    double Ms() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }
    // States to expand before the level (breadth-first) or the search (depth-first) ends here.
    uint64_t Current() const { return fifo.size() + stack.size(); }
    uint64_t Waiting() const { return fifo.size() + nextLevel.size() + stack.size(); }
    uint64_t MemoryBytes() const {
        uint64_t buffers = received.capacity() * sizeof(int32_t);
        for (const auto& box : outbox) buffers += box.capacity() * sizeof(int32_t);
        for (const auto& box : spare) buffers += box.capacity() * sizeof(int32_t);
        for (const SSend& s : sends) buffers += s.data.capacity() * sizeof(int32_t);
        for (const auto& m : deferred) buffers += m.capacity() * sizeof(int32_t);
        return store.MemoryBytes() +
               (fifo.size() + nextLevel.capacity() + stack.capacity()) * sizeof(uint32_t) + buffers;
    }

    void Reset(const SSearchOptions& options) {
        store.Clear();
        fifo.clear();
        nextLevel.clear();
        stack.clear();
        level = 0;
        levelDone = false;
        go = false;
        expectedInLevel = 0;
        receivedInLevel = 0;
        sentInLevel.assign(static_cast<size_t>(ranks), 0);
        deferred.clear();
        levelReports = 0;
        levelStored = false;
        levelSent.assign(static_cast<size_t>(ranks), 0);
        for (auto& box : outbox) box.clear();
        sends.clear();
        sentTo.assign(static_cast<size_t>(ranks), 0);
        receivedFrom.assign(static_cast<size_t>(ranks), 0);
        counter = 0;
        black = false;
        haveToken = me == 0;
        tokenCount = 0;
        tokenBlack = false;
        roundStarted = false;
        end = kNoEnd;
        halted = false;
        draining = false;
        stats = {};
        sentBytes = 0;
        depthFirst = options.depthFirst;
        maxMemoryBytes = options.maxMemoryBytes;
        maxStates = options.maxStates;
        reportedAt = 0;
        const size_t props = model.Properties().size();
        decidedHere.assign(props, 0);
        hits.assign(props, {});
        decidable = 0;
        for (const SPropertyInfo& p : model.Properties())
            if (p.type == 0 || p.type == 1) ++decidable;
        undecided = decidable;
        error.clear();
        reportedStored.assign(static_cast<size_t>(ranks), 0);
        reportedWaiting.assign(static_cast<size_t>(ranks), 0);
        start = std::chrono::steady_clock::now();
    }

    void Send(int to, int tag, std::vector<int32_t>&& data) {
        assert(to != me && !draining);
        sends.push_back(
            {MPI_REQUEST_NULL, std::move(data), tag == kStatesTag || tag == kStatesOddTag});
        SSend& s = sends.back();
        MPI_Isend(s.data.data(), static_cast<int>(s.data.size()), MPI_INT, to, tag, g_mpi.search,
                  &s.request);
        ++sentTo[static_cast<size_t>(to)];
        if (s.states) sentBytes += s.data.size() * sizeof(int32_t);
    }
    // Gives the buffers of the sends done so far back (oldest first).
    void Reap() {
        while (!sends.empty()) {
            int done = 0;
            MPI_Test(&sends.front().request, &done, MPI_STATUS_IGNORE);
            if (!done) return;
            if (sends.front().states && spare.size() < 16) {
                sends.front().data.clear();
                spare.push_back(std::move(sends.front().data));
            }
            sends.pop_front();
        }
    }

    void Flush(int owner) {
        auto& box = outbox[static_cast<size_t>(owner)];
        if (box.empty()) return;
        Send(owner, (level & 1) ? kStatesOddTag : kStatesTag, std::move(box));
        ++sentInLevel[static_cast<size_t>(owner)];
        ++counter;
        if (!spare.empty()) {
            box = std::move(spare.back());
            spare.pop_back();
        } else {
            box = {};
            box.reserve(kBatch * words);
        }
    }
    void FlushAll() {
        for (int r = 0; r < ranks; ++r)
            if (r != me) Flush(r);
    }

    // Rank 0: ends the search (the first end given counts) and tells every rank.
    void Stop(ESearchEnd why) {
        if (end != kNoEnd) return;
        end = static_cast<int>(why);
        if (draining) return;
        for (int r = 1; r < ranks; ++r) Send(r, kStopTag, {end});
    }
    // Any rank: asks for the end (rank 0 ends the search itself) and stops working.
    void AskStop(ESearchEnd why) {
        if (me == 0) return Stop(why);
        if (halted) return;
        halted = true;
        Send(0, kAskStopTag, {static_cast<int32_t>(why)});
    }
    void Fail(const std::string& text) {
        if (me == 0) {
            if (error.empty()) error = text;
            return Stop(ESearchEnd::Failed);
        }
        if (halted) return;
        halted = true;
        Send(0, kFailedTag, std::vector<int32_t>(text.begin(), text.end()));
    }

    // Rank 0: the first hit of property p counts.
    void RecordHit(size_t p, int rank, uint32_t local, int t) {
        if (hits[p].hit) return;
        hits[p] = {true, rank, local, t};
        decidedHere[p] = 1;
        if (--undecided == 0) return Stop(ESearchEnd::AllDecided);
        if (end != kNoEnd || draining) return;
        for (int r = 1; r < ranks; ++r) Send(r, kDecidedTag, {static_cast<int32_t>(p)});
    }

    // Decides the properties still undecided here on a new state from local id from.
    void Check(const int32_t* discrete, const Bound* zone, uint32_t from, int t) {
        for (size_t p = 0; p < decidedHere.size(); ++p) {
            if (decidedHere[p]) continue;
            const int type = model.Properties()[p].type;
            if (type != 0 && type != 1) continue;
            if (!semantics.Hit(static_cast<int>(p), discrete, zone)) continue;
            decidedHere[p] = 1;
            if (me == 0)
                RecordHit(p, 0, from, t);
            else
                Send(0, kHitTag, {static_cast<int32_t>(p), static_cast<int32_t>(from), t});
        }
    }

    const int32_t* BoundsOf(const int32_t* discrete) {
        if (model.HasDiagonals()) {
            std::copy_n(model.Maximum().data(), n, lu.data());
            std::copy_n(model.Maximum().data(), n, lu.data() + n);
        } else {
            model.LocalBounds(discrete, lu.data(), lu.data() + n);
        }
        return lu.data();
    }
    void Store(const int32_t* discrete, uint64_t hash, const Bound* zone, int parentRank,
               uint32_t parent, int t, const int32_t* L) {
        const uint32_t id = store.Insert(discrete, hash, zone, L, model.HasDiagonals(), parent, t,
                                         parentRank, stats.covered, stats.retired);
        if (id == CZoneStore::kNoState) return;
        if (depthFirst)
            stack.push_back(id);
        else
            nextLevel.push_back(id);
        stats.maxWaiting = std::max<uint64_t>(stats.maxWaiting, Waiting());
    }
    // Extrapolates a successor this rank owns (split on diagonals first) and stores it.
    void ExtrapolateAndStore(const int32_t* discrete, uint64_t hash, Bound* zone, int parentRank,
                             uint32_t parent, int t) {
        const int32_t* L = BoundsOf(discrete);
        if (!model.HasDiagonals()) {
            dbm::ExtrapolateLU(zone, n, L, L + n);
            Store(discrete, hash, zone, parentRank, parent, t, L);
            return;
        }
        semantics.SplitExtrapolate(discrete, zone, parts);
        for (const auto& part : parts) Store(discrete, hash, part.data(), parentRank, parent, t, L);
    }
    // Stores a successor this rank owns, else puts it in its owner's outbox.
    void Route(const int32_t* discrete, Bound* zone, uint32_t from, int t) {
        const uint64_t hash = CZoneStore::HashKey(discrete, dsize);
        const int owner = RankOf(hash, ranks);
        if (owner == me) return ExtrapolateAndStore(discrete, hash, zone, me, from, t);
        auto& box = outbox[static_cast<size_t>(owner)];
        box.insert(box.end(), discrete, discrete + dsize);
        box.insert(box.end(), zone, zone + cells);
        box.push_back(me);
        box.push_back(static_cast<int32_t>(from));
        box.push_back(t);
        if (box.size() >= kBatch * words) Flush(owner);
    }

    void Expand(uint32_t id) {
        std::copy_n(store.Discrete(id), dsize, currentDiscrete.data());
        store.Load(id, current.data());
        for (int p = 0; p < model.Processes(); ++p) {
            for (int t : model.Started(p, currentDiscrete[static_cast<size_t>(p)] - 1)) {
                if (!semantics.Enabled(currentDiscrete.data(), t)) continue;
                if (!semantics.Successor(currentDiscrete.data(), current.data(), t,
                                         nextDiscrete.data(), next.data())) {
                    if (semantics.Error().empty()) continue;
                    return Fail(semantics.Error());
                }
                Check(nextDiscrete.data(), next.data(), id, t);
                Route(nextDiscrete.data(), next.data(), id, t);
            }
        }
    }

    void Receive(const MPI_Status& status) {
        int count = 0;
        MPI_Get_count(&status, MPI_INT, &count);
        received.resize(static_cast<size_t>(count));
        const int from = status.MPI_SOURCE;
        MPI_Recv(received.data(), count, MPI_INT, from, status.MPI_TAG, g_mpi.search,
                 MPI_STATUS_IGNORE);
        ++receivedFrom[static_cast<size_t>(from)];
        const int32_t* m = received.data();
        switch (status.MPI_TAG) {
            case kStatesTag:
            case kStatesOddTag:
                --counter;
                black = true;
                if (end != kNoEnd || halted) return;
                if ((status.MPI_TAG == kStatesOddTag) != ((level & 1) != 0)) {
                    deferred.push_back(received);  // sent in the next level
                    return;
                }
                ++receivedInLevel;
                return StoreReceived(received);
            case kLevelTag:
                if (end != kNoEnd) return;  // the search is over: no next level
                return AddLevelEnd(m, received.size());
            case kGoTag:
                go = true;
                expectedInLevel = Get64(m);
                return;
            case kHitTag:
                return RecordHit(static_cast<size_t>(m[0]), from, static_cast<uint32_t>(m[1]),
                                 m[2]);
            case kDecidedTag:
                decidedHere[static_cast<size_t>(m[0])] = 1;
                return;
            case kStatusTag:
                reportedStored[static_cast<size_t>(from)] = Get64(m);
                reportedWaiting[static_cast<size_t>(from)] = Get64(m + 2);
                if (maxStates && StoredEverywhere() >= maxStates) Stop(ESearchEnd::StoppedStates);
                return;
            case kTokenTag:
                haveToken = true;
                tokenCount = static_cast<int64_t>(Get64(m));
                tokenBlack = m[2] != 0;
                return;
            case kStopTag:
                if (end == kNoEnd) end = m[0];
                return;
            case kAskStopTag:
                return Stop(static_cast<ESearchEnd>(m[0]));
            case kFailedTag:
                if (error.empty()) error.assign(received.begin(), received.end());
                return Stop(ESearchEnd::Failed);
            default:
                assert(false);
        }
    }
    // Stores the states of one state message (each this rank's own).
    void StoreReceived(std::vector<int32_t>& message) {
        for (size_t at = 0; at + words <= message.size(); at += words) {
            int32_t* discrete = message.data() + at;
            Bound* zone = discrete + dsize;
            const int32_t* tail = zone + cells;
            ExtrapolateAndStore(discrete, CZoneStore::HashKey(discrete, dsize), zone, tail[0],
                                static_cast<uint32_t>(tail[1]), tail[2]);
        }
    }

    // Breadth-first: this rank expanded its level; sends what it found and reports the end.
    void EndLevel() {
        FlushAll();
        levelDone = true;
        std::vector<int32_t> report;
        for (uint64_t c : sentInLevel) Put64(report, c);
        report.push_back(nextLevel.empty() ? 0 : 1);
        if (me == 0) return AddLevelEnd(report.data(), report.size());
        Send(0, kLevelTag, std::move(report));
    }
    // Rank 0: one rank's level end; with every rank's, ends the search when no rank found
    // anything, else tells each rank how many state messages of the level to expect.
    void AddLevelEnd(const int32_t* report, size_t size) {
        assert(me == 0 && size == 2 * static_cast<size_t>(ranks) + 1);
        (void)size;
        uint64_t sent = 0;
        for (int r = 0; r < ranks; ++r) {
            const uint64_t c = Get64(report + 2 * r);
            levelSent[static_cast<size_t>(r)] += c;
            sent += c;
        }
        if (sent > 0 || report[2 * ranks] != 0) levelStored = true;
        if (++levelReports < ranks) return;
        levelReports = 0;
        const bool more = levelStored;
        levelStored = false;
        if (!more) return Stop(ESearchEnd::Complete);
        for (int r = 1; r < ranks; ++r) {
            std::vector<int32_t> message;
            Put64(message, levelSent[static_cast<size_t>(r)]);
            Send(r, kGoTag, std::move(message));
        }
        go = true;
        expectedInLevel = levelSent[0];
        std::fill(levelSent.begin(), levelSent.end(), 0);
    }
    // Breadth-first: once the level is over here, the next one becomes current (with the
    // state messages of it that came early).
    void NextLevel() {
        if (!levelDone || !go || receivedInLevel < expectedInLevel) return;
        assert(fifo.empty() && receivedInLevel == expectedInLevel);
        fifo.assign(nextLevel.begin(), nextLevel.end());
        nextLevel.clear();
        ++level;
        levelDone = false;
        go = false;
        expectedInLevel = 0;
        receivedInLevel = 0;
        std::fill(sentInLevel.begin(), sentInLevel.end(), 0);
        for (auto& message : deferred) {
            ++receivedInLevel;
            StoreReceived(message);
        }
        deferred.clear();
    }

    // Takes every message that has arrived; returns how many.
    int Poll() {
        int taken = 0;
        for (;;) {
            int flag = 0;
            MPI_Status status;
            MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, g_mpi.search, &flag, &status);
            if (!flag) break;
            Receive(status);
            ++taken;
        }
        Reap();
        return taken;
    }

    // Passes the token on; only while this rank has no work and no unsent states.
    void PassToken() {
        if (ranks == 1) return Stop(ESearchEnd::Complete);
        if (me == 0) {
            if (roundStarted && !tokenBlack && !black && tokenCount + counter == 0)
                return Stop(ESearchEnd::Complete);
            roundStarted = true;
            black = false;
            haveToken = false;
            std::vector<int32_t> token;
            Put64(token, 0);
            token.push_back(0);
            return Send(1, kTokenTag, std::move(token));
        }
        std::vector<int32_t> token;
        Put64(token, static_cast<uint64_t>(tokenCount + counter));
        token.push_back(tokenBlack || black ? 1 : 0);
        black = false;
        haveToken = false;
        Send((me + 1) % ranks, kTokenTag, std::move(token));
    }

    // Rank 0: the limits and the progress over the ranks' last reports.
    void Monitor(const SSearchOptions& options, double now, double& lastProgress) {
        uint64_t stored = store.LiveCount(), waiting = Waiting();
        for (int r = 1; r < ranks; ++r) {
            stored += reportedStored[static_cast<size_t>(r)];
            waiting += reportedWaiting[static_cast<size_t>(r)];
        }
        if (options.maxSeconds > 0 && now > options.maxSeconds * 1000.0)
            Stop(ESearchEnd::StoppedTime);
        if (options.maxStates && stored >= options.maxStates) Stop(ESearchEnd::StoppedStates);
        if (options.progress && now - lastProgress >= kProgressEveryMs) {
            lastProgress = now;
            if (!options.progress(stored, waiting)) Stop(ESearchEnd::Cancelled);
        }
    }
    // Rank 0: its own stored count and the others' last reports.
    uint64_t StoredEverywhere() const {
        uint64_t stored = store.LiveCount();
        for (int r = 1; r < ranks; ++r) stored += reportedStored[static_cast<size_t>(r)];
        return stored;
    }
    // Near the state limit the reports go by count too: a rank reports whenever it stored
    // a share of the limit since its last report, so the limit is passed by at most about
    // half of it.
    void ReportGrowth() {
        if (!maxStates || halted) return;
        const uint64_t share =
            std::max<uint64_t>(maxStates / (2 * static_cast<uint64_t>(ranks)), 1);
        if (store.LiveCount() < reportedAt + share) return;
        if (me == 0) {
            reportedAt = store.LiveCount();
            if (StoredEverywhere() >= maxStates) Stop(ESearchEnd::StoppedStates);
        } else {
            SendStatus();
        }
    }
    void SendStatus() {
        reportedAt = store.LiveCount();
        std::vector<int32_t> status;
        Put64(status, store.LiveCount());
        Put64(status, Waiting());
        Send(0, kStatusTag, std::move(status));
    }

    void Loop(const SSearchOptions& options) {
        double lastFlush = 0, lastReport = 0, lastProgress = 0;
        uint64_t peak = 0;
        int idle = 0;
        while (end == kNoEnd) {
            const int taken = Poll();
            if (end != kNoEnd) break;
            const double now = Ms();
            if (now - lastReport >= (me == 0 ? kMonitorEveryMs : kStatusEveryMs)) {
                lastReport = now;
                const uint64_t memory = MemoryBytes();
                peak = std::max(peak, memory);
                if (!halted && maxMemoryBytes && memory > maxMemoryBytes)
                    AskStop(ESearchEnd::StoppedMemory);
                if (me == 0)
                    Monitor(options, now, lastProgress);
                else if (!halted)
                    SendStatus();
                if (end != kNoEnd) break;
            }
            if (!halted && Current() > 0) {
                idle = 0;
                for (uint32_t k = 0; k < kPollEvery && Current() > 0 && !halted; ++k) {
                    uint32_t id;
                    if (depthFirst) {
                        id = stack.back();
                        stack.pop_back();
                    } else {
                        id = fifo.front();
                        fifo.pop_front();
                    }
                    if (store.Record(id).retired) continue;
                    ++stats.visited;
                    Expand(id);
                    if (end != kNoEnd) break;
                }
                ReportGrowth();
                if (end != kNoEnd) break;
                if (now - lastFlush >= kFlushEveryMs) {
                    lastFlush = now;
                    FlushAll();
                }
                continue;
            }
            // No work here: everything found goes out, then the token may move on, or the
            // level ends.
            FlushAll();
            if (depthFirst) {
                if (haveToken && !halted) PassToken();
            } else if (!halted) {
                if (!levelDone) EndLevel();
                NextLevel();
                if (Current() > 0) continue;
            }
            if (taken > 0) idle = 0;
            if (++idle > kIdleProbes) std::this_thread::sleep_for(kIdleSleep);
        }
        stats.peakMemoryBytes = std::max(peak, MemoryBytes());
    }

    // Every rank: after the end, takes every message still on its way (the ranks tell
    // each other how many they sent), waits for its own sends, and sums the statistics
    // on rank 0.
    void Drain() {
        draining = true;
        std::vector<uint64_t> expected(static_cast<size_t>(ranks), 0);
        MPI_Alltoall(sentTo.data(), 1, MPI_UINT64_T, expected.data(), 1, MPI_UINT64_T,
                     g_mpi.search);
        for (;;) {
            bool more = false;
            for (int r = 0; r < ranks; ++r)
                if (receivedFrom[static_cast<size_t>(r)] < expected[static_cast<size_t>(r)])
                    more = true;
            if (!more) break;
            MPI_Status status;
            MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, g_mpi.search, &status);
            Receive(status);
        }
        while (!sends.empty()) {
            MPI_Wait(&sends.front().request, MPI_STATUS_IGNORE);
            sends.pop_front();
        }
        for (auto& box : outbox) box.clear();
        // A hit still on its way when the token came home decided the last property.
        if (me == 0 && end == static_cast<int>(ESearchEnd::Complete) && decidable > 0 &&
            undecided == 0)
            end = static_cast<int>(ESearchEnd::AllDecided);
        uint64_t sums[6] = {stats.visited,     stats.covered, stats.retired,
                            store.LiveCount(), sentBytes,     stats.peakMemoryBytes};
        MPI_Reduce(sums, totals, 6, MPI_UINT64_T, MPI_SUM, 0, g_mpi.search);
        MPI_Reduce(&stats.maxWaiting, &largestWaiting, 1, MPI_UINT64_T, MPI_MAX, 0, g_mpi.search);
        uint32_t count = store.Count();
        counts.assign(static_cast<size_t>(ranks), 0);
        MPI_Gather(&count, 1, MPI_UINT32_T, counts.data(), 1, MPI_UINT32_T, 0, g_mpi.search);
    }

    // Every rank: one search, from the initial state (which its owner decides and stores).
    ESearchEnd Search(const SSearchOptions& options) {
        Reset(options);
        if (semantics.Initial(currentDiscrete.data(), current.data())) {
            const uint64_t hash = CZoneStore::HashKey(currentDiscrete.data(), dsize);
            if (RankOf(hash, ranks) == me) {
                Check(currentDiscrete.data(), current.data(), kNoState, -1);
                ExtrapolateAndStore(currentDiscrete.data(), hash, current.data(), me, kNoState, -1);
                fifo.assign(nextLevel.begin(), nextLevel.end());  // level 0
                nextLevel.clear();
            }
            Loop(options);
        } else {
            end = static_cast<int>(ESearchEnd::Complete);
        }
        Drain();
        stats.timeMs = Ms();
        return static_cast<ESearchEnd>(end);
    }

    // The transitions into local state id back to the first parent on another rank
    // (last transition first); sets rank and id to that parent (kNoState: none).
    void Walk(uint32_t id, std::vector<int>& reversed, int& rank, uint32_t& parent) const {
        rank = me;
        parent = id;
        while (parent != kNoState && rank == me) {
            const CZoneStore::SRecord& r = store.Record(parent);
            if (r.transition >= 0) reversed.push_back(r.transition);
            rank = r.parentOwner;
            parent = r.parent;
        }
    }

    // Discrete part and zone of every live state, one after the other.
    std::vector<int32_t> PackStates() const {
        std::vector<int32_t> out;
        std::vector<Bound> zone(cells);
        for (uint32_t id = 0; id < store.Count(); ++id) {
            if (store.Record(id).retired) continue;
            out.insert(out.end(), store.Discrete(id), store.Discrete(id) + dsize);
            store.Load(id, zone.data());
            out.insert(out.end(), zone.begin(), zone.end());
        }
        return out;
    }
};

namespace {

// A serving rank's model, read from the text rank 0 sent.
struct SServed {
    CSystem system;
    std::unique_ptr<CZoneModel> model;
    std::unique_ptr<CMpiGraph::SPart> part;
};

void BuildServed(const std::string& text, SServed& served) {
    served.part.reset();
    served.model.reset();
    served.system = CSystem();
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = fs::temp_directory_path(ec) / ("tempa-rank" + std::to_string(g_mpi.rank) +
                                                         "-" + std::to_string(::getpid()) + ".obj");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    served.system.ImportSystem(path.string());
    served.system.ReadProperties(path.string());
    fs::remove(path, ec);
    served.model = std::make_unique<CZoneModel>(served.system);
    served.part = std::make_unique<CMpiGraph::SPart>(*served.model);
}

void FreeChannels() {
    if (g_mpi.search != MPI_COMM_NULL) MPI_Comm_free(&g_mpi.search);
    if (g_mpi.command != MPI_COMM_NULL) MPI_Comm_free(&g_mpi.command);
    g_mpi = SMpi();
#if defined(__SANITIZE_ADDRESS__)
    // MPI_Finalize unloads components whose allocations then live on unnamed (and so
    // cannot be told apart from this program's): the leak check, when on, runs before.
    __lsan_do_leak_check();
#endif
    MPI_Finalize();
}

}  // namespace

bool CMpiGraph::Available() {
    return true;
}

bool CMpiGraph::Start(int& argc, char**& argv) {
    if (g_mpi.started) return true;
    if (MPI_Init(&argc, &argv) != MPI_SUCCESS) return false;
    MPI_Comm_rank(MPI_COMM_WORLD, &g_mpi.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &g_mpi.ranks);
    MPI_Comm_dup(MPI_COMM_WORLD, &g_mpi.search);
    MPI_Comm_dup(MPI_COMM_WORLD, &g_mpi.command);
    if (g_mpi.ranks > kMaxRanks) {
        FreeChannels();
        return false;
    }
    g_mpi.started = true;
    return true;
}

bool CMpiGraph::Started() {
    return g_mpi.started;
}
int CMpiGraph::Rank() {
    return g_mpi.rank;
}
int CMpiGraph::Ranks() {
    return g_mpi.ranks;
}

int CMpiGraph::Serve() {
    if (!g_mpi.started) return 0;
    CRecordingMessageBox silent;  // the serving ranks show nothing
    SServed served;
    std::vector<char> command;
    for (;;) {
        ReceiveWhole(0, kCommandTag, g_mpi.command, MPI_BYTE, command);
        int32_t kind = kQuit;
        std::memcpy(&kind, command.data(), sizeof kind);
        const char* payload = command.data() + sizeof kind;
        const size_t size = command.size() - sizeof kind;
        if (kind == kQuit) break;
        if (kind == kModelCommand) {
            BuildServed(std::string(payload, size), served);
            silent.infos.clear();
        } else if (kind == kSearchCommand && served.part) {
            SSearchCommand c;
            std::memcpy(&c, payload, std::min(size, sizeof c));
            SSearchOptions options;
            options.depthFirst = c.depthFirst != 0;
            options.maxMemoryBytes = c.maxMemoryBytes;
            options.maxStates = c.maxStates;
            served.part->Search(options);
        } else if (kind == kPathCommand && served.part) {
            uint32_t id = kNoState;
            std::memcpy(&id, payload, std::min(size, sizeof id));
            std::vector<int> reversed;
            int rank = 0;
            uint32_t parent = kNoState;
            served.part->Walk(id, reversed, rank, parent);
            std::vector<int32_t> reply = {rank, static_cast<int32_t>(parent)};
            reply.insert(reply.end(), reversed.begin(), reversed.end());
            MPI_Send(reply.data(), static_cast<int>(reply.size()), MPI_INT, 0, kReplyTag,
                     g_mpi.command);
        } else if (kind == kStatesCommand && served.part) {
            const std::vector<int32_t> states = served.part->PackStates();
            MPI_Send(states.data(), static_cast<int>(states.size()), MPI_INT, 0, kReplyTag,
                     g_mpi.command);
        }
    }
    served = SServed();
    FreeChannels();
    return 0;
}

void CMpiGraph::Finish() {
    if (!g_mpi.started) return;
    if (g_mpi.rank == 0)
        for (int r = 1; r < g_mpi.ranks; ++r) SendCommand(r, Command(kQuit));
    FreeChannels();
}

CMpiGraph::CMpiGraph(const CZoneModel& model, const std::string& modelText)
    : m_model(model), m_ranks(g_mpi.ranks) {
    assert(g_mpi.started && g_mpi.rank == 0);
    const std::vector<char> command = Command(kModelCommand, modelText.data(), modelText.size());
    for (int r = 1; r < m_ranks; ++r) SendCommand(r, command);
    m_part = std::make_unique<SPart>(model);
    m_offsets.assign(static_cast<size_t>(m_ranks) + 1, 0);
}

CMpiGraph::~CMpiGraph() = default;

ESearchEnd CMpiGraph::Run(const SSearchOptions& options) {
    SSearchCommand c;
    c.depthFirst = options.depthFirst ? 1 : 0;
    c.maxMemoryBytes = options.maxMemoryBytes;
    c.maxStates = options.maxStates;
    const std::vector<char> command = Command(kSearchCommand, &c, sizeof c);
    for (int r = 1; r < m_ranks; ++r) SendCommand(r, command);
    SPart& part = *m_part;
    const ESearchEnd end = part.Search(options);
    m_stats = {};
    m_stats.visited = part.totals[0];
    m_stats.covered = part.totals[1];
    m_stats.retired = part.totals[2];
    m_stats.stored = part.totals[3];
    m_sentBytes = part.totals[4];
    m_stats.peakMemoryBytes = part.totals[5];
    m_stats.maxWaiting = part.largestWaiting;
    m_stats.timeMs = part.stats.timeMs;
    for (int r = 0; r < m_ranks; ++r)
        m_offsets[static_cast<size_t>(r) + 1] =
            m_offsets[static_cast<size_t>(r)] + part.counts[static_cast<size_t>(r)];
    m_hits.assign(part.hits.size(), {});
    for (size_t p = 0; p < part.hits.size(); ++p) {
        const SPart::SHitAt& h = part.hits[p];
        if (!h.hit) continue;
        const uint32_t from =
            h.local == kNoState ? kNoState : m_offsets[static_cast<size_t>(h.rank)] + h.local;
        m_hits[p] = {true, from, h.transition};
    }
    m_error = part.error;
    return end;
}

uint32_t CMpiGraph::StateCount() const {
    return m_offsets.back();
}

std::vector<int> CMpiGraph::PathTo(uint32_t id) const {
    std::vector<int> reversed;
    if (id == kNoState) return reversed;
    assert(id < m_offsets.back());
    int rank = static_cast<int>(std::upper_bound(m_offsets.begin(), m_offsets.end(), id) -
                                m_offsets.begin()) -
               1;
    uint32_t local = id - m_offsets[static_cast<size_t>(rank)];
    std::vector<int32_t> reply;
    while (local != kNoState) {
        if (rank == 0) {
            m_part->Walk(local, reversed, rank, local);
            continue;
        }
        SendCommand(rank, Command(kPathCommand, &local, sizeof local));
        ReceiveWhole(rank, kReplyTag, g_mpi.command, MPI_INT, reply);
        rank = reply[0];
        local = static_cast<uint32_t>(reply[1]);
        reversed.insert(reversed.end(), reply.begin() + 2, reply.end());
    }
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

void CMpiGraph::VisitStates(
    const std::function<void(const int32_t* discrete, const Bound* zone)>& visit) const {
    const SPart& part = *m_part;
    const size_t size = static_cast<size_t>(part.dsize) + part.cells;
    std::vector<int32_t> states = part.PackStates();
    for (int r = 0;;) {
        for (size_t at = 0; at + size <= states.size(); at += size)
            visit(states.data() + at, states.data() + at + part.dsize);
        if (++r >= m_ranks) break;
        SendCommand(r, Command(kStatesCommand));
        ReceiveWhole(r, kReplyTag, g_mpi.command, MPI_INT, states);
    }
}

}  // namespace tempa::zones

#else  // no MPI in this build: nothing starts, and a search fails.

namespace tempa::zones {

struct CMpiGraph::SPart {};

bool CMpiGraph::Available() {
    return false;
}
bool CMpiGraph::Start(int&, char**&) {
    return false;
}
bool CMpiGraph::Started() {
    return false;
}
int CMpiGraph::Rank() {
    return 0;
}
int CMpiGraph::Ranks() {
    return 1;
}
int CMpiGraph::Serve() {
    return 0;
}
void CMpiGraph::Finish() {}

CMpiGraph::CMpiGraph(const CZoneModel& model, const std::string&) : m_model(model) {
    m_offsets.assign(2, 0);
}
CMpiGraph::~CMpiGraph() = default;

ESearchEnd CMpiGraph::Run(const SSearchOptions&) {
    m_error = "this build has no MPI";
    m_hits.assign(m_model.Properties().size(), {});
    return ESearchEnd::Failed;
}
uint32_t CMpiGraph::StateCount() const {
    return 0;
}
std::vector<int> CMpiGraph::PathTo(uint32_t) const {
    return {};
}
void CMpiGraph::VisitStates(const std::function<void(const int32_t*, const Bound*)>&) const {}

}  // namespace tempa::zones

#endif
