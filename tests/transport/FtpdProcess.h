#pragma once
// A real FTP server for tests: python3-pyftpdlib on 127.0.0.1 on a free port,
// serving a temporary home folder to one user; stopped when the object goes.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace qptest {

class FtpdProcess {
public:
    explicit FtpdProcess(const QStringList& extraArguments = {});
    ~FtpdProcess();
    bool started() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString home() const { return m_home.path(); }
    static QString user() { return QStringLiteral("tester"); }
    static QString password() { return QStringLiteral("secret pw"); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace qptest
