/*
 * Defines an object type that adds no data to its base class and enters it in a type library,
 * together with the factory that makes its instances.
 */
#include "SourceFile.h"

#include <MetaLibrary.h>
#include <MetaObject.h>

const QString SourceFile::kTypeName = QStringLiteral("_SourceFile");

SourceFile::SourceFile(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : BaseObject(library, typeName, superTypeName)
{ }

SourceFile::~SourceFile() = default;

void SourceFile::registerMetaObjects(MetaLibrary* library)
{
    if (library->get(kTypeName))
        return;
    auto meta = QSharedPointer<MetaObject>::create();
    meta->displayName = QStringLiteral("Source File");
    meta->icon = QIcon(QStringLiteral(":/icons/script-code.png"));
    // The factory captures nothing and takes the library as an argument, so it does not depend on
    // the registering call.
    meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
        return (new SourceFile(lib, type, super))->getSharedPointer();
    };
    library->add(kTypeName, kTypeName, meta);
}
