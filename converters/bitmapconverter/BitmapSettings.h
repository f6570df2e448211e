#pragma once

#include <QString>
#include <QStringList>

// The settings of one bitmap conversion, read from the resource's
// .properties file.
struct BitmapSettings
{
    QString resourceFile;
    QString format;
    bool compressed = true;
    quint32 cellHeight = 0; // 0: the whole image is one cell
    QStringList cellNames;
    bool persistent = false;
    QString category = QStringLiteral("_GroupUserResources");
    QString dataExtension = QStringLiteral("bin");

    // False when the file cannot be opened or is not well-formed XML.
    bool read(QString const& path);

    bool paletted() const;
    bool dxt1() const { return format == QLatin1String("DXT1"); }
    bool passThrough() const { return format == QLatin1String("JPEG") || format == QLatin1String("PNG"); }

    // Cells of an image of this height: height / cellHeight, at least 1.
    int cellCount(int height) const;
};
