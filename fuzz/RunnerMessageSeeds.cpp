// Writes the seed inputs of the runner-message fuzz target into the folder
// named on the command line: one stream per kind of session the designer
// holds with the runner (a first build, a preview with property edits,
// touches and frames), each led by the byte that picks the piece size.
#include <SimMessageTypes.h>
#include <SimMessageWriter.h>

#include <QFile>
#include <QRect>
#include <QStringList>

#include <cstdio>

namespace {

using W = SimMessageWriter;
namespace P = PortalMessageType;

// Puts the piece byte in front of the stream and replaces whatever a file of that name held. The
// folder is not created here: when the file cannot be opened the result is false.
bool write(QString const& folder, QString const& name, char piece, QByteArray const& stream)
{
    QFile out(folder + QLatin1Char('/') + name);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray const bytes = QByteArray(1, piece) + stream;
    // QFile::write gives the number of bytes taken or -1, so this one comparison catches a failed
    // write as well as a short one.
    return out.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    // The argument arrives in the encoding of the system's locale, so a folder name with accented
    // letters survives only if it is decoded the same way.
    QString const folder = QString::fromLocal8Bit(argv[1]);

    // Each finished message is appended directly to the one before, so the order of these lines is
    // the order in the stream.
    QByteArray build;
    build += W(P::Ping).finish();
    build += W(P::DataPath).string(QStringLiteral("/p/Build/Default/Data/")).finish();
    build += W(P::GlobalDefinitions).stringList({QStringLiteral("VX_CHIP=3"), QStringLiteral("DEBUG")}).finish();
    build += W(P::UpdateFile).string(QStringLiteral("/p/Generated/Default/p/Page__Generated.c")).finish();
    build += W(P::RemoveFile).string(QStringLiteral("/p/Generated/Default/p/Old.c")).finish();
    build += W(P::Build).finish();
    build += W(P::Run).finish();

    QByteArray preview;
    preview += W(P::Preview).finish();
    // The id given here comes back in the property, sort and destroy messages below. Change it in
    // all of them together, or they no longer name the object created here.
    preview += W(P::Create)
                   .string(QStringLiteral("{3f2a}"))
                   .string(QStringLiteral("Vx_Kro_Label"))
                   .uint32(1)
                   .string(QString())
                   .stringList({QStringLiteral("Vx_Kro_Label.h")})
                   .finish();
    preview += W(P::ChangeProperty)
                   .string(QStringLiteral("{3f2a}"))
                   .string(QStringLiteral("Text"))
                   .string(QStringLiteral("char const*"))
                   .string(QStringLiteral("\"Hello\""))
                   .int32(0)
                   .int64(0)
                   .finish();
    // 2.5 has an exact binary form, so the value written is not rounded.
    preview += W(P::ChangeSort).string(QStringLiteral("{3f2a}")).real(2.5f).finish();
    preview += W(P::RootGlobalRect).rect(QRect(0, 0, 480, 272)).finish();
    preview += W(P::GlobalInt).string(QStringLiteral("Mode")).int32(4).finish();
    preview += W(P::Destroy).string(QStringLiteral("{3f2a}")).finish();

    QByteArray running;
    running += W(P::TouchSetXY).int32(0).int32(120).int32(64).finish();
    running += W(P::FrameOk).finish();
    running += W(P::TouchResetXY).finish();
    running += W(P::ReqSyncInt).int32(7).finish();
    running += W(P::Stop).finish();
    running += W(P::StopAndClear).finish();
    running += W(P::RemoveAllFiles).finish();
    running += W(P::StopAndEmpty).finish();

    // The chain stops at the first failure: if "build" cannot be written, "preview" and "running"
    // are not tried, though files from an earlier run may remain.
    bool ok = write(folder, QStringLiteral("build"), 0, build) && write(folder, QStringLiteral("preview"), 6, preview)
        && write(folder, QStringLiteral("running"), 63, running);
    if (!ok)
        std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
    return ok ? 0 : 1;
}
