#include "BuildTargetName.h"

#include <algorithm>

namespace {

// The longest name a folder may have on the file systems here, in bytes.
constexpr int kMaxFolderNameBytes = 255;
// How much of a long name a message shows.
constexpr int kShownLength = 60;

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// The name as a message can show it: control characters written as their
// code, a long name cut short.
QString shown(const QString& name)
{
    QString text;
    for (const QChar c : name.left(kShownLength)) {
        if (isControl(c))
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    if (name.size() > kShownLength)
        text += QChar(0x2026);
    return text;
}

} // namespace

QString BuildTargetName::problem(const QString& name)
{
    QString reason;
    if (name.isEmpty())
        return QStringLiteral("A build target needs a name.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        reason = QStringLiteral("\".\" and \"..\" stand for folders that exist already");
    else if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        reason = QStringLiteral("it holds a \"/\" or \"\\\"");
    else if (std::any_of(name.cbegin(), name.cend(), isControl))
        reason = QStringLiteral("it holds a control character");
    else if (name.front().isSpace() || name.back().isSpace())
        reason = QStringLiteral("it begins or ends with white space");
    else if (name.toUtf8().size() > kMaxFolderNameBytes)
        reason = QStringLiteral("it is longer than %1 bytes").arg(kMaxFolderNameBytes);
    else
        return QString();
    return QStringLiteral("The build target name \"%1\" cannot be used: %2. A target's name also names its "
                          "folders in the project.")
        .arg(shown(name), reason);
}
