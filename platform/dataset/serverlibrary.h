// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <libpq-fe.h>

// The few libpq calls the program makes itself (COPY, the state of a link), looked up in libpq
// when first needed. Only a program that talks to a server loads libpq (Qt's server driver
// loads it when a connection opens), so every other start is spared the library and its chain
// of Kerberos, LDAP and TLS libraries.
namespace ServerLibrary {

struct Calls {
    decltype(&::PQstatus) status;
    decltype(&::PQconsumeInput) consumeInput;
    decltype(&::PQerrorMessage) errorMessage;
    decltype(&::PQexec) exec;
    decltype(&::PQresultStatus) resultStatus;
    decltype(&::PQresultErrorMessage) resultErrorMessage;
    decltype(&::PQclear) clear;
    decltype(&::PQputCopyData) putCopyData;
    decltype(&::PQputCopyEnd) putCopyEnd;
    decltype(&::PQgetResult) getResult;
    decltype(&::PQencryptPasswordConn) encryptPasswordConn;
    decltype(&::PQfreemem) freemem;
};

// Loads libpq once; throws DatabaseError, in Chinese, when it is not installed or lacks a call.
const Calls& calls();

} // namespace ServerLibrary
