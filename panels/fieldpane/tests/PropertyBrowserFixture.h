/*
 * Builds the shared ground for the row tests: a type whose properties each carry a different flag,
 * type name or default, and a browser over the library that holds it. SetUp registers the type
 * before it creates the browser. A test then makes an object with rowsObject, hands it to the
 * browser and compares the labels and the collected log with what it expects.
 */
#pragma once

#include "BaseObject.h"
#include "BaseObjectSignals.h"
#include "HeadlessRules.h"
#include "MetaEnum.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "PropertyBrowser.h"
#include "QtBrowserItem.h"
#include "QtVariantProperty.h"
#include "QtVariantPropertyManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>

#include <memory>

// A catalogue with a type "TestRows" whose properties exercise every rule of
// the browser's rows, documents with undo stacks, and a browser.
class PropertyBrowserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessRules::apply();
        MetaLibrary* library = catalogue.library();
        auto rows = QSharedPointer<MetaObject>::create();
        rows->displayName = QStringLiteral("Rows");
        // Returns a reference into the property map, so flags can be set on the entry after it is
        // added. Each reference is finished with before the next call inserts another entry.
        auto add = [&](const char* name, const char* type, const QVariant& value) -> MetaProperty& {
            MetaProperty& p = rows->properties[QString::fromLatin1(name)];
            p.displayName = QString::fromLatin1(name);
            p.type = QString::fromLatin1(type);
            p.defaultValue = value;
            return p;
        };
        add("mystery", "NoSuchType", QStringLiteral("x"));
        add("align", "TestAlign", QStringLiteral("TestAlignRight"));
        add("style", "TestFlags", QStringLiteral("TestFlagBold|TestFlagItalic"));
        add("plain", "TestFlags", QString());
        add("secret", "int", 1).hidden = true;
        add("expert", "int", 1).advanced = true;
        add("fixed", "int", 7).readOnly = true;
        add("shared", "int", 2).attribute = true;
        add("kind", "char *", QStringLiteral("int")).role = MetaProperty::RoleType;
        add("list", "int", QVariantList{1, 2, 3}).array = true;
        // The two lists differ in length on purpose: three entries here against two in "pairvals",
        // so the row is expected to count 2 and to have the sub-rows [0], [0], [1], [1].
        MetaProperty& pairs = add("pairs", "char *", QVariantList{"a", "b", "c"});
        pairs.array = true;
        pairs.pairedArray = QStringLiteral("pairvals");
        add("pairvals", "int", QVariantList{10, 20}).array = true;
        MetaProperty& limited = add("limited", "double", 0.5);
        limited.minimum = 0.0;
        limited.maximum = 1.0;
        limited.description = QStringLiteral("Between nought and one.");
        add("target", "char *", QString()).role = MetaProperty::RoleTarget;
        add("bitmap", "vx_bitmap_t", QString());
        add("pointer", "void *", QVariant());
        add("shape", "TestPoint", QVariant());
        add("tint", "vx_argb32_t", QColor(255, 0, 0, 128));
        add("level", "vx_fixed16_t", 1.5);
        add("on", "_Bool", true);
        library->add(QStringLiteral("test"), QStringLiteral("TestRows"), rows);

        browser = std::make_unique<PropertyBrowser>(library);
        browser->resize(420, 640);
    }

    // A TestRows object outside any document (no undo stack), its log kept.
    QSharedPointer<BaseObject> rowsObject()
    {
        QSharedPointer<BaseObject> object = catalogue.library()->createObject(QStringLiteral("TestRows"));
        object->setName(QStringLiteral("Rows"));
        // With logContext as the context object, the connection ends with the fixture even if the
        // object lives longer, since the lambda uses this.
        QObject::connect(object->getSignals(), &BaseObjectSignals::log, &logContext,
            [this](QWeakPointer<BaseObject>, ErrorType type, const QString& message) {
                // The error type goes in front as a number, so tests match whole entries such as
                // "0: Invalid enum value ...".
                log << QString::number(type) + QStringLiteral(": ") + message;
            });
        return object;
    }

    QStringList topLabels() const
    {
        QStringList labels;
        for (QtBrowserItem* item : browser->topLevelItems())
            labels << item->property()->propertyName();
        return labels;
    }

    static QStringList subLabels(QtProperty* row)
    {
        QStringList labels;
        for (QtProperty* sub : row->subProperties())
            labels << sub->propertyName();
        return labels;
    }

    // Processing events outside an event loop does not carry out deleteLater, so deferred
    // deletions are sent explicitly. Repeating the pair lets a later round handle what an earlier
    // one posted.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Members are destroyed in reverse order, so the browser goes before the catalogue whose
    // library pointer it was given.
    PanelCatalogue catalogue;
    std::unique_ptr<PropertyBrowser> browser;
    QObject logContext;
    QStringList log;
};
