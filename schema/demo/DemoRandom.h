#pragma once

#include <QList>
#include <QtGlobal>
#include <initializer_list>

namespace schema {

// The demo generator's source of chance: SplitMix64, written out here so that
// the same seed gives the same plant with any compiler and standard library.
class DemoRandom
{
public:
    explicit DemoRandom(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // In [low, high].
    int between(int low, int high) { return low + int(next() % quint64(high - low + 1)); }
    bool chance(double probability) { return uniform() < probability; }

    // An index drawn with the given weights.
    int weighted(const QList<int> &weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int r = between(0, total - 1);
        for (int i = 0; i < weights.size(); ++i) {
            if (r < weights[i])
                return i;
            r -= weights[i];
        }
        return int(weights.size()) - 1;
    }

    template<typename T>
    const T &pick(const QList<T> &items)
    {
        return items[between(0, int(items.size()) - 1)];
    }

private:
    quint64 m_state;
};

} // namespace schema
