#pragma once

#include "prereqprobecore_export.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class PrereqChecker;

// The set-up check: run once at installation, it looks for what the designer
// needs at run time and, when something is missing, asks whether to open the
// install page. It installs nothing and never stops the set-up: it ends with
// 0 whatever it finds and whatever the user answers, 1 only when it cannot
// start at all.
class PREREQPROBECORE_EXPORT PrereqProbe
{
public:
    static const char* const kCaption;
    static const char* const kFirstPart;
    static const char* const kItemPrefix;
    static const char* const kLastPart;
    static const char* const kLocationFailure;
    static const char* const kGuiFailure;
    // The install page below the data folder.
    static const char* const kInstallPage;

    // The whole program: start-up, the check, the question. Start-up
    // failures are written to standard output and give 1.
    static int run(int argc, char** argv, const PrereqChecker& checker);

    // The data folder for a program in `programDir`: the program's own
    // folder, then the install prefix's share/Loomwright/, whichever first
    // holds TinyCC/; the program's folder when neither does. Ends in "/".
    static QString dataFolder(const QString& programDir, const PrereqChecker& checker);

    // The page Yes opens: `setting` when it is given (an address with a
    // scheme, or a local path), else the data folder's install page.
    static QUrl installPage(const QString& dataFolder, const QString& setting);

    // The question for these missing components.
    static QString questionText(const QStringList& missing);

    // Checks and, when something is missing, asks and opens the page on Yes.
    // Needs a running GUI application. Returns the exit code, 0.
    static int check(const PrereqChecker& checker, const QString& dataFolder, const QUrl& page);
};
