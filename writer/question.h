#pragma once
// The window's modal questions: a message box with buttons of its own texts, found by tests through
// its object name (QApplication::activeModalWidget()).

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>
#include <functional>

class QWidget;

// One button of a question: its text and its role (which decides its place in the box).
using Answer = QPair<QString, QMessageBox::ButtonRole>;

// Asks `text` in a modal box (object name `name`, caption `caption`) with `answers` as buttons.
// Returns the index of the button clicked; Escape and closing the box give `escape`. The button
// `preferred` is the default one.
int askChoice(QWidget *parent, QMessageBox::Icon icon, const QString &name, const QString &caption,
              const QString &text, const QList<Answer> &answers, int preferred, int escape);

// A question that does not block (non-modal, deleted when closed), whose texts are set by `texts` now
// and again whenever the language changes while it is open.
class OpenQuestion : public QMessageBox
{
public:
    OpenQuestion(QWidget *parent, QMessageBox::Icon icon, const QString &name);
    // Sets the texts (caption, text, button texts) and calls it again at every language change.
    void setTexts(std::function<void()> texts);

protected:
    void changeEvent(QEvent *e) override;

private:
    std::function<void()> texts;
};
