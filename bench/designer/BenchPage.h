#pragma once

#include <Connection.h>
#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <MetaParser.h>
#include <WidgetDocument.h>

#include <QDir>
#include <QDirIterator>
#include <QStringList>

#include <utility>

// What the designer benchmarks open: pages of the size users make, built
// from the shipped widget libraries.

// Reads the headers of the widget libraries under `librariesDir` (the data
// folder's Libraries/, or its sources) into the catalogue, as a project that
// links them has them.
inline void readWidgetLibraries(MetaLibrary* library, QString const& librariesDir)
{
    MetaParser parser(library);
    QStringList headers;
    for (char const* name : {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"}) {
        QDirIterator it(QDir(librariesDir).filePath(QLatin1String(name)), {QStringLiteral("*.h")}, QDir::Files,
            QDirIterator::Subdirectories);
        // Clean paths name the catalogue groups the designer reads them into.
        while (it.hasNext())
            headers.append(QDir::cleanPath(it.next()));
    }
    headers.sort();
    for (QString const& header : qAsConst(headers)) {
        if (!header.contains(QLatin1String("/Simulation/")))
            parser.parseFile(header);
    }
}

// What fillBenchPage makes, for the benchmarks' counters.
constexpr int kBenchPageWidgets = 20;
constexpr int kBenchPageNodes = 15;
constexpr int kBenchPageWires = 14;

// A page of 20 widgets (a fixed layout holding labels, buttons, sliders and
// number displays) with its logic: each button's and slider's signal raised
// as a signal of the page, and a slot that writes an input of the page into
// a variable shown as an output: 15 logic nodes and 14 wires.
inline void fillBenchPage(MetaLibrary const* library, QSharedPointer<WidgetDocument> const& page)
{
    page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    auto widget = [&](QString const& type, QString const& name) {
        QSharedPointer<BaseObject> object = library->createObjectEx(type, QStringLiteral("_Widget"));
        object->setName(name);
        return object;
    };
    QSharedPointer<BaseObject> const body = widget(QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("Body"));
    page->getWidgetContainer()->add(body);
    auto nodes = page->getNodeContainer();
    auto wires = page->getConnectionContainer();
    int y = 0;
    auto node = [&](char const* type, QString const& name,
                    std::initializer_list<std::pair<char const*, QVariant>> properties = {}) {
        QSharedPointer<BaseObject> object = library->createObject(QLatin1String(type));
        object->setName(name);
        object->setY(y += 60);
        for (auto const& property : properties)
            object->setProperty(QLatin1String(property.first), property.second);
        nodes->add(object);
        return object;
    };
    auto wire = [&](QSharedPointer<BaseObject> const& from, char const* out, QSharedPointer<BaseObject> const& to,
                    char const* in, Connection::ConnectionType type) {
        auto connection = library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
        connection->setConnectionType(type);
        connection->setSourceObject(from->getUuid());
        connection->setSourceConnector(QLatin1String(out));
        connection->setTargetObject(to->getUuid());
        connection->setTargetConnector(QLatin1String(in));
        wires->add(connection);
    };
    char const* const types[] = {"Vx_Kro_Label", "Vx_Kro_Button", "Vx_Kro_Slider", "Vx_Kro_Number"};
    for (int i = 1; i < kBenchPageWidgets; ++i) {
        QString const type = QLatin1String(types[i % 4]);
        QSharedPointer<BaseObject> const made = widget(type, type.mid(7) + QString::number(i));
        made->setProperty(QStringLiteral("_widgetX"), (i % 4) * 200);
        made->setProperty(QStringLiteral("_widgetY"), (i / 4) * 90);
        body.dynamicCast<ContainerObject>()->add(made);
        if (i % 4 == 1 || i % 4 == 2) {
            auto raised = node("_LogicBlockSignal", made->getName() + QStringLiteral("Changed"));
            wire(made, i % 4 == 1 ? "Clicked" : "ValueChanged", raised, "slot", Connection::SignalSlot);
        }
    }
    auto refresh = node("_LogicBlockSlot", QStringLiteral("Refresh"));
    auto level = node("_LogicBlockInput", QStringLiteral("Level"), {{"_type", "int"}, {"default", 50}});
    auto writer = node("_LogicVariableWriter", QStringLiteral("Store"), {{"_type", "int"}});
    auto shown = node("_LogicBlockVariable", QStringLiteral("Shown"), {{"_type", "int"}});
    auto output = node("_LogicBlockOutput", QStringLiteral("Level Shown"), {{"_type", "int"}});
    wire(refresh, "signal", writer, "write", Connection::SignalSlot);
    wire(level, "value", writer, "value", Connection::OutputInput);
    wire(writer, "target", shown, "value", Connection::WriterVariable);
    wire(shown, "value", output, "value", Connection::VariableInput);
}

// The sizes of a project of `pages` such pages, as benchmark counters.
template <class State>
void countBenchPages(State& state, int pages)
{
    state.counters["pages"] = pages;
    state.counters["widgets"] = pages * kBenchPageWidgets;
    state.counters["logic_nodes"] = pages * kBenchPageNodes;
    state.counters["wires"] = pages * kBenchPageWires;
}
