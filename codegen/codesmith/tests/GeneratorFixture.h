#pragma once

#include <Connection.h>
#include <LogicDocument.h>
#include <ErrorType.h>
#include <MetaLibrary.h>

#include <gtest/gtest.h>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <utility>

class BaseObject;
class LogicCodesmith;
class MetaParser;

// One message of the generator.
struct GeneratorMessage
{
    QString file;
    ErrorType type;
    QString message;
};

// The generated files of one document.
struct GeneratedFiles
{
    QString name;
    QString headerPath;
    QString sourcePath;
    QString header;
    QString source;
};

using PropertyList = std::initializer_list<std::pair<char const*, QVariant>>;

// A catalogue with every document model registered and the framework's
// headers read, a generator on it, a folder for the generated files, and
// helpers that build documents node by node with fixed uuids, so the output
// is the same on every run.
class GeneratorFixture : public ::testing::Test
{
public:
    static QString readText(QString const& path);

protected:
    GeneratorFixture();
    ~GeneratorFixture() override;

    static QString frameworkDir();
    static QString fixtureDir();

    // A new document of a registered document type.
    QSharedPointer<LogicDocument> newDocument(QString const& type);
    // A node in the document's node container (logic nodes, functions).
    QSharedPointer<BaseObject> addNode(QSharedPointer<LogicDocument> const& document, QString const& type,
        QString const& name, int y, PropertyList properties = {});
    // A node in the actor container (actors, update functions).
    QSharedPointer<BaseObject> addActor(QSharedPointer<LogicDocument> const& document, QString const& type,
        QString const& name, int y, PropertyList properties = {});
    // A widget in the widget container, or inside another widget.
    QSharedPointer<BaseObject> addWidget(QSharedPointer<LogicDocument> const& document, QString const& type,
        QString const& name, QString const& allocation, QSharedPointer<BaseObject> const& parent = {},
        PropertyList properties = {});
    // A page instance in an application's page container.
    QSharedPointer<BaseObject> addPage(QSharedPointer<LogicDocument> const& document, QString const& type,
        QString const& name, QString const& allocation, PropertyList properties = {});
    QSharedPointer<Connection> connect(QSharedPointer<LogicDocument> const& document,
        QSharedPointer<BaseObject> const& source, QString const& sourceConnector,
        QSharedPointer<BaseObject> const& target, QString const& targetConnector, Connection::ConnectionType kind);

    // Generates the document into <name>.h and <name>.c in the folder; the
    // messages of this generation replace the earlier ones.
    GeneratedFiles generate(QSharedPointer<LogicDocument> const& document, QString const& name);
    // Reads a header into the catalogue; the parser's messages go to
    // parserMessages.
    bool parseHeader(QString const& path);

    QString path(QString const& name) const;
    QString messageText() const;
    int countMessages(ErrorType type) const;

    QTemporaryDir dir;
    std::unique_ptr<MetaLibrary> library;
    std::unique_ptr<MetaParser> parser;
    std::unique_ptr<LogicCodesmith> codesmith;
    QList<GeneratorMessage> messages;
    QStringList parserMessages;

private:
    QSharedPointer<BaseObject> create(QString const& type, QString const& name, PropertyList properties);
    void setUuid(QSharedPointer<BaseObject> const& object);

    int m_NextUuid = 1;
};
