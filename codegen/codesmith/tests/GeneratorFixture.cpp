/*
 * Builds documents in memory, runs the generator on them and reads the written files back as text
 * for comparison. The constructor prepares one catalogue that the parser fills from headers and
 * the generator works from. Helpers then create objects from it and hang them in a document's
 * containers, and connections refer to their ends by uuid, so both ends have to exist first. Both
 * signal handlers append to lists that tests inspect, and each list is emptied just before the
 * next run through generate() or parseHeader().
 */
#include "GeneratorFixture.h"

#include "LogicCodesmith.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaParser.h>
#include <WidgetDocument.h>

#include <QDir>
#include <QFile>
#include <QUuid>

GeneratorFixture::GeneratorFixture()
    : library(std::make_unique<MetaLibrary>())
{
    LogicDocument::registerMetaObjects(library.get());
    ActorDocument::registerMetaObjects(library.get());
    WidgetDocument::registerMetaObjects(library.get());
    ApplicationDocument::registerMetaObjects(library.get());

    parser = std::make_unique<MetaParser>(library.get());
    // Connected before the first header is read, so the check at the end of the parsing covers
    // messages from the framework headers too.
    QObject::connect(parser.get(), &MetaParser::log,
        [this](QString const& file, ErrorType type, QString const& message, int line, int column) {
            // The message goes in last: each arg() fills the lowest numbered marker left, so a
            // "%1" inside an earlier message would be filled by the next value.
            parserMessages.append(QStringLiteral("%1:%2:%3: %4 %5")
                                      .arg(QFileInfo(file).fileName())
                                      .arg(line)
                                      .arg(column)
                                      .arg(type)
                                      .arg(message));
        });
    // Sorted by name, so the headers are read in a fixed order. The test functions follow once the
    // framework's headers are in.
    for (QString const& header : QDir(frameworkDir()).entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name))
        EXPECT_TRUE(parser->parseFile(QDir(frameworkDir()).filePath(header))) << header.toStdString();
    EXPECT_TRUE(parser->parseFile(QDir(fixtureDir()).filePath(QStringLiteral("TestFunctions.h"))));
    // Any message fails here, a warning as much as an error, even when parseFile() returned true.
    EXPECT_TRUE(parserMessages.isEmpty()) << parserMessages.join('\n').toStdString();

    codesmith = std::make_unique<LogicCodesmith>(library.get());
    QObject::connect(
        codesmith.get(), &LogicCodesmith::log, [this](QString const& file, ErrorType type, QString const& message) {
            messages.append({file, type, message});
        });
}

// Defaulted here and not in the header, where the parser and the generator are only declared:
// unique_ptr needs the complete types to delete them.
GeneratorFixture::~GeneratorFixture() = default;

QString GeneratorFixture::frameworkDir()
{
    return QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR);
}

QString GeneratorFixture::fixtureDir()
{
    return QStringLiteral(GENERATOR_FIXTURES);
}

// The counter fills the last twelve digits, in decimal with leading zeros: the first object ends
// in 000000000001, the tenth in 000000000010. Connections draw from it as well, so an object
// inserted early in a test shifts the uuids of all that come after it.
void GeneratorFixture::setUuid(QSharedPointer<BaseObject> const& object)
{
    object->setUuid(QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(m_NextUuid++, 12, 10, QLatin1Char('0'))));
}

QSharedPointer<LogicDocument> GeneratorFixture::newDocument(QString const& type)
{
    auto document = library->createObject(type).dynamicCast<LogicDocument>();
    EXPECT_TRUE(document) << type.toStdString();
    return document;
}

// Properties are set in list order after the uuid and the name, so the later of two entries for
// one property is set last.
QSharedPointer<BaseObject> GeneratorFixture::create(QString const& type, QString const& name, PropertyList properties)
{
    QSharedPointer<BaseObject> object = library->createObjectEx(type, QStringLiteral("_Widget"));
    EXPECT_TRUE(object) << type.toStdString();
    setUuid(object);
    object->setName(name);
    for (auto const& property : properties)
        object->setProperty(QString::fromLatin1(property.first), property.second);
    return object;
}

QSharedPointer<BaseObject> GeneratorFixture::addNode(QSharedPointer<LogicDocument> const& document, QString const& type,
    QString const& name, int y, PropertyList properties)
{
    QSharedPointer<BaseObject> node = create(type, name, properties);
    node->setY(y);
    document->getNodeContainer()->add(node);
    return node;
}

QSharedPointer<BaseObject> GeneratorFixture::addActor(QSharedPointer<LogicDocument> const& document,
    QString const& type, QString const& name, int y, PropertyList properties)
{
    QSharedPointer<BaseObject> node = create(type, name, properties);
    node->setY(y);
    // The document must have a child of this container type.
    document->findChildByType(QStringLiteral("_ActorContainer")).dynamicCast<ContainerObject>()->add(node);
    return node;
}

QSharedPointer<BaseObject> GeneratorFixture::addWidget(QSharedPointer<LogicDocument> const& document,
    QString const& type, QString const& name, QString const& allocation, QSharedPointer<BaseObject> const& parent,
    PropertyList properties)
{
    QSharedPointer<BaseObject> widget = create(type, name, properties);
    // Set after the property list, so the argument wins over an "_allocation" given there.
    widget->setProperty(QStringLiteral("_allocation"), allocation);
    // With a parent, the document is not consulted; without one, it must be a WidgetDocument.
    QSharedPointer<ContainerObject> container
        = parent ? parent.dynamicCast<ContainerObject>() : document.dynamicCast<WidgetDocument>()->getWidgetContainer();
    container->add(widget);
    return widget;
}

QSharedPointer<BaseObject> GeneratorFixture::addPage(QSharedPointer<LogicDocument> const& document, QString const& type,
    QString const& name, QString const& allocation, PropertyList properties)
{
    QSharedPointer<BaseObject> page = create(type, name, properties);
    page->setProperty(QStringLiteral("_allocation"), allocation);
    document->findChildByType(QStringLiteral("_PageContainer")).dynamicCast<ContainerObject>()->add(page);
    return page;
}

QSharedPointer<Connection> GeneratorFixture::connect(QSharedPointer<LogicDocument> const& document,
    QSharedPointer<BaseObject> const& source, QString const& sourceConnector, QSharedPointer<BaseObject> const& target,
    QString const& targetConnector, Connection::ConnectionType kind)
{
    auto connection = library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
    setUuid(connection);
    connection->setConnectionType(kind);
    // The ends are stored as uuids, not pointers, so both objects need theirs already, as those
    // from the add helpers have.
    connection->setSourceObject(source->getUuid());
    connection->setSourceConnector(sourceConnector);
    connection->setTargetObject(target->getUuid());
    connection->setTargetConnector(targetConnector);
    document->getConnectionContainer()->add(connection);
    return connection;
}

GeneratedFiles GeneratorFixture::generate(QSharedPointer<LogicDocument> const& document, QString const& name)
{
    // Emptied first, so messageText() and countMessages() speak of this run alone.
    messages.clear();
    GeneratedFiles files;
    files.name = name;
    files.headerPath = path(name + QStringLiteral(".h"));
    files.sourcePath = path(name + QStringLiteral(".c"));
    codesmith->generate(document, name, files.sourcePath, files.headerPath);
    files.header = readText(files.headerPath);
    files.source = readText(files.sourcePath);
    return files;
}

bool GeneratorFixture::parseHeader(QString const& file)
{
    parserMessages.clear();
    return parser->parseFile(file);
}

QString GeneratorFixture::path(QString const& name) const
{
    return dir.filePath(name);
}

// A file that cannot be opened gives a null string, which compares equal to an empty one: a
// missing file and an empty file look the same to a text comparison.
QString GeneratorFixture::readText(QString const& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(in.readAll());
}

QString GeneratorFixture::messageText() const
{
    QString text;
    // Trimmed, so a message ending in a newline still takes one line. The file is left out.
    for (GeneratorMessage const& m : messages)
        text += QString::number(m.type) + QLatin1Char(' ') + m.message.trimmed() + QLatin1Char('\n');
    return text;
}

int GeneratorFixture::countMessages(ErrorType type) const
{
    int count = 0;
    for (GeneratorMessage const& m : messages)
        count += m.type == type ? 1 : 0;
    return count;
}
