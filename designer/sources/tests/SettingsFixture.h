/*
 * Gives each settings test its own folder and a list of the Qt warnings logged meanwhile. SetUp()
 * points KRO30_SETTINGS at the folder and installs collect() as the message handler; TearDown()
 * puts the former handler and value back for whatever runs next in the process.
 */
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

// A settings folder of its own for each test, named by KRO30_SETTINGS, and
// the warnings logged while the test runs.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_OldSettings = qgetenv("KRO30_SETTINGS");
        qputenv("KRO30_SETTINGS", (m_Dir.path() + "/").toUtf8());
        // The list is static and outlives the test object, so entries of the test before have to
        // go.
        warnings().clear();
        m_Previous = qInstallMessageHandler(&SettingsFixture::collect);
    }

    void TearDown() override
    {
        qInstallMessageHandler(m_Previous);
        qputenv("KRO30_SETTINGS", m_OldSettings);
    }

    void write(const QString& name, const QByteArray& text)
    {
        QFile file(m_Dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static QStringList& warnings()
    {
        // Static because the message handler is a plain function without a fixture object to
        // reach.
        static QStringList list;
        return list;
    }

    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Messages of other levels are swallowed while the handler is installed, not printed.
        if (type == QtWarningMsg)
            warnings().append(text);
    }

    QTemporaryDir m_Dir;
    QByteArray m_OldSettings;
    QtMessageHandler m_Previous = nullptr;
};
