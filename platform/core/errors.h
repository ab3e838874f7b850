// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

// Thrown after a check has shown its own message: the action ends without a further box.
class SilentStop : public std::exception {
public:
    const char* what() const noexcept override { return "silent stop"; }
};

// An error the user should read; its text is shown as it stands.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// An error reported by the database engine, carrying the engine's own text.
class DatabaseError : public AppError {
public:
    using AppError::AppError;
};

// The text of any exception as the default error box shows it.
QString errorText(const std::exception& e);
