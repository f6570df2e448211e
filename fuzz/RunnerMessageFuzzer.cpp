// The runner's side of the designer socket: a byte stream cut into messages
// and each message decoded as the runner decodes it. The first input byte
// chooses how the stream arrives (piece sizes), the rest is the stream.
// Promises: no read past a body, no body above the size rule, a stream stops
// for good at a corrupt length, and the messages that come out do not depend
// on how the bytes were split.
#include "FeedDevice.h"
#include "QtFuzzSupport.h"

#include <SimHostMessage.h>
#include <SimMessageReader.h>
#include <SimMessageTypes.h>

#include <QList>
#include <QPair>

#include <cstddef>
#include <cstdint>

namespace {

using Messages = QList<QPair<qint32, QByteArray>>;

// Reads like the runner: step until the reader wants more bytes or gives the
// stream up. Returns false once the stream was given up.
bool drain(SimMessageReader& reader, FeedDevice& device, Messages& out)
{
    for (;;) {
        switch (reader.step(device)) {
        case SimMessageReader::Step::NeedMore:
            return true;
        case SimMessageReader::Step::LengthRead:
            FUZZ_CHECK(quint32(reader.pendingLength()) <= SimMessageMaxLength);
            break;
        case SimMessageReader::Step::MessageRead: {
            FUZZ_CHECK(quint32(reader.payload().size()) + 4 <= SimMessageMaxLength);
            SimHostMessage const m = SimHostMessage::decode(reader.type(), reader.payload());
            FUZZ_CHECK(m.type == reader.type());
            out.append(qMakePair(reader.type(), reader.payload()));
            break;
        }
        case SimMessageReader::Step::TooLarge:
        case SimMessageReader::Step::Empty:
            return false;
        }
    }
}

Messages readWhole(QByteArray const& stream, bool& gaveUp)
{
    FeedDevice device;
    device.feed(stream);
    SimMessageReader reader;
    Messages out;
    gaveUp = !drain(reader, device, out);
    return out;
}

Messages readInPieces(QByteArray const& stream, int piece, bool& gaveUp)
{
    FeedDevice device;
    SimMessageReader reader;
    Messages out;
    gaveUp = false;
    for (int offset = 0; offset < stream.size() && !gaveUp; offset += piece) {
        device.feed(stream.mid(offset, piece));
        gaveUp = !drain(reader, device, out);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1)
        return 0;
    int const piece = 1 + data[0] % 64;
    QByteArray const stream(reinterpret_cast<char const*>(data + 1), int(size - 1));

    bool wholeGaveUp = false;
    bool piecesGaveUp = false;
    Messages const whole = readWhole(stream, wholeGaveUp);
    Messages const pieces = readInPieces(stream, piece, piecesGaveUp);
    FUZZ_CHECK(whole == pieces, "the messages depend on how the stream was split");
    FUZZ_CHECK(wholeGaveUp == piecesGaveUp, "giving the stream up depends on how it was split");
    return 0;
}
