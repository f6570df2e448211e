// Help > 3rd Party against what the built programs really link: every
// outside shared library that a program or library of the build needs must
// belong to a component the box names with its licence.
#include "ShellFixture.h"

#include <Prompt.h>
#include <PromptResponder.h>
#include <ThirdPartyNotices.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSet>

namespace {

using ThirdPartyNoticesTest = ShellFixture;

// Keeps the text of the message box the window runs.
class BoxText : public PromptResponder
{
public:
    BoxText()
        : m_Previous(Prompt::setResponder(this))
    { }
    ~BoxText() override { Prompt::setResponder(m_Previous); }

    PromptAnswer answer(const PromptRequest& request) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(request.dialog))
            text = box->text();
        return {};
    }

    QString text;

private:
    PromptResponder* m_Previous;
};

bool isElf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        && file.read(4)
        == QByteArray("\x7f"
                      "ELF",
            4);
}

// The shared libraries the file names as needed, from its dynamic section.
QStringList neededLibraries(const QString& path, QString* error)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"), path});
    if (!readelf.waitForFinished(60000) || readelf.exitCode() != 0) {
        *error = QStringLiteral("readelf failed on %1: %2").arg(path, readelf.errorString());
        return {};
    }
    QStringList needed;
    for (const QString& line : QString::fromUtf8(readelf.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("(NEEDED)")))
            continue;
        const int open = line.indexOf(QLatin1Char('['));
        const int close = line.indexOf(QLatin1Char(']'), open);
        if (open >= 0 && close > open)
            needed << line.mid(open + 1, close - open - 1);
    }
    return needed;
}

TEST_F(ThirdPartyNoticesTest, EveryOutsideLibraryTheProgramsNeedIsNamedWithItsLicence)
{
    // The designer's folder holds every program and library of the build,
    // the data folder's tools and libraries among them.
    const QString folder = QFileInfo(QStringLiteral(LOOMWRIGHT_DESIGNER)).absolutePath();
    QStringList binaries;
    QSet<QString> ours;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (isElf(path)) {
            binaries << path;
            ours << QFileInfo(path).fileName();
        }
    }
    ASSERT_TRUE(binaries.contains(folder + "/Loomwright"));
    ASSERT_TRUE(binaries.contains(folder + "/SimRunner"));

    // The C and C++ run-time of the system, part of every program.
    const QStringList runtime
        = {"libc.so", "libm.so", "libstdc++.so", "libgcc_s.so", "ld-linux", "libpthread.so", "libdl.so", "librt.so"};
    const QList<ThirdPartyComponent>& components = ThirdPartyNotices::components();
    QStringList unnamed;
    QSet<QString> seen;
    for (const QString& binary : binaries) {
        QString error;
        const QStringList needed = neededLibraries(binary, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        for (const QString& library : needed) {
            auto startsWithAny = [&library](const QStringList& prefixes) {
                return std::any_of(prefixes.begin(), prefixes.end(),
                    [&library](const QString& prefix) { return library.startsWith(prefix); });
            };
            if (ours.contains(library) || startsWithAny(runtime))
                continue;
            const bool named = std::any_of(components.begin(), components.end(),
                [&](const ThirdPartyComponent& component) { return startsWithAny(component.libraries); });
            if (!named && !seen.contains(library)) {
                seen << library;
                unnamed << library + " (" + QFileInfo(binary).fileName() + ")";
            }
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << "linked without a notice: " << unnamed.join(", ").toStdString();

    BoxText box;
    QMenu* help = menu("Help");
    ASSERT_TRUE(help);
    for (QAction* action : help->actions()) {
        if (action->text() == "3rd Party")
            action->trigger();
    }
    ASSERT_FALSE(box.text.isEmpty());
    for (const ThirdPartyComponent& component : components) {
        EXPECT_TRUE(box.text.contains(component.name)) << component.name.toStdString();
        EXPECT_TRUE(box.text.contains(component.licence)) << component.licence.toStdString();
    }
    // Qt's notice opens the box; the icons' closes it.
    EXPECT_TRUE(box.text.startsWith("Qt 5 toolkit: "));
    EXPECT_TRUE(box.text.endsWith("<https://creativecommons.org/licenses/by/3.0/>."));
}

} // namespace
