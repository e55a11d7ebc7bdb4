#include <QApplication>
#include "writer/main.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Main *w = new Main;
    w->show();
    int rc = app.exec();
    delete w;
    return rc;
}
