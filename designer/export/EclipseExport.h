#pragma once

#include "ExportContext.h"
#include "designerexport_export.h"

#include <QObject>
#include <QSet>

#include <functional>

class ExportReport;
class QWidget;

// Hands a project built for the VX500 microcontroller to the outside
// toolchain's Eclipse: one folder with the generated sources, the HAL,
// file-system and board libraries, the converted data and the Eclipse
// project files (.project written here, .cproject from the settings
// folder's template). Messages go through the prompt layer; the finished
// folder is opened on the desktop.
class DESIGNEREXPORT_EXPORT EclipseExport : public QObject
{
    Q_OBJECT

public:
    using ContextProvider = std::function<ExportContext()>;

    EclipseExport(QWidget* dialogParent, ContextProvider context, QObject* parent = nullptr);

    // Checks the project, asks for a folder (again, after a folder that holds
    // an export already) and exports into it.
    void exportAsEclipseProject();
    // Exports into `folderPath`; an empty path exports beside the project
    // file, referring to its sources in place. False when it stopped early.
    bool exportTo(const QString& folderPath);

private:
    bool writeCProject(const ExportContext& context, const QString& root, const QSet<QString>& includes, bool inPlace);

    QWidget* m_DialogParent;
    ContextProvider m_Context;
};
