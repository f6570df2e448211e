// The zlib stream of the compressed data files, written in pieces on
// several threads, is one stream that zlib inflates to the data.
#include "ChipEncoder.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

TEST(DeflateTest, PiecesJoinIntoOneStream)
{
    for (int size : {0, 1, 1000, 128 * 1024, 128 * 1024 + 1, 1000 * 1000}) {
        QByteArray data(size, '\0');
        quint32 seed = 7;
        for (int i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Runs and repeats, as in image rows, with some noise.
            data[i] = char((i / 37) % 5 == 0 ? (seed >> 16) : (i % 640) / 10);
        }
        for (int level : {1, 6, 9}) {
            QByteArray const stream = ChipEncoder::deflate(data, level);
            ASSERT_FALSE(stream.isEmpty());
            QByteArray back(size + 1, '\0');
            uLongf length = uLongf(back.size());
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &length,
                          reinterpret_cast<Bytef const*>(stream.constData()), uLong(stream.size())),
                Z_OK)
                << size << " at level " << level;
            back.resize(int(length));
            EXPECT_EQ(back, data) << size << " at level " << level;
        }
    }
}

} // namespace
