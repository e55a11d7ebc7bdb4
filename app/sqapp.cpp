#include "app/sqapp.h"
#include <QTranslator>

SQApp::SQApp(int &argc, char **argv) : QApplication(argc, argv)
{
}

SQApp::~SQApp()
{
    if (translator) {
        removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
}

void SQApp::loadTranslator(QString path)
{
    if (translator) {
        removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    translator = new QTranslator(this);
    translator->setObjectName(QStringLiteral("translator"));
    // A file that does not load still gets installed: it translates nothing, so texts stay English.
    (void)translator->load(path);
    installTranslator(translator);
}
