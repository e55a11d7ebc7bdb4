#pragma once
#include <QApplication>
#include <QString>

class QTranslator;

// The application object; owns the installed translation.
class SQApp : public QApplication
{
    Q_OBJECT
public:
    SQApp(int &argc, char **argv);
    ~SQApp() override;

    // Replaces the installed translation by the one in the file `path`.
    void loadTranslator(QString path);

    QTranslator *translator = nullptr;
};
