// Library rows of the designer's property browser offer the parameterless
// functions that return the property's type.
#include "ExtendedPropertyBrowser.h"

#include "BaseObject.h"
#include "MetaFunction.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "MetaType.h"
#include "PanelCatalogue.h"
#include "QtVariantProperty.h"

#include <gtest/gtest.h>

namespace {

// Each parameter name goes both into the ordered list and, typed int, into the properties. The
// default empty list gives the parameterless kind that a library row may offer.
QSharedPointer<MetaFunction> function(const char* returnType, QStringList parameters = {})
{
    auto fn = QSharedPointer<MetaFunction>::create();
    fn->returnType = QString::fromLatin1(returnType);
    fn->parameters = parameters;
    for (const QString& p : parameters)
        fn->properties[p].type = QStringLiteral("int");
    return fn;
}

TEST(ExtendedPropertyBrowser, LibraryRowsOfferMatchingParameterlessFunctions)
{
    PanelCatalogue catalogue;
    MetaLibrary* library = catalogue.library();
    const QString g = QStringLiteral("test");
    auto reference = QSharedPointer<MetaType>::create();
    // Both spellings of the type share this one MetaType, so the two rows under test differ only
    // in how their type is written.
    reference->editType = MetaVariable::EditLibrary;
    library->add(g, QStringLiteral("const vx_font_t *"), reference);
    library->add(g, QStringLiteral("vx_font_t*"), reference);

    // Spacing before the star must not matter, so fontSmall and fontLarge belong in both rows.
    // fontConst stays out even of the row whose own type is const, fontSized because of its
    // parameter and fontCount because of its return type.
    library->add(g, QStringLiteral("fontSmall"), function("vx_font_t *"));
    library->add(g, QStringLiteral("fontLarge"), function("vx_font_t*"));
    library->add(g, QStringLiteral("fontConst"), function("const vx_font_t *"));
    library->add(g, QStringLiteral("fontSized"), function("vx_font_t *", {"size"}));
    library->add(g, QStringLiteral("fontCount"), function("int"));
    // Not functions: a type and an enumeration of the same spelling.
    library->add(g, QStringLiteral("vx_font_t *"), reference);

    auto meta = QSharedPointer<MetaObject>::create();
    meta->displayName = QStringLiteral("Label");
    meta->properties[QStringLiteral("font")].type = QStringLiteral("const vx_font_t *");
    meta->properties[QStringLiteral("font")].displayName = QStringLiteral("Font");
    meta->properties[QStringLiteral("plain")].type = QStringLiteral("vx_font_t*");
    library->add(g, QStringLiteral("TestLabel"), meta);

    QSharedPointer<BaseObject> label = library->createObject(QStringLiteral("TestLabel"));
    // Stored before the browser gets the object, so the row has to pick up an existing value.
    label->setProperty(QStringLiteral("font"), QStringLiteral("fontLarge"));
    ExtendedPropertyBrowser browser(library);
    browser.setCurrentObject(label);

    // An empty entry comes first, then the names in alphabetical order rather than the order of
    // adding: index 1 is fontLarge, 2 is fontSmall.
    const QStringList offered{QString(), QStringLiteral("fontLarge"), QStringLiteral("fontSmall")};
    for (const char* name : {"font", "plain"}) {
        SCOPED_TRACE(name);
        QtVariantProperty* row = browser.propertyRow(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->attributeValue(QStringLiteral("enumNames")).toStringList(), offered);
    }
    EXPECT_EQ(browser.propertyRow("font")->valueText(), QString("fontLarge"));

    // Choosing an entry stores its name.
    browser.propertyRow("plain")->setValue(2);
    // The row is set by index, yet the object must hold the name at that index, not the number 2.
    EXPECT_EQ(label->getProperty("plain").toString(), QString("fontSmall"));
}

} // namespace
