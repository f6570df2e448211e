#pragma once

#include "designerbuild_export.h"

#include <QPointer>
#include <QString>
#include <QTextEdit>

// Writes the build's lines into the Build output view: as plain text (a
// tool's "<" or "&" is shown as written), each line a paragraph of its own,
// and a progress indicator in place of a last paragraph holding "%".
class DESIGNERBUILD_EXPORT BuildOutputView
{
public:
    void setView(QTextEdit* view) { m_View = view; }
    void clear();
    void appendLine(const QString& line);
    void appendProgress(const QString& text);

private:
    QPointer<QTextEdit> m_View;
};
