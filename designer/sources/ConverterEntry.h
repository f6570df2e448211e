#pragma once

#include <QString>
#include <QStringList>

// One Converter element of Converter.config.
struct ConverterEntry
{
    enum PreviewKind {
        PreviewNone = 0,
        PreviewBitmap = 1,
    };

    QString Name;
    // Base name of the converter program.
    QString Tool;
    // Type name of the resource objects the converter handles.
    QString MetaType;
    QString Icon;
    QString Filter;
    int Preview = PreviewNone;
    // Project subfolder a file of this type is copied into.
    QString Folder;
    // Folders put in front of PATH for the converter; unexpanded.
    QStringList EnvironmentPath;
};
