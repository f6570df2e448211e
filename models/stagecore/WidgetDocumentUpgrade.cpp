/*
 * Brings the structure of a widget document up to date in place. run() fetches the containers,
 * puts misplaced objects where they belong, applies the version steps from oldest to newest, and
 * ends with a move that is made for all versions. The steps share the container members, and where
 * a step renames a property or output, it also adjusts the connections that name it. Order
 * matters, because later steps see the widgets, names and depths that earlier ones left.
 */
#include "WidgetDocumentUpgrade.h"

#include "MetaRenderFunction.h"
#include "MetaWidgetObject.h"
#include "WidgetDocument.h"

#include "Connection.h"
#include "ContainerObject.h"
#include "MetaLibrary.h"

#include <QHash>

namespace {

const QString kWidgetSuper = QStringLiteral("_Widget");

bool isWidget(const QSharedPointer<BaseObject>& object)
{
    return !object->getSafeType().dynamicCast<const MetaWidgetObject>().isNull();
}

bool isRenderFunction(const QSharedPointer<BaseObject>& object)
{
    return !object->getSafeType().dynamicCast<const MetaRenderFunction>().isNull();
}

QList<QSharedPointer<BaseObject>> below(const QSharedPointer<BaseObject>& root, bool sorted)
{
    // Copies the walk into a list, so callers may move or replace objects while they go through
    // it. A null root gives an empty list, which lets repairContainers() work without an actor
    // container.
    QList<QSharedPointer<BaseObject>> result;
    if (!root)
        return result;
    for (const QSharedPointer<BaseObject>& object : root->recursive(sorted, false))
        result.append(object);
    return result;
}

// The depth with its sense reversed; a zero depth stays a plain zero.
QVariant reversedDepth(const QSharedPointer<BaseObject>& widget)
{
    // Subtracting from 0.0 gives +0.0 for a zero depth, where a minus sign would give -0.0. A
    // depth of 2.5 becomes -2.5.
    return 0.0 - widget->getProperty(QStringLiteral("_z")).toDouble();
}

Connection::ConnectionType connectionType(int value)
{
    return static_cast<Connection::ConnectionType>(value);
}

} // namespace

WidgetDocumentUpgrade::WidgetDocumentUpgrade(WidgetDocument* document)
    : m_Document(document)
{ }

void WidgetDocumentUpgrade::run()
{
    m_Widgets = m_Document->getWidgetContainer();
    m_Nodes = m_Document->getNodeContainer();
    m_Connections = m_Document->getConnectionContainer();
    m_Actors = m_Document->findChildByType(QStringLiteral("_ActorContainer")).dynamicCast<ContainerObject>();
    if (!m_Widgets || !m_Nodes || !m_Connections)
        return;

    // Comes before the version steps because they look for widgets in the widget container only.
    repairContainers();

    // A document of version 30105, for example, goes through replaceBitmapWidgets(),
    // reverseDepth() and renameSwitchCell(); one without a version reads as 0 and goes through all
    // six steps.
    const int version = m_Document->getProperty(QStringLiteral("_version")).toInt();
    if (version < 30101)
        wrapInFixedLayout();
    if (version < 30103)
        renameSliderRange();
    if (version < 30104)
        setPurpose();
    if (version < 30107)
        replaceBitmapWidgets();
    if (version < 30109)
        reverseDepth();
    if (version < 30110)
        renameSwitchCell();

    moveRenderFunctions();
}

QList<QSharedPointer<BaseObject>> WidgetDocumentUpgrade::allWidgets(bool sorted) const
{
    return below(m_Widgets, sorted);
}

QList<QSharedPointer<Connection>> WidgetDocumentUpgrade::allConnections() const
{
    QList<QSharedPointer<Connection>> result;
    for (const QSharedPointer<BaseObject>& object : below(m_Connections, false)) {
        if (QSharedPointer<Connection> connection = object.dynamicCast<Connection>())
            result.append(connection);
    }
    return result;
}

void WidgetDocumentUpgrade::repairContainers()
{
    QList<QSharedPointer<BaseObject>> widgets;
    QList<QSharedPointer<BaseObject>> renderFunctions;
    // Render functions found among the nodes stay, since that is their place; from the actors both
    // kinds are taken.
    for (const QSharedPointer<BaseObject>& object : below(m_Nodes, true)) {
        if (isWidget(object))
            widgets.append(object);
    }
    for (const QSharedPointer<BaseObject>& object : below(m_Actors, true)) {
        if (isWidget(object))
            widgets.append(object);
        else if (isRenderFunction(object))
            renderFunctions.append(object);
    }
    const QString active = QStringLiteral("_active");
    // Each widget is added directly to the widget container, so one that was nested in another
    // ends up beside it. Moved objects are also switched off.
    for (const QSharedPointer<BaseObject>& widget : widgets) {
        widget->removeFromParent();
        widget->setProperty(active, false);
        m_Widgets->add(widget);
    }
    for (const QSharedPointer<BaseObject>& function : renderFunctions) {
        function->removeFromParent();
        function->setProperty(active, false);
        m_Nodes->add(function);
    }
}

// Works in stages: rebuild widgets of unknown type, wrap everything in a fixed layout if there is
// no layout yet, turn geometry nodes into one interface node, then redirect connections.
// Connections come last because they need the ids of the final widgets and of the interface node.
void WidgetDocumentUpgrade::wrapInFixedLayout()
{
    const MetaLibrary* library = m_Document->getMetaLibrary();

    // Collect first: replacing a widget moves its children, and a walk over a
    // tree that changes under it would miss them.
    const QList<QSharedPointer<BaseObject>> found = allWidgets(true);
    bool anyLayout = false;
    QList<QSharedPointer<BaseObject>> work;
    for (const QSharedPointer<BaseObject>& widget : found) {
        if (widget->getTypeName().startsWith(QLatin1String("Vx_Kro_Layout_")))
            anyLayout = true;
        // A type the library does not know is rebuilt under its own name with _Widget as its
        // parent type; the work list then holds the replacement, not the old object.
        if (library->get(widget->getTypeName())) {
            work.append(widget);
            continue;
        }
        QSharedPointer<BaseObject> replacement = library->createObjectEx(widget->getTypeName(), kWidgetSuper);
        replacement->replaceAndInvalidate(widget);
        work.append(replacement);
    }

    // A single layout anywhere leaves nesting, geometry and depth alone. Otherwise the collected
    // widgets all become direct children of one new fixed layout, including those that were nested
    // in other widgets.
    if (!anyLayout) {
        QSharedPointer<BaseObject> fixed = library->createObjectEx(QStringLiteral("Vx_Kro_Layout_Fixed"), kWidgetSuper);
        fixed->setName(QStringLiteral("Fixed Position"));
        m_Widgets->add(fixed);
        if (QSharedPointer<ContainerObject> layout = fixed.dynamicCast<ContainerObject>()) {
            for (const QSharedPointer<BaseObject>& widget : work)
                layout->add(widget);
        }
        static const char* const geometry[][2]
            = {{"_widgetX", "X"}, {"_widgetY", "Y"}, {"_widgetWidth", "Width"}, {"_widgetHeight", "Height"}};
        const bool page = m_Document->getTypeName() != QLatin1String("_WidgetDocument");
        for (const QSharedPointer<BaseObject>& widget : work) {
            for (const auto& pair : geometry)
                widget->setProperty(QLatin1String(pair[0]), widget->getProperty(QLatin1String(pair[1])));
            // Pages wrapped here pass through reverseDepth() later, so their depth is turned
            // twice: 5 becomes -5 here and 5 again there. Widget documents are turned once.
            if (page)
                widget->setProperty(QStringLiteral("_z"), reversedDepth(widget));
        }
    }

    // Old documents reached their geometry through input or variable nodes.
    static const char* const inputs[][3] = {{"X", "x", "_widgetGlobalX"}, {"Y", "y", "_widgetGlobalY"},
        {"Width", "width", "_widgetGlobalWidth"}, {"Height", "height", "_widgetGlobalHeight"}};
    // Maps the id of each geometry node to the interface output that takes its place. A node named
    // Width leads to _widgetGlobalWidth, and its value, say 250, becomes the width of the widget
    // container.
    QHash<QUuid, QString> geometrySources;
    QList<QSharedPointer<BaseObject>> obsolete;
    bool havePosition = false;
    int x = 0;
    int y = 0;
    for (const QSharedPointer<BaseObject>& node : below(m_Nodes, true)) {
        const QString type = node->getTypeName();
        const bool input = type == QLatin1String("_LogicBlockInput");
        if (!input && type != QLatin1String("_LogicBlockVariable"))
            continue;
        for (const auto& entry : inputs) {
            if (node->getName() != QLatin1String(entry[0]))
                continue;
            if (!havePosition) {
                havePosition = true;
                x = node->getX();
                y = node->getY();
            }
            obsolete.append(node);
            geometrySources.insert(node->getUuid(), QLatin1String(entry[2]));
            // An input keeps its value in `default`, a variable in `value`.
            const QVariant value = node->getProperty(input ? QStringLiteral("default") : QStringLiteral("value"));
            m_Widgets->setProperty(QLatin1String(entry[1]), value);
            break;
        }
    }
    // Connections still name the removed nodes by id; the loop over connections below points them
    // at the interface node.
    for (const QSharedPointer<BaseObject>& node : obsolete)
        node->removeFromParent();

    QSharedPointer<BaseObject> interface = library->createObject(QStringLiteral("_WidgetInterface"));
    if (havePosition && interface) {
        interface->setX(x);
        interface->setY(y);
        m_Nodes->add(interface);
    }

    // Gathered after replacing and wrapping, so that it holds the ids of the widgets now in the
    // tree.
    QSet<QUuid> widgetIds;
    for (const QSharedPointer<BaseObject>& widget : allWidgets(false))
        widgetIds.insert(widget->getUuid());

    static const char* const renames[][2] = {{"X", "_widgetX"}, {"Y", "_widgetY"}, {"Width", "_widgetWidth"},
        {"Height", "_widgetHeight"}, {"_active", "_widgetActive"}};
    for (const QSharedPointer<Connection>& connection : allConnections()) {
        const QUuid source = connection->getSourceObject();
        if (!source.isNull() && geometrySources.contains(source)) {
            if (!havePosition || !interface)
                continue;
            connection->setSourceObject(interface->getUuid());
            connection->setSourceConnector(geometrySources.value(source));
            // Type 3 becomes 5 when the source moves to the interface node; other types stay.
            if (connection->getConnectionType() == connectionType(3))
                connection->setConnectionType(connectionType(5));
            continue;
        }
        if (!widgetIds.contains(connection->getTargetObject()))
            continue;
        const QString connector = connection->getTargetConnector();
        for (const auto& rename : renames) {
            if (connector != QLatin1String(rename[0]))
                continue;
            connection->setTargetConnector(QLatin1String(rename[1]));
            const int type = connection->getConnectionType();
            // Types 3, 4 and 5 become 7, 8 and 9, and other types stay. A connection of type 4 to
            // a widget's X ends as type 8 on _widgetX.
            if (type >= 3 && type <= 5)
                connection->setConnectionType(connectionType(type + 4));
            break;
        }
    }
}

void WidgetDocumentUpgrade::renameSliderRange()
{
    QSet<QUuid> sliders;
    for (const QSharedPointer<BaseObject>& widget : allWidgets(false)) {
        if (widget->getTypeName() != QLatin1String("Vx_Kro_Slider"))
            continue;
        // The value is copied, not moved: a Range of 100 gives a Max of 100. Connections to Range
        // are renamed below, or they would go on feeding the old name.
        widget->setProperty(QStringLiteral("Max"), widget->getProperty(QStringLiteral("Range")));
        sliders.insert(widget->getUuid());
    }
    for (const QSharedPointer<Connection>& connection : allConnections()) {
        if (sliders.contains(connection->getTargetObject())
            && connection->getTargetConnector() == QLatin1String("Range"))
            connection->setTargetConnector(QStringLiteral("Max"));
    }
}

void WidgetDocumentUpgrade::setPurpose()
{
    QString purpose = QStringLiteral("Widget");
    // The layout flag wins over the document type, so a page with that flag set gets Layout. A
    // missing flag reads as false.
    if (m_Document->getProperty(QStringLiteral("layout")).toBool())
        purpose = QStringLiteral("Layout");
    else if (m_Document->getTypeName() == QLatin1String("_PageDocument"))
        purpose = QStringLiteral("Page");
    m_Document->setProperty(QStringLiteral("purpose"), purpose);
}

void WidgetDocumentUpgrade::replaceBitmapWidgets()
{
    const MetaLibrary* library = m_Document->getMetaLibrary();
    const QString active = QStringLiteral("_active");
    QList<QSharedPointer<BaseObject>> bitmaps;
    for (const QSharedPointer<BaseObject>& widget : allWidgets(false)) {
        if (widget->getTypeName() != QLatin1String("Vx_Kro_Render_Bitmap"))
            continue;
        // Bitmaps that were explicitly switched off are left as they are.
        if (widget->isPropertyDefault(active) || widget->getProperty(active).toBool())
            bitmaps.append(widget);
    }
    // Leaving here means that _upgrade is set only when at least one bitmap is replaced.
    if (bitmaps.isEmpty())
        return;
    m_Document->setProperty(QStringLiteral("_upgrade"), true);

    static const char* const copies[][2]
        = {{"_widgetX", "x"}, {"_widgetY", "y"}, {"Color", "c"}, {"BitmapCell", "bitmapCell"}};
    QSet<QUuid> images;
    for (const QSharedPointer<BaseObject>& old : bitmaps) {
        QSharedPointer<BaseObject> image = library->createObjectEx(QStringLiteral("Vx_Kro_Image"), kWidgetSuper);
        image->replaceAndInvalidate(old);
        // Each pair is the new name, then the old one. The replaced object can still be read
        // because the bitmaps list holds a reference to it.
        for (const auto& copy : copies)
            image->setProperty(QLatin1String(copy[0]), old->getProperty(QLatin1String(copy[1])));
        images.insert(image->getUuid());
    }

    static const char* const renames[][2] = {{"x", "_widgetX"}, {"y", "_widgetY"}, {"c", "Color"}};
    for (const QSharedPointer<Connection>& connection : allConnections()) {
        if (!images.contains(connection->getTargetObject()))
            continue;
        const QString connector = connection->getTargetConnector();
        if (connector == QLatin1String("bitmapCell")) {
            connection->setTargetConnector(QStringLiteral("BitmapCell"));
            continue;
        }
        for (const auto& rename : renames) {
            if (connector != QLatin1String(rename[0]))
                continue;
            connection->setTargetConnector(QLatin1String(rename[1]));
            const int type = connection->getConnectionType();
            // Type 4 becomes 8, 5 becomes 9 and everything else 7, unlike in wrapInFixedLayout(),
            // where types outside 3 to 5 are kept.
            connection->setConnectionType(connectionType(type == 4 ? 8 : type == 5 ? 9 : 7));
            break;
        }
    }
}

void WidgetDocumentUpgrade::reverseDepth()
{
    const QString z = QStringLiteral("_z");
    // Layouts are included. A second pass would restore the old sign, so the version test in run()
    // has to keep newer documents out.
    for (const QSharedPointer<BaseObject>& widget : allWidgets(false))
        widget->setProperty(z, reversedDepth(widget));
}

void WidgetDocumentUpgrade::renameSwitchCell()
{
    const QString info = QStringLiteral("BitmapInfo");
    QSet<QUuid> cells;
    // Searches the whole document, so cells outside the widget container are found too.
    for (const QSharedPointer<BaseObject>& object : below(m_Document->getSharedPointer(), false)) {
        if (object->getTypeName() != QLatin1String("Vx_Kro_SwitchBitmapCell"))
            continue;
        const QString text = object->getProperty(info).toString();
        // A text such as Arrow becomes Arrow_0, while an empty one stays empty instead of turning
        // into a bare _0. The cell's connections are renamed in both cases.
        if (!text.isEmpty())
            object->setProperty(info, text + QStringLiteral("_0"));
        cells.insert(object->getUuid());
    }
    for (const QSharedPointer<Connection>& connection : allConnections()) {
        if (cells.contains(connection->getSourceObject())
            && connection->getSourceConnector() == QLatin1String("BitmapCell"))
            connection->setSourceConnector(QStringLiteral("_return"));
    }
}

void WidgetDocumentUpgrade::moveRenderFunctions()
{
    // Runs for every version. It has to follow replaceBitmapWidgets(), which looks only in the
    // widget container and would miss a bitmap already moved to the nodes.
    QList<QSharedPointer<BaseObject>> functions;
    for (const QSharedPointer<BaseObject>& object : allWidgets(false)) {
        if (isRenderFunction(object))
            functions.append(object);
    }
    for (const QSharedPointer<BaseObject>& function : functions)
        m_Nodes->add(function);
}
