// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// Another running taxi as the register sees it: a child process that holds the shared lock on a
// data file's side file until it is dropped; or one in the middle of writing the data file, which
// holds the file's write lock (a transaction begun, not ended).
class RegisterHolder {
public:
    enum class Hold { Register, Writing };
    // Starts the child and waits until it holds the lock.
    explicit RegisterHolder(const QString& dataFile, Hold hold = Hold::Register);
    ~RegisterHolder();
    RegisterHolder(const RegisterHolder&) = delete;
    RegisterHolder& operator=(const RegisterHolder&) = delete;

    bool holding() const { return m_holding; }

private:
    QProcess m_child;
    bool m_holding = false;
};
