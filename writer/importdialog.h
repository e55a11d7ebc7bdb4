#pragma once
// Import numbers... (object name "dlgImport"): the customer's list to read (ledFile, btnBrowse), how to
// read it (spbColumn: 0 finds the column; chkHex: every value an EM4100 ID in hexadecimal) and where the
// numbers go: the current batch (rbCurrent) or a new batch of the name in ledName (rbNew). OK is on while
// a file is named.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    // `hasBatch`: the list shows a batch that numbers can be added to (else they go into a new one).
    ImportDialog(QWidget *parent, bool hasBatch);
    ~ImportDialog() override;

    QString file() const;
    int column() const;
    bool hex() const;
    bool newBatch() const;
    QString name() const;

    QLineEdit *ledFile = nullptr;
    QPushButton *btnBrowse = nullptr;
    QSpinBox *spbColumn = nullptr;
    QCheckBox *chkHex = nullptr;
    QRadioButton *rbCurrent = nullptr;
    QRadioButton *rbNew = nullptr;
    QLineEdit *ledName = nullptr;

private:
    void browse();
};
