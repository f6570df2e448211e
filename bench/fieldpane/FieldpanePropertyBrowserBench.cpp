// The property browser building the rows of an object of 200 properties of
// mixed kinds (numbers, text, flags, colours, choices, a few arrays), and
// moving the selection between two such objects.
// Goal: the rows of one object in under 20 ms.
#include "BenchApplication.h"
#include "BaseObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "PanelCatalogue.h"
#include "PropertyBrowser.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>

#include <memory>

namespace {

QApplication& application()
{
    return benchApplication<QApplication>("FieldpanePropertyBrowserBench");
}

// Members are initialised in the order declared, before the constructor body runs, and destroyed
// in reverse. The browser therefore goes before the objects it shows and before the catalogue
// whose library it was given.
struct Setup
{
    Setup()
    {
        MetaLibrary* library = catalogue.library();
        auto meta = QSharedPointer<MetaObject>::create();
        meta->displayName = QStringLiteral("Wide");
        const char* types[] = {"int", "double", "char *", "_Bool", "vx_argb32_t", "TestAlign", "TestFlags", "float"};
        for (int i = 0; i < 200; ++i) {
            MetaProperty p;
            p.type = QString::fromLatin1(types[i % 8]);
            p.displayName = QStringLiteral("Property %1").arg(i);
            p.description = QStringLiteral("The property number %1.").arg(i);
            // Eight properties, i = 24, 49 and so on to 199, become int arrays whatever type the
            // cycle gave them; p49, for one, would have been a double.
            if (i % 25 == 24) {
                p.type = QStringLiteral("int");
                p.array = true;
                p.defaultValue = QVariantList{1, 2, 3, 4};
            }
            meta->properties[QStringLiteral("p%1").arg(i)] = p;
        }
        library->add(QStringLiteral("bench"), QStringLiteral("Wide"), meta);
        a = library->createObject(QStringLiteral("Wide"));
        b = library->createObject(QStringLiteral("Wide"));
        // Assigns 67 of b's properties, p0 to p198 in steps of three, from a's values. The arrays
        // p24, p99 and p174 are among them.
        for (int i = 0; i < 200; i += 3)
            b->setProperty(QStringLiteral("p%1").arg(i), a->getProperty(QStringLiteral("p%1").arg(i)));
        browser = std::make_unique<PropertyBrowser>(library);
        browser->resize(420, 900);
        // Showing the window and handling its first events here keeps that cost out of the timed
        // loops.
        browser->show();
        QCoreApplication::processEvents();
    }

    // First: the catalogue's icons need the application.
    QApplication& app = application();
    PanelCatalogue catalogue;
    QSharedPointer<BaseObject> a;
    QSharedPointer<BaseObject> b;
    std::unique_ptr<PropertyBrowser> browser;
};

void BM_RowsOf200Properties(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        // Each timed pass starts from an empty selection, and the clearing is not measured. Events
        // are handled inside the timed part too, so work the browser posts for later counts
        // towards the result.
        state.PauseTiming();
        setup.browser->setCurrentObjects({});
        QCoreApplication::processEvents();
        state.ResumeTiming();
        setup.browser->setCurrentObject(setup.a);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RowsOf200Properties)->Unit(benchmark::kMillisecond);

void BM_SelectBetweenTwoObjects(benchmark::State& state)
{
    Setup setup;
    bool first = true;
    for (auto _ : state) {
        // The first pass fills an empty browser; later ones switch between two objects of the same
        // class, with no clearing in between.
        setup.browser->setCurrentObject(first ? setup.a : setup.b);
        QCoreApplication::processEvents();
        first = !first;
    }
}
BENCHMARK(BM_SelectBetweenTwoObjects)->Unit(benchmark::kMillisecond);

} // namespace
