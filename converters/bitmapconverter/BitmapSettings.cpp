/*
 * Fills the conversion settings from an XML properties file and answers questions derived from
 * them. read() looks up each setting as a direct child of the root element, where a missing
 * element and an empty one both give the default. It changes no field until the file has been
 * parsed, so a failed read leaves the settings as they were.
 */
#include "BitmapSettings.h"

#include <QDomDocument>
#include <QFile>
#include <QVariant>

namespace {

bool truth(QString const& text, bool whenEmpty)
{
    // QVariant takes 0 and false, in either case of letters, as false and other non-empty text as
    // true, so "no" counts as true.
    return text.isEmpty() ? whenEmpty : QVariant(text).toBool();
}

} // namespace

bool BitmapSettings::read(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return false;
    QDomElement const root = doc.documentElement();
    auto text = [&](char const* tag) { return root.firstChildElement(QLatin1String(tag)).text(); };
    resourceFile = text("ResourceFile");
    format = text("Format");
    compressed = truth(text("Compressed"), true);
    QString const height = text("CellHeight");
    bool ok = false;
    // ok stays false for an empty text and turns false for one such as -5 or 12px, so both end as
    // 0, a single cell.
    cellHeight = height.isEmpty() ? 0 : height.toUInt(&ok, 10);
    if (!ok)
        cellHeight = 0;
    cellNames.clear();
    QDomElement const names = root.firstChildElement(QStringLiteral("CellNames"));
    if (!names.isNull()) {
        // An entry's index is the child's position, so a child that is no element, such as an XML
        // comment, holds its place with an empty name.
        for (QDomNode n = names.firstChild(); !n.isNull(); n = n.nextSibling())
            cellNames.append(n.isElement() ? n.toElement().text().trimmed() : QString());
    }
    persistent = truth(text("Persistent"), false);
    QString const cat = text("Category");
    category = cat.isEmpty() ? QStringLiteral("_GroupUserResources") : cat;
    dataExtension = compressed ? QStringLiteral("bin") : QStringLiteral("raw");
    return true;
}

bool BitmapSettings::paletted() const
{
    return format == QLatin1String("PALETTED565") || format == QLatin1String("PALETTED4444")
        || format == QLatin1String("PALETTED8") || format == QLatin1String("PALETTED");
}

int BitmapSettings::cellCount(int height) const
{
    if (cellHeight == 0)
        return 1;
    // The division drops a remainder: height 100 with cells of 30 gives 3, and height 20 gives 0,
    // raised to 1. Both operands are widened because an int divided by a quint32 would be computed
    // unsigned.
    qint64 const cells = qint64(height) / qint64(cellHeight);
    return cells < 1 ? 1 : int(qMin<qint64>(cells, 65535));
}
