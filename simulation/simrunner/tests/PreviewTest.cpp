#include "RunnerFixture.h"

#include "SimFieldReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

namespace {

char const previewProgram[] = R"(
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
typedef struct { char name[16]; int value; } Thing;
static void *make(const char *name) {
    Thing *t = calloc(1, sizeof *t);
    char line[64];
    strcpy(t->name, name);
    snprintf(line, sizeof line, "create %s", name);
    LogMessage__KRO(line);
    return t;
}
static void say(const char *what, void *c) {
    char line[64];
    snprintf(line, sizeof line, "%s %s", what, ((Thing *)c)->name);
    LogMessage__KRO(line);
}
void *Box__Create__KRO(void) { return make("Box"); }
void Box__Destroy__KRO(void *c) { say("destroy", c); free(c); }
void Box_Start(void *c) { say("start", c); }
void Box__Set_value__KRO(void *c, int v) { char l[32]; snprintf(l, sizeof l, "value %d", v); LogMessage__KRO(l); }
void Box__Set_ratio__KRO(void *c, float v) { char l[32]; snprintf(l, sizeof l, "ratio %.2f", v); LogMessage__KRO(l); }
int answer(void) { return 42; }
void *Lonely__Create__KRO(void) { return make("Lonely"); }
void *Panel__Create__KRO(void) { return make("Panel"); }
void Panel__Destroy__KRO(void *c) { say("destroy", c); free(c); }
void *Button__Create__KRO(void) { return make("Button"); }
void Button__Destroy__KRO(void *c) { say("destroy", c); free(c); }
void Vx_Kro_Widget_InsertBottom(void *w, void *p) {}
void Vx_Kro_Widget_Detach(void *w) { say("detach", w); }
void Vx_Kro_Widget_SetActive(void *w, int a) {}
void Vx_Kro_Widget_SetRoot(void *w, int r) {}
void Vx_Kro_Widget_GetGlobalRect(void *w, short *x, short *y, short *wd, short *h) { *x = 1; *y = 2; *wd = 30; *h = 40; }
void Vx_Kro_Widget_SetGlobalRect(void *w, short x, short y, short wd, short h) {}
void Vx_Main__Update(void) { static int once; if (!once++) LogMessage__KRO("program update"); }
typedef struct { int level; int updated; int drawn; } Gauge;
void *Gauge__Create__KRO(void) { Gauge *g = calloc(1, sizeof *g); g->level = -1; return g; }
void Gauge__Destroy__KRO(void *c) { free(c); }
void Gauge__Set_level__KRO(void *c, int v) { ((Gauge *)c)->level = v; }
static void first(const char *what, int *seen, void *c) {
    char line[64];
    if ((*seen)++)
        return;
    snprintf(line, sizeof line, "first %s at level %d", what, ((Gauge *)c)->level);
    LogMessage__KRO(line);
}
void Gauge_Update(void *c) { first("update", &((Gauge *)c)->updated, c); }
void Gauge_Render(void *c) { first("render", &((Gauge *)c)->drawn, c); }
typedef struct { const char *name; int drawn; } Tile;
static int tilesDrawn;
static void *tile(const char *name) { Tile *t = calloc(1, sizeof *t); t->name = name; return t; }
static void tileUpdate(void *c) { tilesDrawn = 0; }
static void tileRender(void *c) {
    Tile *t = c;
    char line[64];
    ++tilesDrawn;
    if (t->drawn++)
        return;
    snprintf(line, sizeof line, "first render %s as %d", t->name, tilesDrawn);
    LogMessage__KRO(line);
}
void *Old__Create__KRO(void) { return tile("Old"); }
void Old__Destroy__KRO(void *c) { free(c); }
void Old_Update(void *c) { tileUpdate(c); }
void Old_Render(void *c) { tileRender(c); }
void *New__Create__KRO(void) { return tile("New"); }
void New__Destroy__KRO(void *c) { free(c); }
/* A slow start fills the time the program gives its jobs between frames. */
void New_Start(void *c) { struct timespec t = {0, 30000000}; nanosleep(&t, 0); }
void New_Update(void *c) { tileUpdate(c); }
void New_Render(void *c) { tileRender(c); }
void New__Set_level__KRO(void *c, int v) {}
int Vx_Kro_BitmapHandle_GetTotalUsed(void) { return 3; }
int Vx_Kro_BitmapHandle_GetTotal(void) { return 32; }
int main(void) {
    Vx_Main__Start__KRO();
    while (Vx_Main__Running__KRO()) {
        Vx_Main__Update__KRO();
        Vx_Main__Render__KRO();
        Vx_Main__Idle__KRO();
    }
    Vx_Main__End__KRO();
    return 0;
}
)";

class RunnerPreview : public RunnerFixture
{
protected:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        QString const path = writeFile(QStringLiteral("pv/main.c"), QByteArray(runnerHooksC) + previewProgram);
        ASSERT_EQ(buildFiles({path}), BuildSucceeded);
        host->messages.clear();
    }
    void TearDown() override
    {
        host->sendPlain(PortalMessageType::Stop);
        drainJobs();
        RunnerFixture::TearDown();
    }
    // Without valuesFollowing, the creation is written as an older designer
    // wrote it, announcing no values.
    void create(QString const& uuid, QString const& type, quint32 kind, QString const& parent,
        QStringList const& includes = {QStringLiteral("things.h")}, int valuesFollowing = -1)
    {
        SimMessageWriter w(PortalMessageType::Create);
        w.string(uuid).string(type).uint32(kind).string(parent).stringList(includes);
        if (valuesFollowing >= 0)
            w.uint32(quint32(valuesFollowing));
        host->send(w.finish());
    }
    void property(
        QString const& uuid, QString const& name, QString const& cType, QString const& literal, int kind, qint64 value)
    {
        SimMessageWriter w(PortalMessageType::ChangeProperty);
        host->send(w.string(uuid).string(name).string(cType).string(literal).int32(kind).int64(value).finish());
    }
    QStringList runTexts() const
    {
        QStringList texts;
        for (auto const& log : host->logs())
            if (log.source == QStringLiteral("RUN") || log.source.isEmpty())
                texts.append(log.text);
        return texts;
    }
    int indexOf(QString const& text) const { return runTexts().indexOf(text); }
    // Expects the first update and the first render of a Gauge logged from
    // the log index on to show it at the level.
    void expectFirstUpdateAndRenderAt(QString const& level, int from)
    {
        for (QString const& what : {QStringLiteral("first update"), QStringLiteral("first render")}) {
            QString seen;
            ASSERT_TRUE(host->waitUntil([&] {
                QList<TestHost::Log> const logs = host->logs();
                for (int i = from; i < logs.size(); ++i)
                    if (logs.at(i).text.startsWith(what)) {
                        seen = logs.at(i).text;
                        return true;
                    }
                return false;
            })) << qPrintable(what);
            EXPECT_EQ(seen.toStdString(), (what + QStringLiteral(" at level ") + level).toStdString());
        }
    }
    // Previews an Old tile, then writes the creation of a New one above it
    // (at the default depth it would be drawn after the old one, as their
    // uuids decide), its depth right behind, in one write. A late value
    // is announced and written after a pause, together with the depth.
    // Expects the new tile to be drawn first from its first frame.
    void expectNewTileFirstDrawnAtItsDepth(bool lateValue)
    {
        writeFile(QStringLiteral("pv/things.h"), "/* declarations */\n");
        create(QStringLiteral("{a-old}"), QStringLiteral("Old"), 0, QString());
        host->sendPlain(PortalMessageType::Preview);
        ASSERT_TRUE(waitForRunLog(QStringLiteral("first render Old as 1")));

        QString const uuid = QStringLiteral("{b-new}");
        SimMessageWriter creation(PortalMessageType::Create);
        creation.string(uuid).string(QStringLiteral("New")).uint32(0).string(QString());
        creation.stringList({QStringLiteral("things.h")}).uint32(lateValue ? 1 : 0);
        SimMessageWriter sort(PortalMessageType::ChangeSort);
        QByteArray const depth = sort.string(uuid).real(2.0f).finish();
        if (lateValue) {
            host->send(creation.finish());
            host->waitUntil([] { return false; }, 200);
            SimMessageWriter value(PortalMessageType::ChangeProperty);
            value.string(uuid)
                .string(QStringLiteral("level"))
                .string(QStringLiteral("int"))
                .string(QStringLiteral("1"));
            host->send(value.int32(2).int64(1).finish() + depth);
        } else {
            host->send(creation.finish() + depth);
        }
        QStringList firsts;
        ASSERT_TRUE(host->waitUntil([&] {
            firsts = runTexts().filter(QStringLiteral("first render New"));
            return !firsts.isEmpty();
        }));
        EXPECT_EQ(firsts.join(QStringLiteral(", ")).toStdString(), "first render New as 1");
    }
    // Previews one Box, with the header the instances include.
    void previewBox(QByteArray const& header)
    {
        writeFile(QStringLiteral("pv/things.h"), header);
        create(QStringLiteral("{box}"), QStringLiteral("Box"), 0, QString());
        host->sendPlain(PortalMessageType::Preview);
        ASSERT_TRUE(waitForRunLog(QStringLiteral("start Box")));
    }
};

TEST_F(RunnerPreview, InstancesAreCreatedInPreviewOrder)
{
    writeFile(QStringLiteral("pv/things.h"), "/* declarations */\n");
    create(QStringLiteral("{box}"), QStringLiteral("Box"), 0, QString());
    create(QStringLiteral("{lonely}"), QStringLiteral("Lonely"), 0, QString());
    create(QStringLiteral("{panel}"), QStringLiteral("Panel"), 2, QString());
    create(QStringLiteral("{button}"), QStringLiteral("Button"), 1, QStringLiteral("{panel}"));
    SimMessageWriter sort(PortalMessageType::ChangeSort);
    host->send(sort.string(QStringLiteral("{button}")).real(2.0f).finish());
    host->sendPlain(PortalMessageType::Preview);
    ASSERT_TRUE(waitForRunLog(QStringLiteral("start Box")));

    int const button = indexOf(QStringLiteral("create Button"));
    int const panel = indexOf(QStringLiteral("create Panel"));
    int const box = indexOf(QStringLiteral("create Box"));
    ASSERT_GE(button, 0);
    EXPECT_LT(button, panel); // higher z first among widgets
    EXPECT_LT(panel, box); // widgets before other objects
    EXPECT_EQ(indexOf(QStringLiteral("create Lonely")), -1); // no destroy function: never created
    EXPECT_EQ(indexOf(QStringLiteral("program update")), -1); // the program's own update is not called

    // Widget rectangles come back for both widgets.
    ASSERT_TRUE(host->waitUntil([&] { return host->count(RunnerMessageType::WidgetGlobalRect) >= 2; }));
    SimFieldReader rect(host->messages[host->find(RunnerMessageType::WidgetGlobalRect)].payload);
    rect.string();
    EXPECT_EQ(rect.rect(), QRect(1, 2, 30, 40));

    // Destroying the parent detaches its child, which stays created.
    SimMessageWriter destroy(PortalMessageType::Destroy);
    host->send(destroy.string(QStringLiteral("{panel}")).finish());
    ASSERT_TRUE(waitForRunLog(QStringLiteral("destroy Panel")));
    EXPECT_GE(indexOf(QStringLiteral("detach Button")), 0);
    EXPECT_GE(indexOf(QStringLiteral("detach Panel")), 0);
    EXPECT_EQ(indexOf(QStringLiteral("destroy Button")), -1);
}

TEST_F(RunnerPreview, PropertySetters)
{
    ASSERT_NO_FATAL_FAILURE(previewBox("int answer(void);\n"));

    struct Case
    {
        char const* name;
        char const* property;
        char const* cType;
        char const* literal;
        int kind;
        qint64 value;
        char const* expected;
    };
    Case const cases[] = {
        {"binary int32", "value", "int", "41", 2, 41, "value 41"},
        {"binary float", "ratio", "float", "0.5f", 10, 0x3F000000, "ratio 0.50"},
        {"literal only", "value", "int", "6 * 7", 0, 0, "value 42"},
        {"data source function", "value", "int", "answer()", 0, 0, "value 42"},
        {"missing data source", "value", "int", "nothing()", 0, 0, "Missing data source function symbol 'nothing'"},
        {"missing setter", "nope", "int", "1", 2, 1, "Missing property symbol 'Box__Set_nope__KRO'"},
        {"invalid kind", "value", "int", "1", 11, 1, "Invalid property binary type"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int const before = runTexts().count(QString::fromLatin1(c.expected));
        property(QStringLiteral("{box}"), QString::fromLatin1(c.property), QString::fromLatin1(c.cType),
            QString::fromLatin1(c.literal), c.kind, c.value);
        EXPECT_TRUE(host->waitUntil([&] {
            QStringList const texts = runTexts() + [&] {
                QStringList all;
                for (auto const& log : host->logs())
                    all.append(log.text);
                return all;
            }();
            return texts.count(QString::fromLatin1(c.expected)) > before;
        }));
    }

    property(QStringLiteral("{nobody}"), QStringLiteral("value"), QStringLiteral("int"), QStringLiteral("1"), 2, 1);
    EXPECT_TRUE(waitForRunLog(QStringLiteral("Setting property failed, instance does not exist with name {nobody}")));
}

// An instance created while the preview runs is never updated or drawn
// before the values the designer sent right behind its creation were
// applied; one that came without values is not held back waiting for some.
TEST_F(RunnerPreview, NewInstanceIsFirstUpdatedAndDrawnWithTheValuesSentWithIt)
{
    ASSERT_NO_FATAL_FAILURE(previewBox("/* declarations */\n"));

    struct Case
    {
        char const* uuid;
        char const* literal;
        int kind; // 0: a C text value only, -1: no value at all
        char const* level;
    };
    Case const cases[] = {
        {"{binary}", "7", 2, "7"},
        {"{literal}", "6 * 7", 0, "42"},
        {"{defaults}", nullptr, -1, "-1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.uuid);
        QString const uuid = QString::fromLatin1(c.uuid);
        int const before = host->logs().size();
        // The job thread is held so that the creation and its value are
        // both waiting when it goes on, behind the program's request for
        // pending values (so that a value left pending waits for the next
        // frame's request), while the program keeps drawing.
        hold();
        host->waitUntil([] { return false; }, 30);
        create(uuid, QStringLiteral("Gauge"), 0, QString());
        if (c.kind >= 0)
            property(uuid, QStringLiteral("level"), QStringLiteral("int"), QString::fromLatin1(c.literal), c.kind,
                QString::fromLatin1(c.literal).toLongLong());
        host->waitUntil([] { return false; }, 30); // both messages reach the runner
        release();
        ASSERT_NO_FATAL_FAILURE(expectFirstUpdateAndRenderAt(QString::fromLatin1(c.level), before));
    }
}

// The instances of a preview that starts are first updated and drawn with
// the values recorded for them, C text ones too, which take a compile.
TEST_F(RunnerPreview, InstancesOfAStartingPreviewAreFirstUpdatedAndDrawnWithTheirValues)
{
    writeFile(QStringLiteral("pv/things.h"), "/* declarations */\n");
    create(QStringLiteral("{binary}"), QStringLiteral("Gauge"), 0, QString());
    property(QStringLiteral("{binary}"), QStringLiteral("level"), QStringLiteral("int"), QStringLiteral("7"), 2, 7);
    create(QStringLiteral("{literal}"), QStringLiteral("Gauge"), 0, QString());
    property(
        QStringLiteral("{literal}"), QStringLiteral("level"), QStringLiteral("int"), QStringLiteral("6 * 7"), 0, 0);
    host->sendPlain(PortalMessageType::Preview);
    for (QString const& what : {QStringLiteral("first update"), QStringLiteral("first render")}) {
        SCOPED_TRACE(qPrintable(what));
        QStringList seen;
        ASSERT_TRUE(host->waitUntil([&] {
            seen = runTexts().filter(what);
            return seen.size() == 2;
        }));
        seen.sort();
        EXPECT_EQ(seen.join(QStringLiteral(", ")).toStdString(),
            (what + QStringLiteral(" at level 42, ") + what + QStringLiteral(" at level 7")).toStdString());
    }
}

// A creation that announces values waits for them, however late they come
// after it was read, so that the program never updates or draws the new
// instance at its type's defaults; a message of anything else lets it go
// ahead with what came.
class RunnerHeldCreation : public RunnerPreview
{
protected:
    RunnerHeldCreation() { heldCreationWaitMs = 60000; }
};

TEST_F(RunnerHeldCreation, ValuesAnnouncedWithANewInstanceAreItsFirstEvenWhenTheyComeLate)
{
    ASSERT_NO_FATAL_FAILURE(previewBox("/* declarations */\n"));

    struct Case
    {
        char const* uuid;
        bool overtaken; // a value of another object comes first
        char const* level;
    };
    Case const cases[] = {
        {"{late}", false, "7"},
        {"{overtaken}", true, "-1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.uuid);
        QString const uuid = QString::fromLatin1(c.uuid);
        int const before = host->logs().size();
        create(uuid, QStringLiteral("Gauge"), 0, QString(), {QStringLiteral("things.h")}, 1);
        // The creation is read, and the program runs on, before anything
        // follows. Nothing here depends on how long: a held instance waits
        // for a minute.
        host->waitUntil([] { return false; }, 200);
        if (c.overtaken)
            property(
                QStringLiteral("{box}"), QStringLiteral("value"), QStringLiteral("int"), QStringLiteral("1"), 2, 1);
        else
            property(uuid, QStringLiteral("level"), QStringLiteral("int"), QStringLiteral("7"), 2, 7);
        ASSERT_NO_FATAL_FAILURE(expectFirstUpdateAndRenderAt(QString::fromLatin1(c.level), before));
    }
}

// The depth the designer writes right behind a new object's creation and
// values is the new instance's from its first frame, even when making it
// takes the program's whole time for jobs between two frames.
TEST_F(RunnerPreview, NewInstanceIsFirstDrawnAtTheDepthSentWithIt)
{
    expectNewTileFirstDrawnAtItsDepth(false);
}

TEST_F(RunnerHeldCreation, NewInstanceWaitingForItsValuesIsFirstDrawnAtTheDepthSentWithThem)
{
    expectNewTileFirstDrawnAtItsDepth(true);
}

// A creation whose announced values never come is not held for ever.
class RunnerBrokenPromise : public RunnerPreview
{
protected:
    RunnerBrokenPromise() { heldCreationWaitMs = 1; }
};

TEST_F(RunnerBrokenPromise, ANewInstanceWhoseAnnouncedValuesNeverComeAppearsAnyway)
{
    ASSERT_NO_FATAL_FAILURE(previewBox("/* declarations */\n"));
    create(QStringLiteral("{gauge}"), QStringLiteral("Gauge"), 0, QString(), {QStringLiteral("things.h")}, 2);
    EXPECT_TRUE(waitForRunLog(QStringLiteral("first render at level -1")));
}

TEST_F(RunnerPreview, LiteralValuesGatheredTogetherShareOneModule)
{
    writeFile(QStringLiteral("pv/things.h"), "int answer(void);\n");
    create(QStringLiteral("{a}"), QStringLiteral("Box"), 0, QString());
    create(QStringLiteral("{b}"), QStringLiteral("Box"), 0, QString());
    property(QStringLiteral("{a}"), QStringLiteral("value"), QStringLiteral("int"), QStringLiteral("100 + 1"), 0, 0);
    property(QStringLiteral("{b}"), QStringLiteral("value"), QStringLiteral("int"), QStringLiteral("answer()"), 0, 0);
    drainJobs();
    host->sendPlain(PortalMessageType::Preview);
    ASSERT_TRUE(waitForRunLog(QStringLiteral("value 101")));
    ASSERT_TRUE(waitForRunLog(QStringLiteral("value 42")));
    drainJobs();
    EXPECT_EQ(runner->setterStates.size(), 1);
}

TEST_F(RunnerPreview, RunningProgramAnswersSyncAndReportsTotals)
{
    host->sendPlain(PortalMessageType::Run);
    ASSERT_TRUE(waitForRunLog(QStringLiteral("program update"))); // run calls the program's own update
    SimMessageWriter request(PortalMessageType::ReqSyncInt);
    host->send(request.int32(77).finish());
    ASSERT_TRUE(host->waitForType(RunnerMessageType::ResSyncInt));
    EXPECT_EQ(SimFieldReader(host->messages[host->find(RunnerMessageType::ResSyncInt)].payload).int32(), 77);
    ASSERT_TRUE(host->waitForType(RunnerMessageType::HandleTotals));
    SimFieldReader totals(host->messages[host->find(RunnerMessageType::HandleTotals)].payload);
    EXPECT_EQ(totals.int32(), 3);
    EXPECT_EQ(totals.int32(), 32);
    EXPECT_EQ(host->count(RunnerMessageType::HandleTotals), 1); // sent again only on a change
}

TEST_F(RunnerPreview, IncludeNamesThatCouldBreakTheSetterModuleAreRefused)
{
    create(QStringLiteral("{box}"), QStringLiteral("Box"), 0, QString(),
        {QStringLiteral("ok.h\"\n#include </etc/passwd"), QStringLiteral("<stdio.h>")});
    drainJobs();
    int refused = 0;
    for (auto const& log : host->logs())
        refused += log.text.startsWith(QStringLiteral("Include name rejected"));
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(runner->announcedObjects.value(QStringLiteral("{box}")).includes.isEmpty());
}

} // namespace
