#pragma once

#include "designersources_export.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// The common reading rules of the settings files.
namespace SettingsXml {
// The path of a settings file: the settings folder (KRO30_SETTINGS, which
// ends in "/") followed by the file name.
DESIGNERSOURCES_EXPORT QString settingsPath(const QString& fileName);

// Parses the settings file into `document`. A missing file gives false
// silently; a file that cannot be read or is not well-formed XML gives false
// and a warning naming the file and the fault, and nothing of it is used.
DESIGNERSOURCES_EXPORT bool readDocument(const QString& fileName, QDomDocument& document);

// False for an empty text, "0" and "false" in any letter case; true otherwise.
DESIGNERSOURCES_EXPORT bool truthValue(const QString& text);

// A decimal integer; anything else (and an empty text) gives 0.
DESIGNERSOURCES_EXPORT int integerValue(const QString& text);
} // namespace SettingsXml
