#pragma once

#include <QProcess>
#include <QString>

// Another running taxi as the register sees it: a child process that holds the shared lock on a
// data file's side file until it is dropped.
class RegisterHolder {
public:
    // Starts the child and waits until it holds the lock.
    explicit RegisterHolder(const QString& dataFile);
    ~RegisterHolder();
    RegisterHolder(const RegisterHolder&) = delete;
    RegisterHolder& operator=(const RegisterHolder&) = delete;

    bool holding() const { return m_holding; }

private:
    QProcess m_child;
    bool m_holding = false;
};
