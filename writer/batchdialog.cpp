#include "writer/batchdialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

BatchDialog::BatchDialog(QWidget *parent, const QList<JournalBatches::Info> &batches, qint64 current)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBatch"));
    setWindowTitle(tr("Open batch"));
    twBatches = new QTreeWidget(this);
    twBatches->setObjectName(QStringLiteral("twBatches"));
    twBatches->setRootIsDecorated(false);
    twBatches->setHeaderLabels({tr("Date"), tr("Desk"), tr("Format"), tr("Done")});
    for (const JournalBatches::Info &b : batches) {
        auto *row = new QTreeWidgetItem(twBatches);
        row->setText(0, QDateTime::fromMSecsSinceEpoch(b.createdUtc)
                            .toLocalTime()
                            .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        row->setText(1, b.desk);
        row->setText(2, b.format);
        row->setText(3, tr("%1 of %2").arg(b.done).arg(b.total));
        row->setData(0, Qt::UserRole, b.id);
        if (b.id == current)
            twBatches->setCurrentItem(row);
    }
    if (!twBatches->currentItem() && twBatches->topLevelItemCount() > 0)
        twBatches->setCurrentItem(twBatches->topLevelItem(0));
    twBatches->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbBatch"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(twBatches, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(twBatches);
    layout->addWidget(buttons);
    resize(520, 320);
}

BatchDialog::~BatchDialog() = default;

qint64 BatchDialog::chosen() const
{
    const QTreeWidgetItem *row = twBatches->currentItem();
    return row ? row->data(0, Qt::UserRole).toLongLong() : 0;
}
