#pragma once
// How the line monitor shows an exchange on the reader line, one line of text each:
//   "14:03:07.125  > VER<CR><LF>  < V2.31<CR><LF><SUB>"
//   "14:03:07.240  > <ESC>  < (no answer)"
// The time is local, to the millisecond. Printable ASCII shows as it is; CR, LF, ESC and SUB by name in
// angle brackets; any other byte below 0x20 or from 0x7F on as two hexadecimal digits (<00>, <FF>).

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "reader/linering.h"

class ReaderLineText
{
    Q_DECLARE_TR_FUNCTIONS(ReaderLineText)
public:
    static QString bytes(const QByteArray &raw);
    static QString line(const LineRing::Entry &e);
};
