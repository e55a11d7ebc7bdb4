#pragma once
// Why a port did not open, as a log line the operator can act on:
//   "/dev/ttyUSB0: permission denied — the user needs the group dialout"
// The port is named as the operator chose it, followed by its device path when that differs
// ("COM1 (/dev/ttyS0): no such device"). Texts in the context "PortReason".

#include <QString>

// The line for the port `port` and the reason `why` (a PortOpenError of reader/port.h, as carried by
// evtPortOpenErr); empty when nothing is known of why.
QString portOpenReason(const QString &port, int why);
