/*
 * Builds the filter that picks the library functions a property may offer, by comparing type names
 * as text with their spaces removed.
 */
#include "ExtendedPropertyBrowser.h"

#include "MetaFunction.h"

ExtendedPropertyBrowser::ExtendedPropertyBrowser(const MetaLibrary* library, QWidget* parent)
    : PropertyBrowser(library, parent)
{ }

ExtendedPropertyBrowser::~ExtendedPropertyBrowser() = default;

PropertyBrowser::LibraryFilter ExtendedPropertyBrowser::getLibraryFilter(
    QSharedPointer<BaseObject>, QString, const MetaProperty& meta)
{
    // "const " is dropped from the property's type only: a function that
    // returns a const type never matches.
    QString wanted = meta.type;
    // For example, "const Font *" becomes "Font*" and matches a function returning "Font *".
    wanted.remove(QStringLiteral("const "));
    wanted.remove(QLatin1Char(' '));
    // The filter runs after this function has returned, so it holds its own copy of the name.
    return [wanted](const QString&, QSharedPointer<const MetaObject> entry) {
        const auto function = entry.dynamicCast<const MetaFunction>();
        if (!function || !function->parameters.isEmpty())
            return false;
        QString returned = function->returnType;
        returned.remove(QLatin1Char(' '));
        return returned == wanted;
    };
}
