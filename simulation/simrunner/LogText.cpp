/*
 * Escapes text so that characters such as < show as themselves in the log, and sorts diagnostics
 * by marker words.
 */
#include "LogText.h"

QString LogText::fromProgram(char const* text)
{
    if (!text)
        return QString();
    return QString::fromUtf8(text).toHtmlEscaped();
}

QString LogText::fromCompiler(QString const& text)
{
    QString html = text.toHtmlEscaped();
    html.remove(QLatin1Char('\r'));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

int LogText::compilerMessageType(QString const& text)
{
    // Warnings are tested first, so a line with both markers gives 1; without a marker it gives 0.
    QString const lower = text.toLower();
    if (lower.contains(QLatin1String(" warning: ")) || lower.contains(QLatin1String(" wrn: ")))
        return 1;
    for (char const* marker : {" message: ", " info: ", " msg: "})
        if (lower.contains(QLatin1String(marker)))
            return 2;
    return 0;
}
