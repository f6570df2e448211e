#pragma once

#include "BitmapSettings.h"

#include <QString>

// The generated header and C source of one converted bitmap: its
// description record and one function per cell, with the annotations the
// designer's header parser reads.
class BitmapSourceText
{
public:
    struct Record
    {
        int width = 0;
        int height = 0; // of one cell
        QString format; // a format constant of the framework's headers
        int stride = 0;
        qint64 size = 0;
        int cells = 1;
        bool paletted = false;
        bool dxt1 = false;
    };

    BitmapSourceText(QString const& name, BitmapSettings const& settings);

    QString header(int cells) const;
    QString source(Record const& record) const;

    // Why the C names of the record's cells cannot be used: two cells, or a
    // cell and a name the generated text defines itself, that come out as
    // the same identifier. Empty when every name is its own.
    QString nameClash(Record const& record) const;

    // Name, display name and category of cell i of cells.
    QString cellFunction(int i) const;
    QString cellDisplayName(int i, int cells) const;
    QString cellCategory(int cells) const;

private:
    // Whether cell i has a name of its own.
    bool named(int i) const;

    QString m_Name;
    BitmapSettings const& m_Settings;
};
