// Preview instances: the records of announced objects, the live instances
// inside the compiled program with their order, and the property setters,
// direct ones for binary values and compiled modules for C literals.
#include "SimRunner.h"

#include "HostSymbols.h"

#include <libtcc.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

// An include name is pasted between double quotes into compiled C: it may
// hold no quote, angle bracket, backslash or line break.
bool isSafeInclude(QString const& name)
{
    // NUL is in the set as well: setterJobs hands the source to tcc as a C string, which a NUL
    // would cut short.
    static QRegularExpression const bad(QStringLiteral("[\"<>\\\\\\r\\n\\x00]"));
    // An empty name is refused too. All text setters of a batch share one module, so one include
    // that fails to compile would cost every instance in it its values.
    return !name.isEmpty() && !name.contains(bad);
}

// A function of the loaded program as the generated C needs it: the type for its declaration and
// the address bound to its name. For a setter cType is the type of the value parameter, for a data
// source the return type.
struct SetterEntry
{
    QString cType;
    void* address = nullptr;
};

// What one application of property values gathers before it applies them.
struct SetterBatch
{
    // A set, because several objects may name the same header.
    QSet<QString> includes;
    // Keyed by symbol name, so that the generated source declares a setter once however many
    // instances use it.
    QMap<QString, SetterEntry> setters;
    QMap<QString, SetterEntry> dataSources;
    // Keyed by instance uuid. The calls for one instance pile up here as text and become the body
    // of one function.
    QMap<QString, QString> code;
    // Each call has its setter address and value bound already; only the context is filled in when
    // the job runs.
    QList<QPair<QString, std::function<void(void*)>>> binaryCalls;
};

// Picks the C signature by kind, since a setter must be called with exactly the parameter type it
// was compiled for. The value is only a carrier of 64 bits: -1 reaches the setter as -1 with kind
// 4 and as 255 with kind 8.
std::function<void(void*)> binaryCall(void* address, qint32 kind, qint64 value)
{
    quint64 const bits = quint64(value);
    switch (kind) {
    case 1:
        return [=](void* c) { reinterpret_cast<void (*)(void*, qint64)>(address)(c, qint64(bits)); };
    case 2:
        return [=](void* c) { reinterpret_cast<void (*)(void*, qint32)>(address)(c, qint32(bits)); };
    case 3:
        return [=](void* c) { reinterpret_cast<void (*)(void*, qint16)>(address)(c, qint16(bits)); };
    case 4:
        return [=](void* c) { reinterpret_cast<void (*)(void*, qint8)>(address)(c, qint8(bits)); };
    case 5:
        return [=](void* c) { reinterpret_cast<void (*)(void*, quint64)>(address)(c, bits); };
    case 6:
        return [=](void* c) { reinterpret_cast<void (*)(void*, quint32)>(address)(c, quint32(bits)); };
    case 7:
        return [=](void* c) { reinterpret_cast<void (*)(void*, quint16)>(address)(c, quint16(bits)); };
    case 8:
        return [=](void* c) { reinterpret_cast<void (*)(void*, quint8)>(address)(c, quint8(bits)); };
    // The bits are copied, not converted: 0x3FF0000000000000 becomes 1.0. A plain cast would turn
    // the integer into a huge number instead.
    case 9: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return [=](void* c) { reinterpret_cast<void (*)(void*, double)>(address)(c, d); };
    }
    // A float sits in the low 32 bits, so 0x3F800000 becomes 1.0f; the high half is dropped.
    case 10: {
        quint32 const low = quint32(bits);
        float f;
        std::memcpy(&f, &low, sizeof f);
        return [=](void* c) { reinterpret_cast<void (*)(void*, float)>(address)(c, f); };
    }
    // Kinds outside 1 to 10 give an empty function, which addToBatch tests for and reports.
    default:
        return nullptr;
    }
}

} // namespace

// Binds an instance to the loaded program by building symbol names from its type: for "Button"
// these are Button__Create__KRO, Button_Start and so on. A symbol that is not found leaves a null
// pointer, so each pointer must be tested before it is called.
void SimRunner::resolveInstanceFunctions(PreviewInstance& instance, QString const& typeName)
{
    using Fn = PreviewInstance::ContextFunction;
    // The context is forgotten here, not destroyed. A live one must go through
    // destroyInstanceContext first, or its end and destroy functions are not called.
    instance.context = nullptr;
    instance.create = reinterpret_cast<PreviewInstance::CreateFunction>(programSymbol(typeName + "__Create__KRO"));
    instance.destroy = reinterpret_cast<Fn>(programSymbol(typeName + "__Destroy__KRO"));
    instance.start = reinterpret_cast<Fn>(programSymbol(typeName + "_Start"));
    instance.update = reinterpret_cast<Fn>(programSymbol(typeName + "_Update"));
    instance.render = reinterpret_cast<Fn>(programSymbol(typeName + "_Render"));
    instance.idle = reinterpret_cast<Fn>(programSymbol(typeName + "_Idle"));
    instance.end = reinterpret_cast<Fn>(programSymbol(typeName + "_End"));
    // A widget type may leave out any of these five functions and gets the framework's general
    // one, each decided on its own. Create and destroy have no such substitute.
    if (instance.isWidget()) {
        if (!instance.start)
            instance.start = reinterpret_cast<Fn>(programSymbol(QStringLiteral("Vx_Kro_Widget_Start")));
        if (!instance.update)
            instance.update = reinterpret_cast<Fn>(programSymbol(QStringLiteral("Vx_Kro_Widget_Update")));
        if (!instance.render)
            instance.render = reinterpret_cast<Fn>(programSymbol(QStringLiteral("Vx_Kro_Widget_Render")));
        if (!instance.idle)
            instance.idle = reinterpret_cast<Fn>(programSymbol(QStringLiteral("Vx_Kro_Widget_Idle")));
        if (!instance.end)
            instance.end = reinterpret_cast<Fn>(programSymbol(QStringLiteral("Vx_Kro_Widget_End")));
    }
    instance.rectX = instance.rectY = instance.rectWidth = instance.rectHeight = 0;
}

// Renews the function pointers of all instances from the type names in their records. When
// destroyInstance has dropped a record but its removal job has not run yet, value() yields a
// default record with an empty type name.
void SimRunner::reresolveAllInstances()
{
    std::lock_guard<std::recursive_mutex> lock(simulationMutex);
    sortInstances();
    for (auto it = instances.begin(); it != instances.end(); ++it)
        resolveInstanceFunctions(*it, announcedObjects.value(it.key()).typeName);
}

// Puts widgets before other instances, then higher z first. Widgets with z 1 and 5 and a
// non-widget with z 9 come out as 5, 1, 9. The uuid settles equal z, so the result does not depend
// on the order of creation. Callers hold simulationMutex.
void SimRunner::sortInstances()
{
    std::stable_sort(instanceOrder.begin(), instanceOrder.end(), [this](QString const& a, QString const& b) {
        // operator[] would insert an entry for an unknown uuid. addInstance and removeInstance
        // change the list and the map together, so each listed uuid has its entry.
        PreviewInstance const& x = instances[a];
        PreviewInstance const& y = instances[b];
        if (x.isWidget() != y.isWidget())
            return x.isWidget();
        if (x.z > y.z)
            return true;
        if (y.z > x.z)
            return false;
        return a < b;
    });
}

// Creates the context and runs the type's start function at once, so property setters run after
// start and can override what it set. A type lacking either create or destroy gets no context,
// since one without the other could not be cleaned up.
void SimRunner::createInstanceContext(PreviewInstance& instance)
{
    linkedChildren.clear();
    if (instance.create && instance.destroy)
        instance.context = instance.create();
    if (instance.start && instance.context)
        instance.start(instance.context);
}

// Runs inside a program job. The first instance under a uuid stays; a second one is ignored.
void SimRunner::addInstance(QString const& uuid, PreviewInstance const& instance)
{
    std::unique_lock<std::recursive_mutex> lock(simulationMutex);
    if (instances.contains(uuid))
        return;
    instanceOrder.append(uuid);
    instances.insert(uuid, instance);
    // Released before create and start run, so that this function does not hold the lock during
    // calls into the compiled program.
    lock.unlock();
    // The entry in the map is passed, not the parameter, because the new context has to be stored
    // there. Before the program has started no context is made; startPreviewInstances does that
    // later.
    if (programStarted)
        createInstanceContext(instances[uuid]);
}

// Works in two steps: the record goes at once, so later property changes report a missing
// instance, while the live instance is removed by a program job. A uuid without a record is
// ignored, so a repeated call does nothing.
void SimRunner::destroyInstance(QString const& uuid)
{
    if (!announcedObjects.remove(uuid))
        return;
    postToProgram([this, uuid] { removeInstance(uuid); });
}

// The context has to be destroyed while the entry is still in the map, because
// destroyInstanceContext finds it by uuid. With the entry gone, the pointer to the context would
// be lost.
void SimRunner::removeInstance(QString const& uuid)
{
    if (!instances.contains(uuid))
        return;
    if (programStarted)
        destroyInstanceContext(uuid);
    std::lock_guard<std::recursive_mutex> lock(simulationMutex);
    instances.remove(uuid);
    instanceOrder.removeOne(uuid);
}

// Runs end, unhooks the widget links, then runs destroy. Child widgets are only detached: their
// contexts live on and must not stay linked to a parent that is about to go. Without a context it
// does nothing, so a second call has no effect.
void SimRunner::destroyInstanceContext(QString const& uuid)
{
    auto it = instances.find(uuid);
    if (it == instances.end() || !it->context)
        return;
    void* const context = it->context;
    // A new context may reuse this one's address: link everything afresh.
    linkedChildren.clear();
    if (it->end)
        it->end(context);
    if (framework.widgetsAvailable()) {
        for (QString const& other : qAsConst(instanceOrder)) {
            PreviewInstance const& child = instances[other];
            if (child.context && child.isWidget() && child.parentUuid == uuid)
                framework.detach(child.context);
        }
        if (it->isWidget())
            framework.detach(context);
    }
    it = instances.find(uuid);
    if (it->destroy)
        it->destroy(context);
    // Marks the instance as having no context: callWithContext then drops late setters, and
    // startPreviewInstances may create a new one.
    it->context = nullptr;
}

// Stores the value for later starts and marks its name as pending. Pending is a set of names, so
// if a property changes twice before the next application, only the last value is applied.
void SimRunner::changeProperty(QString const& uuid, QString const& property, RecordedProperty const& value)
{
    auto it = announcedObjects.find(uuid);
    if (it == announcedObjects.end()) {
        QString const text
            = QStringLiteral("Setting property failed, instance does not exist with name ") + uuid.toHtmlEscaped();
        postToMain([this, text] { sendLog(QStringLiteral("RUN"), 0, text); });
        return;
    }
    it->properties.insert(property, value);
    it->pendingProperties.insert(property);
    // A value with a binary form costs no compiling: the running preview
    // gets it now instead of at the next update, a frame sooner. Its
    // setter still runs as a program job between frames, and C text values
    // keep waiting for the update so that those of one frame share a module.
    if (value.binaryKind == 0 || !previewing || !programStarted || stopping || building)
        return;
    {
        // Test and set happen under one lock, so that two callers cannot both go on.
        // applyPendingProperties clears the flag at its end.
        std::lock_guard<std::recursive_mutex> lock(simulationMutex);
        if (applyingProperties)
            return; // the queued application will take it
        applyingProperties = true;
    }
    // Takes what is pending in all records, not only this value; C text already waiting is
    // compiled along with it.
    applyPendingProperties();
}

// Only stores the new depth; the order itself changes when sortInstances next runs. An instance
// removed before the job runs is ignored.
void SimRunner::changeSort(QString const& uuid, float z)
{
    postToProgram([this, uuid, z] {
        std::lock_guard<std::recursive_mutex> lock(simulationMutex);
        auto it = instances.find(uuid);
        if (it != instances.end())
            it->z = z;
    });
}

namespace {

// The call is queued, so it returns at once and the log entry is made in the runner's own thread.
// The text is shown as HTML, which is why callers escape names and source.
void report(SimRunner* runner, QString const& text)
{
    QMetaObject::invokeMethod(runner, "currentFileLog", Qt::QueuedConnection, Q_ARG(int, 0), Q_ARG(QString, text));
}

// Turns one value into either a line of C or a bound binary call. A missing symbol or bad kind is
// reported and drops this value alone; the rest of the batch goes on.
void addToBatch(SimRunner* runner, SetterBatch& batch, ObjectRecord const& object, QString const& uuid,
    QString const& name, RecordedProperty const& value)
{
    // An entry in setterMap wins; otherwise the name follows the type, so property Text of type
    // Button gives Button__Set_Text__KRO.
    QString const setterName
        = runner->setterMap.value(name, object.typeName + QStringLiteral("__Set_") + name + QStringLiteral("__KRO"));
    // Reuses an address found for an earlier text value in this batch before searching the program
    // again.
    void* address = batch.setters.contains(setterName) ? batch.setters.value(setterName).address
                                                       : runner->programSymbol(setterName);
    if (!address) {
        report(runner, QStringLiteral("Missing property symbol '") + setterName.toHtmlEscaped() + QStringLiteral("'"));
        return;
    }
    if (value.binaryKind == 0) {
        // A literal ending in "()" is a call to a function of the program, which the module must
        // declare and bind. "GetSpeed()" has 10 characters, so left(8) gives GetSpeed. If the
        // symbol is missing, the value is dropped before its line is added, because an unresolved
        // name would fail the whole module.
        if (value.literal.endsWith(QLatin1String("()"))) {
            QString const source = value.literal.left(value.literal.size() - 2);
            void* sourceAddress = batch.dataSources.contains(source) ? batch.dataSources.value(source).address
                                                                     : runner->programSymbol(source);
            if (!sourceAddress) {
                report(runner,
                    QStringLiteral("Missing data source function symbol '") + source.toHtmlEscaped()
                        + QStringLiteral("'"));
                return;
            }
            batch.dataSources.insert(source, SetterEntry{value.cType, sourceAddress});
        }
        batch.setters.insert(setterName, SetterEntry{value.cType, address});
        // The literal is pasted as it is and must therefore be a C expression, giving for instance
        // Button__Set_Text__KRO(context, "OK"); as one line.
        batch.code[uuid] += setterName + QStringLiteral("(context, ") + value.literal + QStringLiteral(");\n");
        // Only text values need the object's headers, for the types and names in their literals;
        // binary values are not compiled.
        for (QString const& include : object.includes)
            batch.includes.insert(include);
        return;
    }
    auto call = binaryCall(address, value.binaryKind, value.binaryValue);
    if (!call) {
        report(runner, QStringLiteral("Invalid property binary type"));
        return;
    }
    batch.binaryCalls.append(qMakePair(uuid, call));
}

// Looks up the context when the job runs, not when it is queued, as the instance may have been
// added, removed or rebuilt in between. Without a context the call is dropped.
void callWithContext(SimRunner* runner, QString const& uuid, std::function<void(void*)> const& call)
{
    auto it = runner->instances.constFind(uuid);
    if (it != runner->instances.constEnd() && it->context)
        call(it->context);
}

// Compiles the batch's C text setters and returns the program jobs that
// run all of its setters.
QList<SimRunner::Job> setterJobs(SimRunner* runner, SetterBatch const& batch)
{
    // Text setters come first and binary calls after them, so for one instance a binary value is
    // set after its text values whatever order they arrived in. If the module cannot be built, the
    // binary jobs are still returned.
    QList<SimRunner::Job> jobs;
    // A batch of binary values alone skips the compiler entirely.
    if (!batch.code.isEmpty()) {
        TCCState* state = runner->createTccState(false);
        if (!state) {
            report(runner, QStringLiteral("Failed to create TCCState"));
        } else {
            QString source;
            QStringList includes = batch.includes.values();
            // QSet has no fixed order; sorting gives the same includes in the same order each
            // time.
            includes.sort();
            for (QString const& include : qAsConst(includes))
                source += QStringLiteral("#include \"") + include + QStringLiteral("\"\n");
            // Declares each setter and binds its name to the address in the loaded program. The
            // binding must come before tcc_relocate, which resolves the names.
            for (auto it = batch.setters.cbegin(); it != batch.setters.cend(); ++it) {
                source += QStringLiteral("void ") + it.key() + QStringLiteral("(void *context, ") + it.value().cType
                    + QStringLiteral(" value);\n");
                tcc_add_symbol(state, it.key().toLatin1().constData(), it.value().address);
            }
            for (auto it = batch.dataSources.cbegin(); it != batch.dataSources.cend(); ++it) {
                source += it.value().cType + QStringLiteral(" ") + it.key() + QStringLiteral("();\n");
                tcc_add_symbol(state, it.key().toLatin1().constData(), it.value().address);
            }
            // One function per instance, numbered because a uuid need not be a valid C name. The
            // second walk over the same map below starts at 0 again, so number and uuid match: the
            // first key belongs to SetProperty__0__KRO in both.
            int n = 0;
            for (auto it = batch.code.cbegin(); it != batch.code.cend(); ++it, ++n)
                source += QStringLiteral("void SetProperty__%1__KRO(void *context) {\n").arg(n) + it.value()
                    + QStringLiteral("}\n");
            QMetaObject::invokeMethod(runner, "setCurrentFile", Qt::QueuedConnection, Q_ARG(QString, "RUN"));
            // Both calls return 0 on success, and relocation is tried only after a successful
            // compile.
            bool const built = tcc_compile_string(state, source.toUtf8().constData()) == 0
                && tcc_relocate(state, TCC_RELOCATE_AUTO) == 0;
            QString const shown = QStringLiteral("<br><pre>") + source.toHtmlEscaped() + QStringLiteral("</pre>");
            if (!built) {
                report(runner, QStringLiteral("Failed to build property setter code") + shown);
                // No job refers to this state yet, so it can go at once.
                tcc_delete(state);
            } else {
                QMetaObject::invokeMethod(runner, "setCurrentFile", Qt::QueuedConnection, Q_ARG(QString, QString("")));
                // The compiled functions live in memory owned by the state. It has to outlast the
                // jobs below, which hold bare pointers into it.
                runner->setterStates.append(state);
                n = 0;
                for (auto it = batch.code.cbegin(); it != batch.code.cend(); ++it, ++n) {
                    QString const name = QStringLiteral("SetProperty__%1__KRO").arg(n);
                    auto function
                        = reinterpret_cast<void (*)(void*)>(tcc_get_symbol(state, name.toLatin1().constData()));
                    if (!function) {
                        report(runner,
                            QStringLiteral("Failed to get symbol '") + name
                                + QStringLiteral("' from property setter code") + shown);
                        continue;
                    }
                    QString const uuid = it.key();
                    jobs.append([runner, uuid, function] {
                        callWithContext(runner, uuid, [function](void* context) { function(context); });
                    });
                }
            }
        }
    }
    for (auto const& entry : batch.binaryCalls) {
        QString const uuid = entry.first;
        auto const call = entry.second;
        jobs.append([runner, uuid, call] { callWithContext(runner, uuid, call); });
    }
    return jobs;
}

// Posts every setter as a job of its own, unlike createInstance and startPreviewInstances, which
// bundle them into one.
void applyBatch(SimRunner* runner, SetterBatch const& batch)
{
    for (SimRunner::Job& job : setterJobs(runner, batch))
        runner->postToProgram(std::move(job));
}

} // namespace

// Announces an object and queues its live instance. For a uuid already known it acts as an update:
// values and depth are applied, while type, kind, parent and includes are ignored.
void SimRunner::createInstance(QString const& uuid, QString const& typeName, qint32 kind, QString const& parentUuid,
    QStringList const& includes, PropertyValues const& values, std::optional<float> depth)
{
    if (announcedObjects.contains(uuid)) {
        for (auto const& value : values)
            changeProperty(uuid, value.first, value.second);
        if (depth)
            changeSort(uuid, *depth);
        return;
    }
    ObjectRecord record;
    record.typeName = typeName;
    for (QString const& include : includes) {
        // A refused include is logged and left out; the instance is still created.
        if (isSafeInclude(include)) {
            record.includes.append(include);
            continue;
        }
        QString const text = QStringLiteral("Include name rejected for instance ") + uuid.toHtmlEscaped()
            + QStringLiteral(": '") + include.toHtmlEscaped() + QStringLiteral("'");
        postToMain([this, text] { sendLog(QStringLiteral("RUN"), 0, text); });
    }
    for (auto const& value : values)
        record.properties.insert(value.first, value.second);
    // A running preview gets the values with the instance; otherwise they
    // wait, like any other value, for the program's next request or start.
    QList<Job> setters;
    if (previewing && programStarted && !stopping && !building) {
        SetterBatch batch;
        for (auto const& value : values)
            addToBatch(this, batch, record, uuid, value.first, value.second);
        // The jobs can be built before the instance exists, because they look up its context only
        // when they run.
        setters = setterJobs(this, batch);
    } else {
        for (auto const& value : values)
            record.pendingProperties.insert(value.first);
    }
    announcedObjects.insert(uuid, record);
    PreviewInstance instance;
    instance.parentUuid = parentUuid;
    instance.kind = kind;
    instance.z = depth.value_or(instance.z);
    resolveInstanceFunctions(instance, typeName);
    // Adding and setting share one job, so no frame comes between them. Without a running preview
    // the setter list is empty and the values wait as pending.
    postToProgram([this, uuid, instance, setters] {
        addInstance(uuid, instance);
        for (Job const& setter : setters)
            setter();
    });
}

// Applies all recorded properties, not just the pending ones, because a new context knows none of
// the values set earlier. The flag keeps changeProperty from starting an application of its own
// meanwhile.
void SimRunner::startPreviewInstances()
{
    applyingProperties = true;
    SetterBatch batch;
    for (auto it = announcedObjects.begin(); it != announcedObjects.end(); ++it) {
        for (auto p = it->properties.cbegin(); p != it->properties.cend(); ++p)
            addToBatch(this, batch, *it, it.key(), p.key(), p.value());
        it->pendingProperties.clear();
    }
    QList<Job> const setters = setterJobs(this, batch);
    // One program job: no frame sees an instance before its values. Those
    // made since the start already have their context and their values.
    postToProgram([this, setters] {
        {
            std::lock_guard<std::recursive_mutex> lock(simulationMutex);
            sortInstances();
        }
        // Walks a copy in sorted order, so widgets get their contexts first and a change to
        // instanceOrder during the calls does not disturb the loop.
        for (QString const& uuid : QList<QString>(instanceOrder)) {
            auto it = instances.find(uuid);
            if (it != instances.end() && !it->context)
                createInstanceContext(*it);
        }
        for (Job const& setter : setters)
            setter();
    });
    applyingProperties = false;
}

// Collects the pending values of all objects into one batch, so their C text shares one module.
// The names are cleared even when a value could not be applied; it stays in properties and is
// tried again at the next start.
void SimRunner::applyPendingProperties()
{
    applyingProperties = true;
    SetterBatch batch;
    for (auto it = announcedObjects.begin(); it != announcedObjects.end(); ++it) {
        for (QString const& name : qAsConst(it->pendingProperties))
            addToBatch(this, batch, *it, it.key(), name, it->properties.value(name));
        it->pendingProperties.clear();
    }
    applyBatch(this, batch);
    applyingProperties = false;
}
