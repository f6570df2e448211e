/*
 * Runs one generation in memory and only then writes its results. The run hands back the header
 * and source texts and receives two callbacks, one for messages and one that finds include files,
 * both working through the codesmith. The return value depends on the two file writes alone.
 */
#include "SourceGenerator.h"

#include "GeneratedFileWriter.h"
#include "GenerationRun.h"
#include "LogicCodesmith.h"

#include <LogicDocument.h>

#include <QFileInfo>

SourceGenerator::SourceGenerator(LogicCodesmith& codesmith, MetaLibrary const* library)
    : m_Codesmith(codesmith)
    , m_Library(library)
{
}

bool SourceGenerator::generate(QSharedPointer<LogicDocument> const& document, QString const& name,
                               QString const& sourcePath, QString const& headerPath)
{
    emit m_Codesmith.clearLog(sourcePath);
    LogicCodesmith& codesmith = m_Codesmith;
    auto log = [&codesmith, &sourcePath](ErrorType type, QString const& message) {
        emit codesmith.log(sourcePath, type, message);
    };
    auto includes = [&codesmith](QSharedPointer<LogicDocument> const& doc, QSet<QString>& headerFiles,
                                 QSet<QString>& sourceFiles) {
        // The type names are gathered first and then turned into files, with header and source
        // kept apart throughout.
        QSet<QString> headerNames;
        QSet<QString> sourceNames;
        codesmith.listTypeDependencies(doc, headerNames, sourceNames);
        codesmith.includeFiles(headerNames, headerFiles);
        codesmith.includeFiles(sourceNames, sourceFiles);
    };

    // Only the file name is passed on: gen/Pump.h reaches the run as Pump.h.
    GenerationRun::Output const output
        = GenerationRun(m_Library, log, includes).run(document, name, QFileInfo(headerPath).fileName());

    bool ok = true;
    // A failed header does not end the loop, so the source is still attempted and each failure
    // gets its own message.
    for (auto const& file : {qMakePair(headerPath, output.header), qMakePair(sourcePath, output.source)}) {
        QString error;
        if (GeneratedFileWriter::write(file.first, file.second, &error) == GeneratedFileWriter::Result::Failed) {
            log(ErrorTypeError, QStringLiteral("Unable to write file '") + file.first + QStringLiteral("': ") + error);
            ok = false;
        }
    }
    return ok;
}
