/*
 * Builds the type catalogue used by the tests and offers helpers to load, save, search and compare
 * document trees. SetUp registers the real models first and then a few stand-alone widget, render
 * function and source file types, so no widget library has to be installed. Files are written
 * below a temporary directory that disappears with the fixture, and shipped fixtures are copied
 * there before loading. The search helpers report a miss as null or an empty list and leave the
 * judgement to the test.
 */
#include "StagecoreFixture.h"

#include "ApplicationDocument.h"
#include "MetaRenderFunction.h"
#include "MetaWidgetObject.h"
#include "WidgetDocument.h"
#include "WorkcoreMetaObjects.h"

#include "ActorDocument.h"
#include "ContainerObject.h"
#include "LogicDocument.h"
#include "MetaObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Uses one string as key and display name and gives every listed property the type int. Only the
// layout flag and the property names tell these types apart.
void addWidgetType(MetaLibrary* library, const QString& name, const QStringList& properties, bool layout = false)
{
    QSharedPointer<MetaWidgetObject> meta(new MetaWidgetObject());
    meta->displayName = name;
    meta->layout = layout;
    for (const QString& property : properties)
        meta->properties[property].type = QStringLiteral("int");
    library->add(name, name, meta);
}

void registerFrameworkTypes(MetaLibrary* library)
{
    addWidgetType(library, "Vx_Kro_Layout_Fixed", {}, true);
    addWidgetType(library, "Vx_Kro_Layout_Switch", {}, true);
    addWidgetType(library, "Vx_Kro_Button", {});
    addWidgetType(library, "Vx_Kro_Slider", {"Range", "Max"});
    addWidgetType(library, "Vx_Kro_Image", {"Color", "BitmapCell"});

    QSharedPointer<MetaRenderFunction> line(new MetaRenderFunction());
    line->displayName = "Line";
    library->add("Vx_Kro_Render_Line", "Vx_Kro_Render_Line", line);

    QSharedPointer<MetaObject> source(new MetaObject());
    source->displayName = "Source File";
    source->properties["encoding"].type = "char *";
    source->properties["encoding"].attribute = true;
    library->add("TestSourceFile", "TestSourceFile", source);
}

} // namespace

// Pads the decimal number with zeros to the twelve digits of the last group, so 320 gives
// {00000000-0000-4000-8000-000000000320}.
QString fixtureUuid(int number)
{
    return QStringLiteral("{00000000-0000-4000-8000-%1}").arg(number, 12, 10, QLatin1Char('0'));
}

void StagecoreFixture::SetUp()
{
    ASSERT_TRUE(m_Dir.isValid());
    m_Library.reset(new MetaLibrary());
    registerWorkcoreMetaObjects(m_Library.get());
    LogicDocument::registerMetaObjects(m_Library.get());
    ActorDocument::registerMetaObjects(m_Library.get());
    WidgetDocument::registerMetaObjects(m_Library.get());
    ApplicationDocument::registerMetaObjects(m_Library.get());
    registerFrameworkTypes(m_Library.get());
}

// Cleaning the path gives one spelling per file, which matters because tests compare these strings
// directly with the names that links report.
QString StagecoreFixture::path(const QString& relative) const
{
    return QDir::cleanPath(m_Dir.filePath(relative));
}

QString StagecoreFixture::fixturePath(const QString& name)
{
    // STAGECORE_FIXTURES has to be a string literal, since it is joined with the slash at compile
    // time.
    return QStringLiteral(STAGECORE_FIXTURES "/") + name;
}

// A file that cannot be opened and an empty file both give an empty array, so callers that need to
// tell them apart must check separately.
QByteArray StagecoreFixture::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Creates the parent directories first and replaces earlier contents. The data is flushed when the
// local QFile closes at the end of the function.
void StagecoreFixture::writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

QSharedPointer<BaseObject> StagecoreFixture::load(const QString& path)
{
    return BaseObject::internaliseFile(m_Library.get(), path, QSharedPointer<BaseObject>());
}

// Works on a copy, so the shipped fixture is never changed. Every occurrence of `from` is
// replaced, and with the default empty `from` the text stays as it is. Loading the same name twice
// overwrites the first copy.
QSharedPointer<BaseObject> StagecoreFixture::loadFixture(const QString& name, const QString& from, const QString& to)
{
    QByteArray text = readFile(fixturePath(name));
    EXPECT_FALSE(text.isEmpty()) << name.toStdString();
    if (!from.isEmpty())
        text.replace(from.toUtf8(), to.toUtf8());
    const QString copy = path(QStringLiteral("fixtures/") + name);
    writeFile(copy, text);
    return load(copy);
}

::testing::AssertionResult StagecoreFixture::isFixedPoint(const QSharedPointer<BaseObject>& document)
{
    // m_Saved numbers each pair of files: the first call writes 0-a.xml and 0-b.xml, the second
    // 1-a.xml and 1-b.xml.
    const QString first = path(QStringLiteral("fixed/%1-a.xml").arg(m_Saved));
    const QString second = path(QStringLiteral("fixed/%1-b.xml").arg(m_Saved));
    ++m_Saved;
    QDir().mkpath(path("fixed"));
    if (!document->externaliseFile(first))
        return ::testing::AssertionFailure() << "cannot write " << first.toStdString();
    QSharedPointer<BaseObject> loaded = load(first);
    if (!loaded)
        return ::testing::AssertionFailure() << "cannot load " << first.toStdString();
    // The tree comparison finds data lost between memory and disk; the byte comparison further
    // down also finds output that differs although the trees count as equal.
    if (!loaded->equalsRecurse(document, true))
        return ::testing::AssertionFailure() << "loaded tree differs from " << first.toStdString();
    if (!loaded->externaliseFile(second))
        return ::testing::AssertionFailure() << "cannot write " << second.toStdString();
    if (readFile(first) != readFile(second))
        return ::testing::AssertionFailure() << "second save differs:\n"
                                             << readFile(first).toStdString() << "\n"
                                             << readFile(second).toStdString();
    return ::testing::AssertionSuccess();
}

// Returns null if no object matches. Uuids are compared as values, so the letter case of the text
// does not matter, but text that is not a uuid becomes the null uuid.
QSharedPointer<BaseObject> StagecoreFixture::byUuid(const QSharedPointer<BaseObject>& root, const QString& uuid)
{
    QSharedPointer<BaseObject> found;
    const QUuid wanted(uuid);
    root->recurse(
        [&](QSharedPointer<BaseObject> object) {
            if (object->getUuid() != wanted)
                return true;
            found = object;
            return false;
        },
        true);
    return found;
}

// Null means either that no child has this type or that the child is not a container.
QSharedPointer<ContainerObject> StagecoreFixture::container(
    const QSharedPointer<BaseObject>& document, const QString& type)
{
    return document->findChildByType(type).dynamicCast<ContainerObject>();
}

// The names are sorted, so depth order is lost. A null parent or one that is no container gives an
// empty list, just like an empty container.
QStringList StagecoreFixture::childNames(const QSharedPointer<BaseObject>& parent)
{
    QStringList names;
    if (QSharedPointer<ContainerObject> c = parent.dynamicCast<ContainerObject>()) {
        for (const QSharedPointer<BaseObject>& child : c->getChildren())
            names << child->getName();
    }
    names.sort();
    return names;
}
