// Renders the property browser as a user sees it, for a look by eye:
//   propertybrowser.png       a widget with a row of every kind: numbers,
//                             text, check box, colours, choices, flags, a
//                             library reference, an array with its pair
//                             list, changed (bold) and target-specific
//                             (marked) values, a read-only extra row
//   propertybrowser-edit.png  the same with a colour row being edited
//   propertybrowser-edit-number.png  ... and with a number row being edited
//   propertybrowser-headers.png  the header rows of no selection and of
//                             several objects, and a narrow browser as in a
//                             docked panel
// All in the designer's own look (its style and dark palette).
// Usage: PropertyBrowserShots <folder>
#include "BaseObject.h"
#include "ContainerObject.h"
#include "HeadlessRules.h"
#include "MetaLibrary.h"
#include "MetaType.h"
#include "MetaWidgetObject.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "PropertyBrowser.h"
#include "PropertyGridView.h"
#include "QtBrowserItem.h"
#include "QtVariantProperty.h"
#include "ReviewShots.h"
#include "WidgetDocument.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTextStream>

namespace {

bool save(QWidget* widget, const QString& path)
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HeadlessRules::apply();
    ReviewShots::useDesignerLook(QStringLiteral("LoomwrightPanelShots"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    PanelCatalogue catalogue;
    MetaLibrary* library = catalogue.library();
    // The widget library's truth type, as its header declares it.
    auto boolType = QSharedPointer<MetaType>::create();
    boolType->nativeType = MetaVariable::NativeBool;
    boolType->editType = MetaVariable::EditBoolean;
    library->add(QStringLiteral("shots"), QStringLiteral("vx_bool_t"), boolType);
    // A widget type carrying one property of every kind.
    auto meta = QSharedPointer<MetaWidgetObject>::create();
    meta->displayName = QStringLiteral("Gauge");
    const QSharedPointer<const MetaObject> every = library->get(QStringLiteral("TestAllKinds"));
    for (auto it = every->properties.begin(); it != every->properties.end(); ++it)
        if (!it.key().startsWith(QLatin1Char('_')))
            meta->properties[it.key()] = it.value();
    meta->properties[QStringLiteral("labels")].description = QStringLiteral("Texts shown beside the values.");
    library->add(QStringLiteral("shots"), QStringLiteral("ShotGauge"), meta);

    PanelDocuments docs(library);
    auto document = docs.widget();
    QSharedPointer<BaseObject> gauge = PanelDocuments::addWidget(
        document->getWidgetContainer(), QStringLiteral("ShotGauge"), QStringLiteral("Fuel Gauge"), 10, 20, 120, 40);
    gauge->setProperty(QStringLiteral("count"), 25);
    gauge->setProperty(QStringLiteral("title"), QStringLiteral("Fuel"));
    gauge->setProperty(QStringLiteral("align"), QStringLiteral("TestAlignCenter"));
    gauge->setProperty(QStringLiteral("style"), QStringLiteral("TestFlagBold|TestFlagUnderline"));
    gauge->setProperty(QStringLiteral("labels"), QVariantList{QStringLiteral("Empty"), QStringLiteral("Full")});
    gauge->setProperty(QStringLiteral("values"), QVariantList{0, 100});
    gauge->makePropertyTarget(QStringLiteral("ratio"));
    gauge->setProperty(QStringLiteral("ratio"), 0.75);

    PropertyBrowser browser(library);
    browser.resize(460, 760);
    browser.treeView()->header()->resizeSection(0, 190);
    ListMap<QString, QVariant> extras;
    extras[QStringLiteral("Instances")] = 3;
    browser.setCurrentObject(gauge, extras);
    if (!HeadlessRules::showActive(&browser))
        return 1;
    bool ok = save(&browser, QDir(folder).filePath(QStringLiteral("propertybrowser.png")));

    QtVariantProperty* tint = browser.propertyRow(QStringLiteral("tint"));
    if (!tint || !browser.editItem(browser.items(tint).value(0)))
        return 1;
    ok = save(&browser, QDir(folder).filePath(QStringLiteral("propertybrowser-edit.png"))) && ok;
    QtVariantProperty* count = browser.propertyRow(QStringLiteral("count"));
    if (!count || !browser.editItem(browser.items(count).value(0)))
        return 1;
    ok = save(&browser, QDir(folder).filePath(QStringLiteral("propertybrowser-edit-number.png"))) && ok;

    // The header rows side by side, the last one in a browser as narrow as
    // a docked panel.
    QWidget strip;
    auto* layout = new QHBoxLayout(&strip);
    PropertyBrowser none(library, &strip);
    none.setCurrentObjects({});
    PropertyBrowser several(library, &strip);
    several.setCurrentObjects({gauge, document->getWidgetContainer()});
    PropertyBrowser narrow(library, &strip);
    narrow.setCurrentObject(gauge);
    for (PropertyBrowser* shown : {&none, &several, &narrow}) {
        shown->setFixedSize(shown == &narrow ? 170 : 260, 220);
        layout->addWidget(shown);
    }
    if (!HeadlessRules::showActive(&strip))
        return 1;
    ok = save(&strip, QDir(folder).filePath(QStringLiteral("propertybrowser-headers.png"))) && ok;
    return ok ? 0 : 1;
}
