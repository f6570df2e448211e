#pragma once

#include <LogicCodesmith.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaParser.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <utility>

// The built-in theme's clear and primary colours.
constexpr uint32_t kClear = 0x202830;
constexpr uint32_t kPrimary = 0x2070D0;

// Documents made as the designer makes them, generated with the C generator
// against the libraries' headers into a folder of their own; each generated
// header is read back, so that later documents can hold its type. The
// folder also holds a bitmap resource "Stripes" as the bitmap converter
// writes it (32 x 32 pixels: red, green, blue and white stripes). What the
// parser and the generator report is kept in `messages`.
class GeneratedDocuments : public ::testing::Test
{
protected:
    using Properties = std::initializer_list<std::pair<char const*, QVariant>>;

    GeneratedDocuments();

    void write(QString const& name, QByteArray const& text);
    // An object of a library type with a uuid of its own and the properties.
    QSharedPointer<BaseObject> create(QString const& type, QString const& name, Properties properties);
    // A page document of 480 x 272.
    QSharedPointer<LogicDocument> page();
    // A widget allocated statically in a container widget, or, without one,
    // in the page itself.
    QSharedPointer<BaseObject> addWidget(QSharedPointer<LogicDocument> const& d,
        QSharedPointer<BaseObject> const& parent, QString const& type, QString const& name, Properties properties);
    // An application document showing a page type.
    QSharedPointer<LogicDocument> application(QString const& pageType);
    // Generates a document as `name`.c and `name`.h; the source joins `sources`.
    void generate(QSharedPointer<LogicDocument> const& d, QString const& name);
    // The bitmap's data file, in the folder the programs run in.
    void writeStripesData();

    QTemporaryDir dir;
    MetaLibrary library;
    MetaParser parser;
    LogicCodesmith codesmith;
    QStringList messages;
    QStringList sources;
    int nextUuid = 0;
};
