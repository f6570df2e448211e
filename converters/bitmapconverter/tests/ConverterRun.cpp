/*
 * Builds a throwaway project folder for a test, fills it with a resource image and a properties
 * file, and starts a converter on it as a child process. The resource comes first, because its
 * path is remembered and goes into the properties file written next. The run then hands the
 * program the gen, data and cache folders and keeps what it printed until the next run.
 */
#include "ConverterRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

ConverterRun::ConverterRun()
    : m_Environment(QProcessEnvironment::systemEnvironment())
{
    EXPECT_TRUE(m_Dir.isValid());
    for (char const* folder : {"gen", "data", "cache", "res"})
        QDir(m_Dir.path()).mkpath(QLatin1String(folder));
    // A tool folder set in the developer's own shell would change the results; tests that need one
    // add it themselves.
    m_Environment.remove(QStringLiteral("KRO30_TOOLS"));
}

QString ConverterRun::fixture(QString const& name)
{
    QFile f(QStringLiteral(FIXTURES_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

QString ConverterRun::text(QString const& file) const
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void ConverterRun::writeProperties(QString const& fixture, QString const& name, QMap<QString, QString> values)
{
    // A path given by the caller wins over the remembered one.
    if (!values.contains(QStringLiteral("RESOURCE")))
        values.insert(QStringLiteral("RESOURCE"), m_Resource);
    QString text = ConverterRun::fixture(fixture);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(QLatin1Char('@') + it.key() + QLatin1Char('@'), it.value());
    // Runs after the loop, so it removes the placeholder only when no extra XML was given.
    text.replace(QStringLiteral("@MORE@"), QString());
    QFile f(cache(name + QStringLiteral(".properties")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString ConverterRun::saveImage(QImage const& image, QString const& fileName)
{
    m_Resource = path(QStringLiteral("res/") + fileName);
    EXPECT_TRUE(image.save(m_Resource));
    return m_Resource;
}

QString ConverterRun::writeResource(QString const& fileName, QByteArray const& bytes)
{
    m_Resource = path(QStringLiteral("res/") + fileName);
    QFile f(m_Resource);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return m_Resource;
}

int ConverterRun::run(QString const& program, QString const& name)
{
    QProcess process;
    process.setProcessEnvironment(m_Environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program,
        {QStringLiteral("--generatedDir"), path(QStringLiteral("gen/")), QStringLiteral("--dataDir"),
            path(QStringLiteral("data/")), QStringLiteral("--cacheDir"), path(QStringLiteral("cache/")),
            QStringLiteral("--name"), name});
    // A program that cannot start or overruns is ended here, and Qt's error text takes the place
    // of its output.
    if (!process.waitForStarted(60000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        m_Output = process.errorString();
        return -1;
    }
    m_Output = QString::fromUtf8(process.readAll());
    // After a crash the exit code means nothing, so -1 is returned.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
