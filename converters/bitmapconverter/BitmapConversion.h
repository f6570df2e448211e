#pragma once

#include "BitmapSettings.h"
#include "BitmapSourceText.h"
#include "ConverterOptions.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

// One run of the bitmap converter: reads the resource's settings, has our
// image tools produce the chip data in a work folder (or passes a PNG or
// JPEG file through), and only when every part is there writes the
// generated header and source, replaces the resource's data files and
// writes the .files list last. Any failure prints a message and leaves the
// .files list unwritten.
class BitmapConversion
{
public:
    explicit BitmapConversion(ConverterOptions const& options);

    // The program's exit code: 0 when the .files list was written.
    int run();

private:
    // A data file to deliver: the file in the work folder (or the resource
    // file) and its name in the data folder.
    using Delivery = QPair<QString, QString>;

    bool passThrough(BitmapSourceText::Record* record);
    bool convertWithRasterkit(QString const& work, QString const& input, BitmapSourceText::Record* record);
    bool convertWithTexsquash(QString const& work, QString const& input, BitmapSourceText::Record* record);
    bool deliver(BitmapSourceText::Record const& record);
    bool fail(QString const& message);
    bool requireFile(QString const& path);

    ConverterOptions m_Options;
    BitmapSettings m_Settings;
    QSize m_ImageSize; // of the resource, for the tool path
    QList<Delivery> m_Deliveries;
};
