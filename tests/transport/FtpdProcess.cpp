/*
 * Starts the FTP server script and waits for the output line that names its port. A failure on the
 * way leaves m_port at 0, which started() reports as false.
 */
#include "FtpdProcess.h"

#include <QFile>

namespace qptest {

FtpdProcess::FtpdProcess(const QStringList& extraArguments)
{
    QStringList args{QStringLiteral(QP_SOURCE_DIR "/tests/transport/ftpd.py"), m_home.path(), user(),
                     password()};
    args << extraArguments;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The system's Python holds the Debian server library; a python3 found
    // first on the PATH may be another installation.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
        ? QStringLiteral("/usr/bin/python3")
        : QStringLiteral("python3");
    m_process.start(python, args);
    if (!m_process.waitForStarted(10000))
        return;
    QByteArray line;
    // The line may arrive in pieces, so output is gathered up to its newline; "PORT 2121" then
    // gives 2121.
    while (!line.contains('\n') && m_process.waitForReadyRead(10000))
        line += m_process.readAllStandardOutput();
    if (line.startsWith("PORT "))
        m_port = quint16(line.mid(5).trimmed().toUInt());
}

FtpdProcess::~FtpdProcess()
{
    // The process is ended here, before the members go and m_home removes the served folder.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

} // namespace qptest
