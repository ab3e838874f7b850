// SPDX-License-Identifier: GPL-2.0-or-later
#include "registerholder.h"

#include <QCoreApplication>

// Runs the register-holder program from the test's own directory and talks to it through its
// pipes: "held" on its output reports the lock, and the end of its input tells it to leave. The
// constructor waits up to ten seconds each for start and answer; a refusal or silence leaves
// holding() false.
RegisterHolder::RegisterHolder(const QString& dataFile, Hold hold)
{
    QStringList arguments{dataFile};
    if (hold == Hold::Writing)
        arguments << QStringLiteral("--writing");
    m_child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/register-holder"), arguments);
    if (m_child.waitForStarted(10000) && m_child.waitForReadyRead(10000))
        m_holding = m_child.readAll().startsWith("held");
}

RegisterHolder::~RegisterHolder()
{
    // The child ends when its input does.
    m_child.closeWriteChannel();
    if (!m_child.waitForFinished(10000))
        m_child.kill();
    m_child.waitForFinished(10000);
}
