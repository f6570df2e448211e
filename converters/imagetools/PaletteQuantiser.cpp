#include "PaletteQuantiser.h"

#include <QHash>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// Colours are gathered in buckets of 5 bits a channel, each keeping the
// sum of the exact colours that fell into it, so the palette is made of
// exact means while the work grows with the buckets, not the pixels.
constexpr int kBucketBits = 5;
constexpr int kBucketShift = 8 - kBucketBits;
constexpr size_t kBucketKeys = size_t(1) << (4 * kBucketBits);
// k-means rounds after the median cut: the first brings most of the gain,
// later ones little for their time.
constexpr int kRounds = 1;

// A colour in premultiplied alpha, red, green and blue.
struct Colour
{
    float v[4];
};

float distance(Colour const& a, Colour const& b)
{
    float const d0 = a.v[0] - b.v[0];
    float const d1 = a.v[1] - b.v[1];
    float const d2 = a.v[2] - b.v[2];
    float const d3 = a.v[3] - b.v[3];
    return d0 * d0 + d1 * d1 + d2 * d2 + d3 * d3;
}

// A table with a slot for every bucket key, zero for none yet, mapped
// anew from the system, whose pages are zero until first touched: an image
// pays only for the pages of the colours it holds.
class BucketTable
{
public:
    BucketTable()
        : m_Slots(static_cast<quint32*>(
            mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)))
    {
        if (m_Slots == MAP_FAILED)
            throw std::bad_alloc();
    }
    ~BucketTable() { munmap(m_Slots, kBytes); }
    BucketTable(BucketTable const&) = delete;
    BucketTable& operator=(BucketTable const&) = delete;

    quint32& operator[](quint32 key) { return m_Slots[key]; }

private:
    static constexpr size_t kBytes = kBucketKeys * sizeof(quint32);
    quint32* m_Slots;
};

// The buckets of an image's colours and the bucket of each pixel.
class Histogram
{
public:
    struct Bucket
    {
        quint32 key;
        quint32 count;
        quint64 sum[4];
    };

    Histogram(QImage const& image, bool keepAlpha)
    {
        int const w = image.width();
        m_Pixels = size_t(w) * size_t(image.height());
        // Every pixel's bucket is written below: no need to clear them.
        m_PixelBuckets.reset(new quint32[m_Pixels]);
        quint32* at = m_PixelBuckets.get();
        BucketTable table;
        for (int y = 0; y < image.height(); ++y) {
            QRgb const* row = reinterpret_cast<QRgb const*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                QRgb const p = !keepAlpha || qAlpha(row[x]) == 255 ? row[x] | 0xFF000000u : qPremultiply(row[x]);
                quint32 const key = keyOf(p);
                quint32& slot = table[key];
                if (slot == 0) {
                    m_Buckets.push_back(Bucket{key, 0, {0, 0, 0, 0}});
                    slot = quint32(m_Buckets.size());
                }
                Bucket& b = m_Buckets[slot - 1];
                ++b.count;
                b.sum[0] += qAlpha(p);
                b.sum[1] += qRed(p);
                b.sum[2] += qGreen(p);
                b.sum[3] += qBlue(p);
                *at++ = slot - 1;
            }
        }
    }

    std::vector<Bucket> const& buckets() const { return m_Buckets; }

    // Writes, for every pixel, the value its bucket has in values.
    void map(std::vector<uchar> const& values, uchar* out) const
    {
        for (size_t i = 0; i < m_Pixels; ++i)
            out[i] = values[m_PixelBuckets[i]];
    }

private:
    // Opacity is the key's highest part: an opaque image's colours lie
    // together in the table.
    static quint32 keyOf(QRgb p)
    {
        return quint32(qAlpha(p) >> kBucketShift) << (3 * kBucketBits)
            | quint32(qRed(p) >> kBucketShift) << (2 * kBucketBits) | quint32(qGreen(p) >> kBucketShift) << kBucketBits
            | quint32(qBlue(p) >> kBucketShift);
    }

    std::vector<Bucket> m_Buckets;
    size_t m_Pixels = 0;
    std::unique_ptr<quint32[]> m_PixelBuckets;
};

struct Item
{
    Colour colour;
    float weight;
    int bucket;
};

// A box of the median cut: a range of items with their statistics.
struct Box
{
    int begin = 0;
    int end = 0;
    Colour mean{};
    double error = 0; // weighted sum of squared distances to the mean
    int axis = 0; // the channel of the largest spread
};

void measure(Box& box, std::vector<Item> const& items)
{
    double weight = 0;
    double sum[4] = {};
    double squares[4] = {};
    for (int i = box.begin; i < box.end; ++i) {
        Item const& item = items[size_t(i)];
        weight += item.weight;
        for (int c = 0; c < 4; ++c) {
            double const v = item.colour.v[c];
            sum[c] += item.weight * v;
            squares[c] += item.weight * v * v;
        }
    }
    box.error = 0;
    double widest = -1;
    for (int c = 0; c < 4; ++c) {
        box.mean.v[c] = float(sum[c] / weight);
        double const spread = std::max(0.0, squares[c] - sum[c] * sum[c] / weight);
        box.error += spread;
        if (spread > widest) {
            widest = spread;
            box.axis = c;
        }
    }
}

// Splits the item set into at most count boxes, always cutting the box of
// the largest error across its widest channel at its mean.
std::vector<Box> medianCut(std::vector<Item>& items, int count)
{
    std::vector<Box> boxes(1);
    boxes[0].end = int(items.size());
    measure(boxes[0], items);
    while (int(boxes.size()) < count) {
        auto worst = std::max_element(
            boxes.begin(), boxes.end(), [](Box const& a, Box const& b) { return a.error < b.error; });
        if (worst->error <= 0 || worst->end - worst->begin < 2)
            break;
        Box box = *worst;
        int const axis = box.axis;
        float const cut = box.mean.v[axis];
        auto const middle = std::partition(items.begin() + box.begin, items.begin() + box.end,
            [axis, cut](Item const& item) { return item.colour.v[axis] < cut; });
        int const split = int(middle - items.begin());
        if (split == box.begin || split == box.end) {
            worst->error = 0; // nothing to tell apart
            continue;
        }
        Box low = box;
        low.end = split;
        Box high = box;
        high.begin = split;
        measure(low, items);
        measure(high, items);
        *worst = low;
        boxes.push_back(high);
    }
    return boxes;
}

// The nearest palette entry of a colour, searched along the palette's
// order on its principal axis: an entry whose projection on the axis lies
// farther from the colour's than the best distance found cannot be nearer.
class NearestSearch
{
public:
    NearestSearch(std::vector<Colour> const& palette, Colour const& axis)
        : m_Palette(palette)
        , m_Axis(axis)
    {
        size_t const n = palette.size();
        std::vector<std::pair<float, int>> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = {project(palette[i]), int(i)};
        std::sort(order.begin(), order.end());
        m_Order.resize(n);
        m_Projection.resize(n);
        m_Rank.resize(n);
        for (size_t r = 0; r < n; ++r) {
            m_Projection[r] = order[r].first;
            m_Order[r] = order[r].second;
            m_Rank[size_t(order[r].second)] = int(r);
        }
        // Each entry's closest neighbours: an entry nearer to a colour than
        // the guess lies within twice the guess's distance of the guess.
        m_Neighbours.assign(n, {});
        for (size_t i = 0; i < n; ++i) {
            Neighbours& near = m_Neighbours[i];
            near.distance.fill(kFar);
            near.entry.fill(0);
            for (size_t j = 0; j < n; ++j) {
                float const d = distance(palette[i], palette[j]);
                if (j == i || d >= near.distance[kNeighbours - 1])
                    continue;
                int k = kNeighbours - 1;
                for (; k > 0 && near.distance[size_t(k - 1)] > d; --k) {
                    near.distance[size_t(k)] = near.distance[size_t(k - 1)];
                    near.entry[size_t(k)] = near.entry[size_t(k - 1)];
                }
                near.distance[size_t(k)] = d;
                near.entry[size_t(k)] = int(j);
            }
        }
    }

    // The nearest entry to colour, starting from a guess.
    int nearest(Colour const& colour, int guess) const
    {
        int best = guess;
        float bestDistance = distance(colour, m_Palette[size_t(guess)]);
        auto consider = [&](int entry) {
            float const d = distance(colour, m_Palette[size_t(entry)]);
            if (d < bestDistance) {
                bestDistance = d;
                best = entry;
            }
        };
        // Distances are squared: twice the distance is four times.
        Neighbours const& near = m_Neighbours[size_t(guess)];
        if (4 * bestDistance <= near.distance[kNeighbours - 1]) {
            for (int k = 0; k < kNeighbours && near.distance[size_t(k)] < 4 * bestDistance; ++k)
                consider(near.entry[size_t(k)]);
            return best;
        }
        // Outward from the guess along the axis, each way until the gap on
        // the axis alone is as large as the best distance.
        float const p = project(colour);
        int const start = m_Rank[size_t(guess)];
        auto farther = [&](float gap) { return gap > 0 && gap * gap >= bestDistance; };
        for (int r = start + 1; r < int(m_Order.size()) && !farther(m_Projection[size_t(r)] - p); ++r)
            consider(m_Order[size_t(r)]);
        for (int r = start - 1; r >= 0 && !farther(p - m_Projection[size_t(r)]); --r)
            consider(m_Order[size_t(r)]);
        return best;
    }

private:
    float project(Colour const& c) const
    {
        return c.v[0] * m_Axis.v[0] + c.v[1] * m_Axis.v[1] + c.v[2] * m_Axis.v[2] + c.v[3] * m_Axis.v[3];
    }

    std::vector<Colour> const& m_Palette;
    Colour m_Axis;
    std::vector<int> m_Order; // entries by their projection
    std::vector<float> m_Projection; // in that order
    std::vector<int> m_Rank; // each entry's place in the order
    static constexpr int kNeighbours = 8;
    static constexpr float kFar = 1e30f;
    struct Neighbours
    {
        std::array<float, kNeighbours> distance; // nearest first
        std::array<int, kNeighbours> entry;
    };
    std::vector<Neighbours> m_Neighbours;
};

// The direction of the largest spread of the items (a unit vector), by a
// few rounds of power iteration on their covariance.
Colour principalAxis(std::vector<Item> const& items)
{
    double weight = 0;
    double mean[4] = {};
    for (Item const& item : items) {
        weight += item.weight;
        for (int c = 0; c < 4; ++c)
            mean[c] += item.weight * item.colour.v[c];
    }
    for (double& m : mean)
        m /= weight;
    double cov[4][4] = {};
    for (Item const& item : items) {
        double d[4];
        for (int c = 0; c < 4; ++c)
            d[c] = item.colour.v[c] - mean[c];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                cov[i][j] += item.weight * d[i] * d[j];
        }
    }
    double v[4] = {0.5, 0.5, 0.5, 0.5};
    for (int round = 0; round < 16; ++round) {
        double next[4] = {};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                next[i] += cov[i][j] * v[j];
        }
        double const length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] + next[3] * next[3]);
        if (length <= 0)
            break;
        for (int i = 0; i < 4; ++i)
            v[i] = next[i] / length;
    }
    return Colour{{float(v[0]), float(v[1]), float(v[2]), float(v[3])}};
}

// Assigns every item to its nearest entry (starting from its current one)
// and, when asked, moves each entry to the mean of its items.
void refine(std::vector<Item> const& items, std::vector<int>& assignment, std::vector<Colour>& palette,
    Colour const& axis, bool move)
{
    NearestSearch const search(palette, axis);
    // The weight and the weighted sum of the items of each entry.
    std::vector<double> sums(palette.size() * 5, 0.0);
    for (size_t i = 0; i < items.size(); ++i) {
        Item const& item = items[i];
        int const k = search.nearest(item.colour, assignment[i]);
        assignment[i] = k;
        double* at = &sums[size_t(k) * 5];
        at[0] += item.weight;
        for (int c = 0; c < 4; ++c)
            at[c + 1] += item.weight * item.colour.v[c];
    }
    if (!move)
        return;
    for (size_t k = 0; k < palette.size(); ++k) {
        double const* at = &sums[k * 5];
        if (at[0] > 0) {
            for (int c = 0; c < 4; ++c)
                palette[k].v[c] = float(at[c + 1] / at[0]);
        }
    }
}

int toByte(float v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// A premultiplied palette colour as straight ARGB.
QRgb straight(Colour const& c)
{
    int const a = toByte(c.v[0]);
    if (a == 0)
        return 0;
    auto channel = [&c](int i) { return std::clamp(int(std::lround(c.v[i] * 255.0f / c.v[0])), 0, 255); };
    return qRgba(channel(1), channel(2), channel(3), a);
}

// The exact palette of an image of at most MaxColours colours; false for
// a richer one.
bool exactPalette(QImage const& image, PaletteQuantiser::Result* result)
{
    QHash<QRgb, int> colours;
    int const w = image.width();
    result->indices = QByteArray(w * image.height(), '\0');
    auto* out = reinterpret_cast<uchar*>(result->indices.data());
    for (int y = 0; y < image.height(); ++y) {
        QRgb const* row = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            auto it = colours.constFind(row[x]);
            if (it == colours.constEnd()) {
                if (result->palette.size() == PaletteQuantiser::MaxColours)
                    return false;
                it = colours.insert(row[x], result->palette.size());
                result->palette.append(row[x]);
            }
            *out++ = uchar(*it);
        }
    }
    return true;
}

} // namespace

PaletteQuantiser::Result PaletteQuantiser::quantise(QImage const& image, bool keepAlpha)
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32);
    Result result;
    if (exactPalette(image, &result))
        return result;
    result = Result();

    Histogram const histogram(image, keepAlpha);
    std::vector<Item> items;
    items.reserve(histogram.buckets().size());
    for (size_t b = 0; b < histogram.buckets().size(); ++b) {
        Histogram::Bucket const& bucket = histogram.buckets()[b];
        Item item;
        for (int c = 0; c < 4; ++c)
            item.colour.v[c] = float(double(bucket.sum[c]) / bucket.count);
        item.weight = float(bucket.count);
        item.bucket = int(b);
        items.push_back(item);
    }

    std::vector<Box> const boxes = medianCut(items, MaxColours);
    std::vector<Colour> palette;
    std::vector<int> assignment(items.size());
    for (Box const& box : boxes) {
        for (int i = box.begin; i < box.end; ++i)
            assignment[size_t(i)] = int(palette.size());
        palette.push_back(box.mean);
    }
    Colour const axis = principalAxis(items);
    for (int round = 0; round < kRounds; ++round)
        refine(items, assignment, palette, axis, true);
    refine(items, assignment, palette, axis, false);

    std::vector<uchar> bucketIndex(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        bucketIndex[size_t(items[i].bucket)] = uchar(assignment[i]);
    result.palette.reserve(int(palette.size()));
    for (Colour const& c : palette)
        result.palette.append(keepAlpha ? straight(c) : qRgb(toByte(c.v[1]), toByte(c.v[2]), toByte(c.v[3])));
    result.indices = QByteArray(image.width() * image.height(), '\0');
    histogram.map(bucketIndex, reinterpret_cast<uchar*>(result.indices.data()));
    return result;
}

QImage PaletteQuantiser::render(Result const& result, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    auto const* in = reinterpret_cast<uchar const*>(result.indices.constData());
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = result.palette.value(*in++);
    }
    return image;
}

double PaletteQuantiser::meanError(QImage const& a, QImage const& b)
{
    QImage const first = a.convertToFormat(QImage::Format_ARGB32);
    QImage const second = b.convertToFormat(QImage::Format_ARGB32);
    if (first.size() != second.size() || first.isNull())
        return 255;
    double total = 0;
    for (int y = 0; y < first.height(); ++y) {
        QRgb const* p = reinterpret_cast<QRgb const*>(first.constScanLine(y));
        QRgb const* q = reinterpret_cast<QRgb const*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            QRgb const u = qPremultiply(p[x]);
            QRgb const v = qPremultiply(q[x]);
            total += std::abs(qAlpha(u) - qAlpha(v)) + std::abs(qRed(u) - qRed(v)) + std::abs(qGreen(u) - qGreen(v))
                + std::abs(qBlue(u) - qBlue(v));
        }
    }
    return total / (4.0 * first.width() * first.height());
}
