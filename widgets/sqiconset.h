#pragma once
#include <QIcon>

// An icon set for buttons described by up to five picture names separated by line feeds:
// normal/off, disabled/off, normal/on, normal/off again (replaces the first), active/off.
class SQIconSet : public QIcon
{
public:
    explicit SQIconSet(const char *description);
    ~SQIconSet();
};
