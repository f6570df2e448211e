/*
 * Checks the wire format in both directions. A frame is a four-byte length, a four-byte type and
 * the payload, and the length counts the type but not itself. The field tests compare
 * SimMessageWriter's payloads with fixed bytes and with QDataStream, or decode them with
 * SimFieldReader. The stream tests feed pieces to a FeedDevice and step one SimMessageReader over
 * it, which must keep its place between feeds. The last test decodes whole payloads into
 * SimHostMessage.
 */
#include "FeedDevice.h"
#include "SimFieldReader.h"
#include "SimHostMessage.h"
#include "SimMessageReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <gtest/gtest.h>

#include <QDataStream>

#include <functional>

namespace {

QByteArray hex(char const* text)
{
    return QByteArray::fromHex(text);
}

// The bytes of the payload (after length and type).
QByteArray payloadOf(SimMessageWriter& writer)
{
    return writer.finish().mid(8);
}

// What QDataStream with its default settings writes for the same value.
QByteArray dataStream(std::function<void(QDataStream&)> const& write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

TEST(SimWireFrame, MessageWithoutPayloadIsEightBytes)
{
    EXPECT_EQ(SimMessageWriter(PortalMessageType::Build).finish(), hex("0000000400000004"));
    EXPECT_EQ(SimMessageWriter(RunnerMessageType::Ping).finish(), hex("0000000400000001"));
}

TEST(SimWireFrame, LengthCountsTypeAndPayload)
{
    SimMessageWriter writer(RunnerMessageType::BuildProgress);
    writer.int32(3).int32(7);
    // The length 0x0c is 12: four bytes of type and two int32 fields of four bytes each.
    EXPECT_EQ(writer.finish(), hex("0000000c0000000b0000000300000007"));
}

TEST(SimWireFields, EncodingsMatchTheDataStreamForms)
{
    struct Case
    {
        char const* name;
        std::function<void(SimMessageWriter&)> write;
        std::function<void(QDataStream&)> reference;
        QByteArray expected;
    };
    QString const text = QStringLiteral("a\u00e9");
    QStringList const list{QStringLiteral("x"), QString(), QString(QLatin1String(""))};
    // A string is a byte count and UTF-16 units, so the two characters of text give the count 4;
    // null has the count ffffffff, empty has 0. A float goes out as an eight-byte double. A
    // rectangle is written by its edges: QRect(1, 2, 3, 4) has right 1 + 3 - 1 = 3 and bottom 2 +
    // 4 - 1 = 5, and a null one has -1 for both.
    Case const cases[] = {
        {"int16", [](SimMessageWriter& w) { w.int16(-2); }, [](QDataStream& s) { s << qint16(-2); }, hex("fffe")},
        {"int32", [](SimMessageWriter& w) { w.int32(0x01020304); }, [](QDataStream& s) { s << qint32(0x01020304); },
            hex("01020304")},
        {"uint32", [](SimMessageWriter& w) { w.uint32(0xFFFFFFFEu); },
            [](QDataStream& s) { s << quint32(0xFFFFFFFEu); }, hex("fffffffe")},
        {"int64", [](SimMessageWriter& w) { w.int64(-1); }, [](QDataStream& s) { s << qint64(-1); },
            hex("ffffffffffffffff")},
        {"bool", [](SimMessageWriter& w) { w.boolean(true); }, [](QDataStream& s) { s << true; }, hex("01")},
        {"float 0.5", [](SimMessageWriter& w) { w.real(0.5f); }, [](QDataStream& s) { s << 0.5f; },
            hex("3fe0000000000000")},
        {"string", [&](SimMessageWriter& w) { w.string(text); }, [&](QDataStream& s) { s << text; },
            hex("00000004006100e9")},
        {"null string", [](SimMessageWriter& w) { w.string(QString()); }, [](QDataStream& s) { s << QString(); },
            hex("ffffffff")},
        {"empty string", [](SimMessageWriter& w) { w.string(QString(QLatin1String(""))); },
            [](QDataStream& s) { s << QString(QLatin1String("")); }, hex("00000000")},
        {"string list", [&](SimMessageWriter& w) { w.stringList(list); }, [&](QDataStream& s) { s << list; },
            hex("000000030000000200"
                "78ffffffff00000000")},
        {"rect", [](SimMessageWriter& w) { w.rect(QRect(1, 2, 3, 4)); }, [](QDataStream& s) { s << QRect(1, 2, 3, 4); },
            hex("00000001000000020000000300000005")},
        {"null rect", [](SimMessageWriter& w) { w.rect(QRect()); }, [](QDataStream& s) { s << QRect(); },
            hex("0000000000000000ffffffffffffffff")},
    };
    for (Case const& c : cases) {
        // The type does not matter here, as payloadOf() cuts it off.
        SimMessageWriter writer(1);
        c.write(writer);
        QByteArray const bytes = payloadOf(writer);
        // The fixed bytes would show a change in QDataStream's defaults, which the comparison with
        // QDataStream alone would let through.
        EXPECT_EQ(bytes.toHex(), c.expected.toHex()) << c.name;
        EXPECT_EQ(bytes.toHex(), dataStream(c.reference).toHex()) << c.name;
    }
}

TEST(SimWireFields, ReaderDecodesWhatTheWriterWrote)
{
    SimMessageWriter writer(RunnerMessageType::Graphics);
    // The payload carries no field tags, so the reads below must follow this order and these
    // types. The int64 value needs more than 32 bits, and 0.25 is exact in binary, so it survives
    // the trip through a double.
    writer.int16(800)
        .int16(-480)
        .int64(0x123456789A)
        .boolean(true)
        .boolean(false)
        .real(0.25f)
        .string(QStringLiteral("{uuid}"))
        .string(QString())
        .stringList({QStringLiteral("a.h"), QStringLiteral("b.h")})
        .rect(QRect(5, 6, 7, 8))
        .uint32(42);
    SimFieldReader r(payloadOf(writer));
    EXPECT_EQ(r.int16(), 800);
    EXPECT_EQ(r.int16(), -480);
    EXPECT_EQ(r.int64(), 0x123456789A);
    EXPECT_TRUE(r.boolean());
    EXPECT_FALSE(r.boolean());
    EXPECT_EQ(r.real(), 0.25f);
    EXPECT_EQ(r.string(), QStringLiteral("{uuid}"));
    QString const null = r.string();
    // QString's == treats null and empty as equal, so only isNull() shows that the null string
    // stayed null.
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(r.stringList(), QStringList({QStringLiteral("a.h"), QStringLiteral("b.h")}));
    EXPECT_EQ(r.rect(), QRect(5, 6, 7, 8));
    EXPECT_EQ(r.uint32(), 42u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0);
}

TEST(SimWireFields, ShortPayloadsDecodeAsNullsAndZeros)
{
    struct Case
    {
        char const* name;
        QByteArray body;
    };
    // None of these bodies holds a whole string: the count 0x10 announces 16 bytes where two
    // follow, and the count 3 cannot hold whole two-byte characters.
    Case const cases[] = {
        {"nothing", QByteArray()},
        {"half an int", hex("0001")},
        {"string count past the end",
            hex("00000010"
                "0041")},
        {"odd string count",
            hex("00000003"
                "004100")},
        {"huge list count", hex("7fffffff")},
    };
    for (Case const& c : cases) {
        SimFieldReader r(c.body);
        QString const s = r.string();
        EXPECT_TRUE(s.isNull() || s.isEmpty()) << c.name;
        // Reading goes on past the bad string: later fields have to come out as zero or null, and
        // ok() must still report the failure at the end.
        EXPECT_EQ(r.int32(), 0) << c.name;
        EXPECT_TRUE(r.string().isNull()) << c.name;
        EXPECT_EQ(r.int64(), 0) << c.name;
        EXPECT_TRUE(r.rect().isNull()) << c.name;
        EXPECT_FALSE(r.ok()) << c.name;
    }
    // Read as a list, these bytes announce 2147483647 entries with none behind them.
    SimFieldReader list(hex("7fffffff"));
    EXPECT_TRUE(list.stringList().isEmpty());
    EXPECT_FALSE(list.ok());
}

// Reads everything the device holds now, as the owner's re-queued passes do.
QList<QPair<qint32, QByteArray>> drain(
    SimMessageReader& reader, QIODevice& device, SimMessageReader::Step* last = nullptr)
{
    QList<QPair<qint32, QByteArray>> messages;
    for (;;) {
        SimMessageReader::Step const step = reader.step(device);
        if (last)
            *last = step;
        // LengthRead is only half of a message, so the loop goes on to the body. Any other step,
        // such as NeedMore, Empty or TooLarge, ends the pass with what was gathered.
        if (step == SimMessageReader::Step::MessageRead)
            messages.append(qMakePair(reader.type(), reader.payload()));
        else if (step != SimMessageReader::Step::LengthRead)
            return messages;
    }
}

TEST(SimWireReader, SplitAndCoalescedReads)
{
    SimMessageWriter a(PortalMessageType::GlobalInt);
    a.string(QStringLiteral("speed")).int32(9);
    // 26 bytes: eight of header, four of count, ten for the five characters and four for the
    // int32. The second message adds eight, so the stream is 34 long.
    QByteArray const first = a.finish();
    QByteArray const second = SimMessageWriter(PortalMessageType::Build).finish();

    struct Case
    {
        char const* name;
        QList<int> cuts; // feed sizes; the rest follows in one piece
    };
    // "byte by byte" has no cuts here; the loop below knows it by name and fills them in, as their
    // number depends on the stream's size.
    Case const cases[] = {
        {"whole", {}},
        {"byte by byte", QList<int>()},
        {"four then the rest", {4}},
        {"seven then the rest", {7}},
        {"header only then body", {8}},
        {"one byte short of the first", {first.size() - 1}},
    };
    QByteArray const stream = first + second;
    for (Case const& c : cases) {
        // Device and reader are new for each case but live through all its feeds, so a half-read
        // message has to survive from one drain() to the next.
        FeedDevice device;
        SimMessageReader reader;
        QList<QPair<qint32, QByteArray>> got;
        int offset = 0;
        QList<int> cuts = c.cuts;
        if (QByteArray(c.name) == "byte by byte")
            for (int i = 0; i < stream.size() - 1; ++i)
                cuts.append(1);
        for (int size : cuts) {
            device.feed(stream.mid(offset, size));
            offset += size;
            got += drain(reader, device);
            // Nothing may be reported until all 26 bytes of the first message have arrived; the
            // cut at 25 lacks just the last one.
            if (offset < first.size()) {
                EXPECT_TRUE(got.isEmpty()) << c.name << " at " << offset;
            }
        }
        device.feed(stream.mid(offset));
        got += drain(reader, device);
        // ASSERT leaves the test on a wrong count, since the lines below index both entries.
        ASSERT_EQ(got.size(), 2) << c.name;
        EXPECT_EQ(got[0].first, PortalMessageType::GlobalInt) << c.name;
        EXPECT_EQ(got[0].second, first.mid(8)) << c.name;
        EXPECT_EQ(got[1].first, PortalMessageType::Build) << c.name;
        EXPECT_TRUE(got[1].second.isEmpty()) << c.name;
    }
}

TEST(SimWireReader, FourToSevenBytesConsumeNothing)
{
    FeedDevice device;
    SimMessageReader reader;
    device.feed(hex("00000004000000"));
    // The length is complete, but the type lacks a byte, so all seven bytes have to stay in the
    // device.
    EXPECT_EQ(reader.step(device), SimMessageReader::Step::NeedMore);
    EXPECT_EQ(device.bytesAvailable(), 7);
    device.feed(hex("06"));
    // The eighth byte completes the type 6. A message takes two steps, length and then body, even
    // when all its bytes are there.
    EXPECT_EQ(reader.step(device), SimMessageReader::Step::LengthRead);
    EXPECT_EQ(reader.step(device), SimMessageReader::Step::MessageRead);
    EXPECT_EQ(reader.type(), PortalMessageType::Stop);
}

TEST(SimWireReader, UnknownTypesAndExtraBytesKeepTheReaderInStep)
{
    FeedDevice device;
    SimMessageReader reader;
    SimMessageWriter unknown(23);
    unknown.string(QStringLiteral("whatever")).int64(5);
    SimMessageWriter padded(PortalMessageType::TouchResetXY);
    padded.int32(0).int32(99).int32(99); // two fields more than the type has
    // All four messages arrive at once, so the reader has to find each end by the length alone,
    // whether or not the type is known.
    device.feed(unknown.finish() + padded.finish() + SimMessageWriter(0).finish()
        + SimMessageWriter(PortalMessageType::Ping).finish());
    auto const got = drain(reader, device);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].first, 23);
    EXPECT_EQ(got[1].first, PortalMessageType::TouchResetXY);
    EXPECT_EQ(got[2].first, 0);
    EXPECT_EQ(got[3].first, PortalMessageType::Ping);
}

TEST(SimWireReader, SizeRule)
{
    struct Case
    {
        char const* name;
        QByteArray header;
        SimMessageReader::Step expected;
    };
    // 0x00100000 is 1048576, the largest length accepted. Lengths with the top bit set are
    // negative as signed numbers and must not slip under that limit. Zero has a step of its own: a
    // length that counts the type is at least 4 in a full message.
    Case const cases[] = {
        {"1 MiB accepted", hex("0010000000000001"), SimMessageReader::Step::LengthRead},
        {"1 MiB + 1 too large", hex("0010000100000001"), SimMessageReader::Step::TooLarge},
        {"all ones too large", hex("ffffffff00000001"), SimMessageReader::Step::TooLarge},
        {"negative too large", hex("8000000000000001"), SimMessageReader::Step::TooLarge},
        {"zero", hex("0000000000000001"), SimMessageReader::Step::Empty},
    };
    for (Case const& c : cases) {
        FeedDevice device;
        SimMessageReader reader;
        // Only the header is fed, so the length is judged before any body arrives.
        device.feed(c.header);
        EXPECT_EQ(reader.step(device), c.expected) << c.name;
    }
}

TEST(SimWireReader, ShortBodyIsAnUnknownMessage)
{
    FeedDevice device;
    SimMessageReader reader;
    // A length of 2 leaves no room for the four-byte type. The two bytes are consumed and reported
    // as type 0; taking four would eat into the length of the Ping behind them.
    device.feed(hex("00000002abcd") + SimMessageWriter(PortalMessageType::Ping).finish());
    auto const got = drain(reader, device);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].first, 0);
    EXPECT_EQ(got[1].first, PortalMessageType::Ping);
}

} // namespace

// The runner takes each message's fields in the order the host link writes
// them; a body cut short leaves the rest empty and says so.
TEST(SimWireHostMessage, FieldsComeOutInTheWritersOrder)
{
    auto body = [](SimMessageWriter& w) { return w.finish().mid(8); };

    SimMessageWriter create(PortalMessageType::Create);
    create.string(QStringLiteral("{u}"))
        .string(QStringLiteral("Label"))
        .uint32(2)
        .string(QStringLiteral("{p}"))
        .stringList({QStringLiteral("a.h"), QStringLiteral("b.h")});
    SimHostMessage const c = SimHostMessage::decode(PortalMessageType::Create, body(create));
    EXPECT_TRUE(c.complete);
    EXPECT_EQ(c.uuid, QStringLiteral("{u}"));
    EXPECT_EQ(c.typeName, QStringLiteral("Label"));
    EXPECT_EQ(c.kind, 2);
    EXPECT_EQ(c.parentUuid, QStringLiteral("{p}"));
    EXPECT_EQ(c.includes, (QStringList{QStringLiteral("a.h"), QStringLiteral("b.h")}));
    // The count of values that follow is optional: left out, none are
    // announced and nothing is missing.
    EXPECT_EQ(c.valuesFollowing, 0u);
    // The writer is extended after finish() has been called on it, so finish() must leave the
    // earlier fields in place.
    create.uint32(3);
    SimHostMessage const announcing = SimHostMessage::decode(PortalMessageType::Create, body(create));
    EXPECT_TRUE(announcing.complete);
    EXPECT_EQ(announcing.includes, c.includes);
    EXPECT_EQ(announcing.valuesFollowing, 3u);

    SimMessageWriter change(PortalMessageType::ChangeProperty);
    change.string(QStringLiteral("{u}"))
        .string(QStringLiteral("Text"))
        .string(QStringLiteral("int"))
        .string(QStringLiteral("7"))
        .int32(3)
        .int64(-9);
    SimHostMessage const p = SimHostMessage::decode(PortalMessageType::ChangeProperty, body(change));
    EXPECT_TRUE(p.complete);
    EXPECT_EQ(p.property, QStringLiteral("Text"));
    EXPECT_EQ(p.cType, QStringLiteral("int"));
    EXPECT_EQ(p.literal, QStringLiteral("7"));
    EXPECT_EQ(p.binaryKind, 3);
    EXPECT_EQ(p.binaryValue, -9);

    SimMessageWriter touch(PortalMessageType::TouchSetXY);
    touch.int32(5).int32(11).int32(22);
    SimHostMessage const t = SimHostMessage::decode(PortalMessageType::TouchSetXY, body(touch));
    EXPECT_EQ(qMakePair(t.x, t.y), qMakePair(11, 22));

    // The value is left out: the message is incomplete, but the name read before the gap is kept
    // and the value is 0.
    SimMessageWriter cut(PortalMessageType::GlobalInt);
    cut.string(QStringLiteral("Mode"));
    SimHostMessage const g = SimHostMessage::decode(PortalMessageType::GlobalInt, body(cut));
    EXPECT_FALSE(g.complete);
    EXPECT_EQ(g.name, QStringLiteral("Mode"));
    EXPECT_EQ(g.value, 0);
}
