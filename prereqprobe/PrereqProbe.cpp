/*
 * Checks whether the program's prerequisites are present and, if not, offers to open the page that
 * tells how to install them. The run method locates the data folder from the program's own path
 * and looks for missing items before any GUI exists, so a complete machine never needs a display.
 * Otherwise it starts Qt and hands over to check, which asks the question. The result is 1 only
 * when the program's location or a GUI cannot be had; the user's answer does not change it.
 */
#include "PrereqProbe.h"

#include "PrereqChecker.h"
#include "Prerequisite.h"
#include "Prompt.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

const char* const PrereqProbe::kCaption = "Setup - Loomwright";
const char* const PrereqProbe::kFirstPart
    = "Loomwright has the following dependant components seems to be missing in this PC.";
const char* const PrereqProbe::kItemPrefix = "\n\t- ";
const char* const PrereqProbe::kLastPart = "\nWould you like to install it now?";
const char* const PrereqProbe::kLocationFailure = "Fatal Error: program location unknown\n";
const char* const PrereqProbe::kGuiFailure = "Fatal Error: GUI initialization failed\n";
const char* const PrereqProbe::kInstallPage = "Manual/Prerequisites.html";

namespace {

// The result always ends in one slash, so callers can append a name directly: /opt/app/bin with
// ../share/Loomwright gives /opt/app/share/Loomwright/.
QString folderPath(const QString& base, const QString& relative)
{
    QString path = QDir::cleanPath(QDir(base).absoluteFilePath(relative));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void fatal(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Whether a GUI can be brought up at all; without a platform Qt would abort
// the program instead of reporting.
bool guiAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

QString PrereqProbe::dataFolder(const QString& programDir, const PrereqChecker& checker)
{
    const QStringList candidates
        = {folderPath(programDir, QStringLiteral(".")), folderPath(programDir, QStringLiteral("../share/Loomwright"))};
    // A folder counts as the data folder when it contains TinyCC. The program's own folder is
    // tried first and is also the fallback.
    for (const QString& folder : candidates)
        if (checker.folderExists(folder + QStringLiteral("TinyCC")))
            return folder;
    return candidates.first();
}

QUrl PrereqProbe::installPage(const QString& dataFolder, const QString& setting)
{
    if (setting.isEmpty())
        return QUrl::fromLocalFile(dataFolder + QLatin1String(kInstallPage));
    // Has to come before the QUrl parse, which would leave a bare path without the file scheme.
    if (QDir::isAbsolutePath(setting))
        return QUrl::fromLocalFile(setting);
    // In strict mode a malformed setting gives an invalid URL, which check tests before opening
    // anything.
    return QUrl(setting, QUrl::StrictMode);
}

QString PrereqProbe::questionText(const QStringList& missing)
{
    QString text = QString::fromUtf8(kFirstPart);
    for (const QString& item : missing)
        text += QString::fromUtf8(kItemPrefix) + item;
    return text + QString::fromUtf8(kLastPart);
}

int PrereqProbe::check(const PrereqChecker& checker, const QString& dataFolder, const QUrl& page)
{
    const QStringList missing = Prerequisite::missing(Prerequisite::standard(), checker, dataFolder);
    if (missing.isEmpty())
        return 0;
    const QMessageBox::StandardButton answer = Prompt::message(nullptr, QMessageBox::Warning,
        QString::fromUtf8(kCaption), questionText(missing), QMessageBox::Yes | QMessageBox::No);
    // An invalid page is never passed to openUrl, because the test stops at isValid.
    if (answer == QMessageBox::Yes && !(page.isValid() && QDesktopServices::openUrl(page)))
        // The set-up goes on either way; the line tells why nothing opened.
        qWarning().noquote() << "Could not open the install page" << page.toString();
    return 0;
}

int PrereqProbe::run(int argc, char** argv, const PrereqChecker& checker)
{
    // The program's own folder leads to the data folder; it is read before
    // Qt starts because the GUI is brought up only for the question.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // An unresolvable link gives an empty path, and without it no data folder can be derived.
    if (self.isEmpty()) {
        fatal(kLocationFailure);
        return 1;
    }
    const QString folder = dataFolder(QFileInfo(self).absolutePath(), checker);
    if (Prerequisite::missing(Prerequisite::standard(), checker, folder).isEmpty())
        return 0;

    if (!guiAvailable()) {
        fatal(kGuiFailure);
        return 1;
    }
    // The message box needs a living QApplication, so this object has to exist until check
    // returns.
    QApplication application(argc, argv);
    return check(checker, folder, installPage(folder, QStringLiteral(LOOMWRIGHT_INSTALL_PAGE)));
}
