#pragma once
#include <QString>

// The names the operator picks a serial port by, and the devices they stand for (Linux):
// "COM1".."COMn" are /dev/ttyS0..; a name that begins with "/" is a device path; any other name is
// taken under /dev/ ("ttyUSB0", "ttyACM0", "pts/5").
namespace PortNames {

// The longest name that still makes a device path the program accepts.
constexpr int MaxNameLength = 1019;

// The device path a port name stands for; empty when the name is empty or longer than MaxNameLength.
QString devicePath(const QString &name);

// The name under which a device is offered to the operator: COMn for the built-in ports
// /dev/ttyS0, ..., the bare device name for others under /dev/ (ttyUSB0), the path itself otherwise.
// devicePath() of the result is the device again.
QString offeredName(const QString &device);

} // namespace PortNames
