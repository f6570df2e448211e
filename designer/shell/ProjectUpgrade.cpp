/*
 * Reacts to flags on loaded documents by posting zero-delay timers, so the work runs from the
 * event loop and not inside the load. documentLoaded() sets a pending flag, and the first posted
 * call takes it. upgradeProject() saves the linked documents, offers the source rename through
 * upgradeSources() and saves the project last. The running and showing flags stop a posted step
 * from starting inside itself while a box keeps events flowing.
 */
#include "ProjectUpgrade.h"

#include <BaseObject.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <Prompt.h>
#include <SourceFile.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kOldMember = QStringLiteral("context->Parent");
const QString kNewMember = QStringLiteral("context->Owner");

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A small application-modal box that paints before the work starts.
std::unique_ptr<QDialog> pleaseWait(QWidget* parent, const QString& text)
{
    // The box has both a parent and a unique_ptr. Deleting it through the pointer also takes it
    // off the parent's child list, so it is not deleted twice.
    auto box = std::make_unique<QDialog>(parent);
    box->setObjectName(QStringLiteral("UpgradeBox"));
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(QObject::tr("Please Wait"));
    // Done before show(), because changing the flags of a visible widget hides it.
    box->setWindowFlags(box->windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(box.get());
    layout->addWidget(new QLabel(text, box.get()));
    box->resize(240, 60);
    box->show();
    // The work that follows blocks the event loop, so pending events, painting among them, are
    // handled here once. Other due timers may run as well.
    QCoreApplication::processEvents();
    return box;
}

} // namespace

ProjectUpgrade::ProjectUpgrade(
    QWidget* dialogParent, std::function<QSharedPointer<ProjectFile>()> project, QObject* parent)
    : QObject(parent)
    , m_DialogParent(dialogParent)
    , m_Project(std::move(project))
{ }

ProjectUpgrade::~ProjectUpgrade() = default;

void ProjectUpgrade::documentLoaded(const QSharedPointer<BaseObject>& document)
{
    if (!document)
        return;
    if (document->getProperty(QStringLiteral("_future")).toBool()) {
        // Each such document posts its own call; the first one shows the warning and clears this
        // flag, and the later ones return at once.
        m_NewerVersionPending = true;
        QTimer::singleShot(0, this, &ProjectUpgrade::showNewerVersionWarning);
    }
    // The upgrade opens documents itself, and their `_upgrade` flags must not queue another round.
    // The `_future` check stands above this line, so newer documents are still noticed during an
    // upgrade.
    if (!document->getProperty(QStringLiteral("_upgrade")).toBool() || m_UpgradeRunning)
        return;
    QSharedPointer<BaseObject> parent = document->getParent();
    QSharedPointer<ProjectFile> project = m_Project();
    // Documents of linked library projects are not the user's to rewrite.
    if (!parent || !project || parent->getRootProxy() != project)
        return;
    m_UpgradePending = true;
    QTimer::singleShot(0, this, &ProjectUpgrade::runPendingUpgrade);
}

void ProjectUpgrade::runPendingUpgrade()
{
    // If five flagged documents arrive together, five calls are posted: the first upgrades the
    // project, and the other four find the pending flag cleared.
    if (!m_UpgradePending || m_UpgradeRunning)
        return;
    m_UpgradePending = false;
    // Set here and not in upgradeProject(), so a direct call to that method runs without this
    // guard.
    m_UpgradeRunning = true;
    upgradeProject();
    m_UpgradeRunning = false;
}

void ProjectUpgrade::showNewerVersionWarning()
{
    if (!m_NewerVersionPending || m_NewerVersionShowing)
        return;
    m_NewerVersionPending = false;
    // The warning box can let further posted calls in; this flag keeps them from opening a second
    // box over it.
    m_NewerVersionShowing = true;
    Prompt::warning(m_DialogParent, QStringLiteral("Software Upgrade Required"),
        QStringLiteral("One or more files were saved using a newer version of this software. It is "
                       "recommended to upgrade to the latest version"));
    m_NewerVersionShowing = false;
}

void ProjectUpgrade::upgradeProject()
{
    QSharedPointer<ProjectFile> project = m_Project();
    if (!project)
        return;
    std::unique_ptr<QDialog> box = pleaseWait(m_DialogParent, tr("Upgrading project..."));

    QList<QSharedPointer<ProjectFileLink>> documents;
    QStringList sources;
    // The walk only collects. Opening and closing links is left to the loop below, so the tree is
    // not altered while it is being traversed.
    project->recurse(
        [&](QSharedPointer<BaseObject> object) {
            if (object->getRootProxy() != project)
                return true;
            if (auto link = object.dynamicCast<ProjectFileLink>()) {
                if (link->getObjectTypeName() != QLatin1String("_ProjectRoot"))
                    documents.append(link);
            } else if (auto resource = object.dynamicCast<ProjectFileResource>()) {
                if (resource->getObjectTypeName() == SourceFile::kTypeName && !resource->getFileName().isEmpty())
                    sources.append(resource->getFileName());
            }
            return true;
        },
        false);

    QStringList failed;
    for (const QSharedPointer<ProjectFileLink>& link : documents) {
        // The state is noted before open(), so that documents that were closed end up closed and
        // the others are opened again.
        const bool wasOpen = link->isOpened();
        link->open();
        // A link that has no object even after open() is passed over: it is neither saved nor
        // listed as failed.
        if (link->getObject() && !link->save())
            failed.append(QFileInfo(link->getFileName()).fileName());
        link->close();
        if (wasOpen)
            link->open();
    }
    upgradeSources(sources);
    if (!project->save())
        failed.append(QFileInfo(project->getFileName()).fileName());
    // The modal waiting box must be gone before the failure message asks for input.
    box.reset();
    if (!failed.isEmpty())
        Prompt::critical(m_DialogParent, QStringLiteral("KRO"),
            tr("The following files could not be written in the current format:\n- ")
                + failed.join(QStringLiteral("\n- ")));
}

void ProjectUpgrade::upgradeSources(const QStringList& paths)
{
    // Only the files that use the old name are offered; the user's code is
    // never rewritten without asking.
    QStringList affected;
    for (const QString& path : paths) {
        QFile file(path);
        // A file that cannot be read is left out without a message, since it cannot be checked for
        // the old name.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int count = 0;
        // The converted text is thrown away; this pass needs just the count.
        replaceTokens(QString::fromUtf8(file.readAll()), kOldMember, kNewMember, &count);
        if (count > 0)
            affected.append(path);
    }
    if (affected.isEmpty())
        return;
    QString list;
    for (const QString& path : affected)
        list += QStringLiteral("- ") + QFileInfo(path).fileName() + QLatin1Char('\n');
    const QMessageBox::StandardButton answer = Prompt::question(m_DialogParent, tr("Project Upgrade"),
        tr("The following source files use \"%1\", which the framework now calls \"%2\":\n").arg(kOldMember, kNewMember)
            + list + QLatin1Char('\n')
            + tr("Rename it in these files? A copy of each file is kept with the suffix \".bak\"."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;

    QStringList failed;
    for (const QString& path : affected) {
        QFile file(path);
        // Read afresh, so changes made to the file while the question was open are included.
        if (!file.open(QIODevice::ReadOnly)) {
            failed.append(path);
            continue;
        }
        // The raw bytes go into the backup, not the decoded text, so the copy matches the file
        // exactly.
        const QByteArray original = file.readAll();
        // Closed before the replacement below, since Windows can refuse to replace an open file.
        file.close();
        const QString text = replaceTokens(QString::fromUtf8(original), kOldMember, kNewMember);
        QSaveFile backup(path + QStringLiteral(".bak"));
        // The copy must be complete and committed before the source is opened for writing; a short
        // write counts as failure. An existing ".bak" from an earlier run is replaced.
        if (!backup.open(QIODevice::WriteOnly) || backup.write(original) != original.size() || !backup.commit()) {
            // Without its copy the file is not touched.
            failed.append(path);
            continue;
        }
        QSaveFile output(path);
        // commit() also fails after a write error, and the source then keeps its old contents.
        if (!output.open(QIODevice::WriteOnly) || output.write(text.toUtf8()) < 0 || !output.commit())
            failed.append(path);
    }
    if (!failed.isEmpty()) {
        qWarning().noquote() << "Sources not upgraded:" << failed.join(QStringLiteral(", "));
        Prompt::critical(m_DialogParent, QStringLiteral("KRO"),
            tr("The following source files could not be upgraded and were left as they were:\n- ")
                + failed.join(QStringLiteral("\n- ")));
    }
}

// `from` must not be empty, or the search would never advance.
QString ProjectUpgrade::replaceTokens(const QString& text, const QString& from, const QString& to, int* count)
{
    QString result;
    result.reserve(text.size());
    int replaced = 0;
    int start = 0;
    // In "context->Parents = context->Parent;" the match at 0 is followed by "s" and skipped. The
    // one at 19 ends at 34 before ";", so the first 19 characters are copied, the new name is
    // added, and `start` becomes 34.
    for (int at = text.indexOf(from); at >= 0; at = text.indexOf(from, at + from.size())) {
        // "my_context->Parent" is refused because of the underscore, while "self->context->Parent"
        // passes, as ">" is no identifier character.
        const bool startsWord = at == 0 || !isIdentifierChar(text.at(at - 1));
        const int end = at + from.size();
        const bool endsWord = end >= text.size() || !isIdentifierChar(text.at(end));
        if (!startsWord || !endsWord)
            continue;
        result += text.midRef(start, at - start);
        result += to;
        start = end;
        ++replaced;
    }
    // Adds what follows the last replacement, or the whole text when there was none.
    result += text.midRef(start);
    if (count)
        *count = replaced;
    return result;
}
