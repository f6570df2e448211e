/*
 * Turns one header at a time into catalogue objects: parseFile lets HeaderScan feed an
 * AnnotationBuilder and hands the builder's objects to the library only when the ScanLog holds no
 * error. Log, pool and builder live for a single parse, while the keyword table, the icons and the
 * path of the application header persist between parses. That path is what lets a later parse or
 * removal of the same header withdraw the application.
 */
#include "MetaParser.h"

#include "AnnotationBuilder.h"
#include "AnnotationKeyword.h"
#include "HeaderScan.h"
#include "ScanLog.h"
#include "TextPool.h"

#include <MetaLibrary.h>

#include <QFile>
#include <QFileInfo>

MetaParser::MetaParser(MetaLibrary* library, QObject* parent)
    : QObject(parent)
    , library(library)
{
    // Two pairs of names share an id: KRO_PAGE reads as a widget and KRO_INPUT as a parameter, so
    // the id alone does not tell which was written.
    static const struct
    {
        const char* name;
        int id;
    } table[] = {
        {"KRO_TYPE", KeywordType},
        {"KRO_ENUM", KeywordEnum},
        {"KRO_IDENTIFIER", KeywordIdentifier},
        {"KRO_END", KeywordEnd},
        {"KRO_FUNCTION", KeywordFunction},
        {"KRO_METHOD", KeywordMethod},
        {"KRO_UPDATE", KeywordUpdate},
        {"KRO_RENDER", KeywordRender},
        {"KRO_LOGIC", KeywordLogic},
        {"KRO_ACTOR", KeywordActor},
        {"KRO_WIDGET", KeywordWidget},
        {"KRO_PAGE", KeywordWidget},
        {"KRO_APPLICATION", KeywordApplication},
        {"KRO_PARAMETER", KeywordParameter},
        {"KRO_INPUT", KeywordParameter},
        {"KRO_VARIABLE", KeywordVariable},
        {"KRO_WRITER", KeywordWriter},
        {"KRO_OUTPUT", KeywordOutput},
        {"KRO_SLOT", KeywordSlot},
        {"KRO_SIGNAL", KeywordSignal},
        {"KRO_CATEGORY", KeywordCategory},
    };
    for (auto const& entry : table)
        keywords.insert(QString::fromLatin1(entry.name), entry.id);
}

MetaParser::~MetaParser() = default;

bool MetaParser::hasApplication() const
{
    return !applicationFile.isEmpty();
}

void MetaParser::applicationSeen(QString const& path)
{
    applicationFile = path;
    emit applicationChanged(true);
}

bool MetaParser::parseFile(QString const& path)
{
    emit clearLog(path);
    // Only a path ending in .h, in either letter case, gives a default include: "src/Text.H" gives
    // "Text.H", while "src/text.c" gives a null string.
    QString const includeDefault
        = path.endsWith(QLatin1String(".h"), Qt::CaseInsensitive) ? QFileInfo(path).fileName() : QString();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        emit log(path, ErrorTypeError, QStringLiteral("Unable to open file '%1'").arg(path), 0, 0);
        return false;
    }

    ScanLog scanLog([this, &path](ErrorType type, QString const& message, int line, int column) {
        emit log(path, type, message, line, column);
    });
    // The scan keeps references to the builder, the log and the pool, so all three are declared
    // before it and outlive it.
    TextPool pool;
    AnnotationBuilder builder(includeDefault, scanLog, icons, pool, [this, &path] { applicationSeen(path); });
    HeaderScan scan(keywords, builder, scanLog, pool);
    // A header that is mostly annotations holds one every 200 to 300
    // bytes.
    builder.reserve(static_cast<int>(qMin<qint64>(file.size() / 256, 1 << 24)));
    bool const readable = scan.scanDevice(file);
    // Returning here leaves the library untouched, so the group keeps the objects of the last good
    // parse.
    if (!readable) {
        emit log(path, ErrorTypeError, QStringLiteral("Unable to open file '%1'").arg(path), 0, 0);
        return false;
    }

    // The header no longer declares the application it declared before.
    if (!builder.hasApplication() && applicationFile == path) {
        applicationFile.clear();
        emit applicationChanged(false);
    }

    if (scanLog.ok()) {
        // Has to come before the objects are handed over, so that the library receives them with
        // this change made.
        builder.hideActivityOfIdleActors();
        library->setInOrder(path, builder.objects());
    }
    return scanLog.ok();
}

void MetaParser::removeFile(QString const& path)
{
    emit clearLog(path);
    library->remove(path);
    // The emptiness test keeps an empty path from matching while no application is recorded, which
    // would emit a change that did not happen.
    if (!applicationFile.isEmpty() && path == applicationFile) {
        applicationFile.clear();
        emit applicationChanged(false);
    }
}
