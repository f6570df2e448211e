// Documents through the object loader, as the designer opens them: loading
// must never crash, and whatever loads must save as XML that loads again.
// A damaged document may hold what the format cannot carry (a character XML
// forbids); once saved and loaded again it is stable: saving it once more
// gives the same text.
#include "FuzzCatalogue.h"
#include "QtFuzzSupport.h"

#include <BaseObject.h>
#include <XmlDocument.h>

#include <QBuffer>
#include <QXmlStreamWriter>

#include <cstddef>
#include <cstdint>

namespace {

// The bytes BaseObject::externaliseFile writes.
QByteArray save(QSharedPointer<BaseObject> const& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(object->getTypeName());
    object->externalise(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

// Null when the bytes do not load; `why` then says whether the XML was not
// read or the objects were not made.
QSharedPointer<BaseObject> load(MetaLibrary const* library, QByteArray const& bytes, QByteArray* why = nullptr)
{
    XmlDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, &message, &line, &column)) {
        if (why)
            *why = QStringLiteral("XML error at %1:%2: %3").arg(line).arg(column).arg(message).toUtf8();
        return {};
    }
    QSharedPointer<BaseObject> object = BaseObject::internaliseXml(library, document, QSharedPointer<BaseObject>());
    if (!object && why)
        *why = "the XML was read, but no object was made of it";
    return object;
}

MetaLibrary const* library()
{
    static FuzzCatalogue catalogue;
    return catalogue.library();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QByteArray const input(reinterpret_cast<char const*>(data), int(size));
    QSharedPointer<BaseObject> object = load(library(), input);
    if (!object)
        return 0;

    QByteArray const first = save(object);
    QByteArray why;
    QSharedPointer<BaseObject> reloaded = load(library(), first, &why);
    FUZZ_CHECK(reloaded, "what loaded was saved as a document that does not load (" + why + "):\n" + first);

    QByteArray const second = save(reloaded);
    QSharedPointer<BaseObject> stable = load(library(), second, &why);
    FUZZ_CHECK(stable, "a saved document, saved again, does not load (" + why + "):\n" + second);
    QByteArray const third = save(stable);
    FUZZ_CHECK(third == second,
        "saving a reloaded document again changes it:\n--- before\n" + second + "\n--- after\n" + third);
    return 0;
}
