// The previewed container and its objects: what is announced to the runner,
// how property edits travel, and the rectangle the previewed root covers on
// the emulated screen.
#include "SimPortal.h"

#include "SimMessageTypes.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicCodesmith.h>
#include <MetaLogicObject.h>
#include <MetaObject.h>
#include <MetaProperty.h>
#include <MetaRenderFunction.h>
#include <WidgetObject.h>

namespace {

// A null object counts as no widget, because dynamic_cast of a null pointer yields null.
bool isWidget(BaseObject const* object)
{
    return dynamic_cast<WidgetObject const*>(object) != nullptr;
}

} // namespace

// Switching goes in a fixed order: the old container, its root and its instances are disconnected,
// the stored state is cleared, and only then is the new container watched. A null container just
// detaches the old one.
void SimPortal::setPreviewContainer(QSharedPointer<ContainerObject> container)
{
    if (m_previewContainer) {
        QObject::disconnect(m_previewContainer->getSignals(), nullptr, this, nullptr);
        if (QSharedPointer<BaseObject> root = m_previewContainer->getRoot())
            QObject::disconnect(root->getSignals(), nullptr, this, nullptr);
    }
    // The connections made in addPreviewInstance() are cut while the list still names their
    // objects; otherwise edits of the old objects would go on reaching the runner.
    for (QSharedPointer<BaseObject> const& object : qAsConst(m_previewInstances))
        QObject::disconnect(object->getSignals(), nullptr, this, nullptr);
    // A leftover true would make updateRootRect() return early and ignore the new container's
    // geometry.
    m_rootIsPage = false;
    m_previewInstances.clear();

    m_previewContainer = container;
    if (m_socket)
        stopAndClear();

    if (container) {
        container->watchChildren(
            this, [this](QSharedPointer<BaseObject> object) { addPreviewInstance(object); },
            [this](QSharedPointer<BaseObject> object) { removePreviewInstance(object); }, false);
        if (container->getTypeName() == QLatin1String("_WidgetContainer")) {
            if (QSharedPointer<BaseObject> root = container->getRoot()) {
                root->watchProperty(
                    QStringLiteral("purpose"), this, [this](BaseObject*, QString const&, QVariant const& value) {
                        m_rootIsPage = value.toString() == QLatin1String("Page");
                        if (m_rootIsPage)
                            updateRootRectFromPixmap();
                    });
            }
            connect(container->getSignals(), &BaseObjectSignals::propertyChanged, this,
                [this](BaseObject* sender, QString const&, QVariant const&) { updateRootRect(sender); });
            // The connection above only reports later changes, so the present geometry is taken
            // here. This does nothing if the root is already known to be a page.
            updateRootRect(container.data());
        }
    }
    if (runStateMayBeSent())
        sendRunState();
}

void SimPortal::addPreviewInstance(QSharedPointer<BaseObject> object)
{
    if (!object)
        return;
    // Listed even without a connection: init() creates the listed objects on each new one.
    m_previewInstances.append(object);
    connect(object->getSignals(), &BaseObjectSignals::propertyChanged, this,
        [this](BaseObject* sender, QString const& name, QVariant const&) {
            // The changed value is ignored here because valueMessage() reads it from the object
            // again. readWhatIsLeft() nulls m_socket while it handles the last messages, so an
            // edit made meanwhile is not sent.
            if (m_socket && sender)
                changeObjectProperty(sender->getSharedPointer(), name);
        });
    if (m_socket)
        createObject(object);
}

void SimPortal::removePreviewInstance(QSharedPointer<BaseObject> object)
{
    if (!object)
        return;
    QObject::disconnect(object->getSignals(), nullptr, this, nullptr);
    for (int i = 0; i < m_previewInstances.size(); ++i) {
        if (m_previewInstances.at(i) == object) {
            m_previewInstances.removeAt(i);
            break;
        }
    }
    // Without a connection, leaving the list is enough, since the next replay no longer creates
    // the object.
    if (m_socket)
        destroy(object->getUuid().toString());
}

void SimPortal::createObject(QSharedPointer<BaseObject> const& object)
{
    QSharedPointer<BaseObject> const parent = object->getParent();
    QString const parentUuid = parent ? parent->getUuid().toString() : QString();
    QSharedPointer<MetaObject const> const type = object->getSafeType();
    QString include;
    uint kind = 0;
    if (auto logic = dynamic_cast<MetaLogicObject const*>(type.data())) {
        // 1 is a widget inside a widget, 2 a widget with another parent or none; everything else
        // stays 0.
        if (isWidget(object.data()))
            kind = parent && isWidget(parent.data()) ? 1 : 2;
        include = logic->include;
    } else if (auto function = dynamic_cast<MetaRenderFunction const*>(type.data())) {
        include = function->include;
    } else {
        return;
    }
    // The values that differ from the type's defaults travel in the same
    // write as the creation, which announces how many follow: the runner
    // holds the new instance back until they are all there, so that the
    // program never draws it at its type's defaults. Its depth comes right
    // behind them, in the same write, so that it is never stacked at the
    // default depth either.
    QByteArray values;
    // Counts value messages only, not the depth. With three properties off their defaults, one
    // plain, one hidden, and a hidden "_z" in the sort role, the count is 1 and one sort message
    // follows.
    quint32 valueCount = 0;
    QByteArray sort;
    for (auto it = type->properties.cbegin(); it != type->properties.cend(); ++it) {
        QString const& name = it.key();
        if (object->getProperty(name) == it.value().defaultValue)
            continue;
        QByteArray const value = valueMessage(object, name);
        if (!value.isEmpty()) {
            values += value;
            ++valueCount;
        } else {
            sort += sortMessage(object, name);
        }
    }
    send(createMessage(
             object->getUuid().toString(), object->getTypeName(), kind, parentUuid, QStringList{include}, valueCount)
        + values + sort);
}

// An empty result means the property does not travel as a value: it is unknown to the type, hidden
// or static. Callers take that as the cue to try sortMessage().
QByteArray SimPortal::valueMessage(QSharedPointer<BaseObject> const& object, QString const& name) const
{
    QSharedPointer<MetaObject const> const type = object->getSafeType();
    if (!type->properties.contains(name))
        return QByteArray();
    MetaProperty const& property = type->properties.value(name);
    if (property.hidden || property.isStatic)
        return QByteArray();
    QString cType;
    QString literal;
    LogicCodesmith::makeLiteral(object->getMetaLibrary(), cType, literal, object, name);
    int kind = 0;
    BinaryPropertyValue value;
    // Zeroed first, so that the value sent is defined even where makeBinary() does not set it.
    value.asInt64 = 0;
    LogicCodesmith::makeBinary(object->getMetaLibrary(), kind, value, object, name);
    return changePropertyMessage(object->getUuid().toString(), name, cType, literal, kind, value);
}

// Sends at most one message: the value if there is one, otherwise the depth, otherwise nothing.
void SimPortal::changeObjectProperty(QSharedPointer<BaseObject> const& object, QString const& name)
{
    QByteArray const value = valueMessage(object, name);
    if (!value.isEmpty()) {
        send(value);
        return;
    }
    QByteArray const sort = sortMessage(object, name);
    if (!sort.isEmpty())
        send(sort);
}

QByteArray SimPortal::sortMessage(QSharedPointer<BaseObject> const& object, QString const& name)
{
    QSharedPointer<MetaObject const> const type = object->getSafeType();
    // All three must hold: the name, its presence in the type and the sort role. Any other
    // property yields an empty message.
    if (name != QLatin1String("_z") || !type->properties.contains(name)
        || type->properties.value(name).role != MetaProperty::RoleSort)
        return QByteArray();
    return changeSortMessage(object->getUuid().toString(), object->getProperty(name).toFloat());
}

// --- The previewed root's rectangle --------------------------------------------------

void SimPortal::storeRootRect(QRect const& rect)
{
    // handleGraphics() comes here after every frame while the root is a page, and container edits
    // do otherwise, so an unchanged rectangle must not be sent again.
    if (rect == m_currentRootGlobalRect)
        return;
    // Stored before the connection is checked, because init() sends the stored rectangle to each
    // new runner.
    m_currentRootGlobalRect = rect;
    if (m_socket)
        rootGlobalRect(rect);
}

// The size follows the last frame received: a 320 x 200 pixmap gives the rectangle 0, 0, 320, 200.
// Before the first frame the pixmap may still be empty.
void SimPortal::updateRootRectFromPixmap()
{
    // A page always covers the whole emulated screen.
    if (m_rootIsPage)
        storeRootRect(QRect(0, 0, m_pixmap.width(), m_pixmap.height()));
}

void SimPortal::updateRootRect(BaseObject* container)
{
    // For a page the screen size wins, so moving or resizing the container leaves the rectangle
    // alone.
    if (m_rootIsPage || !container)
        return;
    storeRootRect(QRect(container->getProperty(QStringLiteral("x")).toInt(),
        container->getProperty(QStringLiteral("y")).toInt(), container->getProperty(QStringLiteral("width")).toInt(),
        container->getProperty(QStringLiteral("height")).toInt()));
}
