#pragma once

#include "codesmith_export.h"

#include <QSharedPointer>
#include <QString>

class LogicCodesmith;
class LogicDocument;
class MetaLibrary;

// The entry of document generation: turns one logic, actor, widget, page or
// application document into its annotated header and its C source, and
// writes both files. Messages go out through the codesmith's log signal
// under the source path, after a clearLog of that path; problems in the
// document never stop the generation, and a file that cannot be written is
// reported as an error.
class CODESMITH_EXPORT SourceGenerator
{
public:
    SourceGenerator(LogicCodesmith& codesmith, MetaLibrary const* library);

    // `name` is the document's C type name (normally its base name). Returns
    // false when a file could not be written.
    bool generate(QSharedPointer<LogicDocument> const& document, QString const& name, QString const& sourcePath,
                  QString const& headerPath);

private:
    LogicCodesmith& m_Codesmith;
    MetaLibrary const* m_Library;
};
