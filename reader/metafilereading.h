// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class FrameOut;

// WMF (libwmf) and EMF (libemf2svg) pictures drawn at their natural size, sent as one Image
// frame; a picture the checks refuse is a Refusal with the reason.
namespace MetafileReading {

[[noreturn]] void serve(FrameOut& out, const QString& path, bool enhanced);

} // namespace MetafileReading
