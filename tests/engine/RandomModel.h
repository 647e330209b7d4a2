#pragma once
// Random compiled models for corpus tests: the text of a compiled model file, drawn from
// a seed and the same for the same seed on every platform. A model has 1-3 processes of
// 1-3 locations, up to two bounded integers, up to two local clocks per process with Max
// 1-3, invariants and guards over them, integer updates that stay within their bounds,
// clock resets, binary and broadcast channels, and one or two properties.
//
// Header only, so that every test program can draw the same models.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tempa::test {

// splitmix64: small, fast and fully determined by its seed (the standard distributions
// are not the same on every library).
class CRandom {
  public:
    explicit CRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next() {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1 (n > 0).
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    int Below(size_t n) { return Below(static_cast<int>(n)); }
    // True with probability 1 / n.
    bool OneIn(int n) { return Below(n) == 0; }

  private:
    uint64_t m_state;
};

// Builds the text of a compiled model file key by key.
class CObjText {
  public:
    void Section(const std::string& name) { m_text += "\n[" + name + "]\n"; }
    void Key(const std::string& key, long long value) { Key(key, std::to_string(value)); }
    void Key(const std::string& key, const std::string& value) {
        m_text += key + "=" + value + "\n";
    }
    const std::string& Text() const { return m_text; }

  private:
    std::string m_text;
};

namespace randommodel {

struct SAtom {
    int id;  // variable or clock id
    int relation;
    int bound;
};

struct SJump {
    int from, to;
    std::vector<SAtom> guard;
    std::vector<int> resets;  // clock ids
    bool assigns = false;     // target := constant + coef * source (coef 0 or 1)
    int target = 0, constant = 0, source = 0, coef = 0;
    int channel = -1;  // -1 none
    int synType = 0;   // 1 sends, 0 receives
    int broadcast = 0;
};

struct SLocation {
    std::vector<int> clocks;  // active clock ids, ascending
    std::vector<SAtom> invariant;
};

struct SProcess {
    std::vector<SLocation> locations;
    std::vector<SJump> jumps;
    int init = 1;
};

inline std::string N(const char* format, int a, int b = 0, int c = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

}  // namespace randommodel

// The compiled model file text drawn from seed.
inline std::string RandomModelText(uint64_t seed) {
    using namespace randommodel;
    CRandom rnd(seed * 0x2545f4914f6cdd1dULL + 1);

    const int processes = 1 + rnd.Below(3);
    const int ints = rnd.Below(3);
    std::vector<int> intMax(ints), intInit(ints);
    for (int i = 0; i < ints; ++i) {
        intMax[i] = 1 + rnd.Below(3);
        intInit[i] = rnd.Below(intMax[i] + 1);
    }
    // Clocks are local to one process: a clock active in two initial locations has no
    // initial state.
    std::vector<std::vector<int>> ownClocks(processes);
    std::vector<int> clockMax;
    for (int p = 0; p < processes; ++p) {
        const int n = rnd.Below(3);
        for (int k = 0; k < n; ++k) {
            clockMax.push_back(1 + rnd.Below(3));
            ownClocks[p].push_back(ints + static_cast<int>(clockMax.size()));
        }
    }
    auto maxOf = [&](int clock) { return clockMax[clock - ints - 1]; };
    const int channels = processes > 1 ? rnd.Below(3) : 0;
    std::vector<int> broadcast(channels + 1, 0);
    for (int c = 1; c <= channels; ++c) broadcast[c] = rnd.Below(2);

    auto clockAtom = [&](int clock, bool upperOnly) {
        static const int kRelations[] = {2, 3, 4, 5, 1};
        const int relation = upperOnly ? 2 + rnd.Below(2) : kRelations[rnd.Below(5)];
        // A strict upper bound needs room below it.
        const int low = relation == 2 ? 1 : 0;
        return SAtom{clock, relation, low + rnd.Below(maxOf(clock) + 1 - low)};
    };

    std::vector<SProcess> model(processes);
    // A broadcast receiver per process and channel: a second one is refused by the reader.
    std::vector<std::vector<int>> receivers(processes, std::vector<int>(channels + 1, 0));
    for (int p = 0; p < processes; ++p) {
        SProcess& proc = model[p];
        proc.locations.resize(1 + rnd.Below(3));
        for (SLocation& loc : proc.locations) {
            for (int c : ownClocks[p])
                if (!rnd.OneIn(4)) loc.clocks.push_back(c);
            if (!loc.clocks.empty() && rnd.OneIn(2))
                loc.invariant.push_back(clockAtom(loc.clocks[rnd.Below(loc.clocks.size())], true));
        }
        const int locations = static_cast<int>(proc.locations.size());
        proc.init = 1 + rnd.Below(locations);
        for (int from = 1; from <= locations; ++from) {
            const SLocation& source = proc.locations[from - 1];
            const int jumps = 1 + rnd.Below(3);
            for (int k = 0; k < jumps; ++k) {
                SJump j;
                j.from = from;
                j.to = 1 + rnd.Below(locations);
                if (!source.clocks.empty() && rnd.OneIn(2))
                    j.guard.push_back(
                        clockAtom(source.clocks[rnd.Below(source.clocks.size())], false));
                for (int c : source.clocks)
                    if (rnd.OneIn(3)) j.resets.push_back(c);
                if (ints > 0 && rnd.OneIn(2)) {
                    const int v = 1 + rnd.Below(ints);
                    j.assigns = true;
                    j.target = v;
                    switch (rnd.Below(3)) {
                        case 0:  // v := constant
                            j.constant = rnd.Below(intMax[v - 1] + 1);
                            break;
                        case 1:  // v := v + 1 while below Max
                            j.constant = 1, j.source = v, j.coef = 1;
                            j.guard.push_back({v, 2, intMax[v - 1]});
                            break;
                        default:  // v := v - 1 while above 0 (a coefficient of -1 would end
                                  // the term list, so the step is in the constant)
                            j.constant = -1, j.source = v, j.coef = 1;
                            j.guard.push_back({v, 4, 0});
                            break;
                    }
                } else if (ints > 0 && rnd.OneIn(3)) {
                    const int v = 1 + rnd.Below(ints);
                    j.guard.push_back({v, rnd.OneIn(2) ? 1 : 6, rnd.Below(intMax[v - 1] + 1)});
                }
                if (channels > 0 && rnd.OneIn(4)) {
                    const int c = 1 + rnd.Below(channels);
                    j.channel = c;
                    j.broadcast = broadcast[c];
                    j.synType = rnd.Below(2);
                    if (j.synType == 0 && j.broadcast && receivers[p][c]++ > 0) j.synType = 1;
                }
                proc.jumps.push_back(j);
            }
        }
    }

    // The file: variables, processes with their locations and jumps, constraints,
    // properties.
    CObjText obj;
    obj.Section("General");
    obj.Key("ProcessNumber", processes);
    obj.Section("Variable");
    int id = 0;
    for (int i = 0; i < ints; ++i) {
        ++id;
        obj.Key(N("Name%d", id), N("v%d", i + 1));
        obj.Key(N("InitValue%d", id), intInit[i]);
        obj.Key(N("Max%d", id), intMax[i]);
        obj.Key(N("Min%d", id), 0);
        obj.Key(N("Type%d", id), 0);
    }
    for (size_t c = 0; c < clockMax.size(); ++c) {
        ++id;
        obj.Key(N("Name%d", id), N("x%d", static_cast<int>(c) + 1));
        obj.Key(N("InitValue%d", id), 0);
        obj.Key(N("Max%d", id), clockMax[c]);
        obj.Key(N("Min%d", id), 0);
        obj.Key(N("Type%d", id), 1);
    }
    std::vector<std::vector<SAtom>> constraints;
    auto constraint = [&](const std::vector<SAtom>& atoms) {
        if (atoms.empty()) return 0;
        constraints.push_back(atoms);
        return static_cast<int>(constraints.size());
    };
    for (int p = 1; p <= processes; ++p) {
        const SProcess& proc = model[p - 1];
        obj.Section(N("Process%d", p));
        obj.Key("ProcessName", N("P%d", p));
        obj.Key("InitLocation", proc.init);
        obj.Section(N("Location%d", p));
        for (size_t l = 1; l <= proc.locations.size(); ++l) {
            const SLocation& loc = proc.locations[l - 1];
            const int li = static_cast<int>(l);
            obj.Key(N("Name%d", li), N("l%d", li));
            for (size_t k = 0; k < loc.clocks.size(); ++k)
                obj.Key(N("ActiveClock%d-%d", li, static_cast<int>(k) + 1), loc.clocks[k]);
            if (const int n = constraint(loc.invariant)) obj.Key(N("Invariable%d", li), n);
        }
        obj.Section(N("Jump%d", p));
        for (size_t k = 1; k <= proc.jumps.size(); ++k) {
            const SJump& j = proc.jumps[k - 1];
            const int ji = static_cast<int>(k);
            obj.Key(N("From%d", ji), j.from);
            obj.Key(N("To%d", ji), j.to);
            if (const int n = constraint(j.guard)) obj.Key(N("Guard%d", ji), n);
            if (j.channel > 0) {
                obj.Key(N("Syn%d", ji), j.channel);
                obj.Key(N("SynType%d", ji), j.synType);
                obj.Key(N("Broadcast%d", ji), j.broadcast);
            }
            int item = 0;
            if (j.assigns) {
                ++item;
                obj.Key(N("Assign%d-%d", ji, item), j.target);
                obj.Key(N("C%d-%d", ji, item), j.constant);
                if (j.coef) {
                    obj.Key(N("K%d-%d-%d", ji, item, 1), j.coef);
                    obj.Key(N("V%d-%d-%d", ji, item, 1), j.source);
                }
            }
            for (int c : j.resets) {
                ++item;
                obj.Key(N("Assign%d-%d", ji, item), c);
                obj.Key(N("Reset%d-%d", ji, item), c);
                obj.Key(N("C%d-%d", ji, item), 0);
            }
        }
    }
    for (size_t n = 1; n <= constraints.size(); ++n) {
        obj.Section(N("Constraint%d", static_cast<int>(n)));
        const std::vector<SAtom>& atoms = constraints[n - 1];
        for (size_t k = 1; k <= atoms.size(); ++k) {
            const int ki = static_cast<int>(k);
            obj.Key(N("R1-%d", ki), atoms[k - 1].relation);
            obj.Key(N("B1-%d", ki), atoms[k - 1].bound);
            obj.Key(N("K1-%d-1", ki), 1);
            obj.Key(N("V1-%d-1", ki), atoms[k - 1].id);
        }
    }

    // Properties: one term of one or two atoms over a location, an integer or a clock.
    const int properties = 1 + rnd.Below(2);
    obj.Section("Property");
    obj.Key("PropertyNum", properties);
    for (int i = 1; i <= properties; ++i) {
        obj.Section(N("Property%d", i));
        obj.Key(N("Type%d", i), rnd.Below(2));
        const int atoms = 1 + rnd.Below(2);
        for (int c = 1; c <= atoms; ++c) {
            obj.Key(N("K%d-%d-%d", i, 1, c), 1);
            obj.Key(N("N%d-%d-%d", i, 1, c), rnd.Below(2));
            const int kind = rnd.Below(3);
            if (kind == 1 && ints > 0) {
                const int v = 1 + rnd.Below(ints);
                obj.Key(N("V%d-%d-%d", i, 1, c), v);
                obj.Key(N("B%d-%d-%d", i, 1, c), rnd.Below(intMax[v - 1] + 1));
                obj.Key(N("R%d-%d-%d", i, 1, c), 1 + rnd.Below(6));
            } else if (kind == 2 && !clockMax.empty()) {
                const int x = ints + 1 + rnd.Below(static_cast<int>(clockMax.size()));
                obj.Key(N("V%d-%d-%d", i, 1, c), x);
                obj.Key(N("B%d-%d-%d", i, 1, c), rnd.Below(maxOf(x) + 1));
                obj.Key(N("R%d-%d-%d", i, 1, c), 1 + rnd.Below(6));
            } else {
                const int p = 1 + rnd.Below(processes);
                obj.Key(N("V%d-%d-%d", i, 1, c), -p);
                obj.Key(N("B%d-%d-%d", i, 1, c),
                        1 + rnd.Below(static_cast<int>(model[p - 1].locations.size())));
            }
        }
    }
    return obj.Text();
}

}  // namespace tempa::test
