// Headers through the annotated-header parser. Whatever it reads keeps its
// promises: it says false exactly when it logged an error, every message
// points inside the file, and a rejected file leaves what the catalogue held
// from that file's last good reading as it was.
#include "QtFuzzSupport.h"

#include <ErrorType.h>
#include <MetaLibrary.h>
#include <MetaParser.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A good reading of the same file first, so that a rejected one has
// something to leave alone.
char const kGoodHeader[] = "KRO_LOGIC(L, DisplayName = \"a, b\")\n\tKRO_INPUT(x, Type = int, Default = 5)\n"
                           "KRO_VARIABLE(v, Private)\nKRO_SLOT(Go)\nKRO_END()\n"
                           "KRO_ENUM(E, Flags)\nenum e { A = 1, B, };\n#define C 4\nKRO_END()\n";

void write(QString const& path, QByteArray const& bytes)
{
    QFile out(path);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(out.write(bytes) == bytes.size());
}

// The parser reads files only; each input is written twice, so the folder
// is in memory where the machine has such a place.
QString const& headerPath()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
            ? QStringLiteral("/dev/shm/fuzz-header-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/fuzz-header-XXXXXX"));
    static QString const path = dir.filePath(QStringLiteral("Fuzz.h"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    headerPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QString const& path = headerPath();
    QByteArray const input(reinterpret_cast<char const*>(data), int(size));

    MetaLibrary library;
    MetaParser parser(&library);
    bool anyError = false;
    int const lines = input.count('\n') + 1;
    bool reading = false;
    QObject::connect(
        &parser, &MetaParser::log, [&](QString const&, ErrorType type, QString const& message, int line, int column) {
            if (!reading)
                return;
            anyError = anyError || type == ErrorTypeError;
            FUZZ_CHECK(line >= 0 && line < lines && column >= 0,
                QStringLiteral("message at %1:%2 in a file of %3 lines: %4")
                    .arg(line)
                    .arg(column)
                    .arg(lines)
                    .arg(message)
                    .toUtf8());
        });

    write(path, kGoodHeader);
    FUZZ_CHECK(parser.parseFile(path));
    auto const before = library.list(path);

    write(path, input);
    reading = true;
    bool const ok = parser.parseFile(path);
    reading = false;
    FUZZ_CHECK(ok == !anyError, ok ? "accepted with an error logged" : "rejected without an error logged");
    if (!ok)
        FUZZ_CHECK(library.list(path) == before, "a rejected file changed the catalogue");
    return 0;
}
