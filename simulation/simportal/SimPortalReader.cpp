// The reader of the runner's messages, and the frame read-out: pixels and
// display list are copied out of the runner's memory, never sent over the
// socket.
#include "SimPortal.h"

#include "FrameReadout.h"
#include "SimFieldReader.h"
#include "SimMessageReader.h"
#include "SimMessageTypes.h"

#include <ContainerObject.h>
#include <UuidLookup.h>

#include <QImage>
#include <QLocalSocket>
#include <QSignalBlocker>

namespace {
QString const runnerGroup = QStringLiteral("SimRunner");
// Frame read-outs report in a group of their own: a frame that cannot be read
// (the runner restarting its program while a frame is on its way) is an
// error only until the next one arrives, which clears it.
QString const frameGroup = QStringLiteral("SimRunner::Frame");
} // namespace

void SimPortal::socketRead()
{
    if (!m_socket)
        return;
    switch (m_reader->step(*m_socket)) {
    case SimMessageReader::Step::NeedMore:
        return;
    case SimMessageReader::Step::TooLarge:
        hardResetForMessage(QStringLiteral("Emulator process message too large, hard reset"));
        return;
    case SimMessageReader::Step::Empty:
        hardResetForMessage(
            QStringLiteral("Empty message size received from emulator process, invalid format, hard reset"));
        return;
    case SimMessageReader::Step::LengthRead:
        break;
    case SimMessageReader::Step::MessageRead: {
        // Copies: handling may reach the reader again (a hard reset).
        qint32 const type = m_reader->type();
        QByteArray const payload = m_reader->payload();
        handleMessage(type, payload);
        break;
    }
    }
    QMetaObject::invokeMethod(this, "socketRead", Qt::QueuedConnection);
}

void SimPortal::readWhatIsLeft()
{
    // A runner that ends may have written its last words just before (the
    // exit status of its program, say); the reader takes one message per
    // pass, so they may still wait here. They are handled now, all but
    // frames, whose memory went with the runner. Nothing is sent back: the
    // socket is out of reach of the writers meanwhile, and its signals are
    // blocked: the end of the connection, found while reading, would reset
    // the reader halfway (the callers drop the connection next anyway).
    QLocalSocket* const socket = m_socket;
    if (!socket)
        return;
    QSignalBlocker const quiet(socket);
    m_socket = nullptr;
    for (bool more = true; more;) {
        switch (m_reader->step(*socket)) {
        case SimMessageReader::Step::NeedMore:
            more = socket->waitForReadyRead(0);
            break;
        case SimMessageReader::Step::TooLarge:
        case SimMessageReader::Step::Empty:
            more = false;
            break;
        case SimMessageReader::Step::LengthRead:
            break;
        case SimMessageReader::Step::MessageRead: {
            qint32 const type = m_reader->type();
            QByteArray const payload = m_reader->payload();
            if (type != RunnerMessageType::Graphics)
                handleMessage(type, payload);
            break;
        }
        }
    }
    m_socket = socket;
}

void SimPortal::handleMessage(qint32 type, QByteArray const& payload)
{
    SimFieldReader r(payload);
    switch (type) {
    case RunnerMessageType::Log: {
        QString const source = r.string();
        ErrorType const kind = ErrorType(r.int32());
        QString const message = r.string();
        emit log(source, kind, message);
        break;
    }
    case RunnerMessageType::BeginLog:
        emit beginLog(r.string());
        break;
    case RunnerMessageType::EndLog:
        emit endLog(r.string());
        break;
    case RunnerMessageType::ClearLog:
        emit clearLog(r.string());
        break;
    case RunnerMessageType::BuildStatus:
        m_lastBuildStatus = quint32(r.int32());
        emit buildStatus(m_lastBuildStatus);
        if (m_lastBuildStatus == BuildSucceeded || m_lastBuildStatus == BuildPartial)
            setRunState(m_runState);
        break;
    case RunnerMessageType::ResSyncInt: {
        int const value = r.int32();
        m_unansweredSyncInts.removeOne(value);
        if (m_syncSuppressed) {
            if (value == m_suppressionSyncInt) {
                m_syncSuppressed = false;
                emit resSyncInt(value);
            } else {
                emit resSyncInt(0);
            }
        } else {
            emit resSyncInt(value);
        }
        break;
    }
    case RunnerMessageType::Graphics:
        handleGraphics(payload);
        break;
    case RunnerMessageType::HandleTotals: {
        uint const used = uint(r.int32());
        emit handleTotals(used, uint(r.int32()));
        break;
    }
    case RunnerMessageType::GpuAllocTotals: {
        uint const used = uint(r.int32());
        emit gpuAllocTotals(used, uint(r.int32()));
        break;
    }
    case RunnerMessageType::BuildProgress: {
        uint const done = uint(r.int32());
        emit buildProgress(done, uint(r.int32()));
        break;
    }
    case RunnerMessageType::WidgetGlobalRect: {
        QString const uuid = r.string();
        QRect const rect = r.rect();
        if (!m_previewContainer)
            break;
        if (UuidLookup* lookup = m_previewContainer->getUuidLookup())
            if (QSharedPointer<BaseObject> object = lookup->get(QUuid(uuid)))
                object->setProperty(QStringLiteral("_widgetGlobalRect"), rect);
        break;
    }
    case RunnerMessageType::EmulatorVersion:
        emit emulatorVersion(r.string());
        break;
    default:
        break; // ping and unknown types
    }
}

void SimPortal::handleGraphics(QByteArray const& payload)
{
    SimFieldReader r(payload);
    int const width = quint16(r.int16());
    int const height = quint16(r.int16());
    quint64 const frameBuffer = quint64(r.int64());
    bool const changed = r.boolean();
    bool const swapped = r.boolean();
    quint16 const mode = quint16(r.int16());
    quint64 const displayListAddress = quint64(r.int64());
    r.int64(); // the chip memory: not used here

    if (changed) {
        if (!validFrameSize(width, height)) {
            if (!m_readFailureReported) {
                m_readFailureReported = true;
                emit log(frameGroup, ErrorTypeError,
                    QStringLiteral("Frame of %1 x %2 pixels refused; the previous frame is kept")
                        .arg(width)
                        .arg(height));
            }
        } else {
            // Read into a fresh image and keep it only when every byte came:
            // a failed read leaves the previous frame on screen.
            QImage frame(width, height, QImage::Format_RGB32);
            std::size_t const rowBytes = std::size_t(width) * 4;
            bool read = true;
            if (frame.bytesPerLine() == int(rowBytes)) {
                read = readProcessMemory(m_peerPid, frameBuffer, frame.bits(), rowBytes * std::size_t(height));
            } else {
                for (int row = 0; row < height && read; ++row)
                    read = readProcessMemory(
                        m_peerPid, frameBuffer + quint64(row) * rowBytes, frame.scanLine(row), rowBytes);
            }
            if (read) {
                // Handed over, not copied: the pixmap takes the image's pixels.
                m_pixmap = QPixmap::fromImage(std::move(frame));
                if (m_readFailureReported)
                    emit clearLog(frameGroup);
                m_readFailureReported = false;
                if (readProcessMemory(m_peerPid, displayListAddress, m_displayListBuffer, sizeof m_displayListBuffer))
                    emit displayList(mode, m_displayListBuffer);
            } else if (!m_readFailureReported) {
                m_readFailureReported = true;
                emit log(frameGroup, ErrorTypeError,
                    QStringLiteral("Unable to read the frame out of the simulation runner; the previous frame "
                                   "is kept"));
            }
        }
    }
    emit graphics(m_pixmap, changed, swapped);
    if (m_socket)
        frameOk();
    updateRootRectFromPixmap();
}
