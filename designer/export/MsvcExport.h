#pragma once

#include "ExportContext.h"
#include "designerexport_export.h"

#include <QObject>

#include <functional>

class QWidget;

// Hands a project whose build target carries MSVC_EXPORT to the desktop
// IDE: the sources and the HAL library in one folder, and a solution, a
// project and a project filter file made from the settings folder's
// templates, all three sharing one new GUID. Messages go through the prompt
// layer; the finished folder is opened on the desktop.
class DESIGNEREXPORT_EXPORT MsvcExport : public QObject
{
    Q_OBJECT

public:
    using ContextProvider = std::function<ExportContext()>;

    MsvcExport(QWidget* dialogParent, ContextProvider context, QObject* parent = nullptr);

    // Checks the build target, asks for a folder (again, after one that
    // holds an export already) and exports into it.
    void exportAsMSVCProject();
    // Exports into the folder; false when it stopped early.
    bool exportTo(const QString& folderPath);

    // The definitions text of the project file: joined with ";", without
    // "=(1)", MSVC_EXPORT (in any letter case) named MSVC_PLATFORM, ";" at
    // the end.
    static QString definitionsText(const ExportContext& context);

private:
    QWidget* m_DialogParent;
    ContextProvider m_Context;
};
