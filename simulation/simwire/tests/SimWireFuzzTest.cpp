// Seeded random streams over the reader and the field decoder. CI runs a
// short pass; run it long by hand:
//   SIMWIRE_FUZZ_ITERATIONS=200000 SIMWIRE_FUZZ_SEED=7 build/tests/SimWireTests --gtest_filter='SimWireFuzz*'
#include "FeedDevice.h"
#include "SimFieldReader.h"
#include "SimMessageReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The fallback applies when the variable is unset and also when it does not parse as an integer.
int envInt(char const* name, int fallback)
{
    bool ok = false;
    int const value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Decodes the body with a random sequence of field types, as a reader of an
// unknown or mismatched message might.
void decodeAnyway(QByteArray const& payload, std::mt19937& random)
{
    SimFieldReader r(payload);
    // The choices come from the test's own generator, so a seed reproduces them along with the
    // stream. Reads go on after a failure on purpose, to exercise the reader past the end.
    for (int i = 0; i < 12; ++i) {
        switch (random() % 10) {
        case 0:
            r.int16();
            break;
        case 1:
            r.int32();
            break;
        case 2:
            r.uint32();
            break;
        case 3:
            r.int64();
            break;
        case 4:
            r.boolean();
            break;
        case 5:
            r.real();
            break;
        case 6:
            r.string();
            break;
        case 7:
            r.stringList();
            break;
        case 8:
            r.rect();
            break;
        default:
            r.real64();
            break;
        }
    }
    // Holds only if no read moved the cursor beyond the body.
    EXPECT_GE(r.remaining(), 0);
}

// Writes one to six random messages per iteration, feeds them in random pieces and expects the
// same types and payloads back in the same order.
TEST(SimWireFuzz, WellFormedStreamsComeOutWholeAtAnySplit)
{
    int const iterations = envInt("SIMWIRE_FUZZ_ITERATIONS", 2000);
    std::mt19937 random(uint32_t(envInt("SIMWIRE_FUZZ_SEED", 1)));
    for (int it = 0; it < iterations; ++it) {
        QByteArray stream;
        QList<QPair<qint32, QByteArray>> sent;
        int const count = 1 + int(random() % 6);
        for (int m = 0; m < count; ++m) {
            // Goes up to 25 and includes 0, so numbers that neither side defines are covered too.
            qint32 const type = qint32(random() % 26);
            SimMessageWriter w(type);
            int const fields = int(random() % 5);
            for (int f = 0; f < fields; ++f) {
                switch (random() % 4) {
                case 0:
                    w.int32(qint32(random()));
                    break;
                case 1:
                    // Up to 39 copies of one random UTF-16 unit, which may be a lone surrogate;
                    // length 0 occurs as well.
                    w.string(QString(int(random() % 40), QChar(ushort(random()))));
                    break;
                case 2: {
                    QStringList list;
                    for (int n = int(random() % 3); n > 0; --n)
                        list.append(QStringLiteral("inc.h"));
                    w.stringList(list);
                    break;
                }
                default:
                    w.rect(QRect(int(random() % 100), 0, int(random() % 100), 3));
                    break;
                }
            }
            QByteArray const frame = w.finish();
            stream += frame;
            // Skips the length and the type, four bytes each, which leaves what payload() should
            // return.
            sent.append(qMakePair(type, frame.mid(8)));
        }
        FeedDevice device;
        SimMessageReader reader;
        QList<QPair<qint32, QByteArray>> got;
        int offset = 0;
        while (offset < stream.size()) {
            // Pieces of 1 to 40 bytes can split a length field or span several short messages. The
            // last one may overshoot, as mid() stops at the end of the stream.
            int const piece = 1 + int(random() % 40);
            device.feed(stream.mid(offset, piece));
            offset += piece;
            for (;;) {
                SimMessageReader::Step const step = reader.step(device);
                if (step == SimMessageReader::Step::MessageRead) {
                    got.append(qMakePair(reader.type(), reader.payload()));
                    decodeAnyway(reader.payload(), random);
                } else if (step != SimMessageReader::Step::LengthRead) {
                    // A valid stream may pause only for lack of bytes; TooLarge or Empty here
                    // means the reader lost its place.
                    ASSERT_EQ(step, SimMessageReader::Step::NeedMore) << "iteration " << it;
                    break;
                }
            }
        }
        ASSERT_EQ(got, sent) << "iteration " << it;
    }
}

// Passes if damaged streams are worked through without a crash; which messages come out is not
// checked, since a changed byte may hit a length, a type or a payload.
TEST(SimWireFuzz, GarbageNeverCrashesOrOverreads)
{
    int const iterations = envInt("SIMWIRE_FUZZ_ITERATIONS", 2000);
    // The XOR gives this test a different random sequence from the one above for the same seed.
    std::mt19937 random(uint32_t(envInt("SIMWIRE_FUZZ_SEED", 1)) ^ 0x5EEDu);
    for (int it = 0; it < iterations; ++it) {
        // Well-formed frames with random bytes flipped or cut.
        QByteArray stream;
        for (int m = 0; m < 4; ++m) {
            SimMessageWriter w(qint32(random() % 24));
            // Each frame is 40 bytes: 8 of header, 10 for the string, 14 for the list and 8 for
            // the integer, so the stream starts at 160.
            w.string(QStringLiteral("{a}")).stringList({QStringLiteral("x.h")}).int64(qint64(random()));
            stream += w.finish();
        }
        int const flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f)
            stream[int(random() % uint32_t(stream.size()))] = char(random());
        // The + 1 lets the full length be drawn too, so some streams are damaged but not cut.
        stream.truncate(int(random() % uint32_t(stream.size() + 1)));

        FeedDevice device;
        device.feed(stream);
        SimMessageReader reader;
        // Each step that continues the loop consumes at least one byte, so 160 bytes run out long
        // before 1000 steps; the bound keeps a reader that stops consuming from hanging the test.
        for (int guard = 0; guard < 1000; ++guard) {
            SimMessageReader::Step const step = reader.step(device);
            if (step == SimMessageReader::Step::MessageRead) {
                EXPECT_LE(quint32(reader.payload().size()), SimMessageMaxLength);
                decodeAnyway(reader.payload(), random);
            } else if (step != SimMessageReader::Step::LengthRead) {
                // NeedMore, TooLarge and Empty all end the stream here, as no more bytes will be
                // fed.
                break;
            }
        }
        EXPECT_GE(device.bytesAvailable(), 0);
    }
}

} // namespace
