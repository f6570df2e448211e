#pragma once

#include "designershell_export.h"

#include <QList>
#include <QString>
#include <QStringList>

// One outside component that the designer's programs link or ship.
struct ThirdPartyComponent
{
    QString name;
    // What the programs use it for.
    QString use;
    QString licence;
    QString copyright;
    // The beginnings of the names of the shared libraries that stand for it
    // among those a program needs ("libQt5" for every Qt module); empty for
    // a component linked statically or shipped as data.
    QStringList libraries;
};

// The notices of Help > 3rd Party: the Qt toolkit first, then every other
// outside component the programs link or ship, each with its licence, then
// the problem list, the BSD disclaimer and the icons. A test compares the
// components with the libraries the built programs need, so that a library
// added to the build without its notice is found.
class DESIGNERSHELL_EXPORT ThirdPartyNotices
{
public:
    static const QList<ThirdPartyComponent>& components();
    // The box's text, lines separated by "\n" and blocks by an empty line.
    static QString text();
};
