// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

class QCommandLineParser;

// --help and --version of a windowed program, answered in a terminal without a display: when
// the command line asks for either, `describe` fills a parser on a bare core application (Qt's
// texts in Chinese), which prints the answer and ends the process. Returns otherwise.
namespace CommandLine {

void answerHelpAndVersion(int argc, char** argv, const std::function<void(QCommandLineParser&)>& describe);

} // namespace CommandLine
