#pragma once

#include "ConverterOptions.h"

#include <QColor>
#include <QString>

// One run of the theme converter: six colours and a category from the
// resource's .properties file become a generated header and source with
// the theme record and the function returning it. Prints nothing.
class ThemeConversion
{
public:
    static constexpr int ColourCount = 6;
    static char const* const ColourNames[ColourCount];

    explicit ThemeConversion(ConverterOptions const& options);

    // The program's exit code: 0 when the .files list was written.
    int run();

    // False when the file cannot be opened or is not well-formed XML.
    bool read(QString const& path);
    QString header() const;
    QString source() const;

    // A colour as 0x and its red, green and blue in lower-case hexadecimal;
    // an invalid colour is 0x0.
    static QString colourValue(QColor const& colour);

private:
    ConverterOptions m_Options;
    QColor m_Colours[ColourCount];
    QString m_Category = QStringLiteral("_GroupUserResources");
};
