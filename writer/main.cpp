#include "writer/main.h"

Main::Main(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Kesto Desk Control"));
    resize(600, 400);
}

Main::~Main() = default;
