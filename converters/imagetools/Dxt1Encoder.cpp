/*
 * Compresses an image into two end colours per 4 x 4 block and a two-bit weight per texel. For
 * each block, encode gathers 16 texels, lets libsquish choose the end colours, rebuilds the four
 * blended colours and picks the nearest for every texel. Block rows are shared out among threads
 * that write into common buffers without a lock, which works because no two bands touch the same
 * bytes.
 */
#include "Dxt1Encoder.h"

#include <squish.h>

#include <climits>
#include <future>
#include <vector>

namespace {

// Repeats the top bits at the bottom so that the full range is reached: 31 becomes 255, not 248,
// and 16 becomes 132.
int expand5(int c)
{
    return (c << 3) | (c >> 2);
}

int expand6(int c)
{
    return (c << 2) | (c >> 4);
}

} // namespace

Dxt1Encoder::Result Dxt1Encoder::encode(QImage const& image)
{
    // This format has its bytes in the order red, green, blue, alpha, which libsquish takes.
    QImage const src = image.convertToFormat(QImage::Format_RGBA8888);
    Result r;
    r.width = paddedSize(src.width());
    r.height = paddedSize(src.height());
    int const bw = r.width / 4;
    int const bh = r.height / 4;
    int const bitsRow = bitsStride(r.width);
    r.b0 = QByteArray(bitsRow * r.height, '\0');
    r.b1 = QByteArray(bitsRow * r.height, '\0');
    r.c0 = QByteArray(bw * bh * 2, '\0');
    r.c1 = QByteArray(bw * bh * 2, '\0');
    // The pointers are fetched once, before any thread starts, as data() on a QByteArray may
    // detach it.
    auto* b0 = reinterpret_cast<uchar*>(r.b0.data());
    auto* b1 = reinterpret_cast<uchar*>(r.b1.data());
    auto* c0 = reinterpret_cast<uchar*>(r.c0.data());
    auto* c1 = reinterpret_cast<uchar*>(r.c1.data());
    // Bands of block rows on several threads; each writes its own rows.
    auto band = [&](int firstRow, int endRow) {
        for (int by = firstRow; by < endRow; ++by) {
            for (int bx = 0; bx < bw; ++bx) {
                squish::u8 rgba[16 * 4];
                for (int py = 0; py < 4; ++py) {
                    int const y = qMin(by * 4 + py, src.height() - 1);
                    uchar const* row = src.constScanLine(y);
                    for (int px = 0; px < 4; ++px) {
                        int const x = qMin(bx * 4 + px, src.width() - 1);
                        memcpy(rgba + (py * 4 + px) * 4, row + x * 4, 4);
                        // libsquish treats DXT1 texels of low alpha as transparent and leaves them
                        // out of the colour fit; full alpha makes all 16 count.
                        rgba[(py * 4 + px) * 4 + 3] = 255;
                    }
                }
                uchar block[8];
                squish::Compress(rgba, block, squish::kDxt1 | squish::kColourRangeFit);
                // Only the first four bytes of the block, the end colours, are used; its own
                // indices are dropped and chosen anew below.
                int const e0 = block[0] | block[1] << 8;
                int const e1 = block[2] | block[3] << 8;
                int const at = (by * bw + bx) * 2;
                c0[at] = uchar(e0);
                c0[at + 1] = uchar(e0 >> 8);
                c1[at] = uchar(e1);
                c1[at + 1] = uchar(e1 >> 8);
                int end[2][3];
                for (int k = 0; k < 2; ++k) {
                    int const e = k ? e1 : e0;
                    end[k][0] = expand5((e >> 11) & 31);
                    end[k][1] = expand6((e >> 5) & 63);
                    end[k][2] = expand5(e & 31);
                }
                int palette[4][3];
                for (int i = 0; i < 4; ++i) {
                    // i is the share of the second end colour in thirds, rounded to nearest: ends
                    // 0 and 100 give 0, 33, 67 and 100.
                    for (int c = 0; c < 3; ++c)
                        palette[i][c] = (end[0][c] * (3 - i) + end[1][c] * i + 1) / 3;
                }
                for (int py = 0; py < 4; ++py) {
                    int const y = by * 4 + py;
                    for (int px = 0; px < 4; ++px) {
                        int const x = bx * 4 + px;
                        squish::u8 const* p = rgba + (py * 4 + px) * 4;
                        int best = 0;
                        int bestError = INT_MAX;
                        for (int i = 0; i < 4; ++i) {
                            int e = 0;
                            for (int c = 0; c < 3; ++c) {
                                int const d = palette[i][c] - p[c];
                                e += d * d;
                            }
                            // The strict comparison keeps the lowest index on a tie, so a block
                            // with equal end colours leaves all its weight bits clear.
                            if (e < bestError) {
                                bestError = e;
                                best = i;
                            }
                        }
                        // The leftmost texel takes the highest bit: x = 10 is mask 0x20 in byte 1.
                        // Two neighbouring blocks share a byte, so work may be split by rows but
                        // not by columns.
                        uchar const bit = uchar(0x80 >> (x & 7));
                        if (best & 1)
                            b0[y * bitsRow + x / 8] |= bit;
                        if (best & 2)
                            b1[y * bitsRow + x / 8] |= bit;
                    }
                }
            }
        }
    };
    // 40 block rows give 2 bands, 0 to 20 and 20 to 40; fewer than 32 give one, which runs on the
    // calling thread.
    int const bands = qBound(1, bh / 16, 4);
    std::vector<std::future<void>> running;
    for (int i = 1; i < bands; ++i)
        running.push_back(std::async(std::launch::async, band, bh * i / bands, bh * (i + 1) / bands));
    band(0, bh / bands);
    // The tasks refer to local variables and to the result, so all must end before the function
    // returns.
    for (auto& f : running)
        f.get();
    return r;
}
