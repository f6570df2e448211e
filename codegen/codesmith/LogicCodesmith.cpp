#include "LogicCodesmith.h"

#include "GeneratedFileWriter.h"
#include "GenerationRun.h"

#include <LogicDocument.h>

#include <QFileInfo>

LogicCodesmith::LogicCodesmith(MetaLibrary* library, QObject* parent)
    : QObject(parent)
    , library(library)
{ }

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
    auto includes = [this](QVector<QSharedPointer<BaseObject>> const& nodes, QSet<QString>& headerFiles,
                        QSet<QString>& sourceFiles) {
        QSet<QString> headerNames;
        QSet<QString> sourceNames;
        collectTypeDependencies(nodes, headerNames, sourceNames);
        includeFiles(headerNames, headerFiles);
        includeFiles(sourceNames, sourceFiles);
    };

    GenerationRun::Output const output = GenerationRun(library, widgetProperties, report, includes)
                                             .run(document, name, QFileInfo(headerPath).fileName());

    for (auto const& file : {qMakePair(headerPath, output.header), qMakePair(sourcePath, output.source)}) {
        QString error;
        if (GeneratedFileWriter::write(file.first, file.second, &error) == GeneratedFileWriter::Result::Failed)
            report(
                ErrorTypeError, QStringLiteral("Unable to write file '") + file.first + QStringLiteral("': ") + error);
    }
}
