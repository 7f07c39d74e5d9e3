#pragma once
// For the readers of byte streams: the stream read whole must come to what it comes to when read in
// pieces, cut where its first two bytes say and, for short streams, at every byte.

#include <QByteArrayView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzzcuts {

inline void check(bool ok, const char* reader, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", reader, what);
        std::abort();
    }
}

// `read(stream, cuts)` gives a comparable outcome of reading `stream` in the pieces `cuts` make.
template <typename Read> void checkCutsAgree(QByteArrayView stream, const char* reader, Read read)
{
    const auto whole = read(stream, std::vector<qsizetype>{});
    std::vector<qsizetype> cuts;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, stream.size()); ++i)
        cuts.push_back(qsizetype(uchar(stream[i])) * (i + 1) % std::max<qsizetype>(stream.size(), 1));
    std::sort(cuts.begin(), cuts.end());
    check(read(stream, cuts) == whole, reader, "pieces read otherwise than the whole");
    if (stream.size() <= 256) {
        std::vector<qsizetype> bytewise;
        for (qsizetype i = 1; i < stream.size(); ++i)
            bytewise.push_back(i);
        check(read(stream, bytewise) == whole, reader, "single bytes read otherwise than the whole");
    }
}

}  // namespace fuzzcuts
