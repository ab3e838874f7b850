// SPDX-License-Identifier: GPL-2.0-or-later
#include "childreader.h"

#include "errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>

// Starts the child program on one file and turns its standard output into checked frames. next()
// reads a fixed header, validates type and length, then reads the payload; expect() adds the
// demand for one particular type. Frames can only be taken in the order the child sends them, and
// the calls block while waiting. A broken stream goes through fail(), which stops the child and
// throws, while End and Refusal stop it as well. The destructor kills a child that is still
// running, so a caller may leave off early.
ChildReader::ChildReader(const QString& kind, const QString& file, const QStringList& args) : m_file(file)
{
    const QString program = programPath();
    if (!QFileInfo(program).isExecutable())
        throw AppError(QStringLiteral("找不到读取文件的辅助程序“%1”，请重新安装本程序。").arg(QDir::toNativeSeparators(program)));
    m_process.setProgram(program);
    m_process.setArguments(QStringList{kind, QFileInfo(file).absoluteFilePath()} + args);
    // Whatever the libraries print goes nowhere: a damaged file can make them print without end.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(QIODevice::ReadOnly);
    if (!m_process.waitForStarted(noProgressSeconds * 1000))
        throw AppError(QStringLiteral("无法启动读取文件的辅助程序“%1”：%2").arg(QDir::toNativeSeparators(program), m_process.errorString()));
}

ChildReader::~ChildReader()
{
    stop();
}

QString ChildReader::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/taxi-reader");
}

QString ChildReader::unreadableMessage(const QString& file)
{
    return QStringLiteral("“%1”文件已损坏或格式不对，无法读取").arg(QDir::toNativeSeparators(file));
}

void ChildReader::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Killed rather than asked to quit, since a hung child may not respond. The wait lets it be
    // reaped, but lasts 5 seconds at most.
    m_process.kill();
    m_process.waitForFinished(5000);
}

void ChildReader::fail()
{
    stop();
    throw AppError(unreadableMessage(m_file));
}

// Reads as the bytes come; each piece that comes counts as progress. False when the child ends
// or falls silent first.
bool ChildReader::readExactly(char* into, qint64 bytes)
{
    while (bytes > 0) {
        // The limit applies to each wait, not to the whole read, so a slow but steady child may
        // take longer than 20 seconds. A failed wait matters only if the buffer is still empty:
        // bytes sent just before the child ended are still read.
        if (m_process.bytesAvailable() == 0 && !m_process.waitForReadyRead(noProgressSeconds * 1000)) {
            if (m_process.bytesAvailable() == 0)
                return false;
        }
        const qint64 got = m_process.read(into, bytes);
        if (got < 0)
            return false;
        into += got;
        bytes -= got;
    }
    return true;
}

ChildReader::Frame ChildReader::next()
{
    // The default Frame has type End and no payload, so callers may ask again after the end
    // without touching the stopped process.
    if (m_ended)
        return {};
    char head[Frames::headerBytes];
    if (!readExactly(head, sizeof head))
        fail();
    // The first four bytes are the payload's length, lowest byte first, and the fifth is the type:
    // 2C 01 00 00 means 300 bytes.
    const qint64 length = qFromLittleEndian<quint32>(head);
    const auto type = quint8(head[4]);
    qint64 maxPayload = 0;
    // Checked before the payload is allocated; otherwise a damaged header could demand a buffer of
    // up to 4 GB.
    if (!Frames::knownType(type, &maxPayload) || length > maxPayload)
        fail();
    Frame frame;
    frame.type = Frames::Type(type);
    frame.payload.resize(length);
    if (!readExactly(frame.payload.data(), length))
        fail();
    if (frame.type == Frames::Type::Refusal) {
        const QString reason = QString::fromUtf8(frame.payload);
        stop();
        throw ChildRefusal(reason);
    }
    if (frame.type == Frames::Type::End) {
        m_ended = true;
        // The child has nothing more to say; it need not be waited for.
        stop();
    }
    return frame;
}

QByteArray ChildReader::expect(Frames::Type type)
{
    Frame frame = next();
    // An End that comes too early is a mismatch too, so a stream cut short in good order still
    // fails.
    if (frame.type != type)
        fail();
    return frame.payload;
}
