/*
 * Builds the import dialog's widgets and layout in the constructor; afterwards the caller reads
 * the choices through getters that query the widgets. OK follows the file field and Choose...
 * fills that field. The batch choice defaults to the current batch only when one exists.
 */
#include "writer/importdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>

ImportDialog::ImportDialog(QWidget *parent, bool hasBatch) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgImport"));
    setWindowTitle(tr("Import numbers"));
    ledFile = new QLineEdit(this);
    ledFile->setObjectName(QStringLiteral("ledFile"));
    btnBrowse = new QPushButton(tr("Choose..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    spbColumn = new QSpinBox(this);
    spbColumn->setObjectName(QStringLiteral("spbColumn"));
    // 0 is the minimum, so the special value text stands in for it: column 0 means the column is
    // to be found.
    spbColumn->setRange(0, 999);
    spbColumn->setSpecialValueText(tr("found by its heading or numbers"));
    chkHex = new QCheckBox(tr("Every value is an EM4100 ID in hexadecimal"), this);
    chkHex->setObjectName(QStringLiteral("chkHex"));
    rbCurrent = new QRadioButton(tr("Into the current batch"), this);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));
    rbNew = new QRadioButton(tr("Into a new batch named:"), this);
    rbNew->setObjectName(QStringLiteral("rbNew"));
    ledName = new QLineEdit(this);
    ledName->setObjectName(QStringLiteral("ledName"));
    ledName->setPlaceholderText(tr("the customer's order reference"));
    // Without a batch the current-batch option cannot be picked and the new batch is preselected,
    // so exactly one option starts checked.
    rbCurrent->setEnabled(hasBatch);
    (hasBatch ? rbCurrent : rbNew)->setChecked(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbImport"));
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // OK starts off because the file field starts empty.
    ok->setEnabled(false);
    // Whitespace alone keeps OK off, which matches file() trimming the text.
    connect(ledFile, &QLineEdit::textChanged, this,
            [ok](const QString &text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    connect(btnBrowse, &QPushButton::clicked, this, &ImportDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(ledFile, 1);
    fileRow->addWidget(btnBrowse);
    auto *form = new QFormLayout;
    form->addRow(tr("List:"), fileRow);
    form->addRow(tr("Column:"), spbColumn);
    form->addRow(QString(), chkHex);
    form->addRow(QString(), rbCurrent);
    form->addRow(rbNew, ledName);
    // Constructing the box layout on this makes it the dialog's layout; the form and the button
    // box stack in it.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::browse()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialog starts in the user's writable documents folder; a cancelled dialog returns an
    // empty path and the field keeps its text.
    const QString path = QFileDialog::getOpenFileName(this, tr("Import numbers"), folder,
                                                      tr("Number lists (*.csv *.txt);;All files (*)"));
    if (!path.isEmpty())
        ledFile->setText(QDir::toNativeSeparators(path));
}

QString ImportDialog::file() const
{
    // The field shows native separators; after trimming they are turned back into forward slashes.
    return QDir::fromNativeSeparators(ledFile->text().trimmed());
}

int ImportDialog::column() const
{
    return spbColumn->value();
}

bool ImportDialog::hex() const
{
    return chkHex->isChecked();
}

bool ImportDialog::newBatch() const
{
    return rbNew->isChecked();
}

QString ImportDialog::name() const
{
    return ledName->text().trimmed();
}
