/*
 * Turns one logic document into a C header and source: a GenerationRun builds both texts in
 * memory, and only then are they written out. Messages leave through the log signal, keyed by the
 * source path even when they concern the header.
 */
#include "LogicCodesmith.h"

#include "GeneratedFileWriter.h"
#include "GenerationRun.h"
#include "NodeTypeFacts.h"
#include "TypeDependencyFacts.h"

#include <LogicDocument.h>

#include <QFileInfo>

LogicCodesmith::LogicCodesmith(MetaLibrary* library, QObject* parent)
    : QObject(parent)
    , library(library)
    , m_DependencyFacts(std::make_unique<TypeDependencyFacts>(library))
    , m_NodeTypes(std::make_unique<NodeTypeFacts>(library))
{ }

// Defined here, where the fact classes are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
LogicCodesmith::~LogicCodesmith() = default;

void LogicCodesmith::generate(
    QSharedPointer<LogicDocument> document, QString const& name, QString const& sourcePath, QString const& headerPath)
{
    emit clearLog(sourcePath);
    auto report = [this, &sourcePath](ErrorType type, QString const& message) { emit log(sourcePath, type, message); };
    if (!document) {
        report(ErrorTypeError, QStringLiteral("No document to generate '") + name + QLatin1Char('\''));
        return;
    }
    auto includes = [this] { return makeIncludeWalk(); };
    // The run gets the header's bare file name, so "out/Foo.h" is passed as "Foo.h".
    GenerationRun::Output const output = GenerationRun(library, widgetProperties, report, includes, m_NodeTypes.get())
                                             .run(document, name, QFileInfo(headerPath).fileName());

    // A failed header write is reported, and the source is still attempted.
    for (auto const& file : {qMakePair(headerPath, output.header), qMakePair(sourcePath, output.source)}) {
        QString error;
        if (GeneratedFileWriter::write(file.first, file.second, &error) == GeneratedFileWriter::Result::Failed)
            report(
                ErrorTypeError, QStringLiteral("Unable to write file '") + file.first + QStringLiteral("': ") + error);
    }
}
