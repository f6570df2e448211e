/*
 * Keeps the name, open state and undo stack of a file in the project tree. A name is stored
 * relative to the project directory or behind the library placeholder, and `getFileName` turns it
 * back into an absolute path. Setting a name and writing it out both go through
 * `getRelativeFileName`, so the two agree on the stored form. Derived classes supply the undo
 * stack and the loading of the object.
 */
#include "ProjectFile.h"

#include "LibraryRoot.h"
#include "ProjectFileSignals.h"
#include "ProjectFolder.h"

#include "MetaLibrary.h"
#include "MetaObject.h"
#include "MetaVariable.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QUndoStack>

ProjectFile::ProjectFile(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ProxyObject(library, typeName, superTypeName)
{ }

// A stack set by a derived class belongs to this object. `m_UndoStack` is a QPointer, so it reads
// as null if the stack was deleted elsewhere, and nothing is deleted twice.
ProjectFile::~ProjectFile()
{
    if (m_UndoStack)
        delete m_UndoStack.data();
}

QSharedPointer<ProjectFolder> ProjectFile::getParentFolder()
{
    return getParent().dynamicCast<ProjectFolder>();
}

QString ProjectFile::getFileName()
{
    QString name = getProperty(QStringLiteral("fileName")).toString();
    if (name.isEmpty())
        return QString();
    // The placeholder must be replaced first. Otherwise the name would pass for a relative one and
    // be placed below the project directory.
    name = LibraryRoot::expand(name);
    if (QSharedPointer<ProjectFolder> folder = getParentFolder())
        name = QDir(folder->getWorkingDirectory()).absoluteFilePath(name);
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

// Works from the absolute path so that different spellings of one file end in one stored form.
// With the project in `/work/p` and the libraries in `/work/lib`, `../lib/a.xml` becomes
// `/work/lib/a.xml` and is stored as the placeholder plus `/a.xml`, while `/work/p/sub/b.xml` is
// stored as `sub/b.xml`.
QString ProjectFile::getRelativeFileName(QSharedPointer<ProjectFolder> folder, const QString& fileName)
{
    if (fileName.isEmpty())
        return fileName;
    const QString expanded = LibraryRoot::expand(fileName);
    QString result = fileName;
    QString absolute;
    if (folder) {
        // Both forms are taken against the project directory, never against
        // the process's current directory.
        const QDir projectDir(folder->getWorkingDirectory());
        absolute = QDir::cleanPath(projectDir.absoluteFilePath(expanded));
        result = projectDir.relativeFilePath(absolute);
    } else {
        absolute = QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
    }
    const QString collapsed = LibraryRoot::collapse(absolute);
    // `collapse` returns its argument unchanged for a path outside the library, so a difference
    // means the placeholder form applies. It wins over the relative one.
    if (collapsed != absolute)
        return collapsed;
    return result;
}

QString ProjectFile::getRelativeFileName()
{
    return getRelativeFileName(getParentFolder(), getProperty(QStringLiteral("fileName")).toString());
}

void ProjectFile::setFileName(const QString& fileName)
{
    setFileName(getParentFolder(), fileName);
}

void ProjectFile::setFileName(QSharedPointer<ProjectFolder> folder, const QString& fileName)
{
    setProperty(QStringLiteral("fileName"), getRelativeFileName(folder, fileName));
}

QString ProjectFile::getBaseName()
{
    // `baseName()` stops at the first dot, so `main.test.xml` gives `main`. A symbol such as
    // `_main` then becomes `Cmain`: the underscore is replaced, not kept behind a prefix.
    QString symbol = MetaVariable::standardizeSymbol(QFileInfo(getFileName()).baseName());
    if (symbol.startsWith(QLatin1Char('_')))
        symbol[0] = QLatin1Char('C');
    return symbol;
}

bool ProjectFile::isOpened() const
{
    return getProperty(QStringLiteral("opened")).toBool();
}

void ProjectFile::open()
{
    // Undo commands refer to the previously loaded state, so they are dropped on opening and again
    // on closing.
    if (m_UndoStack)
        m_UndoStack->clear();
    setProperty(QStringLiteral("opened"), true);
}

void ProjectFile::close()
{
    if (m_UndoStack)
        m_UndoStack->clear();
    setProperty(QStringLiteral("opened"), false);
}

// The name is ignored at this level; a class that loads from a given file overrides this.
void ProjectFile::open(const QString&)
{
    open();
}

bool ProjectFile::ownsUndoStack()
{
    return !m_UndoStack.isNull();
}

QUndoStack* ProjectFile::getUndoStack()
{
    if (m_UndoStack)
        return m_UndoStack.data();
    return ProxyObject::getUndoStack();
}

ProjectFileSignals* ProjectFile::getSignals()
{
    // The unchecked cast holds because `createQObject` makes the signals object with exactly this
    // type. An override has to keep to it.
    return static_cast<ProjectFileSignals*>(ProxyObject::getSignals());
}

QString ProjectFile::externalizeProperty(const QString& name)
{
    // The name is worked out again on writing, so the entry fits the folder the proxy is in at
    // that moment.
    if (name == QLatin1String("fileName"))
        return getRelativeFileName();
    return ProxyObject::externalizeProperty(name);
}

void ProjectFile::createQObject()
{
    m_Signals = new ProjectFileSignals(this);
}

void ProjectFile::connectSignals()
{
    ProxyObject::connectSignals();
    // Keeps the displayed name equal to the last part of the path; for `sub/b.xml` it is `b.xml`.
    watchProperty(
        QStringLiteral("fileName"), getSignals(), [](BaseObject* sender, const QString&, const QVariant& value) {
            sender->setName(QFileInfo(value.toString()).fileName());
        });
}

void ProjectFile::registerMetaObjects(MetaLibrary* library)
{
    const QString name = QStringLiteral("_ProjectFile");
    if (library->get(name))
        return;

    QSharedPointer<MetaObject> meta(new MetaObject());
    meta->displayName = QStringLiteral("File Proxy");
    meta->icon = QIcon(QStringLiteral(":/icons/zodiac-pisces.png"));
    // Makes a plain BaseObject because ProjectFile is abstract. Types that clone this entry set a
    // factory of their own.
    meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
        return (new BaseObject(lib, type, super))->getSharedPointer();
    };
    meta->properties[QStringLiteral("_name")].hidden = true;

    MetaProperty& fileName = meta->properties[QStringLiteral("fileName")];
    fileName.displayName = QStringLiteral("File Name");
    fileName.type = QStringLiteral("char *");
    fileName.readOnly = true;
    fileName.attribute = true;

    MetaProperty& opened = meta->properties[QStringLiteral("opened")];
    opened.displayName = QStringLiteral("Opened");
    opened.type = QStringLiteral("_Bool");
    opened.defaultValue = false;
    opened.hidden = true;
    opened.readOnly = true;
    opened.internal = true;
    opened.attribute = true;

    library->add(name, name, meta);
}
