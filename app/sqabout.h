#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

#include "widgets/sqgrp.h"

// The modal About dialog: a framed box with the application's name (blue, in the header, right),
// its text and logo; a framed box with the company's line (blue, left), logo and text; and a greyed
// line naming the Qt version the program runs on. Caption "About". It shows the texts it is given
// unchanged; the caller may add a tool tip to lblAppText, then runs exec() and destroys the dialog.
class SQAbout : public QDialog
{
public:
    // appLogo, compLogo: picture names (see images/images.h); unknown names leave the logo empty.
    SQAbout(QWidget *parent, QString appName, QString appText, const char *appLogo, QString compName,
            QString compText, const char *compLogo);
    ~SQAbout() override;

    // The maker of this program, for the company box.
    static constexpr const char *makerName = "Kesto Systems";
    static constexpr const char *makerWeb = "www.kesto.example";
    static constexpr const char *makerMail = "support@kesto.example";

    // Date and time this file was compiled, as the compiler gives them: "Nov  1 2004", "12:27:25".
    static QString buildDate();
    static QString buildTime();

    // Held by value, in this order; destroyed in reverse order.
    QVBoxLayout vbl;
    SQGrp sgApp;
    QLabel lblAppName;
    QHBoxLayout hblApp;
    QLabel lblAppText;
    QLabel lblAppLogo;
    SQGrp sgComp;
    QLabel lblCompName;
    QHBoxLayout hblComp;
    QLabel lblCompText;
    QLabel lblCompLogo;
    QGroupBox gbQt;
};
