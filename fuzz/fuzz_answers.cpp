// The reader protocol (reader/proto.h) reading any bytes from the reader.
//
// Input: a series of exchanges on one Proto. Each exchange takes two bytes: the first chooses the
// exchange and the port's failures (bit 0: esc, else cmd; bit 1 purge fails; bit 2 write fails;
// bit 3 write hands over one byte less; bits 4 to 7 the answer buffer's capacity from a table), the
// second the command (the program's commands, an empty one, the longest one that fits, one byte too
// long, none, or no answer buffer). The port's reads then take their pieces from the bytes that
// follow (fuzz/memport.h); the next exchange begins where the reads stopped.
// Checks: no crash, no access outside the answer buffer, the port's buffer or the input; every
// result is one the operation documents, and it is exactly what the port's record calls for: the
// line written is the command and CR LF, an answer holds the bytes before the first SUB (cut to the
// capacity, NUL-terminated), and nothing is read after the piece that brought the SUB.

#include "fuzz/fuzzcheck.h"
#include "fuzz/memport.h"
#include "reader/proto.h"

#include <QByteArray>
#include <climits>
#include <cstring>
#include <memory>

namespace {

constexpr char Esc = 0x1B;
constexpr char Sub = 0x1A;
constexpr char Unused = 0x5A;

const int capacities[16] = {1, 2, 3, 9, 10, 11, 16, 64, 1023, 1024, 1025, 4095, 4096, 4097, 0, -1};

QList<QByteArray> commands()
{
    return {"VER",
            "CLINK 0x100",
            "CREAD h",
            "CLINK 0x0101",
            "CATR",
            "CSELECT 1A2B3C4D",
            "CLINK 0x0102",
            "CSELECT 5E21A7C3",
            "CWRITE 4,12345678",
            "CREAD 4",
            "CREAD 1",
            "LED 3C4C5C6S",
            "SOUND 4000, 5",
            "",
            QByteArray(4093, 'A'),
            QByteArray(4094, 'A')};
}

void checkEsc(Proto &proto, MemPort &port)
{
    const int result = proto.esc();
    FUZZ_CHECK(port.purges == 0);
    // Draining reads until nothing or a failure comes.
    qsizetype i = 0;
    while (i < port.reads.size() && port.reads[i].result > 0)
        ++i;
    FUZZ_CHECK(i < port.reads.size());
    if (port.reads[i].result < 0) {
        FUZZ_CHECK(result == -1 && port.written.isEmpty() && i + 1 == port.reads.size());
        return;
    }
    if (port.writeFails || port.writeShort) {
        FUZZ_CHECK(result == -2 && port.written.isEmpty() && i + 1 == port.reads.size());
        return;
    }
    FUZZ_CHECK(port.written == QByteArray(1, Esc));
    FUZZ_CHECK(i + 2 == port.reads.size());
    const MemPort::Read &reply = port.reads.last();
    if (reply.result < 0)
        FUZZ_CHECK(result == -3);
    else if (reply.result == 0)
        FUZZ_CHECK(result == 0);
    else
        FUZZ_CHECK(result == (reply.bytes[0] == Sub ? 1 : 0));
}

void checkCmd(Proto &proto, MemPort &port, const QByteArray *command, bool noBuffer, int capacity)
{
    const size_t room = size_t(capacity > 0 ? capacity : 1);
    // Exactly the capacity, so that a write past it is caught.
    const std::unique_ptr<char[]> answer(new char[room]);
    std::memset(answer.get(), Unused, room);
    const int result =
        proto.cmd(command ? command->constData() : nullptr, noBuffer ? nullptr : answer.get(), capacity);

    int expected = INT_MIN;
    QByteArray text;
    if (!command) {
        expected = -1;
    } else if (noBuffer) {
        expected = -2;
    } else if (capacity <= 0) {
        expected = -3;
    } else if (port.purgeFails) {
        expected = -4;
    } else if (command->size() + 2 >= qsizetype(sizeof proto.work) || port.writeFails || port.writeShort) {
        expected = -5;
    }
    if (expected != INT_MIN) {
        FUZZ_CHECK(result == expected);
        FUZZ_CHECK(port.reads.isEmpty());
        // With no room at all, not even the terminating NUL may be stored.
        if (capacity <= 0)
            FUZZ_CHECK(answer[0] == Unused);
        return;
    }
    FUZZ_CHECK(port.purges == 1);
    FUZZ_CHECK(port.written == *command + "\r\n");
    // The answer is what came before the first SUB; a time-out or a failure before it ends the
    // exchange without one.
    qsizetype i = 0;
    for (; i < port.reads.size(); ++i) {
        const MemPort::Read &r = port.reads[i];
        if (r.result <= 0) {
            expected = r.result < 0 ? -6 : 0;
            break;
        }
        const qsizetype sub = r.bytes.indexOf(Sub);
        text += sub < 0 ? r.bytes : r.bytes.left(sub);
        if (sub >= 0) {
            text.truncate(capacity - 1);
            expected = int(text.size());
            break;
        }
    }
    FUZZ_CHECK(i + 1 == port.reads.size());
    FUZZ_CHECK(result == expected);
    FUZZ_CHECK(result >= -6 && result < capacity);
    if (result >= 0) {
        FUZZ_CHECK(std::memcmp(answer.get(), text.constData(), size_t(result)) == 0);
        FUZZ_CHECK(answer[result] == 0);
    } else {
        FUZZ_CHECK(answer[0] == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<QByteArray> known = commands();
    MemPort port(data, size);
    // On the heap with its buffer at its end, so that a read past the buffer is caught.
    const std::unique_ptr<Proto> proto(new Proto(port));
    FUZZ_CHECK(proto->work + sizeof proto->work == reinterpret_cast<char *>(proto.get()) + sizeof(Proto));
    while (!port.exhausted()) {
        const uint8_t how = port.take();
        const uint8_t which = port.take();
        port.purgeFails = how & 0x02;
        port.writeFails = how & 0x04;
        port.writeShort = how & 0x08;
        port.clearRecord();
        if (how & 0x01) {
            checkEsc(*proto, port);
            continue;
        }
        const int choice = which % (known.size() + 2);
        const QByteArray *command = choice < known.size() ? &known[choice] : nullptr;
        if (choice == known.size() + 1)
            command = &known[0];
        checkCmd(*proto, port, command, choice == known.size() + 1, capacities[how >> 4]);
    }
    return 0;
}
